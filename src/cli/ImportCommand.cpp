// traxel-cli import: stores report files in the database the way the window's
// "База данных..." button does, without asking anything.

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
    "Usage: traxel-cli import [--db DATABASE] [--wait SECONDS] REPORT...\n"
    "\n"
    "Reads each report file (.mea, .fil) and stores its trunk group counters in the\n"
    "database, adding only what is not stored yet. Trunk group names come from the\n"
    "database or, for an exchange without names there, from \"160.s12\" beside the report.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --help            this text\n"
    "\n"
    "Exit status: 0 when every report was stored whole, 1 when any could not be stored,\n"
    "2 bad usage, 3 stored in part: a report was cut off (still being copied, say), and\n"
    "its whole records were stored; importing the whole file later adds the rest.\n";

const QString commandName = QStringLiteral("import");

// How the storing of one report ended.
enum class Imported { Failed, Whole, InPart };

Imported importReport(TDataModule1& dm, const QString& reportName, Progress& progress) {
    OpenedReport report(reportName);
    bool cutOff = false;
    if (!openReportQuietly(commandName, dm, report, progress, &cutOff))
        return Imported::Failed;
    const std::int64_t storedBefore = dm.database().storedChanges();
    try {
        RepeatedTimes repeated;
        const SaveCounts counts =
            SaveReportToDatabase(dm, report.ORJList, report.TkgMnemList, progress, &repeated);
        printOut(reportName + QStringLiteral(": added ") + tableCountsText(counts));
        if (repeated.rows > 0)
            printErr(QStringLiteral("traxel-cli import: warning: ") + reportName +
                     QStringLiteral(": ") + repeatedTimesText(repeated));
        for (const auto& [exchange, count] : unnamedTrunkGroups(dm, report.ORJList))
            printErr(QStringLiteral("traxel-cli import: warning: %1 stored trunk groups of "
                                    "exchange %2 have no name (names are read from a report "
                                    "only while an exchange has none; update them in the "
                                    "window's names editor)")
                         .arg(count)
                         .arg(exchange));
        return cutOff ? Imported::InPart : Imported::Whole;
    } catch (const std::exception& error) {
        // The rows stored before the error stay; importing again adds the rest.
        const bool nothingStored = dm.database().storedChanges() == storedBefore;
        failure(commandName,
                reportName +
                    (nothingStored ? QStringLiteral(": nothing stored: ")
                                   : QStringLiteral(": storing stopped part-way, what was "
                                                    "stored before stays: ")) +
                    errorBoxText(error));
        return Imported::Failed;
    }
}

} // namespace

int runImport(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(commandName, args, databaseOptionNames(), importUsage, exitCode);
    if (!line)
        return exitCode;
    if (line->positional.isEmpty())
        return usageFailure(commandName, QStringLiteral("no report file given"));
    const CreatedDatabaseFile created(databaseFileNamedBy(*line, QStringLiteral("db")));
    std::unique_ptr<TDataModule1> dm = openDatabaseOption(
        commandName, *line, OpenMode::ReadWrite, exitCode, false, NewDatabaseFile::Allowed);
    if (!dm)
        return exitCode;
    const std::unique_ptr<Progress> progress = makeProgress();

    bool allStored = true;
    bool anyStored = false;
    bool anyCut = false;
    for (const QString& report : line->positional) {
        const Imported imported = importReport(*dm, report, *progress);
        allStored = imported != Imported::Failed && allStored;
        anyStored = imported != Imported::Failed || anyStored;
        anyCut = imported == Imported::InPart || anyCut;
    }
    if (!anyStored) {
        // A new file that holds nothing would only pass for a database of the reports.
        dm.reset();
        created.remove();
    }
    if (!allStored)
        return 1;
    return anyCut ? 3 : 0;
}

} // namespace traxel::cli
