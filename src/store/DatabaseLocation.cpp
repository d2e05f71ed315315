#include "store/DatabaseLocation.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace traxel {

namespace {

const QString schemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

QString decoded(const QString& part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encoded(const QString& part) {
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// "host", "host:port", "[v6]", "[v6]:port"; false when the port is not a number.
bool readHostAndPort(const QString& text, ServerAddress& server) {
    QString host = text;
    QString port;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return false;
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(u':'))
            return false;
        port = port.mid(1);
    } else if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    server.host = decoded(host);
    if (port.isEmpty())
        return true;
    bool ok = false;
    server.port = port.toInt(&ok);
    return ok && server.port > 0 && server.port < 65536;
}

} // namespace

bool isServerLocation(const QString& location) {
    for (const QString& scheme : schemes) {
        if (location.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString serverLocation(const ServerAddress& server) {
    QString uri = schemes[0];
    if (!server.user.isEmpty())
        uri += encoded(server.user) + u'@';
    // A socket folder is a path: encoded whole, as libpq reads it back.
    const bool bracketed = server.host.contains(u':') && !server.host.startsWith(u'/');
    uri += bracketed ? u'[' + server.host + u']' : encoded(server.host);
    if (server.port > 0)
        uri += u':' + QString::number(server.port);
    if (!server.database.isEmpty())
        uri += u'/' + encoded(server.database);
    return uri;
}

std::optional<ServerAddress> serverAddressOf(const QString& location) {
    if (!isServerLocation(location))
        return std::nullopt;
    QString rest = location.mid(location.indexOf(QStringLiteral("://")) + 3);
    QString query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    ServerAddress server;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        server.database = decoded(rest.mid(slash + 1));
        rest.truncate(slash);
    }
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QString userInfo = rest.left(at);
        server.user = decoded(userInfo.left(userInfo.indexOf(u':')));
        rest = rest.mid(at + 1);
    }
    // Several hosts ("a,b") name the first as the one shown.
    if (!readHostAndPort(rest.section(u',', 0, 0), server))
        return std::nullopt;
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const QString name = decoded(pair.section(u'=', 0, 0));
        const QString value = decoded(pair.section(u'=', 1));
        if (name == QStringLiteral("host")) {
            server.host = value;
        } else if (name == QStringLiteral("port")) {
            bool ok = false;
            server.port = value.toInt(&ok);
            if (!ok)
                return std::nullopt;
        } else if (name == QStringLiteral("dbname")) {
            server.database = value;
        } else if (name == QStringLiteral("user")) {
            server.user = value;
        }
    }
    return server;
}

QString locationDisplayName(const QString& location) {
    const std::optional<ServerAddress> server = serverAddressOf(location);
    if (!server)
        return isServerLocation(location) ? schemes[0] : location;
    // Shown as read, not encoded: a socket folder stays a path.
    QString shown = schemes[0];
    if (!server->user.isEmpty())
        shown += server->user + u'@';
    shown += server->host;
    if (server->port > 0)
        shown += u':' + QString::number(server->port);
    shown += u'/' + server->database;
    return shown;
}

namespace {

// The passwords written in a location, as written: in the user part of a URI and as the
// value of "password=" in its query or in connection settings.
QStringList writtenPasswords(const QString& location) {
    QStringList passwords;
    for (const QString& scheme : schemes) {
        if (!location.startsWith(scheme, Qt::CaseInsensitive))
            continue;
        const QString rest = location.mid(scheme.size());
        const qsizetype at =
            rest.lastIndexOf(u'@', rest.indexOf(u'/') < 0 ? -1 : rest.indexOf(u'/'));
        const qsizetype colon = rest.indexOf(u':');
        if (at > 0 && colon >= 0 && colon < at)
            passwords << rest.mid(colon + 1, at - colon - 1);
    }
    static const QRegularExpression setting(QStringLiteral("password\\s*=\\s*([^&\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto match = setting.globalMatch(location); match.hasNext();)
        passwords << match.next().captured(1);
    return passwords;
}

} // namespace

QString withoutPasswords(const QString& text, const QString& location) {
    QString masked = text;
    for (const QString& password : writtenPasswords(location)) {
        for (const QString& form : {password, decoded(password)})
            if (!form.isEmpty())
                masked.replace(form, QStringLiteral("***"));
    }
    static const QRegularExpression userPart(QStringLiteral("(://[^:/@\\s\"']*:)[^@\\s\"']*@"));
    static const QRegularExpression setting(
        QStringLiteral("(password\\s*=\\s*)('[^']*'|[^&\\s\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    masked.replace(userPart, QStringLiteral("\\1***@"));
    masked.replace(setting, QStringLiteral("\\1***"));
    return masked;
}

} // namespace traxel
