#include "common/ProgramEnvironment.h"

#include <QByteArray>
#include <pwd.h>
#include <unistd.h>

namespace traxel {

QString programVersionNumber() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TRAXEL_VERSION_MAJOR)
        .arg(TRAXEL_VERSION_MINOR)
        .arg(TRAXEL_VERSION_PATCH)
        .arg(TRAXEL_VERSION_TWEAK);
}

bool settleHomeFolder() {
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return true;
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0')
        return false;
    qputenv("HOME", QByteArray(user->pw_dir));
    return true;
}

} // namespace traxel
