#pragma once

#include <QDateTime>
#include <QString>

namespace traxel {

class Workbook;

// "Traxel-SUBJECT-YYYYMMDD-HHMMSS.xlsx" for the moment `now` (what the workbook holds, such
// as "ЧНН-100"); "Traxel-YYYYMMDD-HHMMSS.xlsx" without a subject.
QString workbookFileName(const QDateTime& now, const QString& subject = {});

// The user's documents folder, where the windows put their workbooks.
QString defaultWorkbookFolder();

// Writes `book` as a new file in `folder` named for `now` and `subject`; when that name
// is taken, "-2", "-3", … before the extension, never over an existing file. Returns the
// file's path. Throws EWorkbookWriteError.
QString writeNewWorkbook(const Workbook& book, const QString& folder, const QDateTime& now,
                         const QString& subject = {});

// Opens a written workbook in the desktop's spreadsheet program; false when none opens it.
class WorkbookViewer {
public:
    virtual ~WorkbookViewer() = default;
    virtual bool open(const QString& path) = 0;
};

} // namespace traxel
