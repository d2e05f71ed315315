#include "statistics/BothwayExport.h"

#include "CellChecks.h"
#include "CounterDatabase.h"

#include <gtest/gtest.h>

namespace traxel {
namespace {

using test::cellIs;
using test::counters;
using test::dec;
using test::expectRow;
using test::none;
using test::num;
using test::txt;

std::vector<int> allSixteen() {
    return test::firstPositions(16);
}

// A job of exchange "MSK" with three days; the bothway list is made of its entries as the
// window makes it.
class BothwayExportTest : public test::RussianSettingsTest,
                          public ::testing::WithParamInterface<test::TestEngine> {
protected:
    void SetUp() override {
        RussianSettingsTest::SetUp();
        job_ = db_.job(12, dec(1));
        for (int d = 1; d <= 3; ++d)
            days_.push_back(db_.period(job_, dec(d)));
    }

    int object(int objId, bool incoming, const char* name, int trunks = 60) {
        return db_.namedObject(job_, objId, incoming, name, trunks);
    }
    MTkgList list() { return bothwayTrunkGroups(statisticsTrunkGroups(db_.dm(), job_)); }
    ExportOutcome run(std::vector<int> tkgs, std::vector<int> parameters = allSixteen(),
                      int from = 0, int to = 2, const MTkgList* given = nullptr) {
        ExportRequest r;
        r.measIdx = job_;
        r.fromPeriod = from;
        r.toPeriod = to;
        r.trunkGroups = std::move(tkgs);
        r.parameters = std::move(parameters);
        r.caption = QStringLiteral("Период наибольшей нагрузки");
        const MTkgList bothway = given ? *given : list();
        return exportBothwayBusyHour(
            db_.dm(), r, bothway,
            [this](const QString& status, int position, int maximum) {
                progress_.push_back({status, position, maximum});
            },
            [this](const QString& text, const QString& caption, MessageIcon icon) {
                notices_.push_back(text + QStringLiteral(" | ") + caption);
                EXPECT_EQ(icon, MessageIcon::Error);
            });
    }

    test::CounterDatabase db_{GetParam()};
    int job_ = 0;
    std::vector<int> days_;
    struct Step {
        QString status;
        int position;
        int maximum;
    };
    std::vector<Step> progress_;
    QStringList notices_;
};

TEST_P(BothwayExportTest, DefaultSelectionColumnsOfTheThreeSheets) {
    const int og = object(101, false, "BW-1");
    const int inc = object(102, true, "BW-1");
    db_.og(days_[0], og, counters(8, 0, 60, 2));
    db_.inc(days_[0], inc, counters(8, 0, 60, 1));
    const MTkgList bothway = list();
    ASSERT_EQ(bothway.size(), 1u);
    EXPECT_EQ(bothway[0].TkgName, QStringLiteral("BW-1(BW)"));
    const ExportOutcome outcome = run({0});
    ASSERT_TRUE(outcome.complete()) << outcome.runError.toStdString();
    const Workbook& book = outcome.workbook;
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.sheet(1).name(), QStringLiteral("Исх."));
    EXPECT_EQ(book.sheet(2).name(), QStringLiteral("Вх."));
    EXPECT_EQ(book.sheet(3).name(), QStringLiteral("Двунапр."));

