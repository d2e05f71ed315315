#pragma once

#include <QString>
#include <optional>

namespace traxel {

// Where a database is: a file, or a PostgreSQL server named by a libpq connection URI
// ("postgresql://..." or "postgres://..."). Anything that is not such a URI is a file name.
bool isServerLocation(const QString& location);

// A server as the connection settings name it. No password: libpq finds it in the
// password file or the environment, and the program never stores one.
struct ServerAddress {
    QString host; // a name, an address or a socket folder; empty: libpq's default
    int port = 0; // 0: libpq's default
    QString database;
    QString user;
    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

// The connection URI of `server`, every part percent-encoded.
QString serverLocation(const ServerAddress& server);
// The parts of a server location (query parameters host, port, dbname and user win over
// the URI's own parts); nothing for a file name or a URI that does not parse.
std::optional<ServerAddress> serverAddressOf(const QString& location);
// How the window and messages name the database: a file's name as given, a server as
// "postgresql://user@host:port/database", never with a password the URI may hold.
QString locationDisplayName(const QString& location);
// `text` (a library's message, which may quote the URI whole) with every password hidden
// as "***": the one `location` holds, as written and decoded, and whatever reads as one
// ("scheme://user:secret@", "password=secret").
QString withoutPasswords(const QString& text, const QString& location = QString());

} // namespace traxel
