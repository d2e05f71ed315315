#include "statistics/gui/FrmSTable.h"

#include "StatisticsDatabase.h"
#include "statistics/ExportDelivery.h"
#include "statistics/WorkbookPlace.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedPrompts.h"
#include "support/TextFits.h"
#include "ui/Hints.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

class RecordingViewer : public WorkbookViewer {
public:
    bool open(const QString& path) override {
        opened.push_back(path);
        return opens;
    }
    bool opens = true;
    QStringList opened;
};

QStringList itemsOf(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList itemsOf(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

bool allTicked(const QListWidget* list) {
    return static_cast<int>(TfrmSTable::tickedPositions(list).size()) == list->count();
}

// A job of three recording periods with an outgoing and an incoming group named "A" (ids
// 20, 21), an unnamed outgoing group 22 and, for the unnamed mend, an unnamed incoming
// group 23; a second job with one group.
class FrmSTableTest : public ::testing::Test {
protected:
    FrmSTableTest() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        job_ = db.job(5, dec(1));
        db.exchange(QStringLiteral("MSK"), QStringLiteral("Центральная"));
        db.name(20, QStringLiteral("A"), 30);
        db.name(21, QStringLiteral("A"), 30);
        const int og = db.object(job_, 20, false);
        db.object(job_, 21, true);
        db.object(job_, 22, false);
        db.object(job_, 23, true);
        for (int day = 1; day <= 3; ++day) {
            const int period = db.period(job_, dec(day));
            db.counters(false, period, og, 9, 0, 60);
        }
        const int other = db.job(6, dec(9), QStringLiteral("SPB"));
        db.period(other, dec(9), encodeTime(8, 0), encodeTime(20, 0));
        db.object(other, 40, false);
        db.closeTables();
        window = std::make_unique<TfrmSTable>(
            db.dm(), prompts, progress, hints,
            WorkbookDestination{db.workbookFolder(), &viewer,
                                [] { return QDateTime(QDate(2026, 12, 24), QTime(7, 0)); }});
    }
    ~FrmSTableTest() override {
        if (window->isVisible())
            window->reject();
        QLocale::setDefault(saved_);
    }

    void open() {
        window->show();
        window->FormActivate();
    }
    QStringList workbooks() const {
        return QDir(db.workbookFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    }

    StatisticsDatabase db;
    ScriptedPrompts prompts;
    RecordingProgress progress;
    HintRouter hints;
    RecordingViewer viewer;
    std::unique_ptr<TfrmSTable> window;
    int job_ = 0;

private:
    QLocale saved_;
};

TEST_F(FrmSTableTest, OpensOnTheThirdTabWithEverythingTicked) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Экспорт данных из БД в таблицу MS Excel"));
    EXPECT_EQ(window->size(), QSize(513, 360));
    open();
    EXPECT_EQ(window->pgctrlConvertionOption->currentIndex(), 2);
    EXPECT_EQ(itemsOf(window->cbSeqNbr), (QStringList{QStringLiteral("5"), QStringLiteral("6")}));
    EXPECT_EQ(window->dbtMSTID->text(), QStringLiteral("MSK"));
    EXPECT_EQ(window->dbtExchName->text(), QStringLiteral("Центральная"));
    EXPECT_EQ(window->dbtMeasData->text(), QStringLiteral("01.12.2026"));
    EXPECT_EQ(itemsOf(window->cbDateFrom), (QStringList{QStringLiteral("01.12.2026  0:00:00"),
                                                        QStringLiteral("02.12.2026  0:00:00"),
                                                        QStringLiteral("03.12.2026  0:00:00")}));
    EXPECT_EQ(window->cbDateTo->itemText(2), QStringLiteral("03.12.2026  23:59:00"));
    EXPECT_EQ(window->cbDateFrom->currentIndex(), 0);
    // The bothway list: "A" paired, the unnamed groups apart.
    EXPECT_EQ(
        itemsOf(window->clbBHSTkgList),
        (QStringList{QStringLiteral("A(BW)"), QStringLiteral("(OG)"), QStringLiteral("(INC)")}));
    ASSERT_EQ(window->BwTkgList().size(), 3u);
    EXPECT_EQ(window->BwTkgList()[0].OgObjID, 20);
    EXPECT_EQ(window->BwTkgList()[0].IncObjID, 21);
    EXPECT_TRUE(allTicked(window->clbBHSTkgList));
    EXPECT_TRUE(allTicked(window->clbBHSParamList));
    EXPECT_EQ(window->clbBHSParamList->count(), 16);
    EXPECT_EQ(window->clbBHSParamList->item(15)->text(), QStringLiteral("Kвх+Kисх"));
    EXPECT_EQ(window->clbBHSTkgList->currentRow(), 0);
    EXPECT_EQ(hints.precedenceOwner(), window.get()); // the main window's hints are kept
}

TEST_F(FrmSTableTest, TabListsAndTheirTicks) {
    open();
    window->pgctrlConvertionOption->setCurrentIndex(0);
    EXPECT_EQ(itemsOf(window->cbDbToTableTkgList),
              (QStringList{QStringLiteral("A(OG)"), QStringLiteral("A(INC)"),
                           QStringLiteral("(OG)"), QStringLiteral("(INC)")}));
    EXPECT_EQ(window->cbDbToTableTkgList->currentIndex(), 0);
    EXPECT_TRUE(allTicked(window->clbDbToTableParamList));
    EXPECT_EQ(itemsOf(window->clbDbToTableParamList).last(), QStringLiteral("Альтернатив. маршр."));

    window->pgctrlConvertionOption->setCurrentIndex(1);
    EXPECT_EQ(itemsOf(window->clbBHForEDTkgList), itemsOf(window->cbDbToTableTkgList));
    EXPECT_TRUE(allTicked(window->clbBHForEDTkgList));
    EXPECT_EQ(window->clbBHForEDParamList->count(), 15);
    // Reset unticks and selects item 0; switching tabs ticks everything again.
    window->clbBHForEDParamList->setCurrentRow(5);
    window->btnBHForEDResetPar->click();
    EXPECT_TRUE(TfrmSTable::tickedPositions(window->clbBHForEDParamList).empty());
    EXPECT_EQ(window->clbBHForEDParamList->currentRow(), 0);
    window->btnBHForEDResetTkg->click();
    window->btnBHForEDAllTkg->click();
    EXPECT_TRUE(allTicked(window->clbBHForEDTkgList));
    window->pgctrlConvertionOption->setCurrentIndex(2);
    window->pgctrlConvertionOption->setCurrentIndex(1);
    EXPECT_TRUE(allTicked(window->clbBHForEDParamList));

    // The other job: its own lists, both periods back on the first.
    window->cbDateTo->setCurrentIndex(2);
    window->cbSeqNbr->setCurrentIndex(1);
    window->cbSeqNbrChange();
    EXPECT_EQ(itemsOf(window->clbBHForEDTkgList), QStringList{QStringLiteral("(OG)")});
    EXPECT_EQ(itemsOf(window->cbDateTo), QStringList{QStringLiteral("09.12.2026  20:00:00")});
    EXPECT_EQ(window->cbDateTo->currentIndex(), 0);
    EXPECT_EQ(window->dbtMSTID->text(), QStringLiteral("SPB"));
    EXPECT_EQ(window->dbtExchName->text(), QString());
}

TEST_F(FrmSTableTest, EachCreateButtonChecksInItsOwnOrder) {
    open();
    const QString period = QStringLiteral("Неправильно задан период обработки!");
    const QString selection = QStringLiteral("Для начала экспорта необходимо отметить хотя бы одну "
                                             "транкгруппу и хотя бы один параметр.");
    window->cbDateFrom->setCurrentIndex(2);
    window->cbDateTo->setCurrentIndex(1);
    window->btnBHSResetPar->click();
    window->btnBHSCreateTable->click();
    window->pgctrlConvertionOption->setCurrentIndex(1);
    window->btnBHForEDResetTkg->click();
    window->btnBHForED->click();
    window->pgctrlConvertionOption->setCurrentIndex(0);
    window->btnDbToTableReset->click();
    window->btnDbToTableCreateTable->click();
    const auto& shown = prompts.messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, period); // the bothway tab: the period first
    EXPECT_EQ(shown[0].caption, QStringLiteral("Пожалуйста, повнимательнее..."));
    EXPECT_EQ(shown[0].icon, MessageIcon::None);
    EXPECT_EQ(shown[1].text, selection); // the busy-hour tab: the selection first
    EXPECT_EQ(shown[1].caption, QStringLiteral(" Ощибка задания исходных данных "));
    EXPECT_EQ(shown[1].icon, MessageIcon::Error);
    EXPECT_EQ(shown[2].text, period); // the table: no selection check
    EXPECT_TRUE(workbooks().isEmpty());
    EXPECT_FALSE(progress.shown());
}

