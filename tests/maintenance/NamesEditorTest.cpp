// The names editor, driven offscreen.

#include "intake/TkgMnemLookup.h"
#include "maintenance/Deletion.h"
#include "maintenance/MaintenanceFixture.h"
#include "maintenance/NamesUpdate.h"
#include "maintenance/gui/DBGrid.h"
#include "maintenance/gui/TfrmDBEdit.h"
#include "store/DataModule.h"
#include "support/ReportFixture.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace traxel::test {
namespace {

class NamesEditor : public MaintenanceFixture {
protected:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        execRaw(dbPath(), "UPDATE ExchName SET ExchName='Москва' WHERE MSTID='MSK';"
                          "UPDATE ExchName SET ExchName='Тверь' WHERE MSTID='XYZ';"
                          "DELETE FROM TKGMNEM WHERE MSTID='MSK';"
                          "INSERT INTO TKGMNEM VALUES ('MSK',2,'Two',20),('MSK',3,'Three',30),"
                          "('MSK',4,'Four',40)");
        editor = std::make_unique<TfrmDBEdit>(dm(), prompts_, progress_, hints, mnemonicFile);
        writeMnemonicFile(fileOneTwoThree, {{1, QStringLiteral("F-One"), {}},
                                            {2, QStringLiteral("F-Two"), {}},
                                            {3, QStringLiteral("F-Three"), {}}});
        editor->show();
    }
    void TearDown() override {
        editor->close();
        EXPECT_TRUE(prompts_.scriptUsedUp());
    }
    std::vector<std::string> namesOf(const std::string& mstid) {
        return queryRaw(dbPath(), "SELECT TkgID||'|'||TkgMnem||'|'||coalesce(TrunksCfgd,'-') "
                                  "FROM TKGMNEM WHERE MSTID='" +
                                      mstid + "' ORDER BY TkgID");
    }
    QStringList exchangeItems() {
        QStringList items;
        for (int i = 0; i < editor->cbExchName->count(); ++i)
            items << editor->cbExchName->itemText(i);
        return items;
    }
    // Types a new exchange name into row `row` of the exchange grid.
    void renameExchange(int row, const QString& name) {
        editor->dbgrExchNameEnter();
        TableModel& model = editor->dbgrExchName->tableModel();
        model.setData(model.index(row, 1), name, Qt::EditRole);
    }
    void updateFrom(const QString& file) {
        prompts_.chooseFileNext(file);
        editor->btnDBTkgMnemUpdate->click();
    }

    QTemporaryDir dir;
    QString fileOneTwoThree = dir.filePath(QStringLiteral("160.s12"));
    TkgMnemFileState mnemonicFile;
    HintRouter hints;
    std::unique_ptr<TfrmDBEdit> editor;
};

TEST_F(NamesEditor, ShowsTheFirstExchangeAndItsTrunkGroups) {
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("База данных. Всякие разности."));
    EXPECT_EQ(exchangeItems(), (QStringList{QStringLiteral("Москва"), QStringLiteral("Тверь")}));
    EXPECT_EQ(editor->cbExchName->currentIndex(), 0);
    const TableModel& grid = editor->dbgrTkgMnem->tableModel();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("Four"));
    EXPECT_EQ(grid.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("СЛ (конфиг)"));
    EXPECT_FALSE(grid.flags(grid.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.flags(grid.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(NamesEditor, UpdateAddsDeletesAndKeepsStoredNames) {
    const std::vector<std::string> xyz = namesOf("XYZ");
    updateFrom(fileOneTwoThree);
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"1|F-One|-", "2|Two|20", "3|Three|30"}));
    EXPECT_EQ(namesOf("XYZ"), xyz);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].text,
              QStringLiteral("Мнемоники транкгрупп обновлены из файла: добавлено 1, удалено 1. "
                             "Имена транкгрупп, уже записанные в БД, сохранены."));
    EXPECT_FALSE(progress_.shown());
    EXPECT_EQ(editor->dbgrTkgMnem->tableModel().rowCount(), 3);
    EXPECT_EQ(mnemonicFile.TkgMnemFileName, fileOneTwoThree);
}

// Mended: after an exchange name was posted the edited row stayed current while the list
// showed the first exchange, and the update then deleted the first exchange's names.
TEST_F(NamesEditor, UpdateRightAfterAnExchangeWasRenamedTouchesTheExchangeShown) {
    renameExchange(1, QStringLiteral("Тверь-2"));
    EXPECT_EQ(queryRaw(dbPath(), "SELECT ExchName FROM ExchName WHERE MSTID='XYZ'"),
              (std::vector<std::string>{"Тверь-2"}));
    EXPECT_EQ(exchangeItems(), (QStringList{QStringLiteral("Москва"), QStringLiteral("Тверь-2")}));
    EXPECT_EQ(editor->cbExchName->currentIndex(), 0);
    EXPECT_EQ(dm().tblExchName.asString(QStringLiteral("MSTID")), QStringLiteral("XYZ"));
    const std::vector<std::string> xyz = namesOf("XYZ");
    updateFrom(fileOneTwoThree);
    EXPECT_EQ(namesOf("XYZ"), xyz);
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"1|F-One|-", "2|Two|20", "3|Three|30"}));
}

