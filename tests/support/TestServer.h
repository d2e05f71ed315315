#pragma once

#include <QString>

namespace traxel::test {

// The private server of a test run (started by the CTest fixture, which names its socket
// folder in TRAXEL_TEST_PG_DEFAULT_HOST, unless TRAXEL_TEST_PG_HOST names another, and
// its port in TRAXEL_TEST_PG_PORT when not the default one): a database of its own for one test,
// dropped at its end. Throws when there is no test server, so that a test meant for the server
// fails.
class TestServerDatabase {
public:
    // `name`: letters, digits and '_' (the test's own name).
    explicit TestServerDatabase(const QString& name);
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase&) = delete;
    TestServerDatabase& operator=(const TestServerDatabase&) = delete;

    // The connection URI of the database, as user `user` (the server's superuser unless
    // given).
    QString location(const QString& user = QString()) const;
    // Runs statements on the database through a session of their own.
    void execute(const QString& sql) const;
    // A database name of the test running now: its suite, name and parameter, and the
    // process.
    static QString nameOfTheCurrentTest();
    // The socket folder of the test server; empty when there is none.
    static QString socketFolder();
    // The port of the test server; 0 for libpq's default.
    static int port();

private:
    static QString serverLocation(const QString& database, const QString& user);
    QString name_;
};

} // namespace traxel::test
