#include "statistics/BusyHourExport.h"

#include "CellChecks.h"
#include "CounterDatabase.h"
#include "statistics/Workbook.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel {
namespace {

using test::counters;
using test::dec;

using test::Cell;
using test::cellIs;
using test::expectRow;
using test::none;
using test::num;
using test::txt;

std::vector<int> allParameters() {
    return test::firstPositions(15);
}

// A job of exchange "MSK" built in code; trunk groups are listed by id.
class BusyHourExportTest : public test::RussianSettingsTest,
                           public ::testing::WithParamInterface<test::TestEngine> {
protected:
    void SetUp() override {
        RussianSettingsTest::SetUp();
        job_ = db_.job(12, dec(1));
    }

    // Recording periods are listed by date.
    int day(int d) { return db_.period(job_, dec(d)); }
    // An object of the job with its name; returns its ObjIdx.
    int object(int objId, bool incoming, const char* name, int trunks = 60) {
        return db_.namedObject(job_, objId, incoming, name, trunks);
    }
    ExportRequest request(int from, int to, std::vector<int> tkgs, std::vector<int> parameters,
                          int analysed = 0, const QString& caption = QStringLiteral("X")) {
        ExportRequest r;
        r.measIdx = job_;
        r.fromPeriod = from;
        r.toPeriod = to;
        r.trunkGroups = std::move(tkgs);
        r.parameters = std::move(parameters);
        r.analysedParameter = analysed;
        r.caption = caption;
        return r;
    }

    test::CounterDatabase db_{GetParam()};
    int job_ = 0;
};

TEST_P(BusyHourExportTest, PerDayRowHoldsTheFifteenParameters) {
    const int d1 = day(1);
    const int og = object(101, false, "MSK-PUSH-01", 60);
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
    db_.og(d1, og, busy); // stored before the earlier period
    db_.og(d1, og, quiet);

    const ExportOutcome outcome =
        exportBusyHourEveryDay(db_.dm(), request(0, 0, {0}, allParameters(), 0,
                                                 QStringLiteral("Период наибольшей нагрузки")));
    EXPECT_TRUE(outcome.complete());
    const Workbook& book = outcome.workbook;
    ASSERT_EQ(book.sheetCount(), 1);
    const Worksheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.name(), QStringLiteral("01.12.2026"));
    EXPECT_TRUE(sheet.landscape());
    // the "c" of the title is the Latin letter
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
    EXPECT_EQ(sheet.numberFormat(5, 7), QStringLiteral("dd.mm.yyyy"));
    // "Проключений" and "маршр." widen their columns: a header breaks between words only
    const std::vector<double> widths = {13, 10, 9, 10, 7, 10,    10, 10,
                                        6,  9,  9, 8,  7, 13.14, 8,  7.29};
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(sheet.columnWidth(2 + static_cast<int>(i)), widths[i], 0.01) << i;
    EXPECT_TRUE(cellIs(sheet, 6, 2, none));
}

