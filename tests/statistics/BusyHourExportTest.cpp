#include "statistics/BusyHourExport.h"

#include "CounterDatabase.h"
#include "common/Progress.h"
#include "statistics/Workbook.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel {
namespace {

using test::counters;
using test::dec;

// A text cell, a number cell or an empty one, for comparing cells in one line.
struct Cell {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0;
    QString text;
};
Cell num(double v) {
    return {Cell::Number, v, {}};
}
Cell txt(const char* v) {
    return {Cell::Text, 0, QString::fromUtf8(v)};
}
const Cell none{};

::testing::AssertionResult cellIs(const Worksheet& sheet, int row, int column,
                                  const Cell& expected) {
    const CellValue got = sheet.cell(row, column);
    const auto where = [&] { return QString(columnLetters(column) + QString::number(row)); };
    if (expected.kind == Cell::Empty && got.kind == CellValue::Kind::Empty)
        return ::testing::AssertionSuccess();
    if (expected.kind == Cell::Number && got.kind == CellValue::Kind::Number &&
        std::abs(got.number - expected.number) < 1e-9)
        return ::testing::AssertionSuccess();
    if (expected.kind == Cell::Text && got.kind == CellValue::Kind::Text &&
        got.text == expected.text)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << where().toStdString() << ": got kind " << static_cast<int>(got.kind) << " "
           << got.number << " '" << got.text.toStdString() << "'";
}

void expectRow(const Worksheet& sheet, int row, int firstColumn, const std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_TRUE(cellIs(sheet, row, firstColumn + static_cast<int>(i), cells[i]));
}

std::vector<int> allParameters() {
    std::vector<int> all;
    for (int p = 0; p < 15; ++p)
        all.push_back(p);
    return all;
}

// A job of exchange "MSK" built in code, with entries made as the job's list gives them.
class BusyHourExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        job_ = db_.job(12, dec(1));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

    SpanPeriod day(int d) {
        SpanPeriod period{db_.period(job_, dec(d)), dec(d), 0, encodeTime(23, 59)};
        return period;
    }
    TrunkGroupEntry entry(int objId, bool incoming, const char* name, int trunks = 60) {
        TrunkGroupEntry e;
        e.objIdx = db_.object(job_, objId, incoming);
        e.objId = objId;
        e.name = QString::fromUtf8(name);
        e.trunksCfgd = trunks;
        e.incoming = incoming;
        e.rowIncoming = incoming;
        return e;
    }
    Workbook perDay(const BusyHourSelection& selection) {
        Workbook book;
        writeBusyHourPerDay(book, db_.dm(), selection, prompts_, progress_, faults_);
        return book;
    }
    Workbook overPeriod(const BusyHourSelection& selection, const QString& from = {},
                        const QString& to = {}) {
        Workbook book;
        writeBusyHourOverPeriod(book, db_.dm(), selection, from, to, prompts_, progress_, faults_);
        return book;
    }

    test::CounterDatabase db_;
    int job_ = 0;
    test::ScriptedPrompts prompts_;
    SilentProgress progress_;
    ExportFaults faults_;
    QLocale saved_;
};

