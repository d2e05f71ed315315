#include "support/TestServer.h"

#include "store/DatabaseLocation.h"
#include "store/Engine.h"
#include "store/postgres/PostgresEngine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace traxel::test {

// A test's own database name: its suite, name and parameter, and the process.
QString TestServerDatabase::nameOfTheCurrentTest() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = info == nullptr ? QStringLiteral("traxel")
                                   : QString::fromUtf8(info->test_suite_name()) + QChar(u'_') +
                                         QString::fromUtf8(info->name());
    QString plain;
    for (const QChar c : name.toLower())
        plain += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'_');
    // The server keeps 63 bytes of a name: the test's hash keeps it apart.
    return plain.left(32) + QChar(u'_') + QString::number(qHash(name), 16) + QChar(u'_') +
           QString::number(QCoreApplication::applicationPid());
}

QString TestServerDatabase::socketFolder() {
    const QString chosen = qEnvironmentVariable("TRAXEL_TEST_PG_HOST");
    // The folder the build's ctest starts the server in, unless ctest's environment names
    // another.
    return chosen.isEmpty() ? QStringLiteral(TRAXEL_TEST_PG_DEFAULT_HOST) : chosen;
}

int TestServerDatabase::port() {
    return qEnvironmentVariableIntValue("TRAXEL_TEST_PG_PORT");
}

QString TestServerDatabase::serverLocation(const QString& database, const QString& user) {
    ServerAddress server;
    server.host = socketFolder();
    server.port = port();
    server.database = database;
    server.user = user.isEmpty() ? QStringLiteral("postgres") : user;
    return traxel::serverLocation(server);
}

TestServerDatabase::TestServerDatabase(const QString& name) : name_(name) {
    try {
        PostgresConnection admin(serverLocation(QStringLiteral("postgres"), QString()),
                                 EngineAccess::ReadWrite);
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name_ +
                      QStringLiteral(" WITH (FORCE)"));
        admin.execute(QStringLiteral("CREATE DATABASE ") + name_);
    } catch (const EngineException& failed) {
        // Run through ctest, whose fixture starts the server.
        throw std::runtime_error("the PostgreSQL test server in " + socketFolder().toStdString() +
                                 ": " + failed.failure().detail.toStdString());
    }
}

TestServerDatabase::~TestServerDatabase() {
    try {
        PostgresConnection admin(serverLocation(QStringLiteral("postgres"), QString()),
                                 EngineAccess::ReadWrite);
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name_ +
                      QStringLiteral(" WITH (FORCE)"));
    } catch (const EngineException&) {
        // The server is gone with the run's end.
    }
}

QString TestServerDatabase::location(const QString& user) const {
    return serverLocation(name_, user);
}

void TestServerDatabase::execute(const QString& sql) const {
    PostgresConnection session(location(), EngineAccess::ReadWrite);
    session.execute(sql);
}

TestDatabaseLocation::TestDatabaseLocation(TestEngine engine, const QString& filePath) {
    if (engine == TestEngine::Sqlite) {
        location_ = filePath;
        return;
    }
    server_ = std::make_unique<TestServerDatabase>(TestServerDatabase::nameOfTheCurrentTest());
    location_ = server_->location();
}

std::string engineName(const ::testing::TestParamInfo<TestEngine>& info) {
    return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace traxel::test
