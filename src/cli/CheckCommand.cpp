// traxel-cli check: whether a database is sound.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JsonText.h"
#include "common/Errors.h"
#include "store/DataModule.h"
#include "store/DatabaseCheck.h"

namespace traxel::cli {

namespace {

const char* const checkUsage =
    "Usage: traxel-cli check [--db DATABASE] [--wait SECONDS] [--json]\n"
    "\n"
    "Checks a database without changing it: the structure of the file, the unique keys of\n"
    "every table and the marks of trunk groups with counters of both directions against\n"
    "the stored rows, and every stored value (of its field's type and form: a date that is\n"
    "one, a whole number where one belongs, a value where every row needs one). Prints\n"
    "\"ok\" and exits 0 when it is sound (\"ok, upgrade pending\" for a sound file of an\n"
    "older version, which the first write brings up to date); otherwise prints each fault\n"
    "on a line of its own and exits 1.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP
    "  --json            print {\"ok\": true|false, \"upgrade_pending\": true|false,\n"
    "                    \"faults\": [\"...\"]} instead\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 sound, 1 a fault found or the database cannot be read, 2 bad usage.\n";

const QString commandName = QStringLiteral("check");

} // namespace

int runCheck(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args, databaseOptionNames(), checkUsage, exitCode, {QStringLiteral("json")});
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    const std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadOnly, exitCode);
    if (!dm)
        return exitCode;
    std::vector<QString> faults;
    try {
        faults = checkDatabase(dm->database());
    } catch (const std::exception& error) {
        return failure(commandName, errorBoxText(error));
    }
    // An older file is sound; the first write of this program brings it up to date.
    const bool pending = upgradePending(dm->database());
    if (line->has(QStringLiteral("json"))) {
        JsonText json;
        json.beginObject().key("ok").rawValue(faults.empty() ? "true" : "false");
        json.key("upgrade_pending").rawValue(pending ? "true" : "false");
        json.key("faults").beginArray();
        for (const QString& fault : faults)
            json.value(fault);
        json.endArray().endObject();
        writeOut(json.bytes() + '\n');
        return faults.empty() ? 0 : 1;
    }
    if (faults.empty()) {
        writeOut(pending ? "ok, upgrade pending\n" : "ok\n");
        return 0;
    }
    QByteArray text;
    for (const QString& fault : faults)
        text += fault.toUtf8() + '\n';
    writeOut(text);
    return 1;
}

} // namespace traxel::cli