TEST_P(BusyHourExportTest, PerDayEdgeValues) {
    const int d6 = day(6); // a Sunday
    const int inc = object(90, true, "МСК-ВХ");
    object(101, false, "EMPTY", 30);
    const int zeros = object(102, false, "ZEROS");
    const int ties = object(103, false, "TIES");
    const int odd = object(104, false, "ODD");
    for (int h = 8; h < 11; ++h)
        db_.og(d6, zeros, counters(h, 0, 60, 0, h));
    db_.og(d6, ties, counters(8, 0, 60, 1));
    db_.og(d6, ties, counters(9, 0, 60, 2.5, 3));
    db_.og(d6, ties, counters(10, 0, 60, 2.5, 4));
    CounterRow noTrunks = counters(23, 0, 60, 4); // ends at 23:59
    noTrunks.AVLB = 0;
    noTrunks.CALLATT = 10;
    noTrunks.SEIZ = 12; // more seizures than attempts
    db_.og(d6, odd, noTrunks);
    db_.inc(d6, inc, counters(9, 30, 30, 2));

    const ExportOutcome outcome =
        exportBusyHourEveryDay(db_.dm(), request(0, 0, {0, 1, 2, 3, 4}, allParameters()));
    const Worksheet& sheet = outcome.workbook.sheet(1);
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
    // under the outgoing header's columns: those of the others stay empty
    EXPECT_TRUE(cellIs(sheet, 10, 2, none));
    expectRow(sheet, 11, 2,
              {txt("Входящее направление"), txt("Сконф-но СЛ"), txt("Доступно СЛ"), txt("ЧНН"),
               txt("День недели"), txt("Дата"), txt("Занятость"), txt("Разг. занятость"),
               txt("Коэф. исп. кан."), none, txt("Занятий"), txt("Ответов"), none, none, none, none,
               none});
    expectRow(sheet, 12, 2,
              {txt("МСК-ВХ"), num(60), num(30), txt("9:30-10:00"), txt("Воскр."), num(dec(6)),
               num(2), num(1), num(0.07), none, num(7), num(5), none, none, none, none, none});
    EXPECT_EQ(sheet.columnWidth(11), 9);
    EXPECT_EQ(sheet.columnWidth(12), 9);
    EXPECT_EQ(sheet.columnWidth(13), 8);
    EXPECT_EQ(sheet.columnWidth(2), 13);
}

TEST_P(BusyHourExportTest, ConversationOccupancyChoosesTheBusyHour) {
    const int d1 = day(1);
    const int og = object(101, false, "A");
    CounterRow first = counters(8, 0, 60, 5);
    first.COCC = 1;
    CounterRow second = counters(9, 0, 60, 2);
    second.COCC = 1.5;
    db_.og(d1, og, first);
    db_.og(d1, og, second);
    for (const auto& [analysed, busy] : {std::pair{0, "8:00-9:00"}, std::pair{1, "9:00-10:00"}})
        EXPECT_TRUE(cellIs(
            exportBusyHourEveryDay(db_.dm(), request(0, 0, {0}, {2}, analysed)).workbook.sheet(1),
            5, 3, txt(busy)));
}

