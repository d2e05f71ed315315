#pragma once

#include "common/Prompts.h"
#include "intake/OpenedReport.h"
#include "intake/TkgMnemLookup.h"

#include <QString>
#include <exception>

namespace traxel {

class Progress;
class TDataModule1;

// The dialog in which the user picks a report file.
OpenFileRequest dlgOpenTkgRepFile();

// Text of the box shown when a report holds no trunk group report record.
QString noTkgReportText();
// Text of the warning shown before a report cut off inside a block is offered.
QString cutOffReportText(const QString& fileName, qint64 unreadBytes);
// The sentence under the reader's complaint when a file is not laid out as a report.
QString notAReportText(const QString& fileName);

// What opening a report came to.
enum class OpenReportStatus {
    Opened,          // read, decoded, names looked up: the report can be offered
    CannotOpenFile,  // the file cannot be opened for reading
    BadRecordLength, // a record length of 4 or less stopped the reading
    NoTkgReport,     // the file holds no trunk group report record
    ReadFailed,      // any other error stopped the reading or decoding
    NamesFailed,     // an error (of the database) stopped the names lookup
};

struct OpenReportResult {
    OpenReportStatus status = OpenReportStatus::Opened;
    // Where the names came from; meaningful once the lookup ran (Opened).
    TkgMnemSource names = TkgMnemSource::Database;
    // CannotOpenFile: the system's reason; the other failures: the error's text.
    QString failure;
    // ReadFailed, NamesFailed: the error itself, for a caller that shows it as it is.
    std::exception_ptr error;
    // Once the file was read: bytes at its end that make no whole block and were not read
    // (the file was cut off), 0 for a complete file.
    qint64 unreadBytes = 0;

    bool opened() const { return status == OpenReportStatus::Opened; }
};

struct OpenReportServices {
    TDataModule1& dataModule;
    Progress& progress;
    // Asked when the mnemonic file is missing or unreadable (see LookUpTkgMnemonics).
    Prompts& prompts;
    TkgMnemFileState& tkgMnemFile;
};

// Reads and decodes the file `report` names into its model and looks up the trunk group
// names of its first job's exchange. Whichever way it ends, the file and the progress
// window are closed; what was read stays in `report` for its owner to release.
OpenReportResult OpenReport(OpenedReport& report, const OpenReportServices& services);

// OpenReport as the open action of the window runs it: a file that cannot be opened and a
// bad record length end with their warning boxes, a file not laid out as a report with
// the reader's complaint and a sentence that explains it, a report without trunk group
// records and any other error reach the error box (they are raised). A report cut off
// inside a block is offered after a warning. True once the report can be offered.
bool OpenReportAndTell(OpenedReport& report, const OpenReportServices& services);

} // namespace traxel
