#pragma once

#include <QSettings>

namespace traxel {

// The user's settings of the program, kept between runs (~/.config/Traxel/Traxel.conf).
inline QSettings userSettings() {
    return QSettings(QStringLiteral("Traxel"), QStringLiteral("Traxel"));
}

} // namespace traxel
