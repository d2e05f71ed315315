#include "shell/VersionTexts.h"

#include "common/TextForms.h"

#include <QFileInfo>

namespace traxel {

QString versionText(int major, int minor, int release, int build) {
    return QStringLiteral("Версия %1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString programVersionText() {
    return versionText(TRAXEL_VERSION_MAJOR, TRAXEL_VERSION_MINOR, TRAXEL_VERSION_PATCH,
                       TRAXEL_VERSION_TWEAK);
}

QString buildTimeText(const QDateTime& modified) {
    const QTime time = modified.time();
    return systemShortDateText(modified.date()) + QChar(u' ') +
           longTimeText(time.hour(), time.minute(), time.second());
}

QString programBuildTimeText() {
    // Works before the application object exists, as the first step of start-up needs.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QFileInfo target(program.symLinkTarget());
    if (!target.exists())
        return QString();
    return buildTimeText(target.lastModified());
}

VersionTexts programVersionTexts() {
    return VersionTexts{programVersionText(), programBuildTimeText()};
}

} // namespace traxel
