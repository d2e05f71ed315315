#pragma once

#include "store/DataModule.h"
#include "support/TestServer.h"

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

} // namespace traxel::test
