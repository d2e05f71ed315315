#include "statistics/TableExport.h"

#include "StatisticsDatabase.h"
#include "statistics/StatisticsLists.h"
#include "store/sqlite/SqliteEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel::test {
namespace {

std::vector<int> allParameters() {
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

class TableExportTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TableExportTest() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~TableExportTest() override { QLocale::setDefault(saved_); }

    // A job with `days` recording periods of 1..days December, an outgoing group 20 named
    // "ИСХ" (list position 0) and an incoming group 30 named "ВХ" (position 1), two
    // output periods each day.
    int buildJob(int days) {
        job_ = db.job(1, dec(1));
        db.name(20, QStringLiteral("ИСХ"), 60);
        db.name(30, QStringLiteral("ВХ"), 45);
        og_ = db.object(job_, 20, false);
        inc_ = db.object(job_, 30, true);
        for (int day = 1; day <= days; ++day) {
            const int period = db.period(job_, dec(day));
            for (const int hour : {9, 10}) {
                db.counters(false, period, og_, hour, 0, 60);
                db.counters(true, period, inc_, hour, 0, 60);
            }
        }
        return job_;
    }

    ExportOutcome run(int from, int to, int tkg, std::vector<int> parameters,
                      const ExportProgress& progress = {}) {
        ExportRequest request;
        request.measIdx = job_;
        request.fromPeriod = from;
        request.toPeriod = to;
        request.trunkGroups = {tkg};
        request.parameters = std::move(parameters);
        request.caption = QStringLiteral("Данные по качеству ");
        return exportTrunkGroupTable(db.dm(), request, progress);
    }

    StatisticsDatabase db{GetParam()};
    int job_ = 0;
    int og_ = 0;
    int inc_ = 0;

private:
    QLocale saved_;
};

QString text(const Worksheet& sheet, int row, int column) {
    return sheet.cell(row, column).text;
}

TEST_P(TableExportTest, OneSheetPerPeriodNamedByItsDate) {
    buildJob(4);
    const ExportOutcome outcome = run(1, 3, 0, allParameters());
    EXPECT_TRUE(outcome.complete());
    const Workbook& book = outcome.workbook;
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.sheet(1).name(), QStringLiteral("02.12.2026"));
    EXPECT_EQ(book.sheet(2).name(), QStringLiteral("03.12.2026"));
    EXPECT_EQ(book.sheet(3).name(), QStringLiteral("04.12.2026"));
    const Worksheet& s = book.sheet(1);
    EXPECT_TRUE(s.landscape());
    EXPECT_EQ(text(s, 2, 3),
              QStringLiteral("Данные по качеству  за 02.12.2026 c 0:00:00 по 23:59:00"));
    EXPECT_TRUE(s.style(2, 3).bold);
    EXPECT_EQ(s.style(2, 3).fontSize, 12);
    EXPECT_EQ(text(s, 4, 4), QStringLiteral("Транкгруппа: ИСХ(OG)"));
    EXPECT_EQ(s.style(4, 4).fontSize, 12);
    EXPECT_EQ(text(s, 6, 2), QStringLiteral("с..."));
    EXPECT_EQ(text(s, 6, 3), QStringLiteral("по..."));
    EXPECT_TRUE(s.style(6, 9).bold && s.style(6, 9).wrap);
    EXPECT_EQ(s.style(6, 9).vertical, VerticalAlignment::Center);
    // Times typed into the "ч:мм" columns become times.
    EXPECT_DOUBLE_EQ(s.cell(7, 2).number, 9 / 24.0);
    EXPECT_DOUBLE_EQ(s.cell(8, 3).number, 11 / 24.0);
    EXPECT_EQ(s.numberFormat(8, 3), QStringLiteral("h:mm"));
    EXPECT_DOUBLE_EQ(s.columnWidth(2), 6);
    // Values of the first output period under each header.
    const double expected[] = {60, 30, 2.5, 1.25, 10, 7, 70, 6, 12, 1, 2};
    // as wide as the longest word of the header: "Разговорная", "Проключений",
    // "Альтернатив." (bold)
    const double widths[] = {10, 9, 10, 11.71, 8, 8, 8, 13.14, 9, 8, 12.43};
    for (int n = 0; n < 11; ++n) {
        EXPECT_EQ(text(s, 6, 4 + n), tableParameterNames()[n]);
        EXPECT_EQ(s.cell(7, 4 + n).kind, CellValue::Kind::Number) << n;
        EXPECT_DOUBLE_EQ(s.cell(7, 4 + n).number, expected[n]) << n;
        EXPECT_NEAR(s.columnWidth(4 + n), widths[n], 0.01) << n;
    }
    EXPECT_EQ(s.lastRow(), 8);
}

