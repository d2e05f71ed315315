#include "common/FileNames.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace traxel {

namespace {

constexpr char16_t escapedByteBase = 0xDC00; // U+DC80..U+DCFF: the bytes 0x80..0xFF

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
int sequenceLength(const unsigned char* at, qsizetype left) {
    const unsigned char lead = at[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || at[1] < low || at[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF)
            return 0;
    return length;
}

bool isEscapedByte(QChar c) {
    return c.unicode() >= escapedByteBase + 0x80 && c.unicode() <= escapedByteBase + 0xFF;
}

bool statOf(const QString& path, struct stat& status) {
    return ::stat(bytesOfPath(path).constData(), &status) == 0;
}

} // namespace

QString pathFromBytes(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString path;
    qsizetype start = 0; // of the UTF-8 run not yet taken
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(data + i, bytes.size() - i);
        if (length > 0) {
            i += length;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + start, i - start);
        path += QChar(char16_t(escapedByteBase + data[i]));
        start = ++i;
    }
    return path + QString::fromUtf8(bytes.constData() + start, bytes.size() - start);
}

QByteArray bytesOfPath(const QString& path) {
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path[i]) || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        bytes += path.mid(start, i - start).toUtf8();
        bytes += static_cast<char>(path[i].unicode() - escapedByteBase);
        start = i + 1;
    }
    return bytes + path.mid(start).toUtf8();
}

QString shownPath(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapedByte(text[i]) && !(i > 0 && text[i - 1].isHighSurrogate()))
            shown +=
                QStringLiteral("\\x") + QString::number(text[i].unicode() - escapedByteBase, 16)
                                            .toUpper()
                                            .rightJustified(2, QChar(u'0'));
        else
            shown += text[i];
    }
    return shown;
}

QString absolutePathOf(const QString& path) {
    if (path.startsWith(QChar(u'/')))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir::currentPath() + QChar(u'/') + path);
}

QString folderOf(const QString& path) {
    const QString absolute = absolutePathOf(path);
    const qsizetype slash = absolute.lastIndexOf(QChar(u'/'));
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

bool pathExists(const QString& path) {
    struct stat status {};
    return statOf(path, status);
}

bool isFolderPath(const QString& path) {
    struct stat status {};
    return statOf(path, status) && S_ISDIR(status.st_mode);
}

bool isRegularFilePath(const QString& path) {
    struct stat status {};
    return statOf(path, status) && S_ISREG(status.st_mode);
}

bool isWritablePath(const QString& path) {
    return ::access(bytesOfPath(path).constData(), W_OK) == 0;
}

long long fileSizeAt(const QString& path) {
    struct stat status {};
    return statOf(path, status) ? static_cast<long long>(status.st_size) : -1;
}

bool openForReading(QFile& file, const QString& path) {
    const int fd = ::open(bytesOfPath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A folder opens too, but is no file to read.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

bool removeFileAt(const QString& path) {
    return ::unlink(bytesOfPath(path).constData()) == 0;
}

} // namespace traxel
