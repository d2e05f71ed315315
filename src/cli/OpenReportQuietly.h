#pragma once

#include "intake/OpenedReport.h"

#include <QString>
#include <QStringList>

namespace traxel {
class Progress;
class TDataModule1;
} // namespace traxel

namespace traxel::cli {

// Opens a report as the window does, asking nothing: the names come from the database or
// from "160.s12" beside the report. A file that cannot be read gives an error line of
// `commandName` and false; a missing or unreadable mnemonic file gives a warning and no
// names at all, and so does a report cut off inside a block (its whole blocks are read).
// What the opening of a report found, for a summary: the bytes of a cut report that were
// not read (0 for a whole one) and every line printed, without "traxel-cli COMMAND: ".
struct ReportNotes {
    qint64 unreadBytes = 0;
    QStringList messages;
};

// `notes`, when given, receives what the opening found.
bool openReportQuietly(const QString& commandName, TDataModule1& dm, OpenedReport& report,
                       Progress& progress, ReportNotes* notes = nullptr);

// The message of a report file that holds no trunk group report.
QString noTrunkGroupReportText(const QString& reportName);
// Prints it as the error line of `commandName`; returns 1.
int noTrunkGroupReport(const QString& commandName, const QString& reportName);

} // namespace traxel::cli
