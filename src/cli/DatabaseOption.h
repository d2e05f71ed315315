#pragma once

#include "cli/CommandLine.h"

#include <memory>

namespace traxel {
class Progress;
class TDataModule1;
enum class OpenMode;
} // namespace traxel

namespace traxel::cli {

// The options of the database every command that uses one takes: `--db DATABASE` (a file
// name, or a PostgreSQL server URI "postgresql://..." in libpq's own syntax) and
// `--wait SECONDS`.
QStringList databaseOptionNames();
// Their lines of a command's --help.
#define TRAXEL_CLI_DATABASE_OPTIONS_HELP                                                           \
    "  --db DATABASE     the database file, or a PostgreSQL server as postgresql://...\n"          \
    "                    (default: the database file of the program)\n"                            \
    "  --wait SECONDS    how long to wait while another program (the window, an import)\n"         \
    "                    writes to the database, before giving up (default 600)\n"

// Whether a command may make the database file it is given when there is none (import and
// copy may; a command that changes what is stored may not: a mistyped name is an error).
enum class NewDatabaseFile { Refused, Allowed };

// The database file a command is to use: `--db`'s or the program's own; empty for a server.
QString databaseFileNamedBy(const CommandLine& line, const QString& option);

// A database file that did not exist before the command, removed with its journals when the
// command fails before storing anything (remove()); nothing for a server or a file that was
// there.
class CreatedDatabaseFile {
public:
    explicit CreatedDatabaseFile(const QString& file);
    void remove() const;

private:
    QString file_; // empty: nothing to remove
};

// The database of `--db FILE`, or the program's own, opened as `mode` says (ReadOnly for a
// command that only reads: the file is never created or changed), waiting `--wait` seconds
// for another program's write. Nothing when it cannot be opened or an option is wrong;
// `exitCode` then says how the command ends (the message is printed).
// With `scratchWhenMissing`, a database file that does not exist gives an empty database in
// memory instead of an error (a report read without stored names).
// A file that does not exist is an error unless `newFile` allows making it (ReadWrite).
std::unique_ptr<TDataModule1>
openDatabaseOption(const QString& command, const CommandLine& line, OpenMode mode, int& exitCode,
                   bool scratchWhenMissing = false,
                   NewDatabaseFile newFile = NewDatabaseFile::Refused);

// The same for the database named by the option `option` (as `--db` names one) instead.
std::unique_ptr<TDataModule1>
openDatabaseNamedBy(const QString& command, const CommandLine& line, const QString& option,
                    OpenMode mode, int& exitCode, bool scratchWhenMissing = false,
                    NewDatabaseFile newFile = NewDatabaseFile::Refused);

// The database of a command that takes only the database options and reads: parsed,
// checked for stray arguments and opened read-only. Nothing when the command ends here;
// `exitCode` then says how.
std::unique_ptr<TDataModule1> openDatabaseOnlyCommand(const QString& command,
                                                      const QStringList& args, const char* helpText,
                                                      int& exitCode);

// A progress bar on stderr when stderr is a terminal, otherwise nothing shown.
std::unique_ptr<Progress> makeProgress();

} // namespace traxel::cli
