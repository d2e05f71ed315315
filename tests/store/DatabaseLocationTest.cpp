#include "store/DatabaseLocation.h"

#include <gtest/gtest.h>

namespace traxel::test {
namespace {

ServerAddress address(const char* host, int port, const char* database, const char* user) {
    return {QString::fromUtf8(host), port, QString::fromUtf8(database), QString::fromUtf8(user)};
}

TEST(DatabaseLocationTest, OnlyPostgresUrisAreServers) {
    EXPECT_TRUE(isServerLocation(QStringLiteral("postgresql://h/db")));
    EXPECT_TRUE(isServerLocation(QStringLiteral("postgres://h/db")));
    EXPECT_TRUE(isServerLocation(QStringLiteral("PostgreSQL://h/db")));
    for (const char* file : {"traxel.sqlite", "/home/u/postgresql://x", "./postgresql:", ""})
        EXPECT_FALSE(isServerLocation(QString::fromUtf8(file))) << file;
}

TEST(DatabaseLocationTest, ServerAddressesReadBack) {
    struct Case {
        const char* uri;
        ServerAddress expected;
    };
    const Case cases[] = {
        {"postgresql://", address("", 0, "", "")},
        {"postgresql://db.example:5433/traffic", address("db.example", 5433, "traffic", "")},
        {"postgres://eng%20one:secret@host/net", address("host", 0, "net", "eng one")},
        {"postgresql://[::1]:6000/x", address("::1", 6000, "x", "")},
        {"postgresql://%2Ftmp%2Fpg/x", address("/tmp/pg", 0, "x", "")},
        {"postgresql:///x?host=/run/pg&port=7&user=u", address("/run/pg", 7, "x", "u")},
        {"postgresql://a,b:2/x", address("a", 0, "x", "")},
    };
    for (const Case& c : cases) {
        const auto read = serverAddressOf(QString::fromUtf8(c.uri));
        ASSERT_TRUE(read.has_value()) << c.uri;
        EXPECT_EQ(*read, c.expected) << c.uri;
    }
    EXPECT_FALSE(serverAddressOf(QStringLiteral("postgresql://h:port/x")));
    EXPECT_FALSE(serverAddressOf(QStringLiteral("file.sqlite")));
}

TEST(DatabaseLocationTest, ServerLocationRoundTrips) {
    const ServerAddress servers[] = {
        address("db.example", 5432, "traffic", "engineer"),
        address("/var/run/postgresql", 0, "сеть", ""),
        address("::1", 6000, "x y", "a@b"),
        address("", 0, "", ""),
    };
    for (const ServerAddress& server : servers) {
        const QString uri = serverLocation(server);
        EXPECT_TRUE(isServerLocation(uri)) << uri.toStdString();
        EXPECT_EQ(serverAddressOf(uri), server) << uri.toStdString();
    }
}

TEST(DatabaseLocationTest, DisplayNameNeverShowsThePassword) {
    EXPECT_EQ(locationDisplayName(QStringLiteral("postgresql://u:secret@h:5/db")),
              QStringLiteral("postgresql://u@h:5/db"));
    EXPECT_EQ(locationDisplayName(QStringLiteral("postgresql://u:secret@h:bad/db")),
              QStringLiteral("postgresql://"));
    EXPECT_EQ(locationDisplayName(QStringLiteral("/data/traxel.sqlite")),
              QStringLiteral("/data/traxel.sqlite"));
}

// A password hides wherever a message quotes it: the location's own, written or decoded,
// and anything that reads as one.
TEST(DatabaseLocationTest, MessagesHideEveryPassword) {
    const struct {
        const char* location;
        const char* text;
        const char* masked;
    } cases[] = {
        {"postgres://u:Secret@[bad/db",
         "missing \"]\" in IPv6 host address in URI: \"postgres://u:Secret@[bad/db\"",
         "missing \"]\" in IPv6 host address in URI: \"postgres://u:***@[bad/db\""},
        {"postgresql://u:Sec%72et@h/db", "password for Secret is wrong: Sec%72et",
         "password for *** is wrong: ***"},
        {"postgresql://u@h/db?password=Secret&sslmode=x", "given password=Secret and Secret",
         "given password=*** and ***"},
        {"", "connect to postgresql://anna:hunter2@db.example/x failed",
         "connect to postgresql://anna:***@db.example/x failed"},
        {"", "options host=h password='a b' user=u", "options host=h password=*** user=u"},
        {"/data/traxel.sqlite", "Файл /data/traxel.sqlite повреждён",
         "Файл /data/traxel.sqlite повреждён"},
        {"postgresql://u@h:5432/db", "Сервер postgresql://u@h:5432/db отказал во входе",
         "Сервер postgresql://u@h:5432/db отказал во входе"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutPasswords(QString::fromUtf8(c.text), QString::fromUtf8(c.location)),
                  QString::fromUtf8(c.masked))
            << c.text;
}

} // namespace
} // namespace traxel::test
