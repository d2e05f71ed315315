#pragma once

#include "store/DataModule.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace traxel::test {

// A fresh database file in a folder of its own for every test.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();
    QString databasePath() const { return dir_.filePath(QStringLiteral("traxel.sqlite")); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    TDataModule1& dm() { return *dm_; }
    // Closes the module and opens the file again.
    void reopen();

    // Appends and posts a row; `values` are field name, value pairs.
    static void addRow(Table& table, std::initializer_list<std::pair<const char*, QVariant>> values);

private:
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
};

} // namespace traxel::test