    const Worksheet& s1 = book.sheet(1);
    EXPECT_TRUE(s1.landscape());
    // no blank before the suffix; the period texts hold two blanks
    EXPECT_TRUE(cellIs(s1, 3, 1,
                       txt("Период наибольшей нагрузки за 01.12.2026  0:00:00 - 03.12.2026  "
                           "23:59:00(исходящее направление*)")));
    EXPECT_TRUE(s1.style(3, 1).bold);
    EXPECT_EQ(s1.style(3, 1).fontSize, 12);
    expectRow(s1, 6, 2,
              {txt("Направление"),
               txt("Сконф-но СЛ"),
               txt("Доступно СЛ"),
               txt("ЧНН"),
               txt("День недели"),
               txt("Дата"),
               txt("Занятость"),
               txt("Разг. занятость"),
               txt("Коэф. исп. кан."),
               txt("Попыток"),
               txt("Занятий"),
               txt("Ответов"),
               txt("% потерь"),
               txt("Проключений"),
               txt("Отказов"),
               txt("Альт. маршр."),
               txt("Занятость"),
               txt("Разг. занятость"),
               txt("Коэф. исп. кан."),
               txt("Занятий"),
               txt("Ответов"),
               txt("Кисх+Квх"),
               none});
    EXPECT_TRUE(cellIs(s1, 5, 8, txt("Исходящая составляющая")));
    EXPECT_TRUE(cellIs(s1, 5, 18, txt("Входящая составляющая")));
    std::vector<CellArea> merges = s1.merges();
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0], (CellArea{5, 8, 5, 17}));  // H5:Q5
    EXPECT_EQ(merges[1], (CellArea{5, 18, 5, 22})); // R5:V5
    EXPECT_EQ(s1.style(5, 8).top, BorderLine::Thick);
    EXPECT_EQ(s1.style(5, 9).left, BorderLine::None);
    EXPECT_EQ(s1.columnWidth(2), 18);
    EXPECT_EQ(s1.columnWidth(23), 10);
    EXPECT_TRUE(s1.style(5, 2).bold && s1.style(6, 2).wrap);

    const Worksheet& s3 = book.sheet(3);
    expectRow(s3, 6, 2,
              {txt("Направление"),
               txt("Сконф-но СЛ"),
               txt("Доступно СЛ"),
               txt("ЧНН"),
               txt("День недели"),
               txt("Дата"),
               txt("Занятость"),
               txt("Разг. занятость"),
               txt("Коэф. исп. кан."),
               txt("Занятий"),
               txt("Ответов"),
               txt("Занятость"),
               txt("Разг. занятость"),
               txt("Коэф. исп. кан."),
               txt("Попыток"),
               txt("Занятий"),
               txt("Ответов"),
               txt("% потерь"),
               txt("Проключений"),
               txt("Отказов"),
               txt("Альт. маршр."),
               txt("Занятость вх+исх"),
               txt("Разг. занятость вх+исх"),
               txt("Кисх+Квх"),
               none});
    EXPECT_TRUE(cellIs(s3, 5, 8, txt("Входящая составляющая")));
    EXPECT_TRUE(cellIs(s3, 5, 13, txt("Исходящая составляющая")));
    EXPECT_EQ(s3.columnWidth(23), 10);
    EXPECT_EQ(s3.columnWidth(24), 10);
    EXPECT_EQ(s3.columnWidth(25), 10);
    // the sums of the busy position and the coefficients
    expectRow(s3, 7, 2,
              {txt("BW-1(BW)"), num(60), num(30), txt("8:00-9:00"), txt("Вт."), num(dec(1))});
    EXPECT_EQ(s3.numberFormat(7, 7), QStringLiteral("dd.mm.yyyy"));
    EXPECT_TRUE(cellIs(s3, 7, 23, num(3)));
    EXPECT_TRUE(cellIs(s3, 7, 24, num(1.5)));
    EXPECT_TRUE(cellIs(s3, 7, 25, num(0.1))); // 1/30 + 2/30
    EXPECT_TRUE(cellIs(s3, 9, 2,
                       txt("*) - рассчет ЧНН ведется по максимальной сумме занятостей входящей "
                           "и исходящей")));
}

