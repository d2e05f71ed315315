#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "common/Progress.h"
#include "report/MnemonicFile.h"

namespace traxel::cli {

namespace {

const char* const namesHelp =
    "Usage: traxel-cli names FILE\n"
    "\n"
    "Reads the trunk group mnemonic table of an exchange data file (160.s12) and prints\n"
    "it as JSON: [{\"TkgID\":N,\"TkgMnem\":\"...\"}, ...] in file order. Exit code 1 and one\n"
    "line on stderr when the file cannot be read or holds no such table.";

} // namespace

int runNames(const QStringList& args) {
    const QString command = QStringLiteral("names");
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(command, args, {}, namesHelp, exitCode);
    if (!line)
        return exitCode;
    if (line->positional.size() != 1)
        return usageFailure(command, QStringLiteral("нужен один файл имён"));
    M_Tkg_Mnem_List names;
    const int code = readFile(command, line->positional.front(), [&](QIODevice& file) {
        SilentProgress progress;
        try {
            ReadTkgMnemTable(file, names, progress);
        } catch (const EMnemonicFormatError&) {
            throw AppError(QStringLiteral("в файле нет таблицы мнемоник транкгрупп (3726)"));
        }
    });
    if (code != 0)
        return code;
    JsonText json;
    json.beginArray();
    for (const M_Tkg_Mnem& entry : names) {
        json.beginObject();
        json.key("TkgID").value(std::int64_t{entry.TkgID});
        json.key("TkgMnem").value(entry.TkgMnem);
        json.endObject();
    }
    json.endArray();
    writeOut(json.bytes() + '\n');
    return 0;
}

} // namespace traxel::cli
