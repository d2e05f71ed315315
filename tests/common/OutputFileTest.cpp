#include "common/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace traxel {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool isCharacterDevice(const char* path) {
    struct stat status {};
    return ::lstat(path, &status) == 0 && S_ISCHR(status.st_mode);
}

// Writes at most three bytes a call.
class ShortWrites : public FileWriteCalls {
public:
    ssize_t write(int fd, const void* data, std::size_t size) const override {
        return FileWriteCalls::write(fd, data, std::min<std::size_t>(size, 3));
    }
};

// A disk that takes `room` bytes, then no more.
class FullDisk : public FileWriteCalls {
public:
    explicit FullDisk(std::size_t room) : room_(room) {}
    ssize_t write(int fd, const void* data, std::size_t size) const override {
        if (taken_ >= room_) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = FileWriteCalls::write(fd, data, std::min(size, room_ - taken_));
        if (written > 0)
            taken_ += static_cast<std::size_t>(written);
        return written;
    }

private:
    std::size_t room_;
    mutable std::size_t taken_ = 0;
};

class FailingSync : public FileWriteCalls {
public:
    int fsync(int) const override {
        errno = EIO;
        return -1;
    }
};

// Temporary names that can be foreseen: "planted" first (which the test has made
// beforehand), then "fresh"; optionally a file system without unnamed files.
class ForeseeableNames : public FileWriteCalls {
public:
    explicit ForeseeableNames(bool unnamedFiles) : unnamedFiles_(unnamedFiles) {}
    int openUnnamed(int folderFd) const override {
        if (unnamedFiles_)
            return FileWriteCalls::openUnnamed(folderFd);
        errno = EOPNOTSUPP;
        return -1;
    }
    QByteArray temporaryName() const override { return names_++ == 0 ? "planted" : "fresh"; }

private:
    bool unnamedFiles_;
    mutable int names_ = 0;
};

// A fresh set of calls for each case: some count what they took.
using MakeCalls = std::unique_ptr<FileWriteCalls> (*)();
template <class Calls, auto... arguments> std::unique_ptr<FileWriteCalls> make() {
    return std::make_unique<Calls>(arguments...);
}
constexpr MakeCalls plain = make<FileWriteCalls>;

struct Case {
    const char* name;
    // Prepares the folder (which holds "old.txt" with "old" and "victim.txt" with
    // "victim"); returns the target.
    std::function<QString(const QString& folder)> prepare;
    MakeCalls calls;
    const char* refusal; // nothing for a file written
    ExistingFile existing = ExistingFile::Replace;
};

QString in(const QString& folder, const char* name) {
    return QDir(folder).filePath(QString::fromUtf8(name));
}

QString linkTo(const QString& folder, const QString& pointee) {
    const QString link = in(folder, "link.out");
    EXPECT_TRUE(QFile::link(pointee, link));
    return link;
}

const Case cases[] = {
    {"a new file", [](const QString& f) { return in(f, "new.out"); }, plain, nullptr},
    {"an old file replaced", [](const QString& f) { return in(f, "old.txt"); }, plain, nullptr},
    {"short writes", [](const QString& f) { return in(f, "old.txt"); }, make<ShortWrites>, nullptr},
    {"a link to a file", [](const QString& f) { return linkTo(f, in(f, "victim.txt")); }, plain,
     "Это символическая ссылка"},
    {"a link to /dev/null", [](const QString& f) { return linkTo(f, QStringLiteral("/dev/null")); },
     plain, "Это символическая ссылка"},
    {"a link to /dev/full", [](const QString& f) { return linkTo(f, QStringLiteral("/dev/full")); },
     plain, "Это символическая ссылка"},
    {"a dangling link", [](const QString& f) { return linkTo(f, in(f, "nowhere")); }, plain,
     "Это символическая ссылка"},
    {"/dev/full", [](const QString&) { return QStringLiteral("/dev/full"); }, plain,
     "Это не обычный файл"},
    {"/dev/null", [](const QString&) { return QStringLiteral("/dev/null"); }, plain,
     "Это не обычный файл"},
    {"a fifo",
     [](const QString& f) {
         const QString fifo = in(f, "fifo");
         EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
         return fifo;
     },
     plain, "Это не обычный файл"},
    {"a folder",
     [](const QString& f) {
         QDir(f).mkdir(QStringLiteral("sub"));
         return in(f, "sub");
     },
     plain, "Это папка, а не файл."},
    {"a name ending in a slash", [](const QString& f) { return in(f, "old.txt/"); }, plain,
     "Это папка, а не файл."},
    {"a missing folder", [](const QString& f) { return in(f, "no/such.out"); }, plain,
     "/no\" не существует."},
    {"a file as the folder", [](const QString& f) { return in(f, "old.txt/x.out"); }, plain,
     "old.txt\" — не папка."},
    {"a full disk", [](const QString& f) { return in(f, "old.txt"); }, make<FullDisk, 1000>,
     "Нет места на диске."},
    {"a full disk from the start", [](const QString& f) { return in(f, "new.out"); },
     make<FullDisk, 0>, "Нет места на диске."},
    {"a failing sync", [](const QString& f) { return in(f, "old.txt"); }, make<FailingSync>,
     "Ошибка ввода-вывода"},
    {"a file kept", [](const QString& f) { return in(f, "old.txt"); }, plain,
     "Такой файл уже есть.", ExistingFile::Keep},
    {"a new file beside kept ones", [](const QString& f) { return in(f, "new.out"); }, plain,
     nullptr, ExistingFile::Keep},
    // A link planted under the name the writer will pick next is never written through,
    // on a file system with unnamed files and on one without.
    {"a planted temporary name",
     [](const QString& f) {
         EXPECT_TRUE(QFile::link(in(f, "victim.txt"), in(f, "planted")));
         return in(f, "old.txt");
     },
     make<ForeseeableNames, true>, nullptr},
    {"a planted temporary name, no unnamed files",
     [](const QString& f) {
         EXPECT_TRUE(QFile::link(in(f, "victim.txt"), in(f, "planted")));
         return in(f, "old.txt");
     },
     make<ForeseeableNames, false>, nullptr},
    {"a planted name, no unnamed files, kept",
     [](const QString& f) {
         EXPECT_TRUE(QFile::link(in(f, "victim.txt"), in(f, "planted")));
         return in(f, "new.out");
     },
     make<ForeseeableNames, false>, nullptr, ExistingFile::Keep},
};

