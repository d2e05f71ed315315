#pragma once

#include "store/DatabaseLocation.h"

#include <QString>

class QSettings;

namespace traxel {

// Which database the program works on, kept between runs in the user's settings: a file,
// or a PostgreSQL server. It never holds a password: libpq finds that in the password file
// (~/.pgpass) or the environment (PGPASSWORD).
struct DatabaseSetting {
    enum class Kind { File, Server };
    Kind kind = Kind::File;
    QString file; // empty: the program's own file
    ServerAddress server;
    friend bool operator==(const DatabaseSetting&, const DatabaseSetting&) = default;
};

// The setting that names `location`: a server URI gives its address (a password it holds,
// or any other parameter, is dropped), anything else is a file.
DatabaseSetting databaseSettingOf(const QString& location);

// The location the data module opens: the file (`defaultFile` for an empty name) or the
// server's URI.
QString databaseLocation(const DatabaseSetting& setting, const QString& defaultFile);

// The setting kept in `settings`; the program's own file when none is kept.
DatabaseSetting readDatabaseSetting(const QSettings& settings);
// Keeps `setting` in `settings`. A file name that is a server URI is kept as that server's
// address, without its password.
void writeDatabaseSetting(QSettings& settings, const DatabaseSetting& setting);

} // namespace traxel
