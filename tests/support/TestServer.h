#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace traxel::test {

// The private server of a test run, started by the CTest fixture traxel_postgres in the
// build's folder under /tmp, or in the folder TRAXEL_TEST_PG_HOST names, on the port of
// TRAXEL_TEST_PG_PORT when set: a database of its own for one test, dropped at its end.
// Throws when there is no test server, so that a test meant for the server fails.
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
    // The socket folder of the test server.
    static QString socketFolder();
    // The port of the test server; 0 for libpq's default.
    static int port();

private:
    static QString serverLocation(const QString& database, const QString& user);
    QString name_;
};

// The engines a test of the stored data runs on.
enum class TestEngine { Sqlite, Postgres };

// Where the database of a test lies on `engine`: the file `filePath`, or a database of the
// test's own on the test server, dropped with the object.
class TestDatabaseLocation {
public:
    TestDatabaseLocation(TestEngine engine, const QString& filePath);
    const QString& location() const { return location_; }
    // The server database; null on the file engine.
    TestServerDatabase* server() const { return server_.get(); }

private:
    std::unique_ptr<TestServerDatabase> server_;
    QString location_;
};

std::string engineName(const ::testing::TestParamInfo<TestEngine>& info);

// A test suite whose fixture takes the engine as its parameter runs on each engine:
//   class MyTest : public ::testing::TestWithParam<TestEngine> {...};
//   TEST_P(MyTest, ...) { ... }
//   TRAXEL_ON_BOTH_ENGINES(MyTest);
// The test program's tests then need the test server (traxel_test(... SERVER)).
#define TRAXEL_ON_BOTH_ENGINES(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                       \
                             ::testing::Values(::traxel::test::TestEngine::Sqlite,                 \
                                               ::traxel::test::TestEngine::Postgres),              \
                             ::traxel::test::engineName)

} // namespace traxel::test