TEST_F(BusyHourExportTest, PerDayRowHoldsTheFifteenParameters) {
    const SpanPeriod d1 = day(1);
    const TrunkGroupEntry og = entry(101, false, "MSK-PUSH-01", 60);
    CounterRow quiet = counters(9, 0, 60, 1.5);
    CounterRow busy = counters(10, 0, 60, 7.25);
    busy.AVLB = 4;
    busy.COCC = 3.125;
    busy.CALLATT = 3;
    busy.SEIZ = 2;
    busy.ANSW = 1;
    busy.THRSW = 5;
    busy.CONG = 6;
    busy.OFFDATG = 8;
    db_.og(d1.recPrdIdx, og.objIdx, busy); // stored before the earlier period
    db_.og(d1.recPrdIdx, og.objIdx, quiet);

    const Workbook book = perDay({{d1},
                                  {og},
                                  allParameters(),
                                  AnalysedParameter::Occupancy,
                                  QStringLiteral("Период наибольшей нагрузки")});
    ASSERT_EQ(book.sheetCount(), 1);
    const Worksheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.name(), QStringLiteral("01.12.2026"));
    EXPECT_TRUE(sheet.landscape());
    EXPECT_TRUE(
        cellIs(sheet, 2, 3, txt("Период наибольшей нагрузки за 01.12.2026 c 0:00:00 по 23:59:00")));
    EXPECT_TRUE(sheet.style(2, 3).bold);
    EXPECT_EQ(sheet.style(2, 3).fontSize, 12);
    expectRow(sheet, 4, 2,
              {txt("Исходящее направление"), txt("Сконф-но СЛ"), txt("Доступно СЛ"), txt("ЧНН"),
               txt("День недели"), txt("Дата"), txt("Занятость"), txt("Разг. занятость"),
               txt("Коэф. исп. кан."), txt("Попыток"), txt("Занятий"), txt("Ответов"),
               txt("% потерь"), txt("Проключений"), txt("Отказов"), txt("Альт. маршр.")});
    // 33,33 under Russian settings: typed, it reads back as a number
    expectRow(sheet, 5, 2,
              {txt("MSK-PUSH-01"), num(60), num(4), txt("10:00-11:00"), txt("Вт."), num(dec(1)),
               num(7.25), num(3.13), num(1.81), num(3), num(2), num(1), num(33.33), num(5), num(6),
               num(8)});
    EXPECT_TRUE(cellIs(sheet, 6, 2, none));
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(BusyHourExportTest, PerDayEdgeValues) {
    const SpanPeriod d6 = day(6); // a Sunday
    const TrunkGroupEntry empty = entry(101, false, "EMPTY", 30);
    const TrunkGroupEntry zeros = entry(102, false, "ZEROS");
    const TrunkGroupEntry ties = entry(103, false, "TIES");
    const TrunkGroupEntry odd = entry(104, false, "ODD");
    const TrunkGroupEntry inc = entry(201, true, "МСК-ВХ");
    for (int h = 8; h < 11; ++h)
        db_.og(d6.recPrdIdx, zeros.objIdx, counters(h, 0, 60, 0, h));
    db_.og(d6.recPrdIdx, ties.objIdx, counters(8, 0, 60, 1));
    db_.og(d6.recPrdIdx, ties.objIdx, counters(9, 0, 60, 2.5, 3));
    db_.og(d6.recPrdIdx, ties.objIdx, counters(10, 0, 60, 2.5, 4));
    CounterRow noTrunks = counters(23, 0, 60, 4); // ends at 23:59
    noTrunks.AVLB = 0;
    noTrunks.CALLATT = 10;
    noTrunks.SEIZ = 12; // more seizures than attempts
    db_.og(d6.recPrdIdx, odd.objIdx, noTrunks);
    CounterRow incoming = counters(9, 30, 30, 2);
    incoming.CALLATT = 0;
    db_.inc(d6.recPrdIdx, inc.objIdx, incoming);

    const Workbook book = perDay({{d6},
                                  {inc, empty, zeros, ties, odd},
                                  allParameters(),
                                  AnalysedParameter::Occupancy,
                                  QStringLiteral("X")});
    const Worksheet& sheet = book.sheet(1);
    // an object without output periods still gets its row
    expectRow(sheet, 5, 2,
              {txt("EMPTY"), num(30), num(0), txt("-"), txt("Воскр."), num(dec(6)), num(0), num(0),
               none, num(0), num(0), num(0), txt(" - "), num(0), num(0), num(0)});
    // all zeros: the first output period
    expectRow(sheet, 6, 2, {txt("ZEROS"), num(60), num(30), txt("8:00-9:00")});
    EXPECT_TRUE(cellIs(sheet, 6, 12, num(56)));
    // equal values: the earlier
    expectRow(sheet, 7, 2, {txt("TIES"), num(60), num(30), txt("9:00-10:00")});
    EXPECT_TRUE(cellIs(sheet, 7, 12, num(21)));
    // AVLB 0 leaves the coefficient empty; a negative loss share as it comes out
    expectRow(sheet, 8, 2,
              {txt("ODD"), num(60), num(0), txt("23:00-23:59"), txt("Воскр."), num(dec(6)), num(4),
               num(2), none, num(10), num(12), num(5), num(-20)});
    // the incoming section three rows below the last outgoing row, parameters 0-7, 9, 10
    EXPECT_TRUE(cellIs(sheet, 10, 2, none));
    expectRow(sheet, 11, 2,
              {txt("Входящее направление"), txt("Сконф-но СЛ"), txt("Доступно СЛ"), txt("ЧНН"),
               txt("День недели"), txt("Дата"), txt("Занятость"), txt("Разг. занятость"),
               txt("Коэф. исп. кан."), txt("Занятий"), txt("Ответов"), none});
    expectRow(sheet, 12, 2,
              {txt("МСК-ВХ"), num(60), num(30), txt("9:30-10:00"), txt("Воскр."), num(dec(6)),
               num(2), num(1), num(0.07), num(7), num(5), none});
    // a column both sections use keeps the incoming header's width
    EXPECT_EQ(sheet.columnWidth(12), 8);
    EXPECT_EQ(sheet.columnWidth(11), 9);
    EXPECT_EQ(sheet.columnWidth(2), 13);
}