TEST(OutputFile, EveryCaseLeavesTheOldFileOrTheWholeNewOne) {
    const QByteArray content = QByteArray("new content ").repeated(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(in(dir.path(), "old.txt"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(in(dir.path(), "old.txt")).constData(), 0640), 0);
        writeFile(in(dir.path(), "victim.txt"), "victim");
        const QString target = c.prepare(dir.path());
        const QStringList before = entries(dir.path());
        QString refusal;
        const std::unique_ptr<FileWriteCalls> calls = c.calls();
        try {
            OutputFile file(target, c.existing, *calls);
            file.write(content.left(10));
            file.write(content.mid(10));
            file.commit();
        } catch (const EFileWriteError& error) {
            refusal = error.message();
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("Не удалось записать файл \"%1\". ")
                                               .arg(QDir::toNativeSeparators(target))))
                << refusal.toStdString();
            EXPECT_EQ(error.targetExists(), c.existing == ExistingFile::Keep && c.refusal);
        }
        if (c.refusal) {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        } else {
            EXPECT_EQ(refusal, QString());
            EXPECT_EQ(readAll(target), content);
        }
        // Nothing else is touched, and nothing of ours is left behind.
        QStringList after = entries(dir.path());
        if (!c.refusal && !before.contains(QFileInfo(target).fileName()))
            after.removeOne(QFileInfo(target).fileName());
        EXPECT_EQ(after, before);
        EXPECT_EQ(readAll(in(dir.path(), "victim.txt")), "victim");
        if (c.refusal || QFileInfo(target).fileName() != u"old.txt") {
            EXPECT_EQ(readAll(in(dir.path(), "old.txt")), "old");
        } else { // a file replaced keeps its permissions
            EXPECT_EQ(modeOf(target), 0640u);
        }
        EXPECT_TRUE(isCharacterDevice("/dev/null"));
        EXPECT_TRUE(isCharacterDevice("/dev/full"));
    }
}

// A write stopped part-way (the program killed, an error elsewhere) leaves nothing: on a
// file system with unnamed files not even while it runs.
TEST(OutputFile, AnUnfinishedWriteLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(in(dir.path(), "old.txt"), "old");
    const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    const bool unnamedFiles = probe >= 0;
    if (probe >= 0)
        ::close(probe);
    const FileWriteCalls& system = systemFileWriteCalls();
    const ForeseeableNames named(false);
    for (const FileWriteCalls* calls : {&system, static_cast<const FileWriteCalls*>(&named)}) {
        {
            OutputFile file(in(dir.path(), "old.txt"), ExistingFile::Replace, *calls);
            file.write("half");
            if (unnamedFiles && calls == &system) {
                EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("old.txt")});
            }
        }
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("old.txt")});
        EXPECT_EQ(readAll(in(dir.path(), "old.txt")), "old");
    }
}

TEST(OutputFile, ReasonsOfSystemErrors) {
    EXPECT_EQ(fileWriteReason(ENOSPC), QStringLiteral("Нет места на диске."));
    EXPECT_EQ(fileWriteReason(EDQUOT), QStringLiteral("Нет места на диске."));
    EXPECT_EQ(fileWriteReason(EROFS), QStringLiteral("Диск доступен только для чтения."));
    EXPECT_EQ(fileWriteReason(EISDIR), QStringLiteral("Это папка, а не файл."));
    EXPECT_TRUE(fileWriteReason(EBADF).endsWith(u'.'));
}

} // namespace
} // namespace traxel
