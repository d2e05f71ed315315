#include "statistics/Workbook.h"

#include "statistics/WorkbookFont.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace traxel {
namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

using Kind = TypedInput::Kind;

TEST(TypedInput, ReadsAsASpreadsheetUnderTheLocale) {
    const struct {
        const char* text;
        Kind russianKind;
        Kind englishKind;
        double number;
    } cases[] = {
        {"12", Kind::Number, Kind::Number, 12},
        {"-7", Kind::Number, Kind::Number, -7},
        {"3,5", Kind::Number, Kind::Text, 3.5},
        {"3.5", Kind::Text, Kind::Number, 3.5},
        {"1,000", Kind::Number, Kind::Text, 1}, // a group separator is never read
        {" 42 ", Kind::Number, Kind::Number, 42},
        {"+5", Kind::Number, Kind::Number, 5},
        {"007", Kind::Number, Kind::Number, 7},
        {"-0,25", Kind::Number, Kind::Text, -0.25},
        {"1e3", Kind::Number, Kind::Number, 1000},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         Kind::Number, Kind::Number, 1.2345678901234568e79},
        {"-", Kind::Text, Kind::Text, 0},
        {"1 000", Kind::Text, Kind::Text, 0},
        {"9:00:00", Kind::TimeWithSeconds, Kind::TimeWithSeconds, 0.375},
        {"23:59:00", Kind::TimeWithSeconds, Kind::TimeWithSeconds, (23 * 60 + 59) / 1440.0},
        {"9:00", Kind::Time, Kind::Time, 0.375},
        {"02.06.2003", Kind::Date, Kind::Date, 37774},
        {"31.02.2003", Kind::Text, Kind::Text, 0}, // no such day
        {"25:00", Kind::Text, Kind::Text, 0},
        {"=1+1", Kind::Text, Kind::Text, 0}, // never a formula
        {"=A1", Kind::Text, Kind::Text, 0},
        {" - ", Kind::Text, Kind::Text, 0},
        {"inf", Kind::Text, Kind::Text, 0},
        {"nan", Kind::Text, Kind::Text, 0},
        {"Транкгруппа: MSK(OG)", Kind::Text, Kind::Text, 0},
        {"", Kind::Empty, Kind::Empty, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const TypedInput ru = readTypedInput(text, russian);
        const TypedInput en = readTypedInput(text, english);
        EXPECT_EQ(ru.kind, c.russianKind) << c.text;
        EXPECT_EQ(en.kind, c.englishKind) << c.text;
        if (ru.kind != Kind::Text && ru.kind != Kind::Empty) {
            EXPECT_DOUBLE_EQ(ru.number, c.number) << c.text;
        }
        if (en.kind == Kind::Number && c.englishKind == Kind::Number) {
            EXPECT_DOUBLE_EQ(en.number, c.number) << c.text;
        }
    }
}

TEST(Workbook, TypedCellsKeepValuesAndGetTheFormatsOfTypedInput) {
    Workbook book(russian);
    Worksheet& sheet = book.sheet(1);
    sheet.setCell(1, 1, QStringLiteral("3,25"));
    sheet.setCell(1, 2, QStringLiteral("9:00:00"));
    sheet.setCell(1, 3, QStringLiteral("02.06.2003"));
    sheet.setCell(1, 4, QStringLiteral("=SUM(A1)"));
    sheet.setCell(1, 5, QStringLiteral("9:30"));
    EXPECT_EQ(sheet.cell(1, 1).kind, CellValue::Kind::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, 1).number, 3.25);
    EXPECT_EQ(sheet.numberFormat(1, 1), QStringLiteral("General"));
    EXPECT_DOUBLE_EQ(sheet.cell(1, 2).number, 0.375);
    EXPECT_EQ(sheet.numberFormat(1, 2), QStringLiteral("h:mm:ss"));
    EXPECT_DOUBLE_EQ(sheet.cell(1, 3).number, 37774);
    EXPECT_EQ(sheet.numberFormat(1, 3), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(sheet.cell(1, 4).kind, CellValue::Kind::Text);
    EXPECT_EQ(sheet.cell(1, 4).text, QStringLiteral("=SUM(A1)"));
    EXPECT_EQ(sheet.numberFormat(1, 5), QStringLiteral("h:mm"));

    // A column that has a format keeps it for the times typed into it.
    sheet.columns(7).setNumberFormat(QStringLiteral("ч:мм"));
    sheet.setCell(2, 7, QStringLiteral("9:00:00"));
    EXPECT_EQ(sheet.numberFormat(2, 7), QStringLiteral("h:mm"));
    EXPECT_DOUBLE_EQ(sheet.cell(2, 7).number, 0.375);

    sheet.setDate(3, 1, 37774);
    EXPECT_EQ(sheet.numberFormat(3, 1), QStringLiteral("dd.mm.yyyy"));
    sheet.setCell(1, 1, QString());
    EXPECT_EQ(sheet.cell(1, 1).kind, CellValue::Kind::Empty);
}

