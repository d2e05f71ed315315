#pragma once

#include "common/Errors.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <sys/types.h>

namespace traxel {

// A file that could not be written. The text names the file and says why, in a sentence
// of its own ("Нет места на диске.", "Это папка, а не файл.").
class EFileWriteError : public AppError {
public:
    EFileWriteError(const QString& path, const QString& reason, bool targetExists = false);
    // The same fault told with another first sentence ("Не удалось записать книгу ...").
    EFileWriteError(const EFileWriteError& fault, const QString& heading);

    const QString& path() const noexcept { return path_; }
    const QString& reason() const noexcept { return reason_; }
    // A file was already there and was to be kept (ExistingFile::Keep).
    bool targetExists() const noexcept { return targetExists_; }

private:
    QString path_;
    QString reason_;
    bool targetExists_;
};

// What a system error number means for a file being written, as a sentence.
QString fileWriteReason(int errorNumber);
// Why the file `path` could not be opened for reading, in a few words ("нет такого
// файла"); `fallback` (the library's own text) when nothing more is known.
QString fileReadReason(const QString& path, const QString& fallback);

enum class ExistingFile { Keep, Replace };

// The system calls by which an OutputFile makes its file, hands over its bytes and makes
// them durable, and the names it gives its own files; tests put short or failing ones and
// foreseeable names in their place.
class FileWriteCalls {
public:
    virtual ~FileWriteCalls() = default;
    virtual ssize_t write(int fd, const void* data, std::size_t size) const;
    virtual int fsync(int fd) const;
    // A file without a name in the folder, or -1 and errno (EOPNOTSUPP and the like where
    // the file system has no such files).
    virtual int openUnnamed(int folderFd) const;
    // A new name for a file of our own in the target's folder, one nobody can guess.
    virtual QByteArray temporaryName() const;
};
const FileWriteCalls& systemFileWriteCalls();

// A file that appears whole under its name, or not at all. The bytes go into a new file
// in the target's folder that no one can predict or make beforehand (an unnamed file
// linked in at the end where the file system allows it, otherwise one created
// exclusively under a random name); every write is checked, the file is synced and then
// renamed over the target. A target that is a link, a folder, a device or anything but a
// regular file is refused before anything is written. On any failure, and when the
// object goes away without commit(), the old file stays as it was and the new one is gone.
// Every fault throws EFileWriteError.
class OutputFile {
public:
    explicit OutputFile(const QString& target, ExistingFile existing = ExistingFile::Replace,
                        const FileWriteCalls& calls = systemFileWriteCalls());
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Each call goes to the system as it is: hand over large pieces.
    void write(const char* data, std::size_t size);
    void write(const QByteArray& bytes) {
        write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // Syncs the file and puts it in the target's place.
    void commit();

private:
    [[noreturn]] void fail(const QString& reason, bool targetExists = false);
    [[noreturn]] void failWith(int errorNumber);
    void discard() noexcept;
    void checkTarget(bool beforeWriting);
    void linkUnnamedFile();
    void placeNamedFile();

    QString path_;
    QString folder_;
    QByteArray folderName_;
    QByteArray name_;
    ExistingFile existing_;
    const FileWriteCalls& calls_;
    int folderFd_ = -1;
    int fd_ = -1;
    QByteArray temporaryName_; // empty for an unnamed file
    bool keepMode_ = false;    // a file is replaced: its permissions go to the new one
    mode_t keptMode_ = 0;
};

// Writes `bytes` as the whole content of `target` through an OutputFile.
void writeWholeFile(const QString& target, const QByteArray& bytes,
                    ExistingFile existing = ExistingFile::Replace);

} // namespace traxel
