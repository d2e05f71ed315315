#pragma once

#include "store/DataModule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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

// A fresh database file in a folder of its own for every test.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();
    QString databasePath() const { return dir_.filePath(QStringLiteral("traxel.sqlite")); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    TDataModule1& dm() { return *dm_; }
    // Closes the module and opens the file again.
    void reopen();

private:
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
};

} // namespace traxel::test
