// The explorer and its deletion dialog, driven offscreen.

#include "intake/SaveReport.h"
#include "maintenance/Deletion.h"
#include "maintenance/MaintenanceFixture.h"
#include "maintenance/gui/DBGrid.h"
#include "maintenance/gui/DBNavigator.h"
#include "maintenance/gui/TfrmDBDelete.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "store/DataModule.h"
#include "support/ReportFixture.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace traxel::test {
namespace {

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

TEST(ExplorerTexts, StatusCountsFromTheFirstShownRecord) {
    struct Case {
        int recNo, first, rows;
        const char* text;
    };
    for (const Case& c : {Case{43, 41, 60, "Запись 3 из 60"}, Case{3, 1, 6, "Запись 3 из 6"},
                          Case{1, 1, 1, "Запись 1 из 1"}, Case{0, 0, 0, "Нет записей"},
                          Case{1, 0, 0, "Нет записей"}})
        EXPECT_EQ(explorerStatusText(c.recNo, c.first, c.rows), QString::fromUtf8(c.text));
}

TEST(ExplorerTexts, ItemTexts) {
    TrunkGroupEntry unnamed;
    unnamed.objId = 1234;
    EXPECT_EQ(tkgItemText(unnamed), QStringLiteral("1234 (OG)"));
    TrunkGroupEntry named = unnamed;
    named.name = QStringLiteral("МСК-ВХ-01");
    named.incoming = true;
    EXPECT_EQ(tkgItemText(named), QStringLiteral("МСК-ВХ-01 (INC)"));
    EXPECT_EQ(recPrdItemText(encodeDate(2003, 3, 15), encodeTime(8, 0), encodeTime(20, 0)),
              QStringLiteral("15.03.2003 c 8:00:00 по 20:00:00"));
}

class Explorer : public MaintenanceFixture {
protected:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        explorer = std::make_unique<TfrmDBExplorer>(dm(), prompts_);
        dialog = std::make_unique<TfrmDBDelete>(dm(), *explorer, prompts_);
        dialog->setProgress(progress_);
        explorer->setDeleteDialog(dialog.get());
        explorer->show();
    }
    void TearDown() override {
        explorer->close();
        EXPECT_TRUE(prompts_.scriptUsedUp());
    }

    void chooseTkg(int index) {
        explorer->cbTKGMnem->setCurrentIndex(index);
        explorer->cbTKGMnemChange();
    }
    void chooseJob(int index) {
        explorer->cbSeqNbr->setCurrentIndex(index);
        explorer->cbSeqNbrChange();
    }
    QString title(int column) {
        return explorer->DBGrid1->model()->headerData(column, Qt::Horizontal).toString();
    }
    // Deletes at `level` through the dialog, answering the confirmation `answer`.
    void deleteAt(int level, MessageAnswer answer = MessageAnswer::Yes) {
        dialog->setItemIndex(level);
        prompts_.answerNext(answer);
        dialog->btnDeleteClick();
    }

    std::unique_ptr<TfrmDBExplorer> explorer;
    std::unique_ptr<TfrmDBDelete> dialog;
};

// The explorer on a database of either engine holding the jobs of the fixture.
class ExplorerOnEngines : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        storeMaintenanceJobs(dm_);
        explorer = std::make_unique<TfrmDBExplorer>(dm_, prompts_);
        dialog = std::make_unique<TfrmDBDelete>(dm_, *explorer, prompts_);
        dialog->setProgress(progress_);
        explorer->setDeleteDialog(dialog.get());
        explorer->show();
    }
    void TearDown() override {
        explorer->close();
        EXPECT_TRUE(prompts_.scriptUsedUp());
    }

    QTemporaryDir dir_;
    TestDatabaseLocation location_{GetParam(), dir_.filePath(QStringLiteral("t.sqlite"))};
    TDataModule1 dm_{location_.location()};
    ScriptedPrompts prompts_;
    RecordingProgress progress_;
    std::unique_ptr<TfrmDBExplorer> explorer;
    std::unique_ptr<TfrmDBDelete> dialog;
};

