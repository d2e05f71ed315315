#include "StoreTestSupport.h"

namespace traxel::test {

StoreTest::StoreTest(TestEngine engine) : engine_(engine) {
    if (engine_ == TestEngine::Postgres)
        server_ = std::make_unique<TestServerDatabase>(TestServerDatabase::nameOfTheCurrentTest());
    dm_ = std::make_unique<TDataModule1>(location());
}

StoreTest::~StoreTest() {
    dm_.reset();
}

QString StoreTest::location() const {
    return server_ ? server_->location() : databasePath();
}

void StoreTest::reopen() {
    dm_.reset();
    dm_ = std::make_unique<TDataModule1>(location());
}

void addRow(Table& table, std::initializer_list<std::pair<const char*, QVariant>> values) {
    table.append();
    for (const auto& [name, value] : values)
        table.setFieldValue(QString::fromUtf8(name), value);
    table.post();
}

} // namespace traxel::test
