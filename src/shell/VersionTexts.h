#pragma once

#include <QDateTime>
#include <QString>

namespace traxel {

// Built once, as the first step of start-up, and handed to the windows that show them:
// "Версия 2.039" and the program file's modification time.
struct VersionTexts {
    QString VersionText;
    QString BuildTimeText;
};

// "Версия " + major + "." + minor, release and build run together: 2.0.3.9 gives
// "Версия 2.039", 2.1.10.3 gives "Версия 2.1103".
QString versionText(int major, int minor, int release, int build);
// The version this program was built as.
QString programVersionText();
// A date and time in the system's own short date format and the long time form.
QString buildTimeText(const QDateTime& modified);
// The modification time of the running program's file; empty when it cannot be read.
QString programBuildTimeText();
// Both texts of this program; works before the application object exists.
VersionTexts programVersionTexts();

} // namespace traxel