TEST_F(FrmSTableTest, TheTableExportWritesANewWorkbookAndOpensIt) {
    open();
    window->pgctrlConvertionOption->setCurrentIndex(0);
    window->cbDateTo->setCurrentIndex(1);
    window->memDBToTableTblCaption->setPlainText(QStringLiteral("Первая\nвторая"));
    const ExportRequest request = window->dbToTableRequest();
    EXPECT_EQ(request.caption, QStringLiteral("Перваявторая"));
    EXPECT_EQ(request.measIdx, job_);
    EXPECT_EQ(request.trunkGroups, std::vector<int>{0});
    window->btnDbToTableReset->click(); // the time columns only: allowed
    window->btnDbToTableCreateTable->click();
    ASSERT_EQ(workbooks(), QStringList{QStringLiteral("Traxel-Таблица-5-20261224-070000.xlsx")});
    const QString path = QDir(db.workbookFolder()).filePath(workbooks().front());
    EXPECT_EQ(viewer.opened, QStringList{path});
    ASSERT_EQ(prompts.messages().size(), 1u);
    const auto& box = prompts.messages().front();
    EXPECT_EQ(box.text, QStringLiteral("Данные успешно экспортированы. Пожалуйста, прежде чем "
                                       "закрыть MS Excel, закройте Traxel."));
    EXPECT_EQ(box.caption, QStringLiteral(" Сообщение "));
    EXPECT_EQ(box.icon, MessageIcon::None);
    EXPECT_TRUE(box.detail.contains(path));
    // The progress window ran through both texts and is closed.
    EXPECT_TRUE(progress.texts().contains(QStringLiteral("Загрузка необходимых данных из БД...")));
    EXPECT_TRUE(progress.texts().contains(QStringLiteral("Формирование таблицы MS Excel...")));
    EXPECT_FALSE(progress.shown());

    // A second export in the same second: a file of its own; no program opens it.
    viewer.opens = false;
    window->btnDbToTableCreateTable->click();
    EXPECT_EQ(workbooks().size(), 2);
    EXPECT_TRUE(prompts.messages().back().detail.contains(QStringLiteral("070000-2.xlsx")));
    // Not the box about closing the spreadsheet program: there is none.
    EXPECT_EQ(prompts.messages().back().text, exportWrittenNotOpenedText);
    EXPECT_TRUE(prompts.messages().back().detail.contains(QStringLiteral("не установлена")));
}

