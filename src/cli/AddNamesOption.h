#pragma once

#include <QString>

namespace traxel {
class OpenedReport;
class Progress;
class TDataModule1;
} // namespace traxel

namespace traxel::cli {

// --add-names of traxel-cli import, after a report is saved: the trunk groups it left
// without a name, of an exchange that has names stored, get theirs from "160.s12" beside
// the report (AddMissingTkgMnemonics, asking nothing). Returns the name rows added; a
// names file that cannot be read is a warning line of `commandName`.
int addNamesFromFileBeside(const QString& commandName, TDataModule1& dm, const OpenedReport& report,
                           Progress& progress);

} // namespace traxel::cli
