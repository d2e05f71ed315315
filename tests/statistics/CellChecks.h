#pragma once

#include "statistics/Workbook.h"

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

} // namespace traxel::test
