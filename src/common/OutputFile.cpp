#include "common/OutputFile.h"

#include "common/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace traxel {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

const QString linkText =
    QStringLiteral("Это символическая ссылка; файл, на который она указывает, не заменяется.");
const QString folderText = QStringLiteral("Это папка, а не файл.");
const QString existsText = QStringLiteral("Такой файл уже есть.");

} // namespace

EFileWriteError::EFileWriteError(const QString& path, const QString& reason, bool targetExists)
    : AppError(QStringLiteral("Не удалось записать файл \"%1\". %2").arg(shown(path), reason)),
      path_(path), reason_(reason), targetExists_(targetExists) {}

EFileWriteError::EFileWriteError(const EFileWriteError& fault, const QString& heading)
    : AppError(heading + QChar(u' ') + fault.reason()), path_(fault.path_), reason_(fault.reason_),
      targetExists_(fault.targetExists_) {}

QString fileReadReason(const QString& path, const QString& fallback) {
    if (!pathExists(path))
        return QFileInfo(path).isSymLink() ? QStringLiteral("ссылка ведёт в никуда")
                                           : QStringLiteral("нет такого файла");
    if (isFolderPath(path))
        return QStringLiteral("это папка, а не файл");
    if (::access(bytesOfPath(path).constData(), R_OK) != 0)
        return QStringLiteral("нет прав на чтение");
    return fallback;
}

QString fileWriteReason(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Нет места на диске.");
    case EROFS:
        return QStringLiteral("Диск доступен только для чтения.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет прав на запись.");
    case EISDIR:
        return folderText;
    case ELOOP:
        return linkText;
    case ENOENT:
        return QStringLiteral("Папка не существует.");
    case ENOTDIR:
        return QStringLiteral("Часть пути — не папка.");
    case EFBIG:
        return QStringLiteral("Файл слишком велик для этого диска.");
    case EIO:
        return QStringLiteral("Ошибка ввода-вывода при записи на диск.");
    case ENAMETOOLONG:
        return QStringLiteral("Слишком длинное имя файла.");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber)) + QChar(u'.');
    }
}

ssize_t FileWriteCalls::write(int fd, const void* data, std::size_t size) const {
    return ::write(fd, data, size);
}

int FileWriteCalls::fsync(int fd) const {
    return ::fsync(fd);
}