// Where the frames end, by the parameters ticked and the group's direction.
TEST_P(TableExportTest, FramesEndAtTheLastExportedColumn) {
    buildJob(1);
    const struct {
        const char* what;
        int tkg;
        std::vector<int> parameters;
        int lastColumn;
    } cases[] = {
        {"no parameter", 0, {}, 3},
        {"outgoing, all", 0, allParameters(), 14},
        {"incoming, all", 1, allParameters(), 10},
        {"incoming, outgoing-only ones skipped", 1, {2, 8, 9}, 4},
        {"out of order", 0, {5, 1}, 5},
    };
    for (const auto& c : cases) {
        const ExportOutcome outcome = run(0, 0, c.tkg, c.parameters);
        const Worksheet& s = outcome.workbook.sheet(1);
        const int last = c.lastColumn;
        EXPECT_EQ(s.style(6, last).right, BorderLine::Thick) << c.what;
        EXPECT_EQ(s.style(8, last).right, BorderLine::Thick) << c.what;
        EXPECT_EQ(s.style(8, last).bottom, BorderLine::Thick) << c.what;
        EXPECT_EQ(s.style(7, last).bottom, BorderLine::Thin) << c.what;
        EXPECT_EQ(s.style(6, last + 1).left, BorderLine::None) << c.what;
        EXPECT_EQ(s.style(6, 2).bottom, BorderLine::Thick) << c.what;
        EXPECT_EQ(s.style(7, 2).left, BorderLine::Thick) << c.what;
        EXPECT_EQ(s.style(7, 2).horizontal, HorizontalAlignment::Center) << c.what;
        EXPECT_EQ(s.cell(7, last + 1).kind, CellValue::Kind::Empty) << c.what;
        EXPECT_EQ(s.cell(7, 3).kind, CellValue::Kind::Number) << c.what; // the time columns stay
    }
    const ExportOutcome incomingOutcome = run(0, 0, 1, allParameters());
    const Worksheet& incoming = incomingOutcome.workbook.sheet(1);
    EXPECT_EQ(text(incoming, 4, 4), QStringLiteral("Транкгруппа: ВХ(INC)"));
    EXPECT_EQ(text(incoming, 6, 10), QStringLiteral("% Ответов"));
}

TEST_P(TableExportTest, SeizuresOfZeroShowADashUnderTheAnswerShare) {
    buildJob(1);
    db.counters(false, 1, og_, 11, 0, 60, Counters{.SEIZ = 0, .ANSW = 0});
    db.counters(false, 1, og_, 12, 0, 60, Counters{.SEIZ = 3, .ANSW = 1});
    const ExportOutcome outcome = run(0, 0, 0, {6});
    const Worksheet& s = outcome.workbook.sheet(1);
    EXPECT_EQ(text(s, 9, 4), QStringLiteral(" - "));
    EXPECT_DOUBLE_EQ(s.cell(10, 4).number, 33.33); // "33,33" typed in
}

TEST_P(TableExportTest, APeriodWithoutRowsGivesHeadersAndAFrameOverRowsSixAndSeven) {
    buildJob(1);
    const int empty = db.period(job_, dec(5));
    (void)empty;
    const ExportOutcome outcome = run(1, 1, 0, {0, 1});
    const Worksheet& s = outcome.workbook.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("05.12.2026"));
    EXPECT_EQ(text(s, 6, 5), QStringLiteral("Доступно СЛ"));
    EXPECT_EQ(s.cell(7, 2).kind, CellValue::Kind::Empty);
    // The range of B7 and E6: rows 6 and 7, a thin line between them.
    EXPECT_EQ(s.style(6, 2).top, BorderLine::Thick);
    EXPECT_EQ(s.style(6, 2).bottom, BorderLine::Thin);
    EXPECT_EQ(s.style(7, 5).bottom, BorderLine::Thick);
    EXPECT_EQ(s.style(7, 5).right, BorderLine::Thick);
    EXPECT_EQ(s.style(8, 2).top, BorderLine::None);
}

