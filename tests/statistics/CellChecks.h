#pragma once

#include "statistics/Workbook.h"

#include <QLocale>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace traxel::test {

// A text cell, a number cell or an empty one, for comparing cells in one line.
struct Cell {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0;
    QString text;
};
inline Cell num(double v) {
    return {Cell::Number, v, {}};
}
inline Cell txt(const char* v) {
    return {Cell::Text, 0, QString::fromUtf8(v)};
}
inline Cell txt(const QString& v) {
    return {Cell::Text, 0, v};
}
inline const Cell none{};

::testing::AssertionResult cellIs(const Worksheet& sheet, int row, int column,
                                  const Cell& expected);
// Cells of `row` from `firstColumn` on.
void expectRow(const Worksheet& sheet, int row, int firstColumn, const std::vector<Cell>& cells);

// Positions 0 to count - 1: every item of a list ticked.
std::vector<int> firstPositions(int count);

// Runs a test under Russian settings ("0.##" values with a comma, which typed into a cell
// read back as numbers).
class RussianSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace traxel::test
