#pragma once

#include "cli/CommandLine.h"

#include <memory>

namespace traxel {
class Progress;
class TDataModule1;
enum class OpenMode;
} // namespace traxel

namespace traxel::cli {

// The options of the database every command that uses one takes: `--db FILE` (a file
// name, never an engine URI) and `--wait SECONDS`.
QStringList databaseOptionNames();
// Their lines of a command's --help.
#define TRAXEL_CLI_DATABASE_OPTIONS_HELP                                                           \
    "  --db FILE         the database file (default: the database of the program)\n"               \
    "  --wait SECONDS    how long to wait while another program (the window, an import)\n"         \
    "                    writes to the database, before giving up (default 600)\n"

// The database of `--db FILE`, or the program's own, opened as `mode` says (ReadOnly for a
// command that only reads: the file is never created or changed), waiting `--wait` seconds
// for another program's write. Nothing when it cannot be opened or an option is wrong;
// `exitCode` then says how the command ends (the message is printed).
// With `scratchWhenMissing`, a database file that does not exist gives an empty database in
// memory instead of an error (a report read without stored names).
std::unique_ptr<TDataModule1> openDatabaseOption(const QString& command, const CommandLine& line,
                                                 OpenMode mode, int& exitCode,
                                                 bool scratchWhenMissing = false);

// The same for the database named by the option `option` (as `--db` names one) instead.
std::unique_ptr<TDataModule1> openDatabaseNamedBy(const QString& command, const CommandLine& line,
                                                  const QString& option, OpenMode mode,
                                                  int& exitCode, bool scratchWhenMissing = false);

// The database of a command that takes only the database options and reads: parsed,
// checked for stray arguments and opened read-only. Nothing when the command ends here;
// `exitCode` then says how.
std::unique_ptr<TDataModule1> openDatabaseOnlyCommand(const QString& command,
                                                      const QStringList& args, const char* helpText,
                                                      int& exitCode);

// A progress bar on stderr when stderr is a terminal, otherwise nothing shown.
std::unique_ptr<Progress> makeProgress();

} // namespace traxel::cli
