#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace traxel {

// File names as the system holds them: bytes, mostly UTF-8, but any bytes (a report copied
// from Windows with a Windows-1251 name). A name is kept in a QString with each byte that
// is no part of UTF-8 as the lone surrogate U+DC80..U+DCFF, so that it names the same
// file when it is handed back; Qt's own conversion would put U+FFFD in its place.
QString pathFromBytes(const QByteArray& bytes);
QByteArray bytesOfPath(const QString& path);
// The name as a message shows it: each such byte as "\xFF".
QString shownPath(const QString& text);

// `path` made absolute and clean by its text alone (Qt's QFileInfo would lose the bytes).
QString absolutePathOf(const QString& path);
// The folder of `path`, absolute.
QString folderOf(const QString& path);

// What is at `path`, links followed: the system's answer for the bytes of the name.
bool pathExists(const QString& path);
bool isFolderPath(const QString& path);
bool isRegularFilePath(const QString& path);
bool isWritablePath(const QString& path);
long long fileSizeAt(const QString& path); // -1 when there is no file

// Opens the file of `path` for reading by the bytes of its name; false as QFile::open
// (a folder included).
bool openForReading(QFile& file, const QString& path);
// Removes the file; false when it could not be removed.
bool removeFileAt(const QString& path);

} // namespace traxel