int FileWriteCalls::openUnnamed(int folderFd) const {
    return ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

QByteArray FileWriteCalls::temporaryName() const {
    std::random_device device;
    const auto high = static_cast<unsigned long long>(device());
    const auto low = static_cast<unsigned long long>(device());
    return ".traxel-" + QByteArray::number((high << 32) | low, 16).rightJustified(16, '0') +
           ".part";
}

const FileWriteCalls& systemFileWriteCalls() {
    static const FileWriteCalls calls;
    return calls;
}

OutputFile::OutputFile(const QString& target, ExistingFile existing, const FileWriteCalls& calls)
    : path_(target), existing_(existing), calls_(calls) {
    const QByteArray encoded = bytesOfPath(target);
    if (encoded.isEmpty())
        fail(QStringLiteral("Имя файла не задано."));
    const qsizetype slash = encoded.lastIndexOf('/');
    name_ = encoded.mid(slash + 1);
    folderName_ = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    folder_ = pathFromBytes(folderName_);
    if (name_.isEmpty() || name_ == "." || name_ == "..")
        fail(folderText);
    folderFd_ = ::open(folderName_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0 && errno == EACCES) // a folder one may write in but not list
        folderFd_ = ::open(folderName_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) {
        const int error = errno;
        if (error == ENOENT)
            fail(QStringLiteral("Папка \"%1\" не существует.").arg(shown(folder_)));
        if (error == ENOTDIR)
            fail(QStringLiteral("\"%1\" — не папка.").arg(shown(folder_)));
        failWith(error);
    }
    checkTarget(true);
    fd_ = calls_.openUnnamed(folderFd_);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a random name, created only if it is new.
        int error = EEXIST;
        for (int attempt = 0; fd_ < 0 && error == EEXIST && attempt < 100; ++attempt) {
            temporaryName_ = calls_.temporaryName();
            fd_ = ::openat(folderFd_, temporaryName_.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            error = errno;
        }
        if (fd_ < 0) {
            temporaryName_.clear();
            failWith(error);
        }
    } else if (fd_ < 0) {
        failWith(errno);
    }
    if (keepMode_)
        (void)::fchmod(fd_, keptMode_); // as far as we may: the file is ours either way
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::write(const char* data, std::size_t size) {
    if (fd_ < 0)
        fail(QStringLiteral("Запись уже закончена."));
    while (size > 0) {
        const ssize_t written = calls_.write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWith(errno);
        }
        if (written == 0)
            fail(QStringLiteral("Диск не принимает больше данных."));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::commit() {
    if (fd_ < 0)
        fail(QStringLiteral("Запись уже закончена."));
    if (calls_.fsync(fd_) != 0)
        failWith(errno);
    checkTarget(false); // what was put there meanwhile is refused as well
    if (temporaryName_.isEmpty())
        linkUnnamedFile();
    else
        placeNamedFile();
    // The folder is not synced: after a crash right now the old name may come back, but
    // either file is whole, and that sync would cost as much again as the file's own.
    discard();
}

void OutputFile::checkTarget(bool beforeWriting) {
    struct stat status {};
    if (::fstatat(folderFd_, name_.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        failWith(errno);
    }
    if (existing_ == ExistingFile::Keep)
        fail(existsText, true);
    if (S_ISLNK(status.st_mode))
        fail(linkText);
    if (S_ISDIR(status.st_mode))
        fail(folderText);
    if (!S_ISREG(status.st_mode))
        fail(QStringLiteral("Это не обычный файл, а устройство, канал или сокет."));
    if (beforeWriting) {
        keepMode_ = true;
        keptMode_ = status.st_mode & 07777;
    }
}

void OutputFile::linkUnnamedFile() {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    const auto linkAs = [&](const QByteArray& name) {
        if (::linkat(AT_FDCWD, self.constData(), folderFd_, name.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        // Without /proc: the descriptor itself, which needs the right to do so.
        return errno == ENOENT &&
               ::linkat(fd_, "", folderFd_, name.constData(), AT_EMPTY_PATH) == 0;
    };
    if (existing_ == ExistingFile::Keep) {
        if (!linkAs(name_))
            errno == EEXIST ? fail(existsText, true) : failWith(errno);
        return;
    }
    // A link cannot replace a file: the file gets a name of its own first, then that name
    // is renamed over the target.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = calls_.temporaryName();
        if (!linkAs(name)) {
            if (errno == EEXIST)
                continue;
            failWith(errno);
        }
        temporaryName_ = name;
        placeNamedFile();
        return;
    }
    failWith(EEXIST);
}

void OutputFile::placeNamedFile() {
    const char* from = temporaryName_.constData();
    const char* to = name_.constData();
    if (existing_ == ExistingFile::Replace) {
        if (::renameat(folderFd_, from, folderFd_, to) != 0)
            failWith(errno);
    } else if (::renameat2(folderFd_, from, folderFd_, to, RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            fail(existsText, true);
        if (errno != EINVAL && errno != ENOSYS)
            failWith(errno);
        // A file system that cannot rename without replacing: a second name, which a
        // file already there refuses, then the first one goes.
        if (::linkat(folderFd_, from, folderFd_, to, 0) != 0)
            errno == EEXIST ? fail(existsText, true) : failWith(errno);
        (void)::unlinkat(folderFd_, from, 0);
    }
    temporaryName_.clear();
}

void OutputFile::fail(const QString& reason, bool targetExists) {
    discard();
    throw EFileWriteError(path_, reason, targetExists);
}

void OutputFile::failWith(int errorNumber) {
    if (errorNumber == EACCES || errorNumber == EPERM)
        fail(QStringLiteral("Нет прав на запись в папку \"%1\".").arg(shown(folder_)));
    // The folder is open, so it exists: its file system makes no files (/proc, /sys).
    if (errorNumber == ENOENT && folderFd_ >= 0)
        fail(QStringLiteral("В папке \"%1\" нельзя создавать файлы.").arg(shown(folder_)));
    fail(fileWriteReason(errorNumber));
}

void OutputFile::discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporaryName_.isEmpty() && folderFd_ >= 0)
        (void)::unlinkat(folderFd_, temporaryName_.constData(), 0);
    temporaryName_.clear();
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
}

void writeWholeFile(const QString& target, const QByteArray& bytes, ExistingFile existing) {
    OutputFile file(target, existing);
    file.write(bytes);
    file.commit();
}

} // namespace traxel