// Which sides of each cell of B2:D4 carry which line after SetBorderWeights.
TEST(Workbook, BorderWeightsResolveIntoEdgesAndInnerLines) {
    Workbook book(russian);
    Worksheet& sheet = book.sheet(1);
    sheet.range(QStringLiteral("B2"), QStringLiteral("D4"))
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlThin);
    const BorderLine T = BorderLine::Thick, t = BorderLine::Thin;
    const struct {
        int row, column;
        BorderLine left, top, bottom, right;
    } cases[] = {
        {2, 2, T, T, t, T}, {2, 3, T, T, t, T}, {2, 4, T, T, t, T},
        {3, 2, T, t, t, T}, {3, 3, T, t, t, T}, {4, 4, T, t, T, T},
    };
    for (const auto& c : cases) {
        const CellStyle& s = sheet.style(c.row, c.column);
        EXPECT_EQ(s.left, c.left) << c.row << "," << c.column;
        EXPECT_EQ(s.top, c.top) << c.row << "," << c.column;
        EXPECT_EQ(s.bottom, c.bottom) << c.row << "," << c.column;
        EXPECT_EQ(s.right, c.right) << c.row << "," << c.column;
    }
    EXPECT_EQ(sheet.style(1, 2).bottom, BorderLine::None); // nothing outside the range
    EXPECT_EQ(sheet.style(2, 5).left, BorderLine::None);

    // One row with no inner horizontal line, one column: the edges only.
    sheet.range(QStringLiteral("B6"), QStringLiteral("C6"))
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlNone);
    EXPECT_EQ(sheet.style(6, 2).bottom, T);
    EXPECT_EQ(sheet.style(6, 2).right, T);
    EXPECT_EQ(sheet.style(6, 3).left, T);
    sheet.range(QStringLiteral("F1"), QStringLiteral("F3"))
        .setBorderWeights(4, 4, 4, 4, -4142, -4142);
    EXPECT_EQ(sheet.style(2, 6).top, BorderLine::None);
    EXPECT_EQ(sheet.style(2, 6).left, T);
    // A weight the spreadsheet does not have is ignored.
    sheet.range(QStringLiteral("H1"), QStringLiteral("H1")).setBorder(BorderIndex::EdgeLeft, 99);
    EXPECT_EQ(sheet.style(1, 8).left, BorderLine::None);
}

TEST(Workbook, RowsAndColumnsGiveTheirLookToCellsMadeLater) {
    Workbook book(russian);
    Worksheet& sheet = book.sheet(1);
    sheet.setCell(6, 2, QStringLiteral("с..."));
    sheet.rows(6)
        .setBold()
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter)
        .setWrapText();
    sheet.setCell(6, 4, QStringLiteral("Занятость"));
    for (const int column : {2, 4, 9}) {
        const CellStyle& s = sheet.style(6, column);
        EXPECT_TRUE(s.bold && s.wrap) << column;
        EXPECT_EQ(s.horizontal, HorizontalAlignment::Center);
        EXPECT_EQ(s.vertical, VerticalAlignment::Center);
    }
    EXPECT_FALSE(sheet.style(7, 2).bold);
    sheet.columns(2, 3).setColumnWidth(6).setNumberFormat(QStringLiteral("h:mm"));
    sheet.setCell(7, 3, QStringLiteral("10:00:00"));
    EXPECT_EQ(sheet.numberFormat(7, 3), QStringLiteral("h:mm"));
    EXPECT_EQ(sheet.numberFormat(6, 2), QStringLiteral("h:mm")); // a cell already there too
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 6);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(3), 6);
    EXPECT_LT(sheet.columnWidth(4), 0);
    sheet.range(QStringLiteral("D1"), QStringLiteral("E1")).setColumnWidth(10).setFontSize(12);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(5), 10);
    EXPECT_EQ(sheet.style(1, 5).fontSize, 12);
}

TEST(Workbook, MergeKeepsTheTopLeftValue) {
    Workbook book(russian);
    Worksheet& sheet = book.sheet(1);
    sheet.setCell(5, 8, QStringLiteral("Исходящая составляющая"));
    sheet.setCell(5, 9, QStringLiteral("x"));
    sheet.range(QStringLiteral("H5"), QStringLiteral("Q5"))
        .merge()
        .setBorderWeights(4, 4, 4, 4, xlNone, xlNone);
    ASSERT_EQ(sheet.merges().size(), 1u);
    EXPECT_EQ(sheet.merges()[0], (CellArea{5, 8, 5, 17}));
    EXPECT_EQ(sheet.cell(5, 8).text, QStringLiteral("Исходящая составляющая"));
    EXPECT_EQ(sheet.cell(5, 9).kind, CellValue::Kind::Empty);
    EXPECT_EQ(sheet.style(5, 17).right, BorderLine::Thick);
    EXPECT_EQ(sheet.style(5, 12).left, BorderLine::None);
}