TEST_F(NamesEditor, ChoosingAnExchangeListsItsTrunkGroups) {
    editor->cbExchName->setCurrentIndex(1);
    editor->cbExchNameChange();
    // The exchange grid goes to the row of the exchange chosen.
    EXPECT_EQ(editor->dbgrExchName->currentIndex().row(), 1);
    EXPECT_EQ(dm().tblExchName.asString(QStringLiteral("MSTID")), QStringLiteral("XYZ"));
    const TableModel& grid = editor->dbgrTkgMnem->tableModel();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("XYZ-OUT"));
    updateFrom(fileOneTwoThree);
    EXPECT_EQ(namesOf("XYZ"), (std::vector<std::string>{"1|F-One|-", "2|F-Two|-", "3|F-Three|-"}));
}

TEST_F(NamesEditor, AnAppendedRowLeftUnchangedIsDropped) {
    TDBGrid* grid = editor->dbgrTkgMnem;
    grid->appendRow();
    EXPECT_EQ(grid->tableModel().rowCount(), 4);
    EXPECT_TRUE(grid->tableModel().moveTableTo(0));
    EXPECT_EQ(grid->tableModel().rowCount(), 3);
    EXPECT_EQ(namesOf("MSK").size(), 3u);
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(NamesEditor, ANameTypedIsStoredWhenTheWindowCloses) {
    TableModel& model = editor->dbgrTkgMnem->tableModel();
    ASSERT_TRUE(model.setData(model.index(1, 2), QStringLiteral("31"), Qt::EditRole));
    editor->close();
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"2|Two|20", "3|Three|31", "4|Four|40"}));
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(NamesEditor, DeletingAnExchangeRowAsksFirstAndTheListFollows) {
    TDBGrid* grid = editor->dbgrExchName;
    grid->tableModel().moveTableTo(1);
    prompts_.answerNext(MessageAnswer::No);
    grid->deleteCurrentRow();
    EXPECT_EQ(count("ExchName"), 2u);
    prompts_.answerNext(MessageAnswer::Yes);
    grid->deleteCurrentRow();
    EXPECT_EQ(queryRaw(dbPath(), "SELECT MSTID FROM ExchName"), (std::vector<std::string>{"MSK"}));
    EXPECT_EQ(exchangeItems(), (QStringList{QStringLiteral("Москва")}));
}

TEST_F(NamesEditor, HelpIsTopic90) {
    editor->btnHelp->click();
    EXPECT_EQ(prompts_.helpShown(), (std::vector<int>{90}));
}

struct FailureCase {
    const char* name;
    int kind; // 0 cannot open, 1 no table, 2 cut short
    const char* textStart;
    const char* caption;
};

class NamesEditorFailure : public NamesEditor, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NamesEditorFailure, ChangesNothingAndSaysWhy) {
    const FailureCase& c = GetParam();
    const QString file = dir.filePath(QStringLiteral("bad.s12"));
    if (c.kind == 1) {
        MnemonicFilePlan plan;
        plan.tables.push_back({1234, {{1, QStringLiteral("x"), {}}}, {}});
        writeFile(file, buildMnemonicFile(plan));
    } else if (c.kind == 2) {
        MnemonicFilePlan plan;
        plan.tables.push_back(
            {3726, {{1, QStringLiteral("x"), {}}, {2, QStringLiteral("y"), {}}}, {}});
        plan.cutOffAt = 2048 + 10;
        writeFile(file, buildMnemonicFile(plan));
    }
    const std::vector<std::string> before = namesOf("MSK");
    updateFrom(file);
    EXPECT_EQ(namesOf("MSK"), before);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    const ScriptedPrompts::Shown& shown = prompts_.messages().front();
    EXPECT_TRUE(shown.text.startsWith(QString::fromUtf8(c.textStart))) << shown.text.toStdString();
    EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
    if (c.kind != 2) {
        EXPECT_EQ(shown.text,
                  QString::fromUtf8(c.textStart) + file +
                      QStringLiteral("(процедура TfrmDBEdit::btnDBTkgMnemUpdateClick)"));
    }
    EXPECT_FALSE(progress_.shown());
}

