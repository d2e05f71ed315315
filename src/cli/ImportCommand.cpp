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
    "Usage: traxel-cli import [--db FILE] [--wait SECONDS] REPORT...\n"
    "\n"
    "Reads each report file (.mea, .fil) and stores its trunk group counters in the\n"
    "database, adding only what is not stored yet. Trunk group names come from the\n"
    "database or, for an exchange without names there, from \"160.s12\" beside the report.\n"
    "\n"
    "  --db FILE         the database file (default: the database of the program)\n"
    "  --wait SECONDS    how long to wait while another program (the window, another\n"
    "                    import) writes to the database, before giving up (default 600)\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 when every report was stored, 1 when any could not be, 2 bad usage.\n";

const QString commandName = QStringLiteral("import");

bool importReport(TDataModule1& dm, const QString& reportName, Progress& progress) {
    OpenedReport report(reportName);
    if (!openReportQuietly(commandName, dm, report, progress))
        return false;
    const std::int64_t storedBefore = dm.database().storedChanges();
    try {
        const SaveCounts counts =
            SaveReportToDatabase(dm, report.ORJList, report.TkgMnemList, progress);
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
    const std::optional<CommandLine> line = parseCommand(
        commandName, args, {QStringLiteral("db"), QStringLiteral("wait")}, importUsage, exitCode);
    if (!line)
        return exitCode;
    QString error;
    const std::optional<long long> waitSeconds =
        integerOption(*line, QStringLiteral("wait"), 600, 0, 24 * 3600, error);
    if (!waitSeconds)
        return usageFailure(commandName, error);
    if (line->positional.isEmpty())
        return usageFailure(commandName, QStringLiteral("no report file given"));
    std::unique_ptr<TDataModule1> dm = openDatabaseOption(commandName, *line, exitCode);
    if (!dm)
        return exitCode;
    const QString databasePath = dm->database().path();
    dm->database().setBusyWait(static_cast<int>(*waitSeconds * 1000), [databasePath, waitSeconds] {
        printErr(QStringLiteral("traxel-cli import: another program is writing to %1; waiting "
                                "up to %2 s")
                     .arg(databasePath)
                     .arg(*waitSeconds));
    });
    const std::unique_ptr<Progress> progress = makeProgress();

    bool allStored = true;
    for (const QString& report : line->positional)
        allStored = importReport(*dm, report, *progress) && allStored;
    return allStored ? 0 : 1;
}

} // namespace traxel::cli
