#pragma once

#include "intake/OpenedReport.h"

#include <QString>

namespace traxel {
class Progress;
class TDataModule1;
} // namespace traxel

namespace traxel::cli {

// Opens a report as the window does, asking nothing: the names come from the database or
// from "160.s12" beside the report. A file that cannot be read gives an error line of
// `commandName` and false; a missing or unreadable mnemonic file gives a warning and no
// names at all, and so does a report cut off inside a block (its whole blocks are read).
// `cutOff`, when given, tells whether the report was cut off (read as far as it is whole).
bool openReportQuietly(const QString& commandName, TDataModule1& dm, OpenedReport& report,
                       Progress& progress, bool* cutOff = nullptr);

// The error line of a report file that holds no trunk group report; returns 1.
int noTrunkGroupReport(const QString& commandName, const QString& reportName);

} // namespace traxel::cli
