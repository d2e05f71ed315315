#pragma once

#include "common/Errors.h"
#include "report/Model.h"

#include <QIODevice>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace traxel {

class Progress;

constexpr int reportBlockSize = 2048;
constexpr std::uint16_t recordTypeTkgReport = 7403;
constexpr std::uint16_t recordType7404 = 7404;

// Receives one record body at a time when the body has to be put together (a record
// continued in the next block; the others are mostly decoded where they were read);
// starts at 2048 bytes and is replaced by one of exactly a longer body's length.
using RecordBuffer = std::vector<unsigned char>;

// A report whose structure the format does not allow (block data longer than a block, a
// continuation that does not match its record, stray bytes that cannot hold a record, a
// trunk group report whose entries run past its body). The text names the place.
class EReportFormatError : public AppError {
public:
    using AppError::AppError;
};

// One little-endian word at `position` (a negative position reads at the current one).
// Throws EReadError when fewer than 2 bytes can be read.
std::uint16_t ReadWord(QIODevice& stream, qint64 position = -1);

// Cuts the whole report into records and decodes every trunk group report into
// ORJList, driving `progress`. The stream stays open and the progress window shown.
// Only whole records of whole blocks are read: returns how many bytes at the end of the
// file were not read (a report cut off in transfer: the part of a block, and a record of
// the last whole block that goes on into what is missing), 0 for a complete file.
// Throws EReadError, ERecordLengthError, EConvertError or EReportFormatError.
qint64 ReadReportFile(QIODevice& stream, RecordBuffer& buffer, M_ORJ_List& ORJList,
                      Progress& progress);

// Reads a report in two passes, so that only the recording periods being decoded are held
// in memory: `survey` reads the headers of every record, checks the whole report as
// ReadReportFile does (the same errors, before any counter is decoded) and adds its jobs
// and recording periods to the model without their trunk groups; `decode` then decodes
// the trunk groups of each period into the model and hands the period to `handler` once
// its last record is decoded, in the order of the model (the jobs, and each job's
// periods, as first met in the file). When `handler` returns, the period's trunk groups
// are released. The stream and the buffer must outlive the reader.
class ReportPeriodReader {
public:
    ReportPeriodReader(QIODevice& stream, RecordBuffer& buffer);
    ~ReportPeriodReader();
    ReportPeriodReader(const ReportPeriodReader&) = delete;
    ReportPeriodReader& operator=(const ReportPeriodReader&) = delete;

    // Drives `progress` over the file. Returns how many bytes at the end of the file do
    // not make a whole block. Throws what ReadReportFile throws.
    qint64 survey(M_ORJ_List& ORJList, Progress& progress);
    // The value blocks of a job, once surveyed.
    std::size_t valueBlockCount(const M_ORJ& job) const;

    using PeriodHandler = std::function<void(const M_ORJ& job, const M_Record_Period& period)>;
    // Errors of `handler` propagate; the periods after it stay undecoded.
    void decode(const PeriodHandler& handler);

private:
    struct Plan;
    QIODevice& stream_;
    RecordBuffer& buffer_;
    M_ORJ_List* model_ = nullptr;
    std::unique_ptr<Plan> plan_;
};

// Decodes one body of a trunk group report record and merges it into ORJList.
void Treat7403(M_ORJ_List& ORJList, const unsigned char* body, std::size_t size);
// Records of type 7404 carry nothing we use.
inline void Treat7404(const unsigned char*, std::size_t) {}

} // namespace traxel
