#include "cli/CommandLine.h"

#include <cstdio>

namespace traxel::cli {

std::optional<CommandLine> parseCommandLine(const QStringList& args,
                                            const QStringList& valueOptions, QString& error,
                                            const QStringList& flagOptions) {
    CommandLine line;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (onlyPositional || !arg.startsWith(u'-') || arg == u"-") {
            line.positional << arg;
            continue;
        }
        if (arg == u"--") {
            onlyPositional = true;
            continue;
        }
        if (arg == u"--help" || arg == u"-h") {
            line.help = true;
            continue;
        }
        QString name = arg.mid(arg.startsWith(u"--") ? 2 : 1);
        QString value;
        bool hasValue = false;
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            hasValue = true;
        }
        const bool flag = flagOptions.contains(name) && !hasValue;
        if (!valueOptions.contains(name) && !flag) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return std::nullopt;
        }
        if (!hasValue && !flag) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("option --%1 needs a value").arg(name);
                return std::nullopt;
            }
            value = args[++i];
        }
        if (line.values.contains(name)) {
            error = QStringLiteral("option --%1 given twice").arg(name);
            return std::nullopt;
        }
        line.values.insert(name, value);
    }
    return line;
}

std::optional<long long> integerOption(const CommandLine& line, const QString& name,
                                       long long fallback, long long low, long long high,
                                       QString& error) {
    if (!line.has(name))
        return fallback;
    bool ok = false;
    const long long value = line.value(name).toLongLong(&ok);
    if (!ok || value < low || value > high) {
        error = QStringLiteral("--%1 must be a whole number from %2 to %3, not '%4'")
                    .arg(name)
                    .arg(low)
                    .arg(high)
                    .arg(line.value(name));
        return std::nullopt;
    }
    return value;
}

namespace {

void write(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void print(std::FILE* stream, const QString& text) {
    write(stream, text.toUtf8() + '\n');
}

} // namespace

void printOut(const QString& text) {
    print(stdout, text);
}
void printErr(const QString& text) {
    print(stderr, text);
}
void writeOut(const QByteArray& bytes) {
    write(stdout, bytes);
}

std::optional<CommandLine> parseCommand(const QString& command, const QStringList& args,
                                        const QStringList& valueOptions, const char* helpText,
                                        int& exitCode, const QStringList& flagOptions) {
    QString error;
    std::optional<CommandLine> line = parseCommandLine(args, valueOptions, error, flagOptions);
    if (!line) {
        exitCode = usageFailure(command, error);
        return std::nullopt;
    }
    if (line->help) {
        QString help = QString::fromUtf8(helpText);
        if (help.endsWith(QChar(u'\n')))
            help.chop(1);
        printOut(help);
        exitCode = 0;
        return std::nullopt;
    }
    return line;
}

int failure(const QString& command, const QString& message) {
    // One line, whatever line breaks the message has.
    QString oneLine = message.simplified();
    printErr(QStringLiteral("traxel-cli %1: %2").arg(command, oneLine));
    return 1;
}

void warnIfCutOff(const QString& command, const QString& path, qint64 unread) {
    if (unread > 0)
        printErr(QStringLiteral("traxel-cli %1: warning: %2 is cut off: the last %3 bytes do not "
                                "make a whole block and were not read")
                     .arg(command, path)
                     .arg(unread));
}

int usageFailure(const QString& command, const QString& message) {
    printErr(QStringLiteral("traxel-cli %1: %2 (see traxel-cli %1 --help)").arg(command, message));
    return 2;
}

} // namespace traxel::cli

#include "common/Errors.h"

#include <QFile>
#include <QFileInfo>

namespace traxel::cli {

int readFile(const QString& command, const QString& path,
             const std::function<void(QIODevice&)>& read) {
    if (QFileInfo(path).isDir())
        return failure(command, path + QStringLiteral(": Is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(command, path + QStringLiteral(": ") + file.errorString());
    try {
        read(file);
    } catch (const AppError& error) {
        return failure(command, path + QStringLiteral(": ") + error.message());
    } catch (const std::exception& error) {
        return failure(command, path + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    return 0;
}

} // namespace traxel::cli