TEST_P(BothwayExportTest, OutgoingGroupHasARowOnTheFirstSheetOnly) {
    const int og = object(101, false, "OG-1");
    CounterRow busy = counters(9, 0, 60, 15); // coefficient 0,5
    db_.og(days_[1], og, counters(8, 0, 60, 3));
    db_.og(days_[1], og, busy);
    const ExportOutcome outcome = run({0});
    const Worksheet& s1 = outcome.workbook.sheet(1);
    expectRow(s1, 7, 2, {txt("OG-1(OG)"), num(60),     num(30),    txt("9:00-10:00"),
                         txt("Ср."),      num(dec(2)), num(15),    num(7.5),
                         num(0.5),        num(10),     num(7),     num(5),
                         num(30),         num(6),      num(1),     num(2),
                         txt(" - "),      txt(" - "),  txt(" - "), txt(" - "),
                         txt(" - "),      num(0.5)});
    // a sheet without any qualifying entry: the header rows, the frame over rows 6 and 7,
    // the footnote in row 8
    for (const int s : {2, 3}) {
        const Worksheet& sheet = outcome.workbook.sheet(s);
        EXPECT_TRUE(cellIs(sheet, 7, 2, none));
        EXPECT_EQ(sheet.lastRow(), 8);
        EXPECT_EQ(sheet.style(7, 2).bottom, BorderLine::Thick);
        EXPECT_EQ(sheet.style(6, 2).top, BorderLine::Thick);
        EXPECT_EQ(sheet.style(6, 2).horizontal, HorizontalAlignment::Center);
    }
    EXPECT_TRUE(cellIs(outcome.workbook.sheet(2), 8, 2,
                       txt("*) - рассчет ЧНН ведется по максимальной входящей составляющей "
                           "занятости")));
    EXPECT_TRUE(cellIs(s1, 9, 2,
                       txt("*) - рассчет ЧНН ведется по максимальной исходящей составляющей "
                           "занятости")));
}

TEST_P(BothwayExportTest, CompanionListTooShortGivesCrosses) {
    const int og = object(101, false, "BW");
    const int inc = object(102, true, "BW");
    for (int h = 0; h < 24; ++h) {
        db_.og(days_[0], og, counters(h, 0, 60, h == 23 ? 9 : 1));
        if (h < 23)
            db_.inc(days_[0], inc, counters(h, 0, 60, 2));
    }
    const ExportOutcome outcome = run({0}, {2, 5, 6, 15});
    const Worksheet& s1 = outcome.workbook.sheet(1);
    // busy position 23 of 24 outgoing periods; the incoming list has 23
    expectRow(
        s1, 7, 2,
        {txt("BW(BW)"), txt("23:00-23:59"), num(9), num(4.5), txt(" x "), txt(" x "), num(0.3)});
    // the sum pairs positions 0 to 22 only: 1 + 2 at the first of them
    expectRow(outcome.workbook.sheet(3), 7, 2,
              {txt("BW(BW)"), txt("0:00-1:00"), num(2), num(1), num(1), num(0.5), num(3), num(1.5),
               num(0.1)});
}

TEST_P(BothwayExportTest, AllZerosGiveRowsOnTheDirectionSheetsOnly) {
    const int og = object(101, false, "Z");
    const int inc = object(102, true, "Z");
    for (const int d : {1, 2})
        for (int h = 8; h < 10; ++h) {
            db_.og(days_[static_cast<std::size_t>(d)], og, counters(h, 0, 60, 0));
            db_.inc(days_[static_cast<std::size_t>(d)], inc, counters(h, 0, 60, 0));
        }
    const ExportOutcome outcome = run({0}, {2, 4});
    for (const int s : {1, 2})
        expectRow(outcome.workbook.sheet(s), 7, 2, {txt("Z(BW)"), txt("8:00-9:00"), num(dec(2))});
    EXPECT_TRUE(cellIs(outcome.workbook.sheet(3), 7, 2, none));
}

TEST_P(BothwayExportTest, NoTrunksAvailableInTheAnalysedBlock) {
    const int og = object(101, false, "K");
    const int inc = object(102, true, "K");
    CounterRow noTrunks = counters(8, 0, 60, 4);
    noTrunks.AVLB = 0;
    db_.og(days_[0], og, noTrunks);
    CounterRow half = counters(8, 0, 60, 1);
    half.AVLB = 2;
    db_.inc(days_[0], inc, half);
    const ExportOutcome outcome = run({0}, {7, 15});
    // sheet 1: outgoing coefficient " - ", the incoming one 0,5, their sum 0,5
    expectRow(outcome.workbook.sheet(1), 7, 2, {txt("K(BW)"), txt(" - "), num(0.5), num(0.5)});
    // sheet 3: incoming first
    expectRow(outcome.workbook.sheet(3), 7, 2,
              {txt("K(BW)"), num(0.5), txt(" - "), num(5), num(2.5), num(0.5)});
}