TEST_F(FrmSTableTest, AFolderThatCannotBeWrittenIsAnErrorNotASuccess) {
    // A file where the folder should be: it cannot be made.
    QDir(db.workbookFolder()).removeRecursively();
    QFile blocking(db.workbookFolder());
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    open();
    window->pgctrlConvertionOption->setCurrentIndex(0);
    window->btnDbToTableCreateTable->click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(prompts.messages()[0].text.contains(QDir::toNativeSeparators(db.workbookFolder())));
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST_F(FrmSTableTest, ReopeningReloadsOnTheLastTabAndLeavesTheTablesClosed) {
    open();
    window->pgctrlConvertionOption->setCurrentIndex(1);
    window->btnBHForEDResetTkg->click();
    window->reject();
    EXPECT_TRUE(window->firstActivation());
    EXPECT_EQ(hints.precedenceOwner(), nullptr);
    for (const Table* table :
         {&db.dm().tblMeas, &db.dm().tblRecPrd, &db.dm().tblObjects, &db.dm().tblOGData,
          &db.dm().tblINCData, &db.dm().tblTKGMnem, &db.dm().tblExchName})
        EXPECT_FALSE(table->active()) << table->tableName().toStdString();
    EXPECT_FALSE(db.dm().tblRecPrd.filtered());
    EXPECT_EQ(db.dm().tblObjects.indexName(), QStringLiteral("ObjectId"));
    open();
    EXPECT_EQ(window->pgctrlConvertionOption->currentIndex(), 1);
    EXPECT_TRUE(allTicked(window->clbBHForEDTkgList));
}

TEST_F(FrmSTableTest, HelpOfEachTab) {
    open();
    window->btnDbToTableHelp->click();
    window->btnBHForEDHelp->click();
    window->btnBHSHelp->click();
    EXPECT_EQ(prompts.helpShown(), (std::vector<int>{100, 105, 110}));
    window->cbSeqNbr->setFocus();
    EXPECT_EQ(window->helpContext(), 95);
    window->clbBHSParamList->setFocus();
    EXPECT_EQ(window->helpContext(), 110);
    EXPECT_TRUE(window->btnDbToTableCreateTable->isDefault());
    EXPECT_EQ(window->btnBHSCreateTable->toolTip(), QStringLiteral("Начать процесс экспорта"));
    EXPECT_EQ(
        window->clbBHSTkgList->toolTip(),
        QStringLiteral("Отметьте каждую транкгруппу, данные по которой необходимо экспортировать"));
}

TEST_F(FrmSTableTest, EveryTabShowsItsTextsWhole) {
    open();
    for (int tab = 0; tab < window->pgctrlConvertionOption->count(); ++tab) {
        window->pgctrlConvertionOption->setCurrentIndex(tab);
        EXPECT_EQ(cutTextsOf(*window), "") << "tab " << tab;
    }
}

TEST_F(FrmSTableTest, TheDimensioningTabWritesItsWorkbook) {
    open();
    window->pgctrlConvertionOption->setCurrentIndex(3);
    EXPECT_EQ(window->pgctrlConvertionOption->tabText(3), QStringLiteral("Расчёт СЛ"));
    // The entries as the graph window lists them: outgoing first, unnamed ones by id.
    EXPECT_EQ(itemsOf(window->clbDimTkgList),
              (QStringList{QStringLiteral("A(OG)"), QStringLiteral("22(OG)"),
                           QStringLiteral("A(INC)"), QStringLiteral("23(INC)")}));
    EXPECT_TRUE(allTicked(window->clbDimTkgList));
    EXPECT_EQ(window->lblDimDays->text(), QStringLiteral("Дней в периоде: 1"));
    window->btnDimWholeJob->click(); // "Всё задание"
    EXPECT_EQ(window->cbDateFrom->currentIndex(), 0);
    EXPECT_EQ(window->cbDateTo->currentIndex(), 2);
    EXPECT_EQ(window->lblDimDays->text(), QStringLiteral("Дней в периоде: 3"));
    window->edtDimSpare->setValue(10);
    const ExportRequest request = window->dimensioningRequest();
    EXPECT_EQ(request.measIdx, job_);
    EXPECT_EQ(request.toPeriod, 2);
    EXPECT_EQ(request.trunkGroups, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(request.dimensioning.gosNormal, 0.01);
    EXPECT_DOUBLE_EQ(request.dimensioning.gosHigh, 0.07);
    EXPECT_DOUBLE_EQ(request.dimensioning.spare, 0.1);
    EXPECT_DOUBLE_EQ(request.dimensioning.minCoverage, 0.9);

    // Enter in a target's box computes as "Создать" does.
    window->edtDimSpare->setFocus();
    QTest::keyClick(window->edtDimSpare, Qt::Key_Return);
    ASSERT_EQ(workbooks().size(), 1);
    EXPECT_EQ(window->lblDimDays->text(), QStringLiteral("Дней в периоде: 3, учтено: 0"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].caption, QStringLiteral(" Сообщение "));
    EXPECT_TRUE(progress.texts().contains(QStringLiteral("Загрузка необходимых данных из БД...")));
    EXPECT_FALSE(progress.shown());

    // Refused with a box, nothing made: a reversed span as on the other tabs, a loss at the
    // high load below the normal one, no entry ticked.
    window->cbDateFrom->setCurrentIndex(2);
    window->cbDateTo->setCurrentIndex(0);
    window->btnDimCreate->click();
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_EQ(prompts.messages()[1].text, QStringLiteral("Неправильно задан период обработки!"));
    window->cbDateFrom->setCurrentIndex(0);
    window->edtDimGosHigh->setValue(0.5);
    window->btnDimCreate->click();
    ASSERT_EQ(prompts.messages().size(), 3u);
    EXPECT_EQ(prompts.messages()[2].text,
              QStringLiteral("Допустимые потери при высокой нагрузке не могут быть меньше, чем "
                             "при нормальной."));
    window->edtDimGosHigh->setValue(7);
    window->btnDimResetTkg->click();
    window->btnDimCreate->click();
    ASSERT_EQ(prompts.messages().size(), 4u);
    EXPECT_EQ(prompts.messages()[3].text,
              QStringLiteral("Для расчёта необходимо отметить хотя бы одну транкгруппу."));
    EXPECT_EQ(workbooks().size(), 1);
    window->btnDimHelp->click();
    EXPECT_EQ(prompts.helpShown(), std::vector<int>{115});
}

// Enter presses the focused button, and " Создать таблицу" (the default button) only
// from elsewhere on its own tab.
TEST_F(FrmSTableTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    using W = TfrmSTable;
    const struct {
        int tab;
        QWidget* (*focus)(W&);
        QPushButton* (*resetFirst)(W&); // pressed before, or nullptr
        const char* outcome;
    } cases[] = {
        {0, [](W& w) -> QWidget* { return w.btnDbToTableCreateTable; }, nullptr, "workbook"},
        {0, [](W& w) -> QWidget* { return w.btnDbToTableHelp; }, nullptr, "help 100"},
        {0, [](W& w) -> QWidget* { return w.btnDbToTableClose; }, nullptr, "closed"},
        {0, [](W& w) -> QWidget* { return w.btnDbToTableAll; },
         [](W& w) { return w.btnDbToTableReset; }, "all ticked"},
        {0, [](W& w) -> QWidget* { return w.clbDbToTableParamList; }, nullptr, "workbook"},
        {1, [](W& w) -> QWidget* { return w.btnBHForED; },
         [](W& w) { return w.btnBHForEDResetTkg; }, "refused"},
        {1, [](W& w) -> QWidget* { return w.btnBHForEDHelp; }, nullptr, "help 105"},
        {1, [](W& w) -> QWidget* { return w.btnBHForEDClose; }, nullptr, "closed"},
        {1, [](W& w) -> QWidget* { return w.clbBHForEDTkgList; }, nullptr, "nothing"},
        {2, [](W& w) -> QWidget* { return w.btnBHSCreateTable; },
         [](W& w) { return w.btnBHSResetPar; }, "refused"},
        {2, [](W& w) -> QWidget* { return w.btnBHSHelp; }, nullptr, "help 110"},
        {2, [](W& w) -> QWidget* { return w.btnBHSClose; }, nullptr, "closed"},
    };
    for (const auto& c : cases) {
        open();
        window->pgctrlConvertionOption->setCurrentIndex(c.tab);
        if (c.resetFirst)
            c.resetFirst(*window)->click();
        const qsizetype books = workbooks().size();
        const std::size_t boxes = prompts.messages().size();
        const std::size_t helps = prompts.helpShown().size();
        QWidget* focus = c.focus(*window);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        std::string outcome = "nothing";
        if (!window->isVisible())
            outcome = "closed";
        else if (prompts.helpShown().size() > helps)
            outcome = "help " + std::to_string(prompts.helpShown().back());
        else if (workbooks().size() > books)
            outcome = "workbook";
        else if (prompts.messages().size() > boxes)
            outcome = "refused";
        else if (c.tab == 0 && allTicked(window->clbDbToTableParamList))
            outcome = "all ticked";
        EXPECT_EQ(outcome, c.outcome) << "tab " << c.tab << ", " << c.outcome;
        if (window->isVisible())
            window->reject();
    }
}

} // namespace
} // namespace traxel::test
