#include "statistics/gui/DesktopWorkbookViewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace traxel {

bool DesktopWorkbookViewer::open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace traxel
