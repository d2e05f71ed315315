#pragma once

#include "report/Model.h"
#include "report/ReportReader.h"

#include <QFile>
#include <QString>
#include <memory>
#include <utility>

namespace traxel {

// How much of a report is decoded when it is opened.
enum class ReportDecoding {
    Whole,    // every counter, kept in the model (the graph window charts the file)
    ByPeriod, // the jobs and recording periods; the counters a period at a time later
};

// The report the user opened: the file's full name, the buffer its records are read
// into, the decoded model and the trunk group names. The open action owns it while the
// what-next dialog offers it; nothing of it outlives the action.
class OpenedReport {
public:
    explicit OpenedReport(QString fileName, ReportDecoding decoding = ReportDecoding::Whole)
        : buffer(reportBlockSize), fileName_(std::move(fileName)), decoding_(decoding) {}
    OpenedReport(const OpenedReport&) = delete;
    OpenedReport& operator=(const OpenedReport&) = delete;

    const QString& fileName() const { return fileName_; }
    ReportDecoding decoding() const { return decoding_; }

    // ByPeriod, once opened: the file stays open and the model holds its jobs and
    // recording periods without trunk groups; `decodePeriods` hands each period over once
    // decoded whole, in the order of the model, and releases its trunk groups after.
    bool periodsPending() const { return reader_ != nullptr; }
    std::size_t valueBlockCount(const M_ORJ& job) const {
        return reader_ ? reader_->valueBlockCount(job) : 0;
    }
    void decodePeriods(const ReportPeriodReader::PeriodHandler& handler) {
        if (reader_)
            reader_->decode(handler);
    }
    // For OpenReport: the file, and the reader that surveyed it.
    QFile& file() { return file_; }
    void keepReader(std::unique_ptr<ReportPeriodReader> reader) { reader_ = std::move(reader); }

    RecordBuffer buffer;
    M_ORJ_List ORJList;
    M_Tkg_Mnem_List TkgMnemList;

private:
    QString fileName_;
    ReportDecoding decoding_;
    QFile file_;
    std::unique_ptr<ReportPeriodReader> reader_; // after file_, which it reads
};

} // namespace traxel
