#include "StatisticsDatabase.h"
#include "common/Progress.h"
#include "statistics/gui/FrmNetworkOverview.h"
#include "statistics/gui/OverviewTableModel.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace traxel::test {
namespace {

// Hourly rows of a named object in `period`, `peak` at 10:00 and 1 E in every other hour.
void hourly(StatisticsDatabase& db, int job, int period, int id, bool incoming, const char* name,
            double peak) {
    const int object = db.object(job, id, incoming);
    db.name(id, QString::fromUtf8(name), 0);
    for (int hour = 0; hour < 24; ++hour) {
        Counters values;
        values.OCC = hour == 10 ? peak : 1.0;
        db.counters(incoming, period, object, hour, 0, 60, values);
    }
}

// One day of six outgoing groups and the incoming side "P" of a bothway group.
class NetworkOverviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        job_ = db_.job(8, dec(1));
        const int period = db_.period(job_, dec(1));
        const struct {
            const char* name;
            double peak;
        } groups[] = {{"FITS", 19},    {"SHORT3", 22}, {"FULL", 30},
                      {"SHORT12", 26}, {"KIROV", 5},   {"P", 4}};
        int id = 400;
        for (const auto& g : groups)
            hourly(db_, job_, period, id++, false, g.name, g.peak);
        hourly(db_, job_, period, id, true, "P", 3);
        window_ = makeWindow();
    }
    std::unique_ptr<TfrmNetworkOverview> makeWindow() {
        auto window = std::make_unique<TfrmNetworkOverview>(
            db_.dm(), prompts_, progress_, WorkbookDestination{dir_.path(), nullptr, {}},
            dir_.filePath(QStringLiteral("settings.ini")));
        window->openGraphWindow = [this](const GraphWindowStart& start) {
            opened_.push_back(start);
        };
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    QStringList shownNames() const {
        QStringList names;
        const QAbstractItemModel* model = window_->tblGroups->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }
    QStringList shownColumn(OverviewColumn column) const {
        QStringList texts;
        const QAbstractItemModel* model = window_->tblGroups->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, static_cast<int>(column)).data().toString();
        return texts;
    }
    void clickHeading(OverviewColumn column) {
        QHeaderView* header = window_->tblGroups->horizontalHeader();
        const int c = static_cast<int>(column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 4, header->height() / 2));
    }
    QRect rowRect(int row) const {
        QTableView* table = window_->tblGroups;
        return table->visualRect(table->model()->index(row, 0));
    }

    StatisticsDatabase db_;
    ScriptedPrompts prompts_;
    SilentProgress progress_;
    QTemporaryDir dir_;
    int job_ = 0;
    std::unique_ptr<TfrmNetworkOverview> window_;
    std::vector<GraphWindowStart> opened_;
};

TEST_F(NetworkOverviewWindow, ByVerdictWithCountsSortedFilteredAndSearched) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Состояние сети"));
    EXPECT_EQ(shownNames().join(u' '), QStringLiteral("FULL(OG) SHORT12(OG) SHORT3(OG) FITS(OG) "
                                                      "P(BW) KIROV(OG) P(OG) P(INC)"));
    EXPECT_EQ(window_->lblCounts->text(),
              QStringLiteral("перегружена: 1   не хватает: 2   в норме: 1   избыток: 4   "
                             "нет данных: 0"));
    EXPECT_TRUE(window_->lblNote->isHidden());

    // A click on a heading sorts by it, a second the other way; a cell without a value last.
    clickHeading(OverviewColumn::TrunksNeeded);
    EXPECT_EQ(shownColumn(OverviewColumn::TrunksNeeded).join(u' '),
              QStringLiteral("8 10 11 14 29 33 42 "));
    clickHeading(OverviewColumn::TrunksNeeded);
    EXPECT_EQ(shownColumn(OverviewColumn::TrunksNeeded).join(u' '),
              QStringLiteral("42 33 29 14 11 10 8 "));
    clickHeading(OverviewColumn::Name);
    EXPECT_EQ(shownNames().front(), QStringLiteral("FITS(OG)"));

    window_->cbVerdict->setCurrentIndex(window_->cbVerdict->findText(QStringLiteral("не хватает")));
    EXPECT_EQ(shownNames(),
              (QStringList{QStringLiteral("SHORT12(OG)"), QStringLiteral("SHORT3(OG)")}));
    window_->cbVerdict->setCurrentIndex(0);
    QTest::keyClicks(window_->edtSearch, QStringLiteral("p("));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("P(BW)"), QStringLiteral("P(INC)"),
                                         QStringLiteral("P(OG)")}));
    // What the view shows is what is copied.
    window_->btnCopy->click();
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 5); // the headings, three rows and the end of the last
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Транкгруппа\tНаправление\tЛиний\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("P(BW)\tДвунапр.\t")));
}

TEST_F(NetworkOverviewWindow, ARowOpensTheGraphWindowOnItsEntry) {
    QTableView* table = window_->tblGroups;
    // SHORT12 is the fourth outgoing entry; the bothway group opens on its outgoing one.
    // A double click is a click and then the second press (the item view needs the first).
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    ASSERT_EQ(opened_.size(), 1u);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(4, 0));
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0].measIdx, job_);
    EXPECT_EQ(opened_[0].fromPeriod, 0);
    EXPECT_EQ(opened_[0].toPeriod, 0);
    EXPECT_EQ(opened_[0].entry, 3);
    EXPECT_EQ(opened_[1].entry, 5);
    EXPECT_TRUE(window_->isVisible()); // Enter did not close it
    // The chosen group's heat map is beside the table, its history under it.
    EXPECT_FALSE(window_->lblHeatMap->pixmap().isNull());
    EXPECT_FALSE(window_->lblHistory->pixmap().isNull());
}

TEST_F(NetworkOverviewWindow, SortAndFilterAreKeptBetweenRuns) {
    clickHeading(OverviewColumn::Shortfall);
    window_->cbVerdict->setCurrentIndex(window_->cbVerdict->findText(QStringLiteral("избыток")));
    window_->btnClose->click();
    window_ = makeWindow();
    EXPECT_EQ(window_->tblGroups->horizontalHeader()->sortIndicatorSection(),
              static_cast<int>(OverviewColumn::Shortfall));
    EXPECT_EQ(window_->cbVerdict->currentText(), QStringLiteral("избыток"));
    EXPECT_EQ(shownNames().size(), 4);
}

TEST_F(NetworkOverviewWindow, F1OpensItsHelpTopic) {
    QTest::keyClick(window_->tblGroups, Qt::Key_F1);
    EXPECT_EQ(prompts_.helpShown(), std::vector<int>{125});
}

TEST_F(NetworkOverviewWindow, AJobWithoutPeriodsSaysSo) {
    StatisticsDatabase empty;
    empty.job(1, dec(1));
    TfrmNetworkOverview window(empty.dm(), prompts_, progress_, {dir_.path(), nullptr, {}}, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.tblGroups->model()->rowCount(), 0);
    EXPECT_EQ(window.lblNote->text(),
              QStringLiteral("У задания нет ни одного периода записи: показывать нечего."));
    EXPECT_FALSE(window.lblNote->isHidden());
}

} // namespace
} // namespace traxel::test