// An output period deleted through the dialog: the rows go, the grid stays in place and
// says what was deleted.
TEST_P(ExplorerOnEngines, AnOutputPeriodDeletedStaysInPlaceAndIsTold) {
    explorer->DBNavigator1->nbNext->click();
    dialog->setItemIndex(0);
    prompts_.answerNext(MessageAnswer::Yes);
    dialog->btnDeleteClick();
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 2 из 3"));
    EXPECT_EQ(explorer->lblDeleted->text(),
              QStringLiteral("Удалён период вывода 01.12.2026 c 8:15:00 по 8:30:00 для всех "
                             "транкгрупп"));
    EXPECT_EQ(explorer->DBGrid1->tableModel().rowCount(), 3);
    EXPECT_EQ(explorer->DBGrid1->tableModel().text(1, 0), QStringLiteral("08:30"));
}

// Job 12 of exchange XYZ on the day of MSK's job 12: the list tells the two apart by
// their exchange, and each shows its own trunk groups.
TEST(ExplorerJobs, TwoExchangesJobsOfOneNumberAreListedWithTheirExchange) {
    TempDatabase db;
    SilentProgress silent;
    ReportPlan msk = sampleReportPlan();
    ReportPlan xyz = sampleReportPlan();
    xyz.jobs[0].MSTID = QByteArrayLiteral("XYZ");
    SaveReportToDatabase(db.dm(), decodeReport(buildReport(msk)), {{101, QStringLiteral("MSK-1")}},
                         silent);
    SaveReportToDatabase(db.dm(), decodeReport(buildReport(xyz)), {{101, QStringLiteral("XYZ-1")}},
                         silent);
    ScriptedPrompts prompts;
    TfrmDBExplorer explorer(db.dm(), prompts);
    explorer.show();
    EXPECT_EQ(itemsOf(*explorer.cbSeqNbr),
              (QStringList{QStringLiteral("12 (MSK)"), QStringLiteral("12 (XYZ)")}));
    EXPECT_EQ(explorer.cbTKGMnem->itemText(0), QStringLiteral("MSK-1 (OG)"));
    explorer.cbSeqNbr->setCurrentIndex(1);
    explorer.cbSeqNbrChange();
    EXPECT_EQ(explorer.dbtMSTID->text(), QStringLiteral("XYZ"));
    EXPECT_EQ(explorer.cbTKGMnem->itemText(0), QStringLiteral("XYZ-1 (OG)"));
    explorer.close();
}

TEST_F(Explorer, ShowsTheFirstJobItsListsAndTheFirstTrunkGroupsRows) {
    EXPECT_EQ(explorer->windowTitle(), QStringLiteral(" База данных... Просмотр/Удаление"));
    EXPECT_EQ(explorer->minimumSize(), QSize(619, 452));
    EXPECT_EQ(explorer->height(), 452);
    EXPECT_EQ(itemsOf(*explorer->cbSeqNbr),
              (QStringList{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")}));
    EXPECT_EQ(itemsOf(*explorer->cbTKGMnem),
              (QStringList{QStringLiteral("MSK-PUSH-01 (OG)"), QStringLiteral("MSK-PUSH-02 (OG)"),
                           QStringLiteral("MSK-BW-01 (OG)"), QStringLiteral("MSK-BW-01 (INC)"),
                           QStringLiteral("МСК-ВХ-01 (INC)")}));
    EXPECT_EQ(itemsOf(*explorer->cbRecPrd),
              (QStringList{QStringLiteral("01.12.2026 c 0:00:00 по 23:59:00"),
                           QStringLiteral("02.12.2026 c 0:00:00 по 23:59:00")}));
    EXPECT_EQ(explorer->dbtMSTID->text(), QStringLiteral("MSK"));
    EXPECT_EQ(explorer->dbtMeasData->text(), QStringLiteral("01.12.2026"));
    EXPECT_TRUE(explorer->btnDelete->isEnabled());
    const TableModel& grid = explorer->DBGrid1->tableModel();
    EXPECT_EQ(grid.table(), &dm().tblOGData);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("08:00"));
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("09:00"));
    EXPECT_EQ(title(0), QStringLiteral("с..."));
    EXPECT_EQ(title(9), QStringLiteral("Пререгр."));
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 1 из 4"));
}

// No column title is cut, and the window opens wide enough for every column; the grid
// grows with the window.
TEST_F(Explorer, TheColumnsAreWholeAndTheGridGrowsWithTheWindow) {
    TDBGrid& grid = *explorer->DBGrid1;
    for (int trunkGroup : {0, 4}) { // outgoing, incoming
        chooseTkg(trunkGroup);
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(grid.columnWidth(column), grid.horizontalHeader()->sectionSizeHint(column))
                << title.toStdString();
        }
        EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
    }
    const QSize before = grid.size();
    explorer->resize(explorer->width() + 100, explorer->height() + 60);
    EXPECT_EQ(grid.size(), before + QSize(100, 60));
    EXPECT_EQ(explorer->btnClose->geometry().right(), explorer->width() - 10);
    EXPECT_EQ(explorer->lblStatus->geometry().bottom(), explorer->height() - 7);
}