TEST_P(BothwayExportTest, OneComponentParameterAndNoCoefficientSum) {
    const int og = object(101, false, "P");
    const int inc = object(102, true, "P");
    db_.og(days_[0], og, counters(8, 0, 60, 2));
    db_.inc(days_[0], inc, counters(8, 0, 60, 1));
    const ExportOutcome outcome = run({0}, {5});
    const Worksheet& s1 = outcome.workbook.sheet(1);
    expectRow(s1, 5, 3, {txt("Исходящая составляющая"), txt("Входящая составляющая"), none});
    expectRow(s1, 6, 2, {txt("Направление"), txt("Занятость"), txt("Занятость"), none});
    expectRow(s1, 7, 2, {txt("P(BW)"), num(2), num(1), none});
    EXPECT_EQ(s1.style(6, 4).right, BorderLine::Thick);
    EXPECT_EQ(s1.style(6, 5).left, BorderLine::None);
    expectRow(outcome.workbook.sheet(2), 6, 2,
              {txt("Направление"), txt("Занятость"), txt("Занятость"), none});
    // sheet 3: the sums and the header "Кисх+Квх" always, its cells empty
    const Worksheet& s3 = outcome.workbook.sheet(3);
    expectRow(s3, 6, 2,
              {txt("Направление"), txt("Занятость"), txt("Занятость"), txt("Занятость вх+исх"),
               txt("Разг. занятость вх+исх"), txt("Кисх+Квх"), none});
    expectRow(s3, 7, 2, {txt("P(BW)"), num(1), num(2), num(3), num(1.5), none});

    // component parameters none of which the incoming one has: no second group on sheet 1,
    // and on sheets 2 and 3 no first group, hence no second one either
    const ExportOutcome outgoingOnly = run({0}, {0, 8, 11});
    expectRow(outgoingOnly.workbook.sheet(1), 6, 2,
              {txt("Направление"), txt("Сконф-но СЛ"), txt("Попыток"), txt("% потерь"), none});
    EXPECT_TRUE(outgoingOnly.workbook.sheet(1).merges().size() == 1);
    expectRow(outgoingOnly.workbook.sheet(2), 6, 2, {txt("Направление"), txt("Сконф-но СЛ"), none});
    EXPECT_TRUE(outgoingOnly.workbook.sheet(2).merges().empty());
}

// Both kinds of bothway group: two objects sharing one name, and one id stored for both
// directions; unnamed objects never pair.
TEST_P(BothwayExportTest, BothKindsOfBothwayGroup) {
    const int paired = object(101, false, "PAIR");
    const int single = object(150, false, "ONE");
    const int pairedInc = object(201, true, "PAIR");
    const int unnamedOg = object(300, false, nullptr);
    const int unnamedInc = object(301, true, nullptr);
    db_.og(days_[0], paired, counters(8, 0, 60, 1));
    db_.inc(days_[0], pairedInc, counters(8, 0, 60, 2));
    db_.og(days_[0], single, counters(9, 0, 60, 3));
    db_.inc(days_[0], single, counters(9, 0, 60, 4)); // incoming data under the outgoing row
    db_.og(days_[0], unnamedOg, counters(10, 0, 60, 5));
    db_.inc(days_[0], unnamedInc, counters(10, 0, 60, 6));
    const MTkgList bothway = list();
    QStringList names;
    for (const MTkg& tkg : bothway)
        names << tkg.TkgName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("PAIR(BW)"), QStringLiteral("ONE(BW)"),
                                  QStringLiteral("(OG)"), QStringLiteral("(INC)")}));
    const ExportOutcome outcome = run({0, 1, 2, 3}, {2, 5});
    const Worksheet& s3 = outcome.workbook.sheet(3);
    expectRow(s3, 7, 2, {txt("PAIR(BW)"), txt("8:00-9:00"), num(2), num(1), num(3)});
    expectRow(s3, 8, 2, {txt("ONE(BW)"), txt("9:00-10:00"), num(4), num(3), num(7)});
    EXPECT_TRUE(cellIs(s3, 9, 2, none));
    const Worksheet& s1 = outcome.workbook.sheet(1);
    expectRow(s1, 9, 2, {txt("(OG)"), txt("10:00-11:00"), num(5), txt(" - ")});
    const Worksheet& s2 = outcome.workbook.sheet(2);
    expectRow(s2, 9, 2, {txt("(INC)"), txt("10:00-11:00"), num(6), txt(" - ")});
    EXPECT_TRUE(notices_.isEmpty());
}

