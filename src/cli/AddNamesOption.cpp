#include "cli/AddNamesOption.h"

#include "cli/CommandLine.h"
#include "intake/MissingTkgMnemonics.h"
#include "intake/OpenedReport.h"

#include <QDir>

namespace traxel::cli {

int addNamesFromFileBeside(const QString& commandName, TDataModule1& dm, const OpenedReport& report,
                           Progress& progress) {
    const MissingTkgMnemResult result =
        AddMissingTkgMnemonics(dm, report.ORJList, report.fileName(), progress,
                               [](const MissingTkgMnemOffer&) { return true; });
    if (result.unreadable)
        printErr(
            QStringLiteral("traxel-cli %1: предупреждение: файл %2 не прочитан как файл "
                           "мнемоник; имена новых транкгрупп из %3 не добавлены")
                .arg(commandName, QDir::toNativeSeparators(result.fileName), report.fileName()));
    return result.added;
}

} // namespace traxel::cli