// After a deletion the explorer stays where it was, or on the nearest place left, and says
// below the grid what was deleted.
TEST_F(Explorer, ADeletionStaysInPlaceAndSaysWhatItDeleted) {
    struct Case {
        const char* what;
        int job, trunkGroup, period, row, level;
        int jobAfter, periodAfter;
        QString status, deleted;
    } const cases[] = {
        {"an output period: the next one takes its row", 0, 0, 0, 1, 0, 0, 0,
         QStringLiteral("Запись 2 из 3"),
         QStringLiteral("Удалён период вывода 01.12.2026 c 8:15:00 по 8:30:00 для всех "
                        "транкгрупп")},
        {"the last output period: the one before", 0, 0, 0, 3, 0, 0, 0,
         QStringLiteral("Запись 3 из 3"),
         QStringLiteral("Удалён период вывода 01.12.2026 c 8:45:00 по 9:00:00 для всех "
                        "транкгрупп")},
        {"the last recording period: the one before", 0, 2, 1, 0, 1, 0, 0, QString(),
         QStringLiteral("Удалён период записи 02.12.2026 c 0:00:00 по 23:59:00")},
        {"the last job: the one before", 2, 0, 0, 0, 2, 1, 0, QString(),
         QStringLiteral("Удалено задание SEQNBR = 14 от 05.12.2026")},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        SetUp(); // what the case before deleted is stored again (a save adds what is missing)
        chooseJob(t.job);
        chooseTkg(t.trunkGroup);
        explorer->cbRecPrd->setCurrentIndex(t.period);
        explorer->cbRecPrdChange();
        for (int k = 0; k < t.row; ++k)
            explorer->DBNavigator1->nbNext->click();
        const int trunkGroupBefore = explorer->cbTKGMnem->currentIndex();
        deleteAt(t.level);
        EXPECT_EQ(explorer->cbSeqNbr->currentIndex(), t.jobAfter);
        EXPECT_EQ(explorer->cbRecPrd->currentIndex(), t.periodAfter);
        if (t.level < 2) {
            EXPECT_EQ(explorer->cbTKGMnem->currentIndex(), trunkGroupBefore);
        }
        if (!t.status.isEmpty()) {
            EXPECT_EQ(explorer->lblStatus->text(), t.status);
        }
        EXPECT_EQ(explorer->lblDeleted->text(), t.deleted);
        chooseTkg(0); // another choice: the line goes
        EXPECT_EQ(explorer->lblDeleted->text(), QString());
        TearDown();
    }
}

// A choice made in a list, as the user makes it (the arrow keys on the list), shows the
// rows of what was chosen: the first row of the grid and the status say which.
TEST_P(ExplorerOnEngines, ChoosingInAListShowsTheRowsOfTheChoice) {
    const auto firstRow = [&] {
        const TableModel& grid = explorer->DBGrid1->tableModel();
        QStringList texts;
        for (int column = 0; column < grid.columnCount(); ++column)
            texts << grid.text(0, column);
        return texts.join(u'|');
    };
    EXPECT_EQ(firstRow(), QStringLiteral("08:00|08:15|33|10,37|8,29|101|81|91|121|1|1"));
    const struct {
        const char* what;
        QComboBox* list;
        int index;
        const char* row;
        const char* status;
    } choices[] = {
        {"the second recording period", explorer->cbRecPrd, 1,
         "08:00|08:15|33|17,77|14,09|121|101|111|141|1|0", "Запись 1 из 4"},
        {"the second trunk group", explorer->cbTKGMnem, 1,
         "08:00|08:15|34|18,14|14,38|122|102|112|142|2|1", "Запись 1 из 4"},
        {"the second job", explorer->cbSeqNbr, 1, "09:00|09:15|10|0|0|5|0|0|0|0|0",
         "Запись 1 из 2"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.what);
        QTest::keyClick(choice.list, Qt::Key_Down);
        EXPECT_EQ(choice.list->currentIndex(), choice.index);
        EXPECT_EQ(firstRow(), QString::fromUtf8(choice.row));
        EXPECT_EQ(explorer->lblStatus->text(), QString::fromUtf8(choice.status));
    }
}