TEST_P(BothwayExportTest, ObjectMissingFromTheJobToldOncePerDayAndDirection) {
    const int og = object(101, false, "M");
    db_.og(days_[0], og, counters(8, 0, 60, 1));
    MTkgList stale = list();
    stale[0].IncObjID = 999;
    stale[0].TkgName = QStringLiteral("M(BW)");
    MTkg gone;
    gone.OgObjID = 998;
    gone.IncObjID = 997;
    gone.TkgName = QStringLiteral("GONE(BW)");
    stale.push_back(gone);
    const ExportOutcome outcome = run({0, 1}, {2, 5}, 1, 2, &stale);
    EXPECT_TRUE(outcome.complete());
    const QString text = QStringLiteral("Транкгруппа ID=%1 не найдена в базе данных. Процедура "
                                        "TfrmSTable::btnBHSCreateTableClick. |  Ощибка ");
    // entry by entry, day by day, outgoing before incoming
    EXPECT_EQ(notices_, (QStringList{text.arg(999), text.arg(999), text.arg(998), text.arg(997),
                                     text.arg(998), text.arg(997)}));
    // the day of the first period lies outside the span: no row anywhere
    for (const int s : {1, 2, 3})
        EXPECT_TRUE(cellIs(outcome.workbook.sheet(s), 7, 2, none)) << s;
    const ExportOutcome inSpan = run({0}, {2, 5}, 0, 0, &stale);
    expectRow(inSpan.workbook.sheet(1), 7, 2, {txt("M(BW)"), txt("8:00-9:00"), num(1), txt(" x ")});
}

TEST_P(BothwayExportTest, ProgressOfLoadingAndOfEachSheet) {
    const int og = object(101, false, "A");
    object(102, false, "B");
    db_.og(days_[0], og, counters(8, 0, 60, 1));
    run({0});
    std::vector<int> loading;
    std::vector<int> forming;
    for (const Step& step : progress_) {
        EXPECT_TRUE(step.status == loadingStatusText || step.status == formingStatusText);
        // the loading goes day by day, the sheets entry by entry of the list
        EXPECT_EQ(step.maximum, step.status == loadingStatusText ? 3 : 2);
        (step.status == loadingStatusText ? loading : forming).push_back(step.position);
    }
    EXPECT_EQ(loading, (std::vector<int>{0, 1, 2, 3}));
    // each sheet from 0 to 2, ticked entries or not
    EXPECT_EQ(forming, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
}

// A database error: the run stops with its three-line box, the workbook as far as it got.
TEST_P(BothwayExportTest, DatabaseErrorStopsTheRun) {
    if (GetParam() == test::TestEngine::Postgres)
        GTEST_SKIP() << "breaks the reads with the file's own library";
    const int og = object(101, false, "E");
    const int inc = object(102, true, "E");
    db_.og(days_[0], og, counters(8, 0, 60, 1));
    db_.inc(days_[0], inc, counters(8, 0, 60, 500));
    db_.breakIncomingReads();
    const ExportOutcome outcome = run({0});
    EXPECT_TRUE(outcome.stopped());
    EXPECT_EQ(outcome.runFault,
              QStringLiteral("Процедура void __fastcall "
                             "TfrmSTable::btnBHSCreateTableClick(TObject *Sender).\n"
                             "  Жду Вашего письма. \nVeltran."));
    EXPECT_FALSE(outcome.runError.isEmpty());
    EXPECT_GE(outcome.workbook.sheetCount(), 1);
}

TRAXEL_ON_BOTH_ENGINES(BothwayExportTest);

} // namespace
} // namespace traxel
