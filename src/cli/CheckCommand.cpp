// traxel-cli check: whether a database is sound.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "common/Errors.h"
#include "store/DataModule.h"
#include "store/DatabaseCheck.h"

namespace traxel::cli {

namespace {

const char* const checkUsage =
    "Usage: traxel-cli check [--db DATABASE] [--wait SECONDS]\n"
    "\n"
    "Checks a database without changing it: the structure of the file, the unique keys of\n"
    "every table and the marks of trunk groups with counters of both directions against\n"
    "the stored rows, and every stored value (of its field's type and form: a date that is\n"
    "one, a whole number where one belongs, a value where every row needs one). Prints\n"
    "\"ok\" and exits 0 when it is sound (\"ok, upgrade pending\" for a sound file of an\n"
    "older version, which the first write brings up to date); otherwise prints each fault\n"
    "on a line of its own and exits 1.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --help            this text\n";

const QString commandName = QStringLiteral("check");

} // namespace

int runCheck(const QStringList& args) {
    int exitCode = 0;
    const std::unique_ptr<TDataModule1> dm =
        openDatabaseOnlyCommand(commandName, args, checkUsage, exitCode);
    if (!dm)
        return exitCode;
    std::vector<QString> faults;
    try {
        faults = checkDatabase(dm->database());
    } catch (const std::exception& error) {
        return failure(commandName, errorBoxText(error));
    }
    if (faults.empty()) {
        // An older file is sound; the first write of this program brings it up to date.
        writeOut(upgradePending(dm->database()) ? "ok, upgrade pending\n" : "ok\n");
        return 0;
    }
    QByteArray text;
    for (const QString& fault : faults)
        text += fault.toUtf8() + '\n';
    writeOut(text);
    return 1;
}

} // namespace traxel::cli