const FailureCase failureCases[] = {
    {"CannotOpen", 0, "Невозможно открыть файл ", "Ощибка"},
    {"NoTable", 1, "Невозможно найти таблицу мнемоник в файле ", "Ощибка"},
    {"CutShort", 2, "Ощибка чтения из файла", "Ошибка"},
};

INSTANTIATE_TEST_SUITE_P(All, NamesEditorFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NamesEditor, CancelledFileDialogChangesNothing) {
    const std::vector<std::string> before = namesOf("MSK");
    updateFrom(QString());
    EXPECT_EQ(namesOf("MSK"), before);
}

TEST_F(NamesEditor, CtrlDIsDiscardedInBothGrids) {
    for (TDBGrid* grid : {editor->dbgrTkgMnem, editor->dbgrExchName}) {
        const QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
        EXPECT_TRUE(grid->keyPress(ctrlD));
        const QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
        EXPECT_FALSE(grid->keyPress(d));
    }
    // In a cell's editor too: the text stays as it was.
    TDBGrid* grid = editor->dbgrTkgMnem;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->edit(grid->currentIndex());
    auto* cell = grid->findChild<QLineEdit*>();
    ASSERT_NE(cell, nullptr);
    cell->setCursorPosition(0);
    QTest::keyClick(cell, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(cell->text(), QStringLiteral("Two"));
}

struct BadValueCase {
    const char* name;
    bool exchangeGrid;
    int column;
    QString value;
};

class NamesEditorBadValue : public NamesEditor,
                            public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(NamesEditorBadValue, IsRefusedWithAMessageAndNothingStored) {
    const BadValueCase& c = GetParam();
    const TableDump before = dumpTables(dbPath());
    TDBGrid* grid = c.exchangeGrid ? editor->dbgrExchName : editor->dbgrTkgMnem;
    if (c.exchangeGrid)
        editor->dbgrExchNameEnter();
    TableModel& model = grid->tableModel();
    EXPECT_FALSE(model.setData(model.index(0, c.column), c.value, Qt::EditRole));
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages().front().icon, MessageIcon::Error);
    // The grid goes on: a good value is stored when the row is left.
    if (!c.exchangeGrid) {
        EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Новое"), Qt::EditRole));
        EXPECT_TRUE(model.moveTableTo(1));
        EXPECT_EQ(namesOf("MSK").front(), "2|Новое|20");
    } else {
        editor->dbgrExchName->tableModel().table()->cancel();
        EXPECT_EQ(dumpTables(dbPath()), before);
    }
}

const BadValueCase badValues[] = {
    {"NameTooLong", false, 1, QStringLiteral("СЕМНАДЦАТЬ-СИМВОЛ")},
    {"NameWithoutWindows1251", false, 1, QStringLiteral("名前")},
    {"TrunksNotANumber", false, 2, QStringLiteral("много")},
    {"TrunksOutOfRange", false, 2, QStringLiteral("99999999999")},
    {"ExchangeNameEmptied", true, 1, QString()},
    {"ExchangeNameTooLong", true, 1, QStringLiteral("Очень-длинное-имя-АТС")},
};

INSTANTIATE_TEST_SUITE_P(All, NamesEditorBadValue, ::testing::ValuesIn(badValues),
                         [](const auto& param) { return std::string(param.param.name); });

// Mended: a showing after the exchanges changed (a job deleted in the explorer) lists
// them as they are now, even when a grid was entered at the last showing.
TEST_F(NamesEditor, EveryShowingListsTheExchangesAsTheyAreNow) {
    editor->dbgrExchNameEnter(); // entered without an edit: the flag stays raised
    editor->close();
    EXPECT_TRUE(editor->SkipNextPost);
    DeletionTarget target;
    target.measIdx = measIdx(12);
    deleteStoredData(dm(), DeletionLevel::Job, target, progress_);
    target.measIdx = measIdx(13);
    deleteStoredData(dm(), DeletionLevel::Job, target, progress_);
    editor->show();
    EXPECT_EQ(exchangeItems(), (QStringList{QStringLiteral("Тверь")}));
    EXPECT_EQ(editor->cbExchName->currentIndex(), 0);
    EXPECT_EQ(editor->dbgrTkgMnem->tableModel().text(0, 1), QStringLiteral("XYZ-OUT"));
    // The skipped change of the showing lowered the flag, as before.
    EXPECT_FALSE(editor->SkipNextPost);
}

