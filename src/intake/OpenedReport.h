#pragma once

#include "report/Model.h"
#include "report/ReportReader.h"

#include <QString>
#include <utility>

namespace traxel {

// The report the user opened: the file's full name, the buffer its records are read
// into, the decoded model and the trunk group names. The open action owns it while the
// what-next dialog offers it; nothing of it outlives the action.
class OpenedReport {
public:
    explicit OpenedReport(QString fileName)
        : buffer(reportBlockSize), fileName_(std::move(fileName)) {}
    OpenedReport(const OpenedReport&) = delete;
    OpenedReport& operator=(const OpenedReport&) = delete;

    const QString& fileName() const { return fileName_; }

    RecordBuffer buffer;
    M_ORJ_List ORJList;
    M_Tkg_Mnem_List TkgMnemList;

private:
    QString fileName_;
};

} // namespace traxel
