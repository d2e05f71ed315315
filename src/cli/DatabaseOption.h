#pragma once

#include "cli/CommandLine.h"

#include <memory>

namespace traxel {
class Progress;
class TDataModule1;
struct SaveCounts;
} // namespace traxel

namespace traxel::cli {

// The database of `--db FILE`, or the program's own. Nothing when it cannot be opened or
// the option is empty; `exitCode` then says how the command ends (the message is printed).
std::unique_ptr<TDataModule1> openDatabaseOption(const QString& command, const CommandLine& line,
                                                 int& exitCode);

// "Meas 1, ExchName 0, RecPrd 7, ...": rows added or removed per table, as the summary
// lines of import and delete print them.
QString countsText(const SaveCounts& counts);

// A progress bar on stderr when stderr is a terminal, otherwise nothing shown.
std::unique_ptr<Progress> makeProgress();

} // namespace traxel::cli
