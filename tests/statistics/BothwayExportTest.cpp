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
    std::vector<int> all;
    for (int p = 0; p < 16; ++p)
        all.push_back(p);
    return all;
}

// A job of exchange "MSK" with three days; the bothway list is made of its entries as the
// window makes it.
class BothwayExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        job_ = db_.job(12, dec(1));
        for (int d = 1; d <= 3; ++d)
            days_.push_back(db_.period(job_, dec(d)));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

    int object(int objId, bool incoming, const char* name, int trunks = 60) {
        if (name)
            db_.name(objId, QString::fromUtf8(name), trunks);
        return db_.object(job_, objId, incoming);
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

    test::CounterDatabase db_;
    int job_ = 0;
    std::vector<int> days_;
    struct Step {
        QString status;
        int position;
        int maximum;
    };
    std::vector<Step> progress_;
    QStringList notices_;
    QLocale saved_;
};

TEST_F(BothwayExportTest, DefaultSelectionColumnsOfTheThreeSheets) {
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

} // namespace
} // namespace traxel
