// traxel-cli import: stores report files in the database the way the window's
// "База данных..." button does, without asking anything; a nightly job hands it a folder.

#include "cli/AddNamesOption.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JsonText.h"
#include "cli/OpenReportQuietly.h"
#include "cli/TableCountsJson.h"
#include "common/Errors.h"
#include "common/FileNames.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/OpenReport.h"
#include "intake/SaveReport.h"
#include "intake/SaveSummary.h"
#include "report/ReportReader.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace traxel::cli {

namespace {

const char* const importUsage =
    "Usage: traxel-cli import [--db DATABASE] [--wait SECONDS] [--move-done DIR] [--json]\n"
    "                         [--add-names] REPORT|FOLDER...\n"
    "\n"
    "Reads each report file and stores its trunk group counters in the database, adding\n"
    "only what is not stored yet. A FOLDER stands for its files (not its subfolders), in\n"
    "the order of their names. Files named .mea or .fil are reports; any other file is\n"
    "taken when it holds trunk group reports and passed over otherwise (a \"160.s12\" or\n"
    "another names file), so that 'import *' and 'import FOLDER' do as a nightly job\n"
    "needs. One report that fails does not stop the others. Trunk group names come from\n"
    "the database or, for an exchange without names there, from \"160.s12\" beside the\n"
    "report.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP
    "  --move-done DIR   move each report stored whole into DIR (renamed there, on the\n"
    "                    same disk, never over a file of that name) after its commit, so\n"
    "                    that the next run sees only new ones; a cut report stays\n"
    "  --json            print one JSON object instead of a line per report (below)\n"
    "  --add-names       for an exchange with names stored, give the trunk groups a report\n"
    "                    leaves without a name theirs from \"160.s12\" beside the report\n"
    "  --help            this text\n"
    "\n"
    "Prints \"REPORT: added Meas 1, ExchName 1, RecPrd 7, ...\" for each report stored.\n"
    "JSON: {\"added\": {\"Meas\": n, \"ExchName\", \"RecPrd\", \"Objects\", \"OGData\",\n"
    "\"INCData\", \"TKGMNEM\"}, \"files\": [{\"file\", \"status\": \"stored\" | \"stored_in_part\" "
    "|\n"
    "\"failed\" | \"passed_over\", \"added\": {...} (when stored), \"moved_to\" (when moved),\n"
    "\"messages\": [...]}], \"warnings\": [...], \"exit_status\": n}.\n"
    "\n"
    "Exit status: 0 when every report was stored whole, 1 when any could not be stored (or\n"
    "moved), 2 bad usage, 3 stored in part: a report was cut off (still being copied, say),\n"
    "and its whole records were stored; importing the whole file later adds the rest.\n";

const QString commandName = QStringLiteral("import");
// How a warning's line begins, here and in the lines of opening a report.
const QString warningPrefix = QStringLiteral("предупреждение: ");

// How one file ended.
enum class Imported { Failed, Whole, InPart, PassedOver };

struct FileOutcome {
    QString file;
    Imported status = Imported::Failed;
    SaveCounts added;
    QString movedTo;
    QStringList messages;
    bool stored = false; // rows of it are in the database
};

// A file named as a report, or one that reads as a report with trunk group data.
bool isReport(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"mea" || suffix == u"fil")
        return true;
    QFile device;
    if (!openForReading(device, file))
        return true; // told as a report that cannot be opened
    try {
        RecordBuffer buffer(reportBlockSize);
        M_ORJ_List model;
        SilentProgress quiet;
        ReadReportFile(device, buffer, model, quiet);
        return !model.empty();
    } catch (const std::exception&) {
        return false;
    }
}

