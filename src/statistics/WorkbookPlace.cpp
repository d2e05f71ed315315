#include "statistics/WorkbookPlace.h"

#include "statistics/WorkbookWriter.h"

#include <QDir>
#include <QStandardPaths>

namespace traxel {

QString workbookFileName(const QDateTime& now, const QString& subject) {
    return QStringLiteral("Traxel-") + (subject.isEmpty() ? QString() : subject + u'-') +
           now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".xlsx");
}

QString defaultWorkbookFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString writeNewWorkbook(const Workbook& book, const QString& folder, const QDateTime& now,
                         const QString& subject) {
    const QDir dir(folder);
    const QString base = workbookFileName(now, subject).chopped(5);
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? base + QStringLiteral(".xlsx")
                                         : QStringLiteral("%1-%2.xlsx").arg(base).arg(number);
        const QString path = dir.filePath(name);
        try {
            writeWorkbookFile(book, path, ExistingFile::Keep);
            return path;
        } catch (const EWorkbookWriteError& error) {
            // Taken, now or by the time the book is in place: the next number.
            if (!error.targetExists() || number > 10000)
                throw;
        }
    }
}

} // namespace traxel
