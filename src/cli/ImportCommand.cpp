// traxel-cli import: stores report files in the database the way the window's
// "База данных..." button does, without asking anything.

#include "cli/AddNamesOption.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/OpenReportQuietly.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/OpenReport.h"
#include "intake/SaveReport.h"
#include "intake/SaveSummary.h"
#include "store/DataModule.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace traxel::cli {

namespace {

const char* const importUsage =
    "Usage: traxel-cli import [--db DATABASE] [--wait SECONDS] [--add-names] REPORT...\n"
    "\n"
    "Reads each report file (.mea, .fil) and stores its trunk group counters in the\n"
    "database, adding only what is not stored yet. Trunk group names come from the\n"
    "database or, for an exchange without names there, from \"160.s12\" beside the report.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP
    "  --add-names       for an exchange with names stored, give the trunk groups a report\n"
    "                    leaves without a name theirs from \"160.s12\" beside the report\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 when every report was stored, 1 when any could not be, 2 bad usage.\n";

const QString commandName = QStringLiteral("import");

bool importReport(TDataModule1& dm, const QString& reportName, Progress& progress, bool addNames) {
    // Decoded a recording period at a time as it is saved.
    OpenedReport report(reportName, ReportDecoding::ByPeriod);
    if (!openReportQuietly(commandName, dm, report, progress))
        return false;
    const std::int64_t storedBefore = dm.database().storedChanges();
    try {
        SaveCounts counts = SaveReportToDatabase(dm, report, progress);
        if (addNames)
            counts.tkgMnem += addNamesFromFileBeside(commandName, dm, report, progress);
        printOut(reportName + QStringLiteral(": added ") + tableCountsText(counts));
        for (const auto& [exchange, count] : unnamedTrunkGroups(dm, report.ORJList))
            printErr(QStringLiteral("traxel-cli import: warning: %1 stored trunk groups of "
                                    "exchange %2 have no name (names are read from a report "
                                    "only while an exchange has none; update them in the "
                                    "window's names editor)")
                         .arg(count)
                         .arg(exchange));
        return true;
    } catch (const std::exception& error) {
        // The rows stored before the error stay; importing again adds the rest.
        const bool nothingStored = dm.database().storedChanges() == storedBefore;
        failure(commandName,
                reportName +
                    (nothingStored ? QStringLiteral(": nothing stored: ")
                                   : QStringLiteral(": storing stopped part-way, what was "
                                                    "stored before stays: ")) +
                    errorBoxText(error));
        return false;
    }
}

} // namespace

int runImport(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(commandName, args, databaseOptionNames(), importUsage, exitCode,
                     {QStringLiteral("add-names")});
    if (!line)
        return exitCode;
    if (line->positional.isEmpty())
        return usageFailure(commandName, QStringLiteral("no report file given"));
    std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadWrite, exitCode);
    if (!dm)
        return exitCode;
    const std::unique_ptr<Progress> progress = makeProgress();

    bool allStored = true;
    for (const QString& report : line->positional)
        allStored = importReport(*dm, report, *progress, line->has(QStringLiteral("add-names"))) &&
                    allStored;
    return allStored ? 0 : 1;
}

} // namespace traxel::cli