TEST_F(BusyHourExportTest, ConversationOccupancyChoosesTheBusyHour) {
    const SpanPeriod d1 = day(1);
    const TrunkGroupEntry og = entry(101, false, "A");
    CounterRow first = counters(8, 0, 60, 5);
    first.COCC = 1;
    CounterRow second = counters(9, 0, 60, 2);
    second.COCC = 1.5;
    db_.og(d1.recPrdIdx, og.objIdx, first);
    db_.og(d1.recPrdIdx, og.objIdx, second);
    const Workbook book =
        perDay({{d1}, {og}, {2}, AnalysedParameter::ConversationOccupancy, QStringLiteral("X")});
    EXPECT_TRUE(cellIs(book.sheet(1), 5, 3, txt("9:00-10:00")));
}

struct LayoutCase {
    const char* name;
    int outgoing; // ticked outgoing entries
    int incoming; // ticked incoming entries
    std::vector<int> parameters;
    int outgoingHeader; // row, 0 for none
    int outgoingLastColumn;
    int incomingHeader; // row, 0 for none
    int incomingLastColumn;
};

// Frame of a section: header row thick all round with thick lines between columns; data
// rows thick outside and between columns, thin between rows; data centred.
void expectFrame(const Worksheet& sheet, int header, int lastRow, int lastColumn) {
    for (int c = 2; c <= lastColumn; ++c) {
        const CellStyle& h = sheet.style(header, c);
        EXPECT_EQ(h.top, BorderLine::Thick) << header << "," << c;
        EXPECT_EQ(h.left, BorderLine::Thick) << header << "," << c;
        EXPECT_EQ(h.right, BorderLine::Thick) << header << "," << c;
        EXPECT_TRUE(h.bold && h.wrap) << header << "," << c;
        for (int r = header + 1; r <= lastRow; ++r) {
            const CellStyle& d = sheet.style(r, c);
            EXPECT_EQ(d.left, BorderLine::Thick) << r << "," << c;
            EXPECT_EQ(d.right, BorderLine::Thick) << r << "," << c;
            EXPECT_EQ(d.bottom, r == lastRow ? BorderLine::Thick : BorderLine::Thin)
                << r << "," << c;
            EXPECT_EQ(d.horizontal, HorizontalAlignment::Center) << r << "," << c;
            EXPECT_EQ(d.vertical, VerticalAlignment::Center) << r << "," << c;
        }
    }
    EXPECT_EQ(sheet.style(header, lastColumn + 1).left, BorderLine::None);
    EXPECT_EQ(sheet.style(lastRow + 1, 2).top, BorderLine::None);
}