// Enter presses the focused button, and "Закрыть" (the default button) from a control
// that does not take Enter itself.
TEST_F(NamesEditor, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    using W = TfrmDBEdit;
    const struct {
        QWidget* (*focus)(W&);
        const char* outcome;
    } cases[] = {
        {[](W& w) -> QWidget* { return w.btnDBTkgMnemUpdate; }, "file dialog"},
        {[](W& w) -> QWidget* { return w.btnHelp; }, "help 90"},
        {[](W& w) -> QWidget* { return w.btnClose; }, "closed"},
        {[](W& w) -> QWidget* { return w.cbExchName; }, "closed"},
    };
    for (const auto& c : cases) {
        if (!editor->isVisible())
            editor->show();
        const std::size_t files = prompts_.fileRequests().size();
        const std::size_t helps = prompts_.helpShown().size();
        if (std::string(c.outcome) == "file dialog")
            prompts_.chooseFileNext(QString()); // cancelled
        QWidget* focus = c.focus(*editor);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        std::string outcome = "nothing";
        if (!editor->isVisible())
            outcome = "closed";
        else if (prompts_.fileRequests().size() > files)
            outcome = "file dialog";
        else if (prompts_.helpShown().size() > helps)
            outcome = "help " + std::to_string(prompts_.helpShown().back());
        EXPECT_EQ(outcome, c.outcome);
    }
}

// Esc closes the window, also from a grid; while a cell is being edited it ends the edit
// first, and the next Esc closes.
TEST_F(NamesEditor, EscClosesTheWindowAfterAnyEditOfACell) {
    struct Case {
        const char* what;
        std::function<QWidget*()> focus;
        int escapes; // until the window closes
    } const cases[] = {
        {"the trunk group grid", [&] { return editor->dbgrTkgMnem; }, 1},
        {"the exchange grid", [&] { return editor->dbgrExchName; }, 1},
        {"the exchange list", [&] { return editor->cbExchName; }, 1},
        {"a cell being edited",
         [&]() -> QWidget* {
             TDBGrid& grid = *editor->dbgrTkgMnem;
             grid.setFocus();
             grid.setCurrentIndex(grid.model()->index(1, 1));
             QTest::keyClick(&grid, Qt::Key_Return);
             return QApplication::focusWidget();
         },
         2},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        if (!editor->isVisible())
            editor->show();
        QWidget* focus = t.focus();
        focus->setFocus();
        for (int k = 1; k <= t.escapes; ++k) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus,
                            Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_EQ(editor->isVisible(), k < t.escapes) << k;
        }
    }
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"2|Two|20", "3|Three|30", "4|Four|40"}));
}

// In a grid the first Enter opens the cell's editor, the second ends the edit and posts
// the row; neither reaches the window's buttons.
TEST_F(NamesEditor, EnterInTheGridEditsAndPostsAndKeepsTheWindowOpen) {
    TDBGrid& grid = *editor->dbgrTkgMnem;
    const auto cellEditor = [&grid]() -> QLineEdit* {
        for (QLineEdit* shown : grid.findChildren<QLineEdit*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    };
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(1, 1)); // "Three"
    QTest::keyClick(&grid, Qt::Key_Return);
    QLineEdit* cell = cellEditor();
    ASSERT_NE(cell, nullptr);
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("Drei"));
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate ends the edit from the event loop
    EXPECT_EQ(cellEditor(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"2|Two|20", "3|Drei|30", "4|Four|40"}));
    // Enter on a cell that cannot be edited posts nothing new and closes nothing.
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(cellEditor(), nullptr);
}

// The window opens larger than its least size, wide enough for its title, and the user
// may make it larger still: the trunk group grid takes the room, the buttons keep to
// the bottom right corner.
TEST_F(NamesEditor, GrowsWithTheGridAndNeverBelowItsOwnSize) {
    EXPECT_EQ(editor->minimumSize(), QSize(304, 341));
    EXPECT_GT(editor->maximumWidth(), 304);
    EXPECT_GT(editor->height(), 341);
    QFont title = QApplication::font();
    title.setBold(true);
    EXPECT_GT(editor->width(), QFontMetrics(title).horizontalAdvance(editor->windowTitle()));
    std::map<int, int> gridHeights; // by window height
    for (const QSize size : {QSize(304, 341), QSize(450, 341), QSize(450, 800), QSize(450, 500)}) {
        editor->resize(size);
        EXPECT_EQ(editor->btnClose->geometry().right(), size.width() - 5);
        EXPECT_EQ(editor->btnClose->geometry().bottom(), size.height() - 7);
        const QWidget& grid = *editor->dbgrTkgMnem;
        EXPECT_LT(grid.mapTo(editor.get(), QPoint(0, grid.height())).y(),
                  editor->dbgrExchName->mapTo(editor.get(), QPoint(0, 0)).y());
        if (size.width() == 450) // the text above the grid takes its lines by the width
            gridHeights[size.height()] = grid.height();
    }
    // All the height the window grows by goes to the trunk group grid.
    EXPECT_EQ(gridHeights[800] - gridHeights[341], 800 - 341);
    EXPECT_EQ(gridHeights[500] - gridHeights[341], 500 - 341);
}

} // namespace
} // namespace traxel::test
