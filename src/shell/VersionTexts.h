#pragma once

#include <QDateTime>
#include <QString>

namespace traxel {

// Built once, as the first step of start-up, and handed to the windows that show them:
// "Версия 2.0.3.9" and the program file's modification time.
struct VersionTexts {
    QString VersionText;
    QString BuildTimeText;
};

// "Версия " and the four numbers as the package writes them: 2.0.3.9 gives
// "Версия 2.0.3.9" (run together, "2.039", it read as another version than the package's).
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
