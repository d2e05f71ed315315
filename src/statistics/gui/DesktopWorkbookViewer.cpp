#include "statistics/gui/DesktopWorkbookViewer.h"

#include "statistics/gui/DesktopApplications.h"

#include <QProcess>
#include <QStandardPaths>

namespace traxel {

bool DesktopWorkbookViewer::open(const QString& path) {
    // Every workbook of the program is an .xlsx file.
    const std::optional<DesktopApplication> application = defaultApplicationFor(
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    if (!application)
        return false;
    const QStringList command = openCommand(*application, path);
    if (command.isEmpty() || QStandardPaths::findExecutable(command.constFirst()).isEmpty())
        return false;
    // Started on its own: the program outlives nothing of ours and leaves no process
    // behind for us to wait for.
    return QProcess::startDetached(command.constFirst(), command.mid(1));
}

} // namespace traxel
