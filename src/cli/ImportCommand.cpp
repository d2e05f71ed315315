#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace traxel::cli {

int runImport(const QStringList&) {
    printErr(QStringLiteral("traxel-cli import: not yet"));
    return 2;
}

} // namespace traxel::cli
