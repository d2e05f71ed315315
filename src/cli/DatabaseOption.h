#pragma once

#include "cli/CommandLine.h"

#include <memory>

namespace traxel {
class Progress;
class TDataModule1;
} // namespace traxel

namespace traxel::cli {

// The database of `--db FILE`, or the program's own. Nothing when it cannot be opened or
// the option is empty; `exitCode` then says how the command ends (the message is printed).
std::unique_ptr<TDataModule1> openDatabaseOption(const QString& command, const CommandLine& line,
                                                 int& exitCode);

// A progress bar on stderr when stderr is a terminal, otherwise nothing shown.
std::unique_ptr<Progress> makeProgress();

} // namespace traxel::cli