TEST_F(Explorer, HelpEscAndTheDialogsKeys) {
    explorer->btnHelp->click();
    dialog->btnHelp->click();
    EXPECT_EQ(prompts_.helpShown(), (std::vector<int>{85, 85}));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(dialog->btnDelete->isDefault());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Чистка базы данных"));
    EXPECT_EQ(dialog->itemIndex(), 0);
    QTest::keyClick(explorer.get(), Qt::Key_Escape);
    EXPECT_FALSE(explorer->isVisible());
    EXPECT_FALSE(dm().tblOGData.active());
}

TEST_F(Explorer, IncomingTitlesAndCentringStayForTheRestOfTheRun) {
    chooseTkg(3); // MSK-BW-01 (INC): the incoming counters of an outgoing row
    const TableModel& grid = explorer->DBGrid1->tableModel();
    EXPECT_EQ(grid.table(), &dm().tblINCData);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ((QStringList{title(7), title(8), title(9), title(10)}),
              (QStringList{QStringLiteral("Прокл."), QStringLiteral("Попыток."),
                           QStringLiteral("Перегр."), QStringLiteral("Альтерн.")}));
    EXPECT_EQ(grid.text(0, 7), QString());
    EXPECT_EQ(grid.data(grid.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    chooseTkg(0);
    EXPECT_EQ(grid.table(), &dm().tblOGData);
    EXPECT_EQ(title(9), QStringLiteral("Перегр."));
    EXPECT_NE(grid.text(0, 9), QString());
    EXPECT_EQ(grid.data(grid.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    // Also after the window was closed and shown again.
    explorer->close();
    explorer->show();
    EXPECT_EQ(title(9), QStringLiteral("Перегр."));
}

TEST_F(Explorer, AJobWhoseFirstTrunkGroupIsIncomingShowsIncomingRows) {
    explorer->close();
    ReportPlan plan;
    JobPlan job{10, {2026, 11, 30}, "INC", {}};
    RecPeriodPlan period{{2026, 11, 30}, {0, 0}, {24, 0}, {}};
    for (const std::uint8_t minute : {std::uint8_t{0}, std::uint8_t{15}, std::uint8_t{30}}) {
        TkgEntry inc;
        inc.ObjID = 1234;
        inc.AVLB = 9;
        period.outputs.push_back(
            {{7, minute}, {7, static_cast<std::uint8_t>(minute + 15)}, {}, {inc}});
    }
    job.periods.push_back(period);
    plan.jobs.push_back(job);
    SilentProgress silent;
    SaveReportToDatabase(dm(), decodeReport(buildReport(plan)), {}, silent);
    explorer->show();
    chooseJob(3);
    EXPECT_EQ(itemsOf(*explorer->cbTKGMnem), (QStringList{QStringLiteral("1234 (INC)")}));
    EXPECT_EQ(explorer->DBGrid1->tableModel().table(), &dm().tblINCData);
    EXPECT_EQ(title(10), QStringLiteral("Альтерн."));
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 1 из 3"));
}

TEST_F(Explorer, NavigatorAndGridMoveTheTableAndTheStatusFollows) {
    explorer->DBNavigator1->nbLast->click();
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 4 из 4"));
    EXPECT_EQ(explorer->DBGrid1->currentIndex().row(), 3);
    explorer->DBNavigator1->nbPrior->click();
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 3 из 4"));
    explorer->DBGrid1->setCurrentIndex(explorer->DBGrid1->model()->index(1, 0));
    EXPECT_EQ(dm().tblOGData.recNo(), 2);
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 2 из 4"));
    chooseTkg(4); // an incoming row
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 1 из 4"));
    explorer->DBNavigator1->nbNext->click();
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 2 из 4"));
}

TEST_F(Explorer, HooksDoNothingWhileTheWindowIsNotShown) {
    explorer->close();
    EXPECT_EQ(explorer->cbSeqNbr->count(), 0);
    EXPECT_FALSE(dm().tblOGData.active());
    dm().tblOGData.open();
    dm().tblOGData.last();
    EXPECT_EQ(explorer->lblStatus->text(), QString());
    dm().tblOGData.close();
}

TEST_F(Explorer, ConfirmationNamesTheSelection) {
    explorer->DBNavigator1->nbNext->click();
    const struct {
        int level;
        QString text;
    } cases[] = {
        {0, QStringLiteral("Вы уверены, что действительно хотите удалить все данные измерений \n "
                           "за   01.12.2026   c 8:15:00 по 8:30:00  для всех транкгрупп?")},
        {1, QStringLiteral("Вы уверены, что действительно хотите удалить все данные измерений \n "
                           "за   01.12.2026   c 0:00:00 по 23:59:00  для всех транкгрупп?")},
        {2, QStringLiteral("Вы уверены, что действительно хотите удалить все данные, полученные "
                           "\nпри выполнении задания на измерения с SEQNBR = 12 от 01.12.2026?")},
    };
    for (const auto& c : cases) {
        deleteAt(c.level, MessageAnswer::No);
        const ScriptedPrompts::Shown& shown = prompts_.messages().back();
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.caption, QStringLiteral("Подтверждение запроса на удаление"));
        EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
        EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
        // No: nothing deleted, the same choice stays.
        EXPECT_EQ(dialog->itemIndex(), c.level);
    }
    EXPECT_EQ(count("OGData"), 27u);
    EXPECT_EQ(count("Meas"), 3u);
    // The dialog names the output period its first item deletes.
    dialog->show();
    EXPECT_EQ(dialog->lblOutputPeriod->text(),
              QStringLiteral("Период вывода: 01.12.2026 c 8:15:00 по 8:30:00"));
    dialog->reject();
}

TEST_F(Explorer, OutputPeriodDeletionKeepsTheSelectedEntry) {
    chooseTkg(3);
    explorer->DBNavigator1->nbNext->click(); // 8:15
    deleteAt(0);
    EXPECT_EQ(countWhere("OGData", "StrOutTime='08:15:00'"), 3u); // those of 2026-12-02
    EXPECT_EQ(countWhere("INCData", "StrOutTime='08:15:00'"), 2u);
    EXPECT_EQ(explorer->cbTKGMnem->currentIndex(), 3);
    EXPECT_EQ(explorer->DBGrid1->tableModel().table(), &dm().tblINCData);
    EXPECT_EQ(explorer->DBGrid1->tableModel().rowCount(), 3);
    EXPECT_EQ(explorer->lblStatus->text(), QStringLiteral("Запись 2 из 3")); // 8:30 took its row
    EXPECT_TRUE(explorer->DBNavigator1->isEnabled());
    EXPECT_EQ(progress_.texts().front(), QStringLiteral("Удаляются данные из таблицы OGData..."));
    EXPECT_FALSE(progress_.shown());
}

TEST_F(Explorer, RecordingPeriodDeletionShowsTheFirstPeriodLeft) {
    deleteAt(1);
    EXPECT_EQ(itemsOf(*explorer->cbRecPrd),
              (QStringList{QStringLiteral("02.12.2026 c 0:00:00 по 23:59:00")}));
    EXPECT_EQ(explorer->DBGrid1->tableModel().rowCount(), 4);
    EXPECT_EQ(explorer->cbTKGMnem->currentIndex(), 0);
}

TEST_F(Explorer, JobDeletionShowsTheNearestJobLeftAndTheLastClosesBothWindows) {
    chooseJob(2); // XYZ
    EXPECT_EQ(explorer->dbtMSTID->text(), QStringLiteral("XYZ"));
    deleteAt(2);
    EXPECT_EQ(itemsOf(*explorer->cbSeqNbr),
              (QStringList{QStringLiteral("12"), QStringLiteral("13")}));
    EXPECT_EQ(explorer->cbSeqNbr->currentIndex(), 1);
    EXPECT_EQ(explorer->dbtMSTID->text(), QStringLiteral("MSK"));
    EXPECT_EQ(count("TKGMNEM"), 4u);
    EXPECT_EQ(count("ExchName"), 1u);
    deleteAt(2);
    EXPECT_EQ(itemsOf(*explorer->cbSeqNbr), (QStringList{QStringLiteral("12")}));
    EXPECT_EQ(count("TKGMNEM"), 4u); // job 12 of MSK remains
    // The last job: "База данных пуста!", then the explorer closes after the dialog.
    dialog->setItemIndex(2);
    prompts_.answerNext(MessageAnswer::Yes);
    explorer->setDeleteDialog(nullptr);
    dialog->btnDeleteClick();
    explorer->btnDeleteClick();
    EXPECT_EQ(prompts_.messages().back().text, QStringLiteral("База данных пуста!"));
    EXPECT_FALSE(explorer->isVisible());
    for (const char* table :
         {"Meas", "ExchName", "RecPrd", "Objects", "OGData", "INCData", "TKGMNEM"})
        EXPECT_EQ(count(table), 0u) << table;
}

TEST_F(Explorer, LastOutputPeriodTakesPeriodAndJobWithOneConfirmation) {
    chooseJob(2);
    deleteAt(0);
    EXPECT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(count("Meas"), 2u);
    EXPECT_EQ(itemsOf(*explorer->cbSeqNbr),
              (QStringList{QStringLiteral("12"), QStringLiteral("13")}));
}

// Another program holds the database: the engine's busy error in the error box, nothing
// deleted, and the explorer shows what is stored.
TEST_F(Explorer, DeletingWhileAnotherProgramWritesDeletesNothing) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    dm().database().setBusyWait(50, {}); // the other program's write outlasts any wait
    dialog->setItemIndex(2);
    prompts_.answerNext(MessageAnswer::Yes);
    dialog->btnDelete->click();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(prompts_.messages().size(), 2u);
    EXPECT_EQ(prompts_.messages().back().icon, MessageIcon::Error);
    EXPECT_EQ(count("Meas"), 3u);
    EXPECT_EQ(count("OGData"), 27u);
    EXPECT_EQ(itemsOf(*explorer->cbSeqNbr),
              (QStringList{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")}));
    EXPECT_EQ(explorer->DBGrid1->tableModel().rowCount(), 4);
    EXPECT_FALSE(progress_.shown());
}

// While rows are deleted the grid shows nothing, the navigator is off and the pointer is
// the hourglass; afterwards all is back.
class WatchingProgress : public RecordingProgress {
public:
    std::function<void()> onShow;
    void show() override {
        RecordingProgress::show();
        if (onShow)
            onShow();
    }
};

TEST_F(Explorer, GridDetachedAndNavigatorOffWhileDeleting) {
    WatchingProgress watching;
    int checks = 0;
    watching.onShow = [&] {
        ++checks;
        EXPECT_EQ(explorer->DBGrid1->tableModel().table(), nullptr);
        EXPECT_FALSE(explorer->DBNavigator1->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    };
    dialog->setProgress(watching);
    deleteAt(1);
    EXPECT_GT(checks, 0);
    EXPECT_EQ(explorer->DBGrid1->tableModel().table(), &dm().tblOGData);
    EXPECT_TRUE(explorer->DBNavigator1->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Enter presses the focused button of the explorer (it has no default button) and of the
// deletion dialog, and "Удалить" from anywhere else in the dialog.
TEST_F(Explorer, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    using E = TfrmDBExplorer;
    const struct {
        QWidget* (*focus)(E&);
        const char* outcome;
    } inTheExplorer[] = {
        {[](E& e) -> QWidget* { return e.btnDelete; }, "deletion dialog"},
        {[](E& e) -> QWidget* { return e.btnHelp; }, "help 85"},
        {[](E& e) -> QWidget* { return e.btnClose; }, "closed"},
        {[](E& e) -> QWidget* { return e.DBNavigator1->nbLast; }, "Запись 4 из 4"},
        {[](E& e) -> QWidget* { return e.cbTKGMnem; }, "nothing"},
    };
    for (const auto& c : inTheExplorer) {
        if (!explorer->isVisible())
            explorer->show();
        explorer->DBNavigator1->nbFirst->click();
        bool deletionShown = false;
        // The deletion dialog is modal: it is closed once it shows.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (dialog->isVisible()) {
                deletionShown = true;
                dialog->reject();
            }
        });
        watcher.start(5);
        const std::size_t helps = prompts_.helpShown().size();
        QWidget* focus = c.focus(*explorer);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        std::string outcome = "nothing";
        if (deletionShown)
            outcome = "deletion dialog";
        else if (!explorer->isVisible())
            outcome = "closed";
        else if (prompts_.helpShown().size() > helps)
            outcome = "help " + std::to_string(prompts_.helpShown().back());
        else if (explorer->lblStatus->text() != QStringLiteral("Запись 1 из 4"))
            outcome = explorer->lblStatus->text().toStdString();
        EXPECT_EQ(outcome, c.outcome);
    }

    using D = TfrmDBDelete;
    const struct {
        QWidget* (*focus)(D&);
        const char* outcome;
    } inTheDialog[] = {
        {[](D& d) -> QWidget* { return d.btnDelete; }, "asked"},
        {[](D& d) -> QWidget* { return d.btnHelp; }, "help 85"},
        {[](D& d) -> QWidget* { return d.btnCancel; }, "closed"},
        {[](D& d) -> QWidget* { return d.rgDeleteOptionsItems->button(1); }, "asked"},
    };
    for (const auto& c : inTheDialog) {
        dialog->show();
        const std::size_t boxes = prompts_.messages().size();
        const std::size_t helps = prompts_.helpShown().size();
        QWidget* focus = c.focus(*dialog);
        focus->setFocus();
        if (std::string(c.outcome) == "asked")
            prompts_.answerNext(MessageAnswer::No); // an unexpected question fails the test
        QTest::keyClick(focus, Qt::Key_Return);
        std::string outcome = "nothing";
        if (prompts_.messages().size() > boxes)
            outcome = "asked";
        else if (!dialog->isVisible())
            outcome = "closed";
        else if (prompts_.helpShown().size() > helps)
            outcome = "help " + std::to_string(prompts_.helpShown().back());
        EXPECT_EQ(outcome, c.outcome);
        dialog->reject();
    }
    EXPECT_EQ(count("OGData"), 27u);
}

// With no row in the grid there is no output period: that level cannot be chosen and
// "Удалить" does nothing for it; the other levels still can be.
TEST_F(Explorer, AnEmptyGridOffersNoOutputPeriod) {
    const int job = measIdx(12);
    execRaw(dbPath(),
            "DELETE FROM OGData WHERE RecPrdIdx=" + std::to_string(recPrdIdx(job, "2026-12-01")) +
                " AND ObjIdx=(SELECT ObjIdx FROM Objects WHERE MeasIdx=" + std::to_string(job) +
                " AND ObjID=101)");
    chooseTkg(0);
    ASSERT_EQ(explorer->DBGrid1->tableModel().rowCount(), 0);
    const std::size_t rowsBefore = count("OGData") + count("INCData");
    dialog->setItemIndex(0);
    dialog->show();
    EXPECT_FALSE(dialog->rgDeleteOptionsItems->button(0)->isEnabled());
    EXPECT_FALSE(dialog->btnDelete->isEnabled());
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    dialog->btnDeleteClick();
    EXPECT_TRUE(prompts_.messages().empty());
    dialog->setItemIndex(1);
    EXPECT_TRUE(dialog->btnDelete->isEnabled());
    prompts_.answerNext(MessageAnswer::No);
    dialog->btnDeleteClick();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages()[0].text.contains(QStringLiteral("c 0:00:00 по 23:59:00")));
    dialog->reject();
    EXPECT_EQ(count("OGData") + count("INCData"), rowsBefore);

    // With rows again the level is there again.
    chooseTkg(1);
    dialog->setItemIndex(0);
    dialog->show();
    EXPECT_TRUE(dialog->rgDeleteOptionsItems->button(0)->isEnabled());
    EXPECT_TRUE(dialog->btnDelete->isEnabled());
    dialog->reject();
}

TRAXEL_ON_BOTH_ENGINES(ExplorerOnEngines);

} // namespace
} // namespace traxel::test