TEST_P(TableExportTest, TwoPeriodsOnOneDateAndAGroupWithoutNames) {
    job_ = db.job(1, dec(1));
    const int unnamed = db.object(job_, 99, false);
    const int morning = db.period(job_, dec(3), encodeTime(0, 0), encodeTime(11, 59));
    const int evening = db.period(job_, dec(3), encodeTime(12, 0), encodeTime(23, 59));
    db.counters(false, morning, unnamed, 9, 0, 60);
    db.counters(false, evening, unnamed, 13, 0, 60);
    const ExportOutcome outcome = run(0, 1, 0, {0});
    ASSERT_EQ(outcome.workbook.sheetCount(), 2);
    EXPECT_EQ(outcome.workbook.sheet(1).name(), QStringLiteral("03.12.2026"));
    EXPECT_EQ(outcome.workbook.sheet(2).name(), QStringLiteral("Лист2")); // its own name kept
    const Worksheet& s = outcome.workbook.sheet(2);
    EXPECT_EQ(text(s, 2, 3),
              QStringLiteral("Данные по качеству  за 03.12.2026 c 12:00:00 по 23:59:00"));
    EXPECT_EQ(text(s, 4, 4), QStringLiteral("Транкгруппа: (OG)"));
    EXPECT_EQ(s.cell(7, 4).kind, CellValue::Kind::Number);
    EXPECT_DOUBLE_EQ(s.cell(7, 4).number, 0); // no names row: no configured trunks
}

// From the second period on every statement of the engine fails.
TEST_P(TableExportTest, AFailingSheetIsKeptAndTheRunGoesOn) {
    if (GetParam() == TestEngine::Postgres)
        GTEST_SKIP() << "breaks the reads with the file's own library";
    buildJob(3);
    sqlite3* handle = sqliteHandle(db.dm().database());
    const ExportOutcome outcome = run(0, 2, 0, {0}, [handle](const QString&, int position, int) {
        if (position == 1)
            sqlite3_progress_handler(
                handle, 1, [](void*) { return 1; }, nullptr);
    });
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    EXPECT_FALSE(outcome.complete());
    EXPECT_FALSE(outcome.stopped());
    ASSERT_EQ(outcome.sheetFaults.size(), 2u);
    EXPECT_EQ(outcome.sheetFaults[0].routine,
              QStringLiteral(
                  "Процедура void __fastcall TfrmSTable::DbToTableGenerateTableForOgTkg( void )"));
    EXPECT_EQ(outcome.sheetFaults[0].sheet, 2);
    EXPECT_EQ(outcome.sheetFaults[1].sheetName, QStringLiteral("03.12.2026"));
    EXPECT_FALSE(outcome.sheetFaults[1].error.isEmpty());
    ASSERT_EQ(outcome.workbook.sheetCount(), 3);
    EXPECT_EQ(outcome.workbook.sheet(1).lastRow(), 8); // the first sheet whole
    EXPECT_EQ(text(outcome.workbook.sheet(3), 6, 4),
              QStringLiteral("Сконф-но СЛ")); // as far as it got
}

TEST_P(TableExportTest, AnErrorOutsideTheSheetsStopsTheRun) {
    buildJob(3);
    const ExportOutcome outcome = run(0, 2, 1, {0}, [](const QString&, int position, int) {
        if (position == 1)
            throw AppError(QStringLiteral("gone"));
    });
    EXPECT_TRUE(outcome.stopped());
    EXPECT_EQ(outcome.runFault,
              QStringLiteral("Процедура void __fastcall "
                             "TfrmSTable::btnDbToTableCreateTableClick(TObject *Sender))"));
    EXPECT_EQ(outcome.runError, QStringLiteral("gone"));
    EXPECT_EQ(outcome.workbook.sheetCount(), 1); // what was made stays
    EXPECT_EQ(outcome.workbook.sheet(1).name(), QStringLiteral("01.12.2026"));
}

