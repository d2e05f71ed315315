#include "shell/DatabaseSetting.h"

#include <QSettings>

namespace traxel {

namespace {

const QString kindKey = QStringLiteral("Database/Kind");
const QString fileKey = QStringLiteral("Database/File");
const QString hostKey = QStringLiteral("Database/Host");
const QString portKey = QStringLiteral("Database/Port");
const QString nameKey = QStringLiteral("Database/Name");
const QString userKey = QStringLiteral("Database/User");
const QString serverKind = QStringLiteral("server");
const QString fileKind = QStringLiteral("file");

} // namespace

DatabaseSetting databaseSettingOf(const QString& location) {
    DatabaseSetting setting;
    if (!isServerLocation(location)) {
        setting.file = location;
        return setting;
    }
    setting.kind = DatabaseSetting::Kind::Server;
    // A URI that does not parse keeps nothing of itself: it may hold a password anywhere.
    setting.server = serverAddressOf(location).value_or(ServerAddress{});
    return setting;
}

QString databaseLocation(const DatabaseSetting& setting, const QString& defaultFile) {
    if (setting.kind == DatabaseSetting::Kind::Server)
        return serverLocation(setting.server);
    return setting.file.isEmpty() ? defaultFile : setting.file;
}

DatabaseSetting readDatabaseSetting(const QSettings& settings) {
    DatabaseSetting setting;
    if (settings.value(kindKey).toString() != serverKind) {
        setting.file = settings.value(fileKey).toString();
        return setting;
    }
    setting.kind = DatabaseSetting::Kind::Server;
    setting.server.host = settings.value(hostKey).toString();
    bool ok = false;
    const int port = settings.value(portKey).toInt(&ok);
    setting.server.port = ok && port > 0 && port < 65536 ? port : 0;
    setting.server.database = settings.value(nameKey).toString();
    setting.server.user = settings.value(userKey).toString();
    return setting;
}

void writeDatabaseSetting(QSettings& settings, const DatabaseSetting& setting) {
    DatabaseSetting kept = setting;
    if (kept.kind == DatabaseSetting::Kind::File && isServerLocation(kept.file))
        kept = databaseSettingOf(kept.file);
    // Only the fields of the kind in use: nothing of an earlier choice lingers.
    for (const QString& key : {fileKey, hostKey, portKey, nameKey, userKey})
        settings.remove(key);
    if (kept.kind == DatabaseSetting::Kind::File) {
        settings.setValue(kindKey, fileKind);
        settings.setValue(fileKey, kept.file);
    } else {
        settings.setValue(kindKey, serverKind);
        settings.setValue(hostKey, kept.server.host);
        settings.setValue(portKey, kept.server.port);
        settings.setValue(nameKey, kept.server.database);
        settings.setValue(userKey, kept.server.user);
    }
    settings.sync();
}

} // namespace traxel