struct LayoutCase {
    const char* name;
    int outgoing; // ticked outgoing entries
    int incoming; // ticked incoming entries
    std::vector<int> parameters;
    int outgoingLastColumn; // 0: no outgoing section
    int incomingHeader;     // row, 0 for none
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

TEST_P(BusyHourExportTest, LayoutCases) {
    const std::vector<LayoutCase> cases = {
        // the incoming rows under the outgoing columns, so that one heading serves both
        {"default: both sections", 2, 1, allParameters(), 17, 9, 17},
        {"only incoming ticked: header at row 7", 0, 2, allParameters(), 0, 7, 12},
        {"only outgoing ticked: nothing below", 3, 0, {0, 5}, 4, 0, 0},
        {"incoming with no valid parameter: empty columns", 1, 1, {8, 11, 12, 13, 14}, 7, 8, 7},
        {"incoming alone with no valid parameter: columns B to B",
         0,
         1,
         {8, 11, 12, 13, 14},
         0,
         7,
         2},
        {"one parameter", 2, 1, {14}, 3, 9, 3},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CounterDatabase db;
        const int job = db.job(1, dec(1));
        const int d = db.period(job, dec(1));
        // incoming entries first in the list: the sections still put outgoing ones first
        std::vector<int> ticked;
        for (int i = 0; i < c.incoming + c.outgoing; ++i) {
            const bool incoming = i < c.incoming;
            db.name(100 + i, QStringLiteral("T%1").arg(100 + i), 10);
            const int objIdx = db.object(job, 100 + i, incoming);
            if (incoming)
                db.inc(d, objIdx, counters(8, 0, 60, 1 + i));
            else
                db.og(d, objIdx, counters(8, 0, 60, 1 + i));
            ticked.push_back(i);
        }
        ExportRequest r;
        r.measIdx = job;
        r.trunkGroups = ticked;
        r.parameters = c.parameters;
        const ExportOutcome outcome = exportBusyHourEveryDay(db.dm(), r);
        const Worksheet& sheet = outcome.workbook.sheet(1);
        if (c.outgoingLastColumn) {
            EXPECT_TRUE(cellIs(sheet, 4, 2, txt("Исходящее направление")));
            for (int i = 0; i < c.outgoing; ++i)
                EXPECT_TRUE(
                    cellIs(sheet, 5 + i, 2,
                           {Cell::Text, 0, QStringLiteral("T%1").arg(100 + c.incoming + i)}));
            expectFrame(sheet, 4, 4 + c.outgoing, c.outgoingLastColumn);
        } else {
            for (int row = 4; row <= 6; ++row)
                EXPECT_TRUE(cellIs(sheet, row, 2, none));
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

TEST_P(BusyHourExportTest, FiveDaysGiveFiveSheetsInDayOrder) {
    std::vector<int> days;
    for (const int d : {3, 1, 5, 2, 4}) // stored out of date order, listed by date
        days.push_back(day(d));
    const int og = object(101, false, "A");
    for (std::size_t i = 0; i < days.size(); ++i)
        db_.og(days[i], og, counters(8 + static_cast<int>(i), 0, 60, 1));
    const ExportOutcome outcome = exportBusyHourEveryDay(db_.dm(), request(0, 4, {0}, {2, 4}));
    ASSERT_EQ(outcome.workbook.sheetCount(), 5);
    const std::vector<int> hourOfDay = {0, 9, 11, 8, 12, 10}; // by date
    for (int d = 1; d <= 5; ++d) {
        const Worksheet& sheet = outcome.workbook.sheet(d);
        EXPECT_EQ(sheet.name(), QStringLiteral("%1.12.2026").arg(d, 2, 10, QChar(u'0')));
        EXPECT_TRUE(sheet.landscape());
        const int h = hourOfDay[static_cast<std::size_t>(d)];
        EXPECT_TRUE(
            cellIs(sheet, 5, 3, {Cell::Text, 0, QStringLiteral("%1:00-%2:00").arg(h).arg(h + 1)}));
        EXPECT_TRUE(cellIs(sheet, 5, 4, num(dec(d))));
    }
    // a span inside the list: From and To on one position give one sheet
    const ExportOutcome one = exportBusyHourEveryDay(db_.dm(), request(2, 2, {0}, {4}));
    ASSERT_EQ(one.workbook.sheetCount(), 1);
    EXPECT_EQ(one.workbook.sheet(1).name(), QStringLiteral("03.12.2026"));
}

TEST_P(BusyHourExportTest, OverPeriodCases) {
    std::vector<int> days;
    for (int d = 1; d <= 5; ++d)
        days.push_back(day(d));
    const int later = object(90, true, "LATER");
    const int repeat = object(101, false, "REPEAT");
    object(102, false, "NOTHING", 20);
    const auto at = [&](int d) { return days[static_cast<std::size_t>(d - 1)]; };
    // the greatest value on day 3 and, equal and exact in 32 bits, again on day 5
    db_.og(at(1), repeat, counters(8, 0, 60, 3));
    db_.og(at(3), repeat, counters(8, 0, 60, 1));
    db_.og(at(3), repeat, counters(14, 0, 60, 6.5, 9));
    db_.og(at(5), repeat, counters(15, 0, 60, 6.5));
    // the first day has no output period; the busy hour lies on day 4
    db_.inc(at(2), later, counters(8, 0, 60, 0.5));
    db_.inc(at(4), later, counters(20, 0, 60, 0.75, 4));

    const ExportOutcome outcome =
        exportBusyHourWholePeriod(db_.dm(), request(0, 4, {0, 1, 2}, allParameters(), 0,
                                                    QStringLiteral("Период наибольшей нагрузки")));
    EXPECT_TRUE(outcome.complete());
    ASSERT_EQ(outcome.workbook.sheetCount(), 1);
    const Worksheet& sheet = outcome.workbook.sheet(1);
    EXPECT_EQ(sheet.name(), QStringLiteral("Лист1"));
    EXPECT_TRUE(sheet.landscape());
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

TEST_P(BusyHourExportTest, OverOneDayEqualsPerDay) {
    const int d1 = day(1);
    const int og = object(101, false, "A");
    const int inc = object(201, true, "B");
    for (int h = 0; h < 24; ++h) {
        db_.og(d1, og, counters(h, 0, 60, (h * 7) % 11 * 0.7, h));
        db_.inc(d1, inc, counters(h, 0, 60, (h * 5) % 13 * 0.1, h));
    }
    const ExportRequest r = request(0, 0, {0, 1}, allParameters());
    const ExportOutcome perDay = exportBusyHourEveryDay(db_.dm(), r);
    const ExportOutcome over = exportBusyHourWholePeriod(db_.dm(), r);
    for (int row = 4; row <= 9; ++row)
        for (int c = 2; c <= 17; ++c) {
            const CellValue a = perDay.workbook.sheet(1).cell(row, c);
            const CellValue b = over.workbook.sheet(1).cell(row, c);
            EXPECT_TRUE(a.kind == b.kind && a.number == b.number && a.text == b.text)
                << row << "," << c;
        }
}

// A database error part-way: the day's sheet keeps what was written, the fault names the
// sheet and the routine, and the run goes on with the next day.
TEST_P(BusyHourExportTest, DatabaseErrorPartWay) {
    if (GetParam() == test::TestEngine::Postgres)
        GTEST_SKIP() << "breaks the reads with the file's own library";
    const int d1 = day(1);
    const int d2 = day(2);
    const int og = object(101, false, "A");
    const int inc = object(201, true, "B");
    db_.og(d1, og, counters(8, 0, 60, 1));
    db_.og(d2, og, counters(9, 0, 60, 1));
    db_.inc(d1, inc, counters(9, 0, 60, 500));
    db_.inc(d2, inc, counters(9, 0, 60, 500));
    db_.breakIncomingReads();
    const ExportOutcome perDay = exportBusyHourEveryDay(db_.dm(), request(0, 1, {0, 1}, {2}));
    EXPECT_FALSE(perDay.stopped());
    ASSERT_EQ(perDay.sheetFaults.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const SheetFault& fault = perDay.sheetFaults[static_cast<std::size_t>(k)];
        EXPECT_EQ(fault.sheet, k + 1);
        EXPECT_EQ(fault.sheetName, QStringLiteral("0%1.12.2026").arg(k + 1));
        EXPECT_EQ(fault.routine,
                  QStringLiteral("Процедура void __fastcall TfrmSTable::BHForEDToTable( void )"));
        // the title was written before the error
        EXPECT_TRUE(
            cellIs(perDay.workbook.sheet(k + 1), 2, 3,
                   txt(QStringLiteral("X за 0%1.12.2026 c 0:00:00 по 23:59:00").arg(k + 1))));
    }
    const ExportOutcome over = exportBusyHourWholePeriod(db_.dm(), request(0, 1, {0, 1}, {2}));
    ASSERT_EQ(over.sheetFaults.size(), 1u);
    EXPECT_EQ(over.sheetFaults[0].routine,
              QStringLiteral("Процедура void __fastcall TfrmSTable::BHForPrdToTable( void )"));
    EXPECT_TRUE(cellIs(over.workbook.sheet(1), 2, 3,
                       txt("X за 01.12.2026  0:00:00 - 02.12.2026  23:59:00")));
}

TEST_P(BusyHourExportTest, RefusedRequests) {
    day(1);
    object(101, false, "A");
    const auto refused = [&](const ExportRequest& r) {
        try {
            exportBusyHourEveryDay(db_.dm(), r);
        } catch (const EExportRequestError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refused(request(0, 0, {}, {2})),
              QStringLiteral("Для начала экспорта необходимо отметить хотя бы одну транкгруппу и "
                             "хотя бы один параметр."));
    EXPECT_FALSE(refused(request(0, 0, {1}, {2})).isEmpty());
    EXPECT_FALSE(refused(request(0, 0, {0}, {15})).isEmpty());
}

TRAXEL_ON_BOTH_ENGINES(BusyHourExportTest);

} // namespace
} // namespace traxel
