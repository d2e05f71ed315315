#pragma once

#include "store/DataModule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}
QT_END_NAMESPACE

namespace traxel::test {

// Appends and posts a row; `values` are field name, value pairs.
void addRow(Table& table, std::initializer_list<std::pair<const char*, QVariant>> values);

// The engines a store test runs on.
enum class TestEngine { Sqlite, Postgres };

// The private server of a test run (started by the CTest fixture, which names its socket
// folder in TRAXEL_TEST_PG_HOST): a database of its own for one test, dropped at its end.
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
    // The socket folder of the test server; empty when there is none.
    static QString socketFolder();

private:
    static QString serverLocation(const QString& database, const QString& user);
    QString name_;
};

// A fresh database for every test: a file in a folder of its own, or a database of its
// own on the test server.
class StoreTest : public ::testing::Test {
protected:
    explicit StoreTest(TestEngine engine = TestEngine::Sqlite);
    ~StoreTest() override;
    // The database file (of the SQLite engine).
    QString databasePath() const { return dir_.filePath(QStringLiteral("traxel.sqlite")); }
    // Where the database of the test is, on either engine.
    QString location() const;
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    TDataModule1& dm() { return *dm_; }
    TestEngine engine() const { return engine_; }
    // Closes the module and opens the file again.
    void reopen();
    // The server database of a Postgres test.
    TestServerDatabase& server() { return *server_; }

private:
    TestEngine engine_;
    QTemporaryDir dir_;
    std::unique_ptr<TestServerDatabase> server_;
    std::unique_ptr<TDataModule1> dm_;
};

// A store test that runs on each engine:
//   class MyTest : public EngineStoreTest {};
//   TEST_P(MyTest, ...) { ... }
//   TRAXEL_ON_BOTH_ENGINES(MyTest);
class EngineStoreTest : public StoreTest, public ::testing::WithParamInterface<TestEngine> {
protected:
    EngineStoreTest() : StoreTest(GetParam()) {}
};

std::string engineName(const ::testing::TestParamInfo<TestEngine>& info);

#define TRAXEL_ON_BOTH_ENGINES(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                       \
                             ::testing::Values(::traxel::test::TestEngine::Sqlite,                 \
                                               ::traxel::test::TestEngine::Postgres),              \
                             ::traxel::test::engineName)

} // namespace traxel::test