// The files an argument stands for: itself, or a folder's files by name.
QStringList filesOf(const QString& argument) {
    if (!isFolderPath(argument))
        return {argument};
    // Read as bytes: a name need not be UTF-8.
    std::vector<QByteArray> names;
    if (DIR* folder = ::opendir(bytesOfPath(argument).constData())) {
        while (const dirent* entry = ::readdir(folder))
            names.emplace_back(entry->d_name);
        ::closedir(folder);
    }
    std::sort(names.begin(), names.end());
    QStringList files;
    for (const QByteArray& name : names) {
        const QString file = QDir(argument).filePath(pathFromBytes(name));
        if (isRegularFilePath(file))
            files << file;
    }
    return files;
}

void tell(FileOutcome& outcome, const QString& message) {
    outcome.messages << message;
    failure(commandName, message);
}

// Moves a stored report into `folder` under its own name, in one rename, never over
// another file; false (and a message) when it stays.
bool moveDone(FileOutcome& outcome, const QString& folder) {
    const QString target = QDir(folder).filePath(QFileInfo(outcome.file).fileName());
    const QByteArray from = bytesOfPath(outcome.file);
    const QByteArray to = bytesOfPath(target);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // A file system without that rename: a new link, made only when the name is free.
        moved = ::link(from.constData(), to.constData());
        if (moved == 0)
            moved = ::unlink(from.constData());
    }
    if (moved == 0) {
        outcome.movedTo = target;
        return true;
    }
    const QString why = errno == EEXIST ? QStringLiteral("там уже есть файл с таким именем")
                        : errno == EXDEV ? QStringLiteral("она на другом диске, чем файл измерений")
                                         : QString::fromLocal8Bit(std::strerror(errno));
    tell(outcome,
         outcome.file + QStringLiteral(": сохранён, но не перемещён в %1: %2").arg(folder, why));
    return false;
}

FileOutcome importReport(TDataModule1& dm, const QString& reportName, Progress& progress,
                         bool addNames) {
    FileOutcome outcome;
    outcome.file = reportName;
    // Decoded a recording period at a time as it is saved.
    OpenedReport report(reportName, ReportDecoding::ByPeriod);
    ReportNotes notes;
    const bool opened = openReportQuietly(commandName, dm, report, progress, &notes);
    outcome.messages = notes.messages;
    if (!opened)
        return outcome;
    const std::int64_t storedBefore = dm.database().storedChanges();
    try {
        RepeatedTimes repeated;
        outcome.added = SaveReportToDatabase(dm, report, progress, &repeated);
        if (addNames)
            outcome.added.tkgMnem += addNamesFromFileBeside(commandName, dm, report, progress);
        if (repeated.rows > 0)
            tell(outcome, QStringLiteral("предупреждение: ") + reportName + QStringLiteral(": ") +
                              repeatedTimesText(repeated));
        for (const auto& [exchange, count] : unnamedTrunkGroups(dm, report.ORJList))
            tell(outcome, QStringLiteral("предупреждение: у %1 сохранённых транкгрупп станции %2 "
                                         "нет имени (имена берутся из файла, только пока у "
                                         "станции их нет; добавьте их из 160.s12 рядом с "
                                         "отчётом с --add-names или в редакторе имён "
                                         "программы)")
                              .arg(count)
                              .arg(exchange));
        outcome.status = notes.unreadBytes > 0 ? Imported::InPart : Imported::Whole;
        outcome.stored = true;
    } catch (const std::exception& error) {
        // The rows stored before the error stay; importing again adds the rest.
        const bool nothingStored = dm.database().storedChanges() == storedBefore;
        outcome.stored = !nothingStored;
        tell(outcome, reportName +
                          (nothingStored ? QStringLiteral(": ничего не сохранено: ")
                                         : QStringLiteral(": сохранение прервано, сохранённое до "
                                                          "ошибки остаётся: ")) +
                          errorBoxText(error));
    }
    return outcome;
}

const char* statusKey(Imported status) {
    switch (status) {
    case Imported::Whole:
        return "stored";
    case Imported::InPart:
        return "stored_in_part";
    case Imported::PassedOver:
        return "passed_over";
    case Imported::Failed:
        break;
    }
    return "failed";
}