TEST_F(BusyHourExportTest, LayoutCases) {
    const std::vector<LayoutCase> cases = {
        {"default: both sections", 2, 1, allParameters(), 4, 17, 9, 12},
        {"only incoming ticked: header at row 7", 0, 2, allParameters(), 0, 0, 7, 12},
        {"only outgoing ticked: nothing below", 3, 0, {0, 5}, 4, 4, 0, 0},
        {"incoming with no valid parameter: columns B to B", 1, 1, {8, 11, 12, 13, 14}, 4, 7, 8, 2},
        {"one parameter, outgoing only", 2, 1, {14}, 4, 3, 9, 2},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CounterDatabase db;
        const int job = db.job(1, dec(1));
        const SpanPeriod d{db.period(job, dec(1)), dec(1), 0, encodeTime(23, 59)};
        std::vector<TrunkGroupEntry> entries;
        // incoming entries first in the list: the sections still put outgoing ones first
        for (int i = 0; i < c.incoming + c.outgoing; ++i) {
            TrunkGroupEntry e;
            e.incoming = e.rowIncoming = i < c.incoming;
            e.objId = 100 + i;
            e.objIdx = db.object(job, e.objId, e.incoming);
            e.name = QStringLiteral("T%1").arg(e.objId);
            if (e.incoming)
                db.inc(d.recPrdIdx, e.objIdx, counters(8, 0, 60, 1 + i));
            else
                db.og(d.recPrdIdx, e.objIdx, counters(8, 0, 60, 1 + i));
            entries.push_back(e);
        }
        Workbook book;
        writeBusyHourPerDay(
            book, db.dm(),
            {{d}, entries, c.parameters, AnalysedParameter::Occupancy, QStringLiteral("X")},
            prompts_, progress_, faults_);
        const Worksheet& sheet = book.sheet(1);
        if (c.outgoingHeader) {
            EXPECT_TRUE(cellIs(sheet, 4, 2, txt("Исходящее направление")));
            for (int i = 0; i < c.outgoing; ++i)
                EXPECT_TRUE(
                    cellIs(sheet, 5 + i, 2,
                           {Cell::Text, 0, QStringLiteral("T%1").arg(100 + c.incoming + i)}));
            expectFrame(sheet, 4, 4 + c.outgoing, c.outgoingLastColumn);
        } else {
            for (int r = 4; r <= 6; ++r)
                EXPECT_TRUE(cellIs(sheet, r, 2, none));
        }
        if (c.incomingHeader) {
            EXPECT_TRUE(cellIs(sheet, c.incomingHeader, 2, txt("Входящее направление")));
            EXPECT_TRUE(cellIs(sheet, c.incomingHeader + 1, 2, txt("T100")));
            expectFrame(sheet, c.incomingHeader, c.incomingHeader + c.incoming,
                        c.incomingLastColumn);
            EXPECT_EQ(sheet.lastRow(), c.incomingHeader + c.incoming);
        } else {
            EXPECT_EQ(sheet.lastRow(), 4 + c.outgoing);
        }
        EXPECT_EQ(sheet.columnWidth(2), 13);
    }
}

TEST_F(BusyHourExportTest, FiveDaysGiveFiveSheetsBehindTheExistingOnes) {
    std::vector<SpanPeriod> days;
    for (int d = 1; d <= 5; ++d)
        days.push_back(day(d));
    const TrunkGroupEntry og = entry(101, false, "A");
    for (int d = 0; d < 5; ++d)
        db_.og(days[static_cast<std::size_t>(d)].recPrdIdx, og.objIdx, counters(8 + d, 0, 60, 1));
    Workbook book; // created with three sheets: two more are added behind the third
    book.addSheet();
    book.addSheet();
    writeBusyHourPerDay(book, db_.dm(), {days, {og}, {2, 4}, AnalysedParameter::Occupancy, {}},
                        prompts_, progress_, faults_);
    ASSERT_EQ(book.sheetCount(), 5);
    for (int d = 1; d <= 5; ++d) {
        const Worksheet& sheet = book.sheet(d);
        EXPECT_EQ(sheet.name(), QStringLiteral("%1.12.2026").arg(d, 2, 10, QChar(u'0')));
        EXPECT_TRUE(sheet.landscape());
        EXPECT_TRUE(cellIs(sheet, 5, 3,
                           {Cell::Text, 0, QStringLiteral("%1:00-%2:00").arg(7 + d).arg(8 + d)}));
        EXPECT_TRUE(cellIs(sheet, 5, 4, num(dec(d))));
    }
    EXPECT_TRUE(faults_.incompleteSheets.isEmpty());
}

