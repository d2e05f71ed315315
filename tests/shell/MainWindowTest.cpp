#include "ShellFixture.h"
#include "common/Errors.h"
#include "graphs/SeriesPalette.h"
#include "maintenance/gui/TfrmDBEdit.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "statistics/gui/FrmSTable.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "ui/FrmGauge.h"
#include "ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>

namespace traxel::test {
namespace {

using MainWindowTest = ShellFixture;

TEST_F(MainWindowTest, CaptionNamesTheVersionOnceActivated) {
    TfrmMain& main = shell_->frmMain();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Traxel"));
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Traxel Версия 2.0.3.9"));
    main.hide();
}

TEST_F(MainWindowTest, ClientAreaAndFixedSize) {
    TfrmMain& main = shell_->frmMain();
    EXPECT_GE(main.width(), 333); // as wide as its hints need (below)
    EXPECT_EQ(main.height() - main.menuBar()->sizeHint().height(), 86);
    EXPECT_EQ(main.minimumSize(), main.maximumSize());
}

// What a window of the database actions is shown with: the graph window brings its colour
// counter, the others nothing.
using ShowWindow = std::function<void(M_My_Palette* SeriesColourIndex)>;

// Each action of the database menu with the link that shows its window.
struct DatabaseAction {
    const char* name;
    QAction* TfrmMain::*action;
    void (*link)(TfrmMainLinks& links, ShowWindow show);
};

// Test names and failure output show the case's name rather than its bytes.
void PrintTo(const DatabaseAction& c, std::ostream* out) {
    *out << c.name;
}

class DatabaseActionTest : public ShellFixture,
                           public ::testing::WithParamInterface<DatabaseAction> {};

TEST_P(DatabaseActionTest, RefusesOnAnEmptyDatabaseAndShowsItsWindowOtherwise) {
    const DatabaseAction& tested = GetParam();
    TfrmMain& main = shell_->frmMain();
    int shown = 0;
    std::vector<int> colourIndexes; // as each showing found its counter
    TfrmMainLinks links = main.links();
    tested.link(links, [&](M_My_Palette* SeriesColourIndex) {
        ++shown;
        if (SeriesColourIndex) {
            colourIndexes.push_back(SeriesColourIndex->ColourIndex);
            SeriesColourIndex->ColourIndex = 3; // as the graph window moves it on
        }
        // The check reads by key: no table is opened for it.
        EXPECT_FALSE(shell_->dataModule().tblMeas.active());
    });
    main.setLinks(links);

    (main.*tested.action)->trigger();
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].text, QStringLiteral("База данных пуста!"));
    EXPECT_EQ(prompts_.messages()[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(shell_->dataModule().tblMeas.active());

    openReport(writeSampleReport(), [&] { shell_->frmGetMeaFromFile().btnSaveToDB->click(); });
    const std::size_t said = prompts_.messages().size();
    (main.*tested.action)->trigger();
    (main.*tested.action)->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(prompts_.messages().size(), said);
    EXPECT_FALSE(shell_->dataModule().tblMeas.active());
    // Only the graph window brings its own colour counter, a new one for each showing.
    const bool graphs = std::string(tested.name) == "actGraphics";
    EXPECT_EQ(colourIndexes, (graphs ? std::vector<int>{-1, -1} : std::vector<int>{}));
}

INSTANTIATE_TEST_SUITE_P(
    All, DatabaseActionTest,
    ::testing::Values(DatabaseAction{"actDBView", &TfrmMain::actDBView,
                                     [](TfrmMainLinks& l, ShowWindow show) {
                                         l.showDBExplorer = [show] { show(nullptr); };
                                     }},
                      DatabaseAction{"actDBDifferent", &TfrmMain::actDBDifferent,
                                     [](TfrmMainLinks& l, ShowWindow show) {
                                         l.showDBEdit = [show] { show(nullptr); };
                                     }},
                      DatabaseAction{"actStatistics", &TfrmMain::actStatistics,
                                     [](TfrmMainLinks& l, ShowWindow show) {
                                         l.showSTable = [show] { show(nullptr); };
                                     }},
                      DatabaseAction{"actGraphics", &TfrmMain::actGraphics,
                                     [](TfrmMainLinks& l, ShowWindow show) {
                                         l.showGraphOutFromDatabase =
                                             [show](M_My_Palette& SeriesColourIndex) {
                                                 show(&SeriesColourIndex);
                                             };
                                     }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainWindowTest, DatabaseViewAndNamesActionsShowTheMaintenanceWindows) {
    openReport(writeSampleReport(), [&] { shell_->frmGetMeaFromFile().btnSaveToDB->click(); });
    TfrmMain& main = shell_->frmMain();
    int jobsListed = -1, exchangesListed = -1;
    TfrmDBExplorer& explorer = shell_->frmDBExplorer();
    const QPointer<QTimer> explorerWatch = whenModal(explorer, [&] {
        jobsListed = explorer.cbSeqNbr->count();
        explorer.btnClose->click();
    });
    main.actDBView->trigger();
    delete explorerWatch.data();
    TfrmDBEdit& editor = shell_->frmDBEdit();
    const QPointer<QTimer> editorWatch = whenModal(editor, [&] {
        exchangesListed = editor.cbExchName->count();
        editor.btnClose->click();
    });
    main.actDBDifferent->trigger();
    delete editorWatch.data();
    EXPECT_EQ(jobsListed, 1);
    EXPECT_EQ(exchangesListed, 1);
    EXPECT_FALSE(shell_->dataModule().tblMeas.active());
    EXPECT_FALSE(shell_->dataModule().tblOGData.active());
    EXPECT_FALSE(shell_->dataModule().tblExchName.active());
}

TEST_F(MainWindowTest, TheStatisticsActionShowsTheStatisticsWindowOnTheStoredJob) {
    openReport(writeSampleReport(), [&] { shell_->frmGetMeaFromFile().btnSaveToDB->click(); });
    TfrmSTable& window = shell_->frmSTable();
    int items = 0;
    whenModal(window, [&] {
        items = window.cbSeqNbr->count();
        window.btnBHSClose->click();
    });
    shell_->frmMain().actStatistics->trigger();
    EXPECT_EQ(items, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(shell_->dataModule().tblObjects.active());
}

TEST_F(MainWindowTest, ADatabaseFailureGivesTheNamesActionItsOwnBoxAndTheOthersTheErrorBox) {
    TfrmMain& main = shell_->frmMain();
    shell_->dataModule().database().execute("DROP TABLE Meas");

    main.actDBDifferent->trigger();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].text, QStringLiteral("Ошибка!"));
    EXPECT_EQ(prompts_.messages()[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(shell_->dataModule().tblMeas.active());

    main.actDBView->trigger();
    ASSERT_EQ(prompts_.messages().size(), 2u);
    EXPECT_NE(prompts_.messages()[1].text, QStringLiteral("Ошибка!"));
    EXPECT_EQ(prompts_.messages()[1].icon, MessageIcon::Error);
    EXPECT_FALSE(shell_->dataModule().tblMeas.active());
}

// An object whose event handling raises `Error`, as a window's handler might.
template <class Error> class Raising : public QObject {
public:
    explicit Raising(Error error) : error_(std::move(error)) {}
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw error_;
        return QObject::event(e);
    }

private:
    Error error_;
};

TEST_F(MainWindowTest, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
    const auto raise = [](auto error) {
        Raising<decltype(error)> target(std::move(error));
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);
    };
    raise(EDatabaseError(QStringLiteral("Поле не найдено")));
    raise(EDBEngineError(QStringLiteral("Файл занят"), EngineErrorKind::Busy));
    raise(EReadError());
    raise(std::runtime_error("plain"));
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Поле не найдено"), QStringLiteral("Ошибка при работе с базой данных")},
        {QStringLiteral("Файл занят"), QStringLiteral("Ошибка")},
        {EReadError::text(), QStringLiteral("Ошибка")},
        {QStringLiteral("plain"), QStringLiteral("Ошибка")},
    };
    ASSERT_EQ(prompts_.messages().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(prompts_.messages()[i].text, expected[i].first);
        EXPECT_EQ(prompts_.messages()[i].caption, expected[i].second);
        EXPECT_EQ(prompts_.messages()[i].icon, MessageIcon::Error);
    }
}

TEST_F(MainWindowTest, StatusBarShowsTheLongHintAndThePanelsHelpText) {
    TfrmMain& main = shell_->frmMain();
    EXPECT_EQ(main.actFileOpen->toolTip(), QStringLiteral("Открыть "));
    EXPECT_EQ(main.actFileOpen->statusTip(),
              QStringLiteral(" Открыть и обработать файл измерений"));
    QStatusTipEvent tip(main.actStatistics->statusTip());
    QApplication::sendEvent(main.ToolBar->widgetForAction(main.actStatistics), &tip);
    EXPECT_EQ(main.statusText(),
              QStringLiteral(" Простейшая бработка данных измерений и экспорт в MS Excel"));

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main.Panel1, &move);
    EXPECT_EQ(main.statusText(), QStringLiteral("Для получения помощи нажмите 'Справка'"));
}

// Every text the status bar shows fits it whole, beside the whole name of the database: the
// window is as wide as they need.
TEST_F(MainWindowTest, StatusTextsAndTheDatabaseNameShowWhole) {
    TfrmMain& main = shell_->frmMain();
    main.show();
    QStringList texts{QStringLiteral("Добро пожаловать в программу обработки измерений !")};
    for (QAction* action :
         {main.actFileOpen, main.actExit, main.actDBView, main.actDBDifferent, main.actDBConnection,
          main.actStatistics, main.actGraphics, main.actHelp})
        texts << action->statusTip();
    texts << QStringLiteral("Для получения помощи нажмите 'Справка'");
    for (const QString& database :
         {main.databaseText(), QStringLiteral("postgresql://ivanov@db.example:5433/traxel")}) {
        SCOPED_TRACE(database.toStdString());
        main.showDatabase(database);
        QApplication::processEvents();
        EXPECT_EQ(main.databaseLabel()->text(), main.databaseText());
        EXPECT_LE(main.databaseLabel()->fontMetrics().horizontalAdvance(main.databaseText()),
                  main.databaseLabel()->contentsRect().width());
        for (const QString& text : texts) {
            QStatusTipEvent tip(text);
            QApplication::sendEvent(&main, &tip);
            EXPECT_EQ(main.statusLabel()->text(), text);
            EXPECT_TRUE(main.statusLabel()->toolTip().isEmpty());
        }
    }
    main.close();
}

// A status text longer than the bar is cut with "…" and shows whole as the tooltip.
TEST_F(MainWindowTest, StatusTextsFitTheBarOrEndInAnEllipsis) {
    TfrmMain& main = shell_->frmMain();
    main.show();
    const QStringList texts{QStringLiteral("Короткая подсказка"), QString(400, QChar(u'ж'))};
    bool someCut = false;
    for (const QString& text : texts) {
        QStatusTipEvent tip(text);
        QApplication::sendEvent(&main, &tip);
        const QLabel& bar = *main.statusLabel();
        const QString shown = bar.text();
        EXPECT_EQ(main.statusText(), text);
        EXPECT_LE(bar.fontMetrics().horizontalAdvance(shown), bar.contentsRect().width())
            << text.toStdString();
        if (shown != text) {
            someCut = true;
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(bar.toolTip(), text);
        }
    }
    EXPECT_TRUE(someCut); // the long one
    main.close();
}

// The open dialog starts in "DB" the first time, then in the folder of the last report
// opened, in this run and the next.
// Ctrl+O opens a report and Ctrl+Q ends the program; the menus' Cyrillic mnemonics answer
// to the keys of a Latin layout too (Alt+A for "&Файл", then J for "&Открыть...").
TEST_F(MainWindowTest, KeysOfTheMainWindow) {
    TfrmMain& main = shell_->frmMain();
    EXPECT_EQ(main.actFileOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(main.actExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const auto dialogs = [&] { return prompts_.fileRequests().size(); };
    prompts_.chooseFileNext(QString()); // cancelled
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs(), 1u);
    QTest::keyClick(&main, Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), main.mnuiFile);
    prompts_.chooseFileNext(QString());
    QTest::keyClick(main.mnuiFile, Qt::Key_J);
    EXPECT_EQ(dialogs(), 2u);
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainWindowTest, TheOpenDialogStartsWhereTheLastReportWasOpened) {
    const auto nextStart = [this] {
        prompts_.chooseFileNext(QString()); // cancelled
        shell_->frmMain().actFileOpen->trigger();
        return prompts_.fileRequests().back().initialDir;
    };
    EXPECT_EQ(nextStart(),
              QDir(shell_->frmMain().StartDir()).absoluteFilePath(QStringLiteral("DB")));
    const QString report = writeSampleReport();
    openReport(report);
    const QString folder = QFileInfo(report).absolutePath();
    EXPECT_EQ(nextStart(), folder);
    shell_.reset(); // the next run
    shell_ = std::make_unique<TraxelShell>(prompts_, path(QStringLiteral("traxel.sqlite")),
                                           programVersionTexts());
    EXPECT_EQ(nextStart(), folder);
    // A folder that has gone since: "DB" again.
    const QString gone = path(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    QFile::copy(report, gone + QStringLiteral("/r.mea"));
    QFile::copy(path(QStringLiteral("160.s12")), gone + QStringLiteral("/160.s12"));
    openReport(gone + QStringLiteral("/r.mea"));
    EXPECT_EQ(nextStart(), gone);
    QDir(gone).removeRecursively();
    EXPECT_EQ(nextStart(),
              QDir(shell_->frmMain().StartDir()).absoluteFilePath(QStringLiteral("DB")));
}

TEST_F(MainWindowTest, MenuAndToolBarInTheirOrder) {
    TfrmMain& main = shell_->frmMain();
    QStringList menu;
    for (QAction* item : main.menuBar()->actions())
        menu << item->text();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("&Файл"), QStringLiteral("&База данных"),
                                 QStringLiteral("Ст&атистика..."), QStringLiteral("&Графики..."),
                                 QStringLiteral("&Анализ"), QStringLiteral("&Справка")}));
    QStringList analysis;
    for (QAction* item : main.mnuiAnalysis->actions())
        analysis << item->text();
    EXPECT_EQ(analysis, QStringList{QStringLiteral("&Состояние сети...")});
    // Six menus still in one line of the narrow window.
    EXPECT_LE(main.menuBar()->heightForWidth(main.width()),
              main.menuBar()->actionGeometry(main.menuBar()->actions().front()).height() + 4);
    QStringList file;
    for (QAction* item : main.mnuiFile->actions())
        file << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(file, (QStringList{QStringLiteral("&Открыть..."), QStringLiteral("-"),
                                 QStringLiteral("В&ыход")}));
    QStringList help;
    for (QAction* item : main.mnuiHelp->actions())
        help << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(help, (QStringList{QStringLiteral("&Справка по Traxel"), QStringLiteral("-"),
                                 QStringLiteral("&О программе...")}));

    const std::vector<QAction*> expected = {
        main.actFileOpen, main.actExit,       nullptr, main.actDBView,   main.actDBDifferent,
        nullptr,          main.actStatistics, nullptr, main.actGraphics, nullptr,
        main.actHelp};
    const QList<QAction*> tools = main.ToolBar->actions();
    ASSERT_EQ(static_cast<std::size_t>(tools.size()), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i])
            EXPECT_EQ(tools[static_cast<qsizetype>(i)], expected[i]) << i;
        else
            EXPECT_TRUE(tools[static_cast<qsizetype>(i)]->isSeparator()) << i;
    }
}

TEST_F(MainWindowTest, HelpOpensContentsAndF1TheMainWindowsTopic) {
    TfrmMain& main = shell_->frmMain();
    main.actHelp->trigger();
    EXPECT_EQ(prompts_.helpShown(), std::vector<int>{0}); // the contents
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F1);
    EXPECT_EQ(prompts_.helpShown(), (std::vector<int>{0, helpTopic::mainWindow}));
    main.hide();
}

} // namespace
} // namespace traxel::test
