#include "cli/DatabaseOption.h"

#include "common/Errors.h"
#include "common/FileNames.h"
#include "common/Progress.h"
#include "store/DataModule.h"
#include "store/DatabaseLocation.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace traxel::cli {

namespace {

// A one-line bar on the terminal, redrawn only when what it shows changes.
class TerminalProgress : public Progress {
public:
    void setRange(int maximum) override {
        range_ = maximum;
        draw();
    }
    int range() const override { return range_; }
    void setPosition(int position) override {
        position_ = position;
        draw();
    }
    int position() const override { return position_; }
    void setStatusText(const QString& text) override {
        text_ = text;
        draw();
    }
    void show() override {
        shown_ = true;
        drawn_.reset();
        draw();
    }
    void close() override {
        if (shown_)
            std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

private:
    void draw() {
        if (!shown_)
            return;
        const int percent =
            range_ > 0 ? static_cast<int>(100LL * std::clamp(position_, 0, range_) / range_) : 0;
        if (drawn_ && drawn_->first == percent && drawn_->second == text_)
            return;
        drawn_.emplace(percent, text_);
        constexpr int width = 30;
        const int filled = percent * width / 100;
        const QString bar = QString(filled, QChar(u'#')) + QString(width - filled, QChar(u'-'));
        std::fprintf(stderr, "\r\033[K[%s] %3d%% %s", bar.toLatin1().constData(), percent,
                     text_.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    int range_ = 100;
    int position_ = 0;
    QString text_;
    bool shown_ = false;
    std::optional<std::pair<int, QString>> drawn_;
};

} // namespace

QStringList databaseOptionNames() {
    return {QStringLiteral("db"), QStringLiteral("wait")};
}

QString databaseFileNamedBy(const CommandLine& line, const QString& option) {
    if (!line.has(option) && qEnvironmentVariableIsEmpty("HOME"))
        return {}; // no file of the program's own: opening it fails and says why
    const QString location =
        line.has(option) ? line.value(option) : TDataModule1::defaultDatabasePath();
    return isServerLocation(location) ? QString() : location;
}

CreatedDatabaseFile::CreatedDatabaseFile(const QString& file) {
    if (!file.isEmpty() && !pathExists(file) && !QFileInfo(file).isSymLink())
        file_ = file;
}

void CreatedDatabaseFile::remove() const {
    if (file_.isEmpty())
        return;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        removeFileAt(file_ + QString::fromLatin1(suffix));
}

std::unique_ptr<TDataModule1> openDatabaseOption(const QString& command, const CommandLine& line,
                                                 OpenMode mode, int& exitCode,
                                                 bool scratchWhenMissing, NewDatabaseFile newFile) {
    return openDatabaseNamedBy(command, line, QStringLiteral("db"), mode, exitCode,
                               scratchWhenMissing, newFile);
}

std::unique_ptr<TDataModule1> openDatabaseNamedBy(const QString& command, const CommandLine& line,
                                                  const QString& option, OpenMode mode,
                                                  int& exitCode, bool scratchWhenMissing,
                                                  NewDatabaseFile newFile) {
    QString databasePath = line.value(option);
    if (line.has(option) && databasePath.isEmpty()) {
        exitCode = usageFailure(
            command, QStringLiteral("--%1 требует имени файла или адреса сервера").arg(option));
        return nullptr;
    }
    QString error;
    const std::optional<long long> waitSeconds =
        integerOption(line, QStringLiteral("wait"), 600, 0, 24 * 3600, error);
    if (!waitSeconds) {
        exitCode = usageFailure(command, error);
        return nullptr;
    }
    if (databasePath.isEmpty()) {
        try {
            databasePath = TDataModule1::defaultDatabasePath();
        } catch (const std::exception& noHome) {
            exitCode = failure(command, errorBoxText(noHome));
            return nullptr;
        }
    }
    if (scratchWhenMissing && !isServerLocation(databasePath) && !pathExists(databasePath))
        mode = OpenMode::Scratch;
    // Never a password in a message.
    const QString shownName = locationDisplayName(databasePath);
    if (mode == OpenMode::ReadWrite && newFile == NewDatabaseFile::Refused &&
        !isServerLocation(databasePath) && !pathExists(databasePath)) {
        exitCode = failure(command, QStringLiteral("нет такой базы данных: ") + shownName);
        return nullptr;
    }
    BusyWaitSetting wait;
    wait.milliseconds = static_cast<int>(*waitSeconds * 1000);
    const long long seconds = *waitSeconds;
    wait.waiting = [command, shownName, seconds] {
        printErr(QStringLiteral("traxel-cli %1: в базу данных %2 пишет другая программа; "
                                "ожидание до %3 с")
                     .arg(command, shownName)
                     .arg(seconds));
    };
    try {
        return std::make_unique<TDataModule1>(databasePath, mode, wait);
    } catch (const std::exception& openError) {
        // Most of the store's reasons name the file themselves: say it once.
        const QString reason = errorBoxText(openError);
        exitCode = failure(command, reason.contains(shownName)
                                        ? reason
                                        : QStringLiteral("не удаётся открыть базу данных ") +
                                              shownName + QStringLiteral(": ") + reason);
        return nullptr;
    }
}

std::unique_ptr<TDataModule1> openDatabaseOnlyCommand(const QString& command,
                                                      const QStringList& args, const char* helpText,
                                                      int& exitCode) {
    const std::optional<CommandLine> line =
        parseCommand(command, args, databaseOptionNames(), helpText, exitCode);
    if (!line)
        return nullptr;
    if (!line->positional.isEmpty()) {
        exitCode = usageFailure(
            command, QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
        return nullptr;
    }
    return openDatabaseOption(command, *line, OpenMode::ReadOnly, exitCode);
}

std::unique_ptr<Progress> makeProgress() {
    if (isatty(STDERR_FILENO))
        return std::make_unique<TerminalProgress>();
    return std::make_unique<SilentProgress>();
}

} // namespace traxel::cli
