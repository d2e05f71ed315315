#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

namespace traxel::cli {

// The arguments of one command: `--name value` options, `--help`, and the rest in order.
struct CommandLine {
    QStringList positional;
    QHash<QString, QString> values; // option name without dashes -> value
    bool help = false;

    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};

// Parses `args`; `valueOptions` are the names (without dashes) of the options that take
// a value, `flagOptions` of those that take none (has() tells them). Unknown options,
// missing values and an option given twice give nothing and set `error`.
std::optional<CommandLine> parseCommandLine(const QStringList& args,
                                            const QStringList& valueOptions, QString& error,
                                            const QStringList& flagOptions = {});

// parseCommandLine for a command that answers --help and usage faults itself: when it gives
// nothing, the command ends with `exitCode` (0 after the help text, 2 after a fault).
std::optional<CommandLine> parseCommand(const QString& command, const QStringList& args,
                                        const QStringList& valueOptions, const char* helpText,
                                        int& exitCode, const QStringList& flagOptions = {});

// An integer option between `low` and `high`; `fallback` when absent. Nothing and
// `error` set when it is not a number in range.
std::optional<long long> integerOption(const CommandLine& line, const QString& name,
                                       long long fallback, long long low, long long high,
                                       QString& error);

// Writes `text` and a line break, UTF-8.
void printOut(const QString& text);
void printErr(const QString& text);
// Writes `bytes` to stdout as they are.
void writeOut(const QByteArray& bytes);
// A command's result: into `out` whole (and "wrote OUT" on stdout), or on stdout without
// one. Errors of the writing are thrown.
void writeResult(const QString& out, const QByteArray& bytes);
// Writes to `stream`; the reason of stdout's first failed write is kept for
// outputErrorNumber().
void writeStream(std::FILE* stream, const char* data, std::size_t size);
// errno of the first write to stdout that failed; 0 when none did.
int outputErrorNumber();

// Prints "traxel-cli <command>: <message>" on one line of stderr and returns 1.
int failure(const QString& command, const QString& message);
// "warning: PATH is cut off: ...": the last `unread` bytes of a report were not read.
QString cutOffWarning(const QString& path, qint64 unread);
// Warns on stderr that the last `unread` bytes of the report `path` make no whole block
// and were not read; nothing when `unread` is 0.
void warnIfCutOff(const QString& command, const QString& path, qint64 unread);
// Prints the usage fault and a pointer to --help; returns 2.
int usageFailure(const QString& command, const QString& message);

} // namespace traxel::cli

class QIODevice;

namespace traxel::cli {

// Opens `path` for reading and hands it to `read`; a file that cannot be opened or an
// error that `read` raises is printed as one line on stderr. Returns the exit code.
int readFile(const QString& command, const QString& path,
             const std::function<void(QIODevice&)>& read);

} // namespace traxel::cli
