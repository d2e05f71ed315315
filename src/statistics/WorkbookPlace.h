#pragma once

#include <QDateTime>
#include <QString>

namespace traxel {

class Workbook;

// "Traxel-YYYYMMDD-HHMMSS.xlsx" for the moment `now`.
QString workbookFileName(const QDateTime& now);

// The user's documents folder, where the windows put their workbooks.
QString defaultWorkbookFolder();

// Writes `book` as a new file in `folder` named for `now`; when that name is taken,
// "-2", "-3", … before the extension, never over an existing file. Returns the file's
// path. Throws EWorkbookWriteError.
QString writeNewWorkbook(const Workbook& book, const QString& folder, const QDateTime& now);

// Opens a written workbook in the desktop's spreadsheet program; false when none opens it.
class WorkbookViewer {
public:
    virtual ~WorkbookViewer() = default;
    virtual bool open(const QString& path) = 0;
};

} // namespace traxel