void printJson(const std::vector<FileOutcome>& outcomes, int exitStatus) {
    SaveCounts total;
    QStringList warnings;
    for (const FileOutcome& outcome : outcomes) {
        total = addedUp(total, outcome.added);
        for (const QString& message : outcome.messages)
            if (message.startsWith(warningPrefix))
                warnings << message.mid(warningPrefix.size());
    }
    JsonText json;
    json.beginObject().key("added");
    tableCountsJson(json, total);
    json.key("files").beginArray();
    for (const FileOutcome& outcome : outcomes) {
        json.beginObject().key("file").value(shownPath(outcome.file));
        json.key("status").plainValue(statusKey(outcome.status));
        if (outcome.status == Imported::Whole || outcome.status == Imported::InPart) {
            json.key("added");
            tableCountsJson(json, outcome.added);
        }
        if (!outcome.movedTo.isEmpty())
            json.key("moved_to").value(shownPath(outcome.movedTo));
        json.key("messages").beginArray();
        for (const QString& message : outcome.messages)
            json.value(shownPath(message));
        json.endArray().endObject();
    }
    json.endArray().key("warnings").beginArray();
    for (const QString& warning : warnings)
        json.value(shownPath(warning));
    json.endArray().key("exit_status").value(std::int64_t{exitStatus}).endObject();
    writeOut(json.bytes() + '\n');
}

} // namespace

int runImport(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(commandName, args, databaseOptionNames() << QStringLiteral("move-done"),
                     importUsage, exitCode, {QStringLiteral("json"), QStringLiteral("add-names")});
    if (!line)
        return exitCode;
    if (line->positional.isEmpty())
        return usageFailure(commandName, QStringLiteral("не задан файл измерений"));
    const QString doneFolder = line->value(QStringLiteral("move-done"));
    if (line->has(QStringLiteral("move-done")) && !isFolderPath(doneFolder))
        return failure(commandName, QStringLiteral("--move-done: нет папки %1").arg(doneFolder));
    const bool json = line->has(QStringLiteral("json"));

    const CreatedDatabaseFile created(databaseFileNamedBy(*line, QStringLiteral("db")));
    std::unique_ptr<TDataModule1> dm = openDatabaseOption(
        commandName, *line, OpenMode::ReadWrite, exitCode, false, NewDatabaseFile::Allowed);
    if (!dm)
        return exitCode;
    const std::unique_ptr<Progress> progress = makeProgress();

    std::vector<FileOutcome> outcomes;
    for (const QString& argument : line->positional) {
        const bool folder = isFolderPath(argument);
        for (const QString& file : filesOf(argument)) {
            // What a folder holds besides reports, and what a glob takes along, is passed
            // over; a file named on its own that is not there is a failure.
            if ((folder || pathExists(file)) && !isReport(file)) {
                FileOutcome passedOver;
                passedOver.file = file;
                passedOver.status = Imported::PassedOver;
                outcomes.push_back(passedOver);
                continue;
            }
            FileOutcome outcome =
                importReport(*dm, file, *progress, line->has(QStringLiteral("add-names")));
            if (!json && outcome.status != Imported::Failed)
                printOut(file + QStringLiteral(": added ") + tableCountsText(outcome.added));
            if (outcome.status == Imported::Whole && !doneFolder.isEmpty() &&
                !moveDone(outcome, doneFolder))
                outcome.status = Imported::Failed;
            outcomes.push_back(std::move(outcome));
        }
    }
    bool anyFailed = false;
    bool anyStored = false;
    bool anyCut = false;
    for (const FileOutcome& outcome : outcomes) {
        anyFailed = anyFailed || outcome.status == Imported::Failed;
        anyStored = anyStored || outcome.stored;
        anyCut = anyCut || outcome.status == Imported::InPart;
    }
    if (!anyStored) {
        // A new file that holds nothing would only pass for a database of the reports.
        dm.reset();
        created.remove();
    }
    exitCode = anyFailed ? 1 : anyCut ? 3 : 0;
    if (json)
        printJson(outcomes, exitCode);
    return exitCode;
}

} // namespace traxel::cli