TEST_F(BusyHourExportTest, OverPeriodCases) {
    std::vector<SpanPeriod> days;
    for (int d = 1; d <= 5; ++d)
        days.push_back(day(d));
    const TrunkGroupEntry repeat = entry(101, false, "REPEAT");
    const TrunkGroupEntry nothing = entry(102, false, "NOTHING", 20);
    const TrunkGroupEntry later = entry(201, true, "LATER");
    const auto at = [&](int d) { return days[static_cast<std::size_t>(d - 1)].recPrdIdx; };
    // the greatest value on day 3 and, equal and exact in 32 bits, again on day 5
    db_.og(at(1), repeat.objIdx, counters(8, 0, 60, 3));
    db_.og(at(3), repeat.objIdx, counters(8, 0, 60, 1));
    db_.og(at(3), repeat.objIdx, counters(14, 0, 60, 6.5, 9));
    db_.og(at(5), repeat.objIdx, counters(15, 0, 60, 6.5));
    // the first day has no output period; the busy hour lies on day 4
    db_.inc(at(2), later.objIdx, counters(8, 0, 60, 0.5));
    db_.inc(at(4), later.objIdx, counters(20, 0, 60, 0.75, 4));

    const Workbook book =
        overPeriod({days,
                    {later, repeat, nothing},
                    allParameters(),
                    AnalysedParameter::Occupancy,
                    QStringLiteral("Период наибольшей нагрузки")},
                   QStringLiteral("01.12.2026  0:00:00"), QStringLiteral("05.12.2026  23:59:00"));
    ASSERT_EQ(book.sheetCount(), 1);
    const Worksheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.name(), QStringLiteral("Лист1"));
    EXPECT_TRUE(
        cellIs(sheet, 2, 3,
               txt("Период наибольшей нагрузки за 01.12.2026  0:00:00 - 05.12.2026  23:59:00")));
    expectRow(
        sheet, 5, 2,
        {txt("REPEAT"), num(60), num(30), txt("14:00-15:00"), txt("Четв."), num(dec(3)), num(6.5)});
    EXPECT_TRUE(cellIs(sheet, 5, 12, num(63)));
    // no output period in the whole span: the first day, "-", zeros
    expectRow(sheet, 6, 2,
              {txt("NOTHING"), num(20), num(0), txt("-"), txt("Вт."), num(dec(1)), num(0), num(0),
               none, num(0), num(0), num(0), txt(" - ")});
    expectRow(
        sheet, 10, 2,
        {txt("LATER"), num(60), num(30), txt("20:00-21:00"), txt("Пятн."), num(dec(4)), num(0.75)});
}

TEST_F(BusyHourExportTest, OverOneDayEqualsPerDay) {
    const SpanPeriod d1 = day(1);
    const TrunkGroupEntry og = entry(101, false, "A");
    const TrunkGroupEntry inc = entry(201, true, "B");
    for (int h = 0; h < 24; ++h) {
        db_.og(d1.recPrdIdx, og.objIdx, counters(h, 0, 60, (h * 7) % 11 * 0.7, h));
        db_.inc(d1.recPrdIdx, inc.objIdx, counters(h, 0, 60, (h * 5) % 13 * 0.1, h));
    }
    const BusyHourSelection selection{
        {d1}, {og, inc}, allParameters(), AnalysedParameter::Occupancy, QStringLiteral("X")};
    const Workbook perDayBook = perDay(selection);
    const Workbook overBook = overPeriod(selection);
    for (int r = 4; r <= 9; ++r)
        for (int c = 2; c <= 17; ++c) {
            const CellValue a = perDayBook.sheet(1).cell(r, c);
            const CellValue b = overBook.sheet(1).cell(r, c);
            EXPECT_TRUE(a.kind == b.kind && a.number == b.number && a.text == b.text)
                << r << "," << c;
        }
}

} // namespace
} // namespace traxel