TEST(Workbook, SheetsAndTheirNames) {
    Workbook book(russian);
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheet(1).name(), QStringLiteral("Лист1"));
    EXPECT_TRUE(book.sheet(1).setName(QStringLiteral("02.06.2003")));
    Worksheet& second = book.addSheet();
    EXPECT_EQ(second.name(), QStringLiteral("Лист2"));
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"02.06.2003", false}, // the name of another sheet
        {"лист1", true},
        {"ЛИСТ1", true},
        {"1234567890123456789012345678901", true},
        {"12345678901234567890123456789012", false},
        {"a:b", false},
        {"a/b", false},
        {"a\\b", false},
        {"a?b", false},
        {"a*b", false},
        {"[a]", false},
        {"'a", false},
        {"a'", false},
        {"", false},
        {"Исх.", true},
    };
    for (const auto& c : cases) {
        const QString before = second.name();
        const bool taken = second.setName(QString::fromUtf8(c.name));
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(second.name(), taken ? QString::fromUtf8(c.name) : before) << c.name;
    }
    // A sheet put behind the first is named by its position.
    EXPECT_EQ(book.addSheetAfter(1).name(), QStringLiteral("Лист2"));
    EXPECT_TRUE(book.sheet(2).setName(QStringLiteral("Вх.")));
    EXPECT_EQ(book.sheet(3).name(), QStringLiteral("Исх."));
    book.sheet(3).setName(QStringLiteral("Лист4"));
    EXPECT_EQ(book.addSheet().name(), QStringLiteral("Лист5")); // the fourth's name is taken
}

TEST(Workbook, OneStyleForEveryDistinctLookAndAMoveKeepsTheSheets) {
    Workbook book(russian);
    for (int row = 1; row <= 100; ++row)
        for (int column = 2; column <= 14; ++column)
            book.sheet(1).setCell(row, column, QString::number(row * column));
    book.sheet(1)
        .range(QStringLiteral("B1"), QStringLiteral("N100"))
        .setBorderWeights(4, 4, 4, 4, 4, 2)
        .setHorizontalAlignment(xlCenter);
    std::set<std::uint16_t> looks;
    for (int row = 1; row <= 100; ++row)
        for (int column = 2; column <= 14; ++column)
            looks.insert(book.sheet(1).styleIndexAt(row, column));
    EXPECT_EQ(looks.size(), 3u); // the top row, the rows inside, the bottom row
    Workbook moved = std::move(book);
    moved.sheet(1).setCell(1, 1, QStringLiteral("3,5"));
    EXPECT_DOUBLE_EQ(moved.sheet(1).cell(1, 1).number, 3.5);
    EXPECT_EQ(moved.sheet(1).style(50, 5).top, BorderLine::Thin);
}

// A spreadsheet keeps wrapped rows one line high when it opens a file: the model gives
// each such row the lines of its tallest wrapped text.
TEST(Workbook, WrappedRowsGetTheHeightOfTheirLines) {
    const struct {
        const char* text;
        double width;    // of column B
        int mergedRight; // the last column of a merge from B, 0: none
        int fontSize;    // 0: the default
        bool wrap;
        double minHeight; // -1: the default height stays
        double maxHeight;
    } cases[] = {
        {"Занятость", 10, 0, 0, true, -1, -1},                  // one line
        {"Разговорная занятость", 10, 0, 0, true, 30, 45},      // two or three lines
        {"Разговорная занятость", 10, 0, 0, false, -1, -1},     // not wrapped: spills over
        {"Исходящая составляющая", 8, 0, 0, true, 30, 60},      // words broken in one column
        {"Исходящая составляющая", 8, 4, 0, true, -1, -1},      // fits across B to D
        {"один\nдва\nтри", 40, 0, 0, true, 45, 45},             // its own line breaks
        {"а\nб", 40, 0, 12, true, 33, 33},                      // 2 x 15 x 12/11, whole pixels
        {"МСК-ВХОДЯЩИЕ-ЗАПАСНЫЕ-001", 2, 0, 0, true, 150, 409}, // a word broken, never above 409
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Workbook book(russian);
        Worksheet& sheet = book.sheet(1);
        sheet.columns(2, 4).setColumnWidth(c.width);
        sheet.setText(3, 2, QString::fromUtf8(c.text));
        sheet.setText(3, 6, QStringLiteral("короткий"));
        Range cell =
            c.mergedRight ? sheet.range(3, 2, 3, c.mergedRight).merge() : sheet.range(3, 2, 3, 2);
        cell.setWrapText(c.wrap).setBold().setBorderWeights(xlThick, xlThick, xlThick, xlThick,
                                                            xlThick, xlNone);
        if (c.fontSize)
            cell.setFontSize(c.fontSize);
        sheet.fitWrappedRows();
        const double height = sheet.rowHeight(3);
        if (c.minHeight < 0) {
            EXPECT_LT(height, 0);
            continue;
        }
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        EXPECT_DOUBLE_EQ(height / 0.75, std::round(height / 0.75)); // whole pixels
        EXPECT_LT(sheet.rowHeight(2), 0);
    }
}