// One Objects row for a group with counters of both directions: its incoming entry exports
// the incoming counters.
TEST_P(TableExportTest, ARowStoredForBothDirectionsExportsEach) {
    job_ = db.job(1, dec(1));
    db.name(50, QStringLiteral("ДВА"), 12);
    const int row = db.object(job_, 50, false);
    const int period = db.period(job_, dec(1));
    db.counters(false, period, row, 9, 0, 60, Counters{.SEIZ = 4});
    db.counters(true, period, row, 9, 0, 60, Counters{.SEIZ = 9});
    db.counters(true, period, row, 10, 0, 60, Counters{.SEIZ = 8});
    const ExportOutcome outgoing = run(0, 0, 0, allParameters());
    const ExportOutcome incoming = run(0, 0, 1, allParameters());
    EXPECT_EQ(text(outgoing.workbook.sheet(1), 4, 4), QStringLiteral("Транкгруппа: ДВА(OG)"));
    EXPECT_EQ(text(incoming.workbook.sheet(1), 4, 4), QStringLiteral("Транкгруппа: ДВА(INC)"));
    EXPECT_DOUBLE_EQ(outgoing.workbook.sheet(1).cell(7, 8).number, 4);
    EXPECT_DOUBLE_EQ(incoming.workbook.sheet(1).cell(7, 8).number, 9);
    EXPECT_EQ(incoming.workbook.sheet(1).lastRow(), 8);
    EXPECT_EQ(incoming.workbook.sheet(1).style(8, 10).right, BorderLine::Thick); // D to J
}

TEST_P(TableExportTest, ARequestTheChecksRefuseIsAnError) {
    buildJob(2);
    EXPECT_THROW(run(1, 0, 0, {}), EExportRequestError);
    EXPECT_THROW(run(0, 2, 0, {}), EExportRequestError);
    EXPECT_THROW(run(0, 0, 2, {}), EExportRequestError);
    EXPECT_THROW(run(0, 0, 0, {11}), EExportRequestError);
}

TEST(ExportChecks, EachButtonChecksInItsOwnOrder) {
    ExportRequest both; // period wrong and nothing ticked
    both.fromPeriod = 1;
    both.toPeriod = 0;
    const QString period = QStringLiteral("Неправильно задан период обработки!");
    const QString selection = QStringLiteral("Для начала экспорта необходимо отметить хотя бы одну "
                                             "транкгруппу и хотя бы один параметр.");
    EXPECT_EQ(checkExportRequest(ExportKind::Table, both, 2, 2)->text, period);
    EXPECT_EQ(checkExportRequest(ExportKind::BusyHourEveryDay, both, 2, 2)->text, selection);
    EXPECT_EQ(checkExportRequest(ExportKind::BusyHourWholePeriod, both, 2, 2)->text, selection);
    EXPECT_EQ(checkExportRequest(ExportKind::Bothway, both, 2, 2)->text, period);
    EXPECT_EQ(checkExportRequest(ExportKind::Bothway, both, 2, 2)->caption,
              QStringLiteral("Пожалуйста, повнимательнее..."));
    EXPECT_EQ(checkExportRequest(ExportKind::Bothway, both, 2, 2)->icon, MessageIcon::None);
    both.toPeriod = 1;
    const auto fault = checkExportRequest(ExportKind::Bothway, both, 2, 2);
    EXPECT_EQ(fault->text, selection);
    EXPECT_EQ(fault->caption, QStringLiteral(" Ощибка задания исходных данных "));
    EXPECT_EQ(fault->icon, MessageIcon::Error);
    // The table export asks for no parameter.
    ExportRequest table;
    table.trunkGroups = {0};
    EXPECT_FALSE(checkExportRequest(ExportKind::Table, table, 1, 1));
    EXPECT_TRUE(checkExportRequest(ExportKind::Table, table, 0, 1)); // a job without periods
    EXPECT_TRUE(checkExportRequest(ExportKind::Table, table, 1, 0)); // nor trunk groups
}

TRAXEL_ON_BOTH_ENGINES(TableExportTest);

} // namespace
} // namespace traxel::test
