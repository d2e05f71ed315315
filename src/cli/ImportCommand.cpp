// traxel-cli import: stores report files in the database the way the window's
// "База данных..." button does, without asking anything.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/SaveReport.h"
#include "intake/TkgMnemLookup.h"
#include "report/ReportReader.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace traxel::cli {

namespace {

const char* const importUsage =
    "Usage: traxel-cli import [--db FILE] REPORT...\n"
    "\n"
    "Reads each report file (.mea, .fil) and stores its trunk group counters in the\n"
    "database, adding only what is not stored yet. Trunk group names come from the\n"
    "database or, for an exchange without names there, from \"160.s12\" beside the report.\n"
    "\n"
    "  --db FILE   the database file (default: the database of the program)\n"
    "  --help      this text\n"
    "\n"
    "Exit status: 0 when every report was stored, 1 when any could not be.\n";

const QString commandName = QStringLiteral("import");

// Answers every question No and offers no file dialog; remembers what was asked.
class NoQuestionsPrompts : public Prompts {
public:
    MessageAnswer message(const QString&, const QString& caption, MessageIcon,
                          MessageButtons buttons) override {
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        askedCaption = caption;
        return MessageAnswer::No;
    }
    std::optional<QString> openFile(const OpenFileRequest&) override { return std::nullopt; }
    void showHelp(int) override {}

    std::optional<QString> askedCaption;
};

// Reads the report into `ORJList`; an error line and false when it cannot.
bool readReport(const QString& reportName, M_ORJ_List& ORJList, Progress& progress) {
    const int status = readFile(commandName, reportName, [&](QIODevice& file) {
        RecordBuffer buffer(reportBlockSize);
        ReadReportFile(file, buffer, ORJList, progress);
    });
    progress.close();
    if (status != 0)
        return false;
    if (ORJList.empty()) {
        failure(commandName, reportName + QStringLiteral(": holds no trunk group report"));
        return false;
    }
    return true;
}

// The names of the first job's exchange. A missing or unreadable mnemonic file gives a
// warning and no names at all, so that a half-read table is not stored for good.
M_Tkg_Mnem_List lookUpNames(TDataModule1& dm, const QString& reportName, const M_ORJ_List& ORJList,
                            Progress& progress) {
    M_Tkg_Mnem_List names;
    TkgMnemFileState state;
    NoQuestionsPrompts prompts;
    LookUpTkgMnemonics(dm, ORJList.front().MSTID, reportName, names, state, progress, prompts);
    progress.setStatusText(QString());
    progress.close();
    if (prompts.askedCaption) {
        const QString why = *prompts.askedCaption == tkgMnemCannotOpenCaption()
                                ? QStringLiteral("cannot open ")
                                : QStringLiteral("cannot understand ");
        printErr(QStringLiteral("traxel-cli import: warning: ") + why +
                 QDir::toNativeSeparators(state.TkgMnemFileName) +
                 QStringLiteral("; the trunk groups of ") + reportName +
                 QStringLiteral(" are stored without names"));
        names.clear();
    }
    return names;
}

bool importReport(TDataModule1& dm, const QString& reportName, Progress& progress) {
    M_ORJ_List ORJList;
    if (!readReport(reportName, ORJList, progress))
        return false;
    M_Tkg_Mnem_List names;
    try {
        names = lookUpNames(dm, reportName, ORJList, progress);
    } catch (const std::exception& error) {
        progress.close();
        failure(commandName,
                reportName + QStringLiteral(": nothing stored: ") + errorBoxText(error));
        return false;
    }
    try {
        const SaveCounts counts = SaveReportToDatabase(dm, ORJList, names, progress);
        printOut(reportName + QStringLiteral(": added ") + countsText(counts));
        return true;
    } catch (const std::exception& error) {
        // The rows stored before the error stay; importing again adds the rest.
        failure(commandName, reportName +
                                 QStringLiteral(": storing stopped part-way, what was stored "
                                                "before stays: ") +
                                 errorBoxText(error));
        return false;
    }
}

} // namespace

int runImport(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(commandName, args, {QStringLiteral("db")}, importUsage, exitCode);
    if (!line)
        return exitCode;
    if (line->positional.isEmpty())
        return usageFailure(commandName, QStringLiteral("no report file given"));
    std::unique_ptr<TDataModule1> dm = openDatabaseOption(commandName, *line, exitCode);
    if (!dm)
        return exitCode;
    const std::unique_ptr<Progress> progress = makeProgress();

    bool allStored = true;
    for (const QString& report : line->positional)
        allStored = importReport(*dm, report, *progress) && allStored;
    return allStored ? 0 : 1;
}

} // namespace traxel::cli