TEST(Workbook, ColumnWidenedToItsLongestTextInTheRowsGiven) {
    Workbook book(russian);
    Worksheet& sheet = book.sheet(1);
    sheet.columns(2).setColumnWidth(13);
    sheet.setText(4, 2, QStringLiteral("Исходящее направление и ещё много слов"));
    sheet.rows(4).setWrapText(); // wrapped: never widens
    sheet.setText(5, 2, QStringLiteral("MSK-PUSH-01"));
    sheet.setText(6, 2, QStringLiteral("МСК-ВХОДЯЩИЕ-001"));
    sheet.setNumber(7, 2, 12345678901234.0);
    sheet.setText(9, 2, QStringLiteral("*) - сноска, которой место не в этой колонке"));
    sheet.fitColumnToTexts(2, 5, 7, 13);
    const double width = sheet.columnWidth(2);
    EXPECT_GT(width, 13);
    EXPECT_LT(width, 20);
    // the longest name fits with its margins and the frame
    EXPECT_GE(columnPoints(width),
              textWidth(QStringLiteral("МСК-ВХОДЯЩИЕ-001"), workbookFontPoints, false) + 2);

    sheet.fitColumnToTexts(2, 5, 5, 13); // short names: the minimum
    EXPECT_EQ(sheet.columnWidth(2), 13);
    sheet.fitColumnToTexts(3, 1, 10, 6); // nothing in the column
    EXPECT_EQ(sheet.columnWidth(3), 6);
}

// A spreadsheet breaks a word that is wider than its column: a wrapped heading widens its
// column (a merge: its last column) to its longest word, bold and framed.
TEST(Workbook, ColumnsWidenedToTheLongestWordOfTheirHeadings) {
    const struct {
        const char* text;
        double width;    // of columns B to D
        int mergedRight; // the last column of a merge from B, 0: none
        bool wrap;
        int row; // 3 is among the rows given
        double b, c;
    } cases[] = {
        {"Сконф-но СЛ", 10, 0, true, 3, 10, 10},            // its words fit
        {"Проключений", 8, 0, true, 3, 13.14, 8},           // widened
        {"Проключений", 8, 0, false, 3, 8, 8},              // not wrapped: spills over
        {"Проключений", 8, 0, true, 5, 8, 8},               // not a row given
        {"Исходящая составляющая", 8, 3, true, 3, 8, 8},    // fits across B and C
        {"Исходящая составляющая", 4, 3, true, 3, 4, 8.86}, // the merge's last column
        {"один\nПроключений", 8, 0, true, 3, 13.14, 8},     // a word after a line break
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Workbook book(russian);
        Worksheet& sheet = book.sheet(1);
        sheet.columns(2, 4).setColumnWidth(c.width);
        sheet.setText(c.row, 2, QString::fromUtf8(c.text));
        Range cell = c.mergedRight ? sheet.range(c.row, 2, c.row, c.mergedRight).merge()
                                   : sheet.range(c.row, 2, c.row, 2);
        cell.setWrapText(c.wrap).setBold().setBorderWeights(xlThick, xlThick, xlThick, xlThick,
                                                            xlThick, xlNone);
        sheet.fitColumnsToWords(2, 4);
        EXPECT_NEAR(sheet.columnWidth(2), c.b, 0.01);
        EXPECT_NEAR(sheet.columnWidth(3), c.c, 0.01);
        EXPECT_EQ(sheet.columnWidth(4), c.width);
    }
}

TEST(CellRef, ReadsA1Corners) {
    EXPECT_EQ(parseCellRef(QStringLiteral("B6")).row, 6);
    EXPECT_EQ(parseCellRef(QStringLiteral("B6")).column, 2);
    EXPECT_EQ(parseCellRef(QStringLiteral("AB12")).column, 28);
    EXPECT_EQ(parseCellRef(QStringLiteral("6B")).row, 0);
    EXPECT_EQ(parseCellRef(QStringLiteral("B0")).row, 0);
    EXPECT_EQ(parseCellRef(QStringLiteral("XFE1")).row, 0);
    EXPECT_EQ(columnLetters(14), QStringLiteral("N"));
    EXPECT_EQ(columnLetters(28), QStringLiteral("AB"));
}

} // namespace
} // namespace traxel
