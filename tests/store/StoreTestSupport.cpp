#include "StoreTestSupport.h"

namespace traxel::test {

StoreTest::StoreTest() : dm_(std::make_unique<TDataModule1>(databasePath())) {}

void StoreTest::reopen() {
    dm_.reset();
    dm_ = std::make_unique<TDataModule1>(databasePath());
}

void addRow(Table& table, std::initializer_list<std::pair<const char*, QVariant>> values) {
    table.append();
    for (const auto& [name, value] : values)
        table.setFieldValue(QString::fromUtf8(name), value);
    table.post();
}

} // namespace traxel::test
