#include "CellChecks.h"

#include <cmath>

namespace traxel::test {

::testing::AssertionResult cellIs(const Worksheet& sheet, int row, int column,
                                  const Cell& expected) {
    const CellValue got = sheet.cell(row, column);
    if (expected.kind == Cell::Empty && got.kind == CellValue::Kind::Empty)
        return ::testing::AssertionSuccess();
    if (expected.kind == Cell::Number && got.kind == CellValue::Kind::Number &&
        std::abs(got.number - expected.number) < 1e-9)
        return ::testing::AssertionSuccess();
    if (expected.kind == Cell::Text && got.kind == CellValue::Kind::Text &&
        got.text == expected.text)
        return ::testing::AssertionSuccess();
    const QString where = columnLetters(column) + QString::number(row);
    return ::testing::AssertionFailure()
           << where.toStdString() << ": got kind " << static_cast<int>(got.kind) << " "
           << got.number << " '" << got.text.toStdString() << "', expected kind "
           << static_cast<int>(expected.kind) << " " << expected.number << " '"
           << expected.text.toStdString() << "'";
}

void expectRow(const Worksheet& sheet, int row, int firstColumn, const std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_TRUE(cellIs(sheet, row, firstColumn + static_cast<int>(i), cells[i]));
}

std::vector<int> firstPositions(int count) {
    std::vector<int> positions;
    for (int p = 0; p < count; ++p)
        positions.push_back(p);
    return positions;
}

} // namespace traxel::test
