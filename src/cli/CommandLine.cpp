#include "cli/CommandLine.h"

#include "common/FileNames.h"
#include "common/OutputFile.h"
#include "store/DatabaseLocation.h"

#include <cerrno>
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
            // Every argument names a file: an empty one is a slip of a script.
            if (arg.isEmpty()) {
                error = QStringLiteral("пустое имя файла");
                return std::nullopt;
            }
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
            error = QStringLiteral("неизвестный параметр %1").arg(arg);
            return std::nullopt;
        }
        if (!hasValue && !flag) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("параметру --%1 нужно значение").arg(name);
                return std::nullopt;
            }
            value = args[++i];
        }
        if (line.values.contains(name)) {
            error = QStringLiteral("параметр --%1 задан дважды").arg(name);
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
        error = QStringLiteral("--%1 должен быть целым числом от %2 до %3, а не '%4'")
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
    writeStream(stream, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void print(std::FILE* stream, const QString& text) {
    // A file name that is no UTF-8 is shown with its bytes escaped.
    write(stream, shownPath(text).toUtf8() + '\n');
}

} // namespace

int& firstOutputErrorNumber() {
    // The stream's error flag is the process's own; this keeps the reason beside it, as
    // later calls change errno.
    static int errorNumber = 0;
    return errorNumber;
}

void writeStream(std::FILE* stream, const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, stream) != size && stream == stdout &&
        firstOutputErrorNumber() == 0)
        firstOutputErrorNumber() = errno;
}

int outputErrorNumber() {
    return firstOutputErrorNumber();
}

void printOut(const QString& text) {
    print(stdout, text);
}
void printErr(const QString& text) {
    print(stderr, text);
}
void writeOut(const QByteArray& bytes) {
    write(stdout, bytes);
}

void writeResult(const QString& out, const QByteArray& bytes) {
    if (out.isEmpty()) {
        writeOut(bytes);
        return;
    }
    writeWholeFile(out, bytes);
    printOut(QStringLiteral("wrote %1").arg(out));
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
    // One line, whatever line breaks the message has, and never a password in it.
    QString oneLine = withoutPasswords(message.simplified());
    printErr(QStringLiteral("traxel-cli %1: %2").arg(command, oneLine));
    return 1;
}

QString cutOffWarning(const QString& path, qint64 unread) {
    return QStringLiteral("предупреждение: файл %1 обрезан: последние %2 байт не составляют "
                          "целой записи и не прочитаны")
        .arg(path)
        .arg(unread);
}

void warnIfCutOff(const QString& command, const QString& path, qint64 unread) {
    if (unread > 0)
        printErr(QStringLiteral("traxel-cli %1: ").arg(command) + cutOffWarning(path, unread));
}

int usageFailure(const QString& command, const QString& message) {
    printErr(QStringLiteral("traxel-cli %1: %2 (см. traxel-cli %1 --help)").arg(command, message));
    return 2;
}

} // namespace traxel::cli

#include "common/Errors.h"
#include "common/OutputFile.h"

#include <QFile>
#include <QFileInfo>

namespace traxel::cli {

int readFile(const QString& command, const QString& path,
             const std::function<void(QIODevice&)>& read) {
    if (isFolderPath(path))
        return failure(command, path + QStringLiteral(": это папка, а не файл"));
    QFile file;
    if (!openForReading(file, path))
        return failure(command,
                       path + QStringLiteral(": ") + fileReadReason(path, file.errorString()));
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
