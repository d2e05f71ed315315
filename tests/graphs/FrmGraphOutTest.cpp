#include "graphs/gui/FrmGraphOut.h"

#include "GraphFixture.h"
#include "store/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TextFits.h"
#include "ui/Cursors.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace traxel::test {
namespace {

QStringList ticked(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            result << list->item(i)->text();
    return result;
}

class FrmGraphOutTest : public ::testing::Test {
protected:
    FrmGraphOutTest() : db_(twoJobs()), w_(db_.dm(), prompts_, hints_, cursors_) {}
    ~FrmGraphOutTest() override { w_.done(0); }

    void openFromMemory(const M_ORJ_List& model, const M_Tkg_Mnem_List& names = {}) {
        w_.setMemorySource(model, names, palette_);
        w_.show();
        w_.FormActivate();
        QApplication::processEvents();
    }
    void openFromDatabase() {
        db_.dm().tblMeas.open();
        w_.setDatabaseSource(palette_);
        w_.show();
        w_.FormActivate();
        QApplication::processEvents();
    }
    void tick(QListWidget* list, int row, bool on) {
        list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QPoint pixelOf(int series, int point) {
        QCPGraph* graph = w_.chart().graphOf(series);
        const QPointF p =
            graph->coordsToPixels(graph->data()->at(point)->key, graph->data()->at(point)->value);
        return p.toPoint();
    }

    ScriptedPrompts prompts_;
    HintRouter hints_;
    CursorShapes cursors_;
    M_My_Palette palette_;
    M_ORJ_List model_ = twoJobs();
    const M_Tkg_Mnem_List noNames_;
    GraphDatabase db_;
    TfrmGraphOut w_;
};

TEST_F(FrmGraphOutTest, WindowLooksAsDescribed) {
    EXPECT_EQ(w_.windowTitle(), QStringLiteral("Traxel 2.0    Окно работы с графиками"));
    EXPECT_EQ(w_.size(), QSize(778, 445));
    EXPECT_EQ(w_.minimumSize(), w_.maximumSize());
    EXPECT_EQ(w_.cklbParamList->geometry(), w_.rgParamList->geometry());
    EXPECT_EQ(w_.cklbTkgList->geometry(), w_.lbTkgList->geometry());
    EXPECT_EQ(w_.cklbParamList->count(), 9);
    EXPECT_EQ(w_.btnUnZoom->toolTip(), QStringLiteral("Убрать увеличение"));
    EXPECT_EQ(w_.btnHelp->text(), QStringLiteral("Помощь"));
    EXPECT_EQ(w_.btnUnZoom->property("helpContext").toInt(), 50);
    EXPECT_EQ(w_.cklbParamList->property("helpContext").toInt(), 55);
    EXPECT_EQ(w_.lbTkgList->property("helpContext").toInt(), 60);
    EXPECT_EQ(w_.btnPrint->property("helpContext").toInt(), 65);
    EXPECT_EQ(w_.lblWidth->text(), QStringLiteral("Толщина: 1"));
    EXPECT_EQ(w_.lbl3D->text(), QStringLiteral("3D: 0%"));
    w_.btnHelp->click();
    EXPECT_EQ(prompts_.helpShown(), std::vector<int>{45});
}

TEST_F(FrmGraphOutTest, TheLegendHidesNoCurveAndTheTextsAreWhole) {
    openFromDatabase();
    w_.Chart1->replot();
    const QRect legend = w_.Chart1->legend->outerRect();
    ASSERT_FALSE(legend.isEmpty());
    EXPECT_FALSE(legend.intersects(w_.Chart1->axisRect()->rect()));
    EXPECT_TRUE(w_.Chart1->rect().contains(legend));
    EXPECT_EQ(cutTextsOf(w_), "");
}

// The selection modes, step by step, through the window's own controls.
TEST_F(FrmGraphOutTest, SelectionModesFollowTheTicks) {
    openFromMemory(model_);
    EXPECT_FALSE(w_.grbDateFilter->isVisible());
    enum Action { Param, Tkg, Radio, None };
    struct Step {
        Action action;
        int index;
        bool on;
        char mode;
        QStringList legend;
        QString title;
    } const steps[] = {
        {None, 0, true, 'B', {"Занятость (Эрл)"}, "100 (OG)"},
        {Param, 3, true, 'A', {"Занятость (Эрл)", "Занятий"}, "100 (OG)"},
        {Param, 1, false, 'B', {"100 (OG)"}, "Занятий"},
        {Tkg, 2, true, 'C', {"100 (OG)", "102 (OG)"}, "Занятий"},
        {Tkg, 6, true, 'C', {"100 (OG)", "102 (OG)", "150 (INC)"}, "Занятий"},
        {Radio, 7, true, 'C', {"100 (OG)", "102 (OG)"}, "Отказов"},
        {Tkg, 2, false, 'C', {"100 (OG)"}, "Отказов"},
        {Tkg, 6, false, 'B', {"Отказов"}, "100 (OG)"},
        {Param, 7, false, 'B', {}, "100 (OG)"},
        {Param, 0, true, 'B', {"Доступно СЛ"}, "100 (OG)"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.mode) + " " + std::to_string(s.index));
        if (s.action == Param)
            tick(w_.cklbParamList, s.index, s.on);
        else if (s.action == Tkg)
            tick(w_.cklbTkgList, s.index, s.on);
        else if (s.action == Radio)
            w_.rgParamButtons->button(s.index)->click();
        EXPECT_EQ(w_.selection()->mode(), s.mode);
        EXPECT_EQ(w_.lbTkgList->isVisible(), s.mode == 'A');
        EXPECT_EQ(w_.cklbTkgList->isVisible(), s.mode != 'A');
        EXPECT_EQ(w_.rgParamList->isVisible(), s.mode == 'C');
        EXPECT_EQ(w_.cklbParamList->isVisible(), s.mode != 'C');
        EXPECT_EQ(w_.chart().legendNames(), s.legend);
        EXPECT_EQ(w_.chart().title(), s.title);
    }
    // Step by step the details of the edge cases.
    EXPECT_EQ(ticked(w_.cklbParamList), QStringList{"Доступно СЛ"});
    EXPECT_TRUE(w_.cklbTkgList->isEnabled());
    tick(w_.cklbParamList, 0, false);
    EXPECT_FALSE(w_.cklbTkgList->isEnabled()); // no parameter: no trunk group to tick
    tick(w_.cklbParamList, 3, true);
    EXPECT_TRUE(w_.cklbTkgList->isEnabled());
    tick(w_.cklbParamList, 4, true); // mode A
    EXPECT_EQ(w_.lbTkgList->currentRow(), 0);
    EXPECT_TRUE(ticked(w_.cklbTkgList).isEmpty()); // the hidden list keeps no tick
    w_.lbTkgList->setCurrentRow(7);                // another trunk group, an incoming one
    EXPECT_EQ(w_.chart().title(), QStringLiteral("151 (INC)"));
    EXPECT_EQ(w_.chart().legendNames(), (QStringList{"Занятий", "Ответов"}));
}

TEST_F(FrmGraphOutTest, FileModeFixesTheValueAxisAndClipsLabels) {
    openFromMemory(model_);
    EXPECT_TRUE(w_.chart().valueFixed);
    EXPECT_DOUBLE_EQ(w_.chart().valueShown().max, 1.03 * 1);
    EXPECT_EQ(w_.Chart1->cursor().hotSpot(), QPoint(7, 16)); // crHand after the load
    // Ticking a series with a larger maximum rescales.
    tick(w_.cklbTkgList, 2, true);
    EXPECT_DOUBLE_EQ(w_.chart().valueShown().max, 1.03 * 3);
}

TEST_F(FrmGraphOutTest, WidthAndDepthArrows) {
    openFromMemory(model_);
    for (int i = 0; i < 4; ++i)
        w_.UpDown1Up->click();
    EXPECT_EQ(w_.lblWidth->text(), QStringLiteral("Толщина: 5"));
    EXPECT_EQ(w_.chart().graphOf(1)->pen().width(), 5);
    w_.UpDown1Up->click();
    EXPECT_EQ(w_.lblWidth->text(), QStringLiteral("Толщина: 5"));
    // Shown again: the label and the new series agree.
    w_.done(0);
    openFromMemory(model_);
    EXPECT_EQ(w_.lblWidth->text(), QStringLiteral("Толщина: 5"));
    EXPECT_EQ(w_.chart().graphOf(1)->pen().width(), 5);

    w_.UpDown2Up->click();
    EXPECT_EQ(w_.lbl3D->text(), QStringLiteral("3D: 5%"));
    for (int i = 0; i < 10; ++i)
        w_.UpDown2Up->click();
    EXPECT_EQ(w_.lbl3D->text(), QStringLiteral("3D: 50%"));
    for (int i = 0; i < 9; ++i)
        w_.UpDown2Down->click();
    w_.UpDown2Down->click();
    EXPECT_EQ(w_.lbl3D->text(), QStringLiteral("3D: 0%"));

    // No series at all: the arrows do nothing and fail nowhere.
    w_.done(0);
    ModelBuilder empty;
    empty.period(empty.job(1), 1);
    openFromMemory(empty.model);
    w_.UpDown1Down->click();
    EXPECT_EQ(w_.lblWidth->text(), QStringLiteral("Толщина: 5"));
    tick(w_.cklbParamList, 3, true);
    EXPECT_TRUE(w_.chart().legendNames().isEmpty());
}

TEST_F(FrmGraphOutTest, TickBoxesAreResetAtEveryShowing) {
    openFromMemory(model_);
    w_.cbStairs->click();
    w_.cbShowMarks->click();
    EXPECT_EQ(w_.chart().graphOf(1)->lineStyle(), QCPGraph::lsLine);
    EXPECT_TRUE(w_.selection()->marks[1]);
    w_.done(0);
    openFromMemory(model_);
    EXPECT_FALSE(w_.cbStairs->isChecked());
    EXPECT_FALSE(w_.cbShowMarks->isChecked());
    EXPECT_EQ(w_.chart().graphOf(1)->lineStyle(), QCPGraph::lsStepLeft);
    EXPECT_FALSE(w_.selection()->marks[1]);
}

TEST_F(FrmGraphOutTest, ReadoutZoomAndColour) {
    ModelBuilder b;
    M_Record_Period& period = b.period(b.job(1), 1);
    for (int q = 0; q < 4; ++q)
        b.og(period, 7, 8, 15 * q, q == 3 ? 9 : 8, q == 3 ? 0 : 15 * q + 15, q + 1, 4);
    openFromMemory(b.model);
    const QPoint p = pixelOf(1, 2);
    w_.Chart1MouseMove(false, p.x(), p.y());
    EXPECT_EQ(w_.lblObject->text(), QStringLiteral("Занятость (Эрл)"));
    EXPECT_EQ(w_.lblCurrX->text(), QStringLiteral("08:30 01-12-2026"));
    EXPECT_EQ(w_.lblCurrY->text(), QStringLiteral("2"));
    const PlotRect plot = w_.chart().plotRect();
    w_.Chart1MouseMove(false, plot.left + 3, plot.top + 3); // away from the line
    EXPECT_EQ(w_.lblObject->text(), QString(16, QChar(u' ')));

    // A double click on the series opens the colour dialog from the last colour.
    std::vector<QColor> starts;
    w_.chooseColour = [&](const QColor& start) -> std::optional<QColor> {
        starts.push_back(start);
        return QColor(255, 0, 0);
    };
    w_.Chart1MouseMove(false, p.x(), p.y());
    w_.Chart1DblClick();
    EXPECT_EQ(w_.content().colours[1], 0x0000FFu);
    w_.Chart1DblClick();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], QColor(255, 0, 0));

    // Zoom in on the value axis at the middle, then undo.
    const AxisRange before = w_.chart().valueShown();
    w_.Chart1MouseDown(Qt::LeftButton, false, plot.left - 5, (plot.top + plot.bottom) / 2);
    const AxisRange zoomed = w_.chart().valueShown();
    EXPECT_GT(zoomed.min, before.min);
    EXPECT_LT(zoomed.max, before.max);
    w_.btnUnZoom->click();
    EXPECT_DOUBLE_EQ(w_.chart().valueShown().max, before.max);

    // With no active series the readout keeps its texts.
    w_.Chart1MouseMove(false, p.x(), p.y());
    tick(w_.cklbParamList, 1, false);
    w_.Chart1MouseMove(false, plot.left + 3, plot.top + 3);
    EXPECT_EQ(w_.lblObject->text(), QStringLiteral("Занятость (Эрл)"));
}

// A filter of the application standing for the program's input hook.
class Hook : public QObject {
public:
    explicit Hook(TfrmGraphOut& w) : w_(w) {}
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return w_.AppMessage(receiver, event);
    }
    TfrmGraphOut& w_;
};

TEST_F(FrmGraphOutTest, KeyboardHookKeepsKeysFromTheControls) {
    openFromMemory(model_);
    Hook hook(w_);
    qApp->installEventFilter(&hook);
    QApplication::setActiveWindow(&w_);
    ASSERT_EQ(QApplication::activeWindow(), &w_);
    tick(w_.cklbParamList, 3, true); // mode A: lbTkgList shown
    w_.lbTkgList->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w_.lbTkgList, &down);
    EXPECT_EQ(w_.lbTkgList->currentRow(), 0);
    // Shift changes the pointer at once.
    const PlotRect plot = w_.chart().plotRect();
    w_.Chart1MouseMove(false, plot.left + 20, plot.top + 20);
    EXPECT_EQ(w_.Chart1->cursor().shape(), Qt::ArrowCursor);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(w_.lbTkgList, &shift);
    EXPECT_EQ(w_.Chart1->cursor().hotSpot(), QPoint(7, 16));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(w_.lbTkgList, &release);
    EXPECT_EQ(w_.Chart1->cursor().shape(), Qt::ArrowCursor);
    // Alt combinations pass.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(w_.AppMessage(w_.lbTkgList, &alt));
    qApp->removeEventFilter(&hook);
}

TEST_F(FrmGraphOutTest, PrintWritesTheChart) {
    openFromMemory(model_);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.pdf"));
    w_.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    w_.btnPrint->click();
    EXPECT_GT(QFileInfo(file).size(), 1000);
    // The menu of the chart writes the same drawing into a file.
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const QString pdf = dir.filePath(QStringLiteral("saved.pdf"));
    prompts_.chooseFileNext(png);
    w_.saveChartAs(false);
    EXPECT_EQ(QImage(png).size(), w_.Chart1->size());
    EXPECT_TRUE(prompts_.fileRequests().back().save);
    prompts_.chooseFileNext(pdf);
    w_.saveChartAs(true);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_TRUE(prompts_.messages().empty());
    // A file that cannot be written is a clear message, and nothing is left behind.
    const QString bad = dir.filePath(QStringLiteral("no/such/chart.png"));
    prompts_.chooseFileNext(bad);
    w_.saveChartAs(false);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].text,
              QStringLiteral("Не удалось записать файл \"%1\". Папка \"%2\" не существует.")
                  .arg(bad, QFileInfo(bad).path()));
    EXPECT_FALSE(QFileInfo::exists(bad));
    // A link is not followed: the file it points to stays as it was.
    const QString link = dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(pdf, link));
    const qint64 pdfSize = QFileInfo(pdf).size();
    prompts_.chooseFileNext(link);
    w_.saveChartAs(false);
    ASSERT_EQ(prompts_.messages().size(), 2u);
    EXPECT_TRUE(prompts_.messages()[1].text.contains(QStringLiteral("символическая ссылка")));
    EXPECT_EQ(QFileInfo(pdf).size(), pdfSize);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(FrmGraphOutTest, DatabaseModeListsJobsAndDates) {
    openFromDatabase();
    EXPECT_TRUE(w_.grbDateFilter->isVisible());
    EXPECT_EQ(w_.cbORJ->count(), 2);
    EXPECT_EQ(w_.cbDateFrom->itemText(0), QStringLiteral("01.12.2026"));
    EXPECT_TRUE(w_.cbORJ->toolTip().startsWith(QStringLiteral("Задание на измерения для ")));
    EXPECT_FALSE(w_.chart().valueFixed);
    EXPECT_EQ(w_.OgTkgCount(), 3);
    EXPECT_EQ(w_.chart().title(), QStringLiteral("100(OG)"));
    EXPECT_EQ(w_.chart().legendNames(), QStringList{"Занятость (Эрл)"});
    // Another job: other dates, the same chart until "Показать".
    w_.cbORJChange(1);
    EXPECT_EQ(w_.cbDateFrom->itemText(0), QStringLiteral("02.12.2026"));
    EXPECT_EQ(w_.lbTkgList->item(0)->text(), QStringLiteral("100(OG)"));
    // A zoomed time axis stays zoomed through "Показать"; the pointer is the hand after it.
    const PlotRect plot = w_.chart().plotRect();
    w_.Chart1MouseDown(Qt::LeftButton, false, (plot.left + plot.right) / 2, plot.bottom + 5);
    ASSERT_TRUE(w_.chart().timeFixed);
    const AxisRange zoomed = w_.chart().timeLimits;
    w_.btnShowGraph->click();
    EXPECT_EQ(w_.chart().timeShown(), zoomed);
    EXPECT_EQ(w_.Chart1->cursor().hotSpot(), QPoint(7, 16));
    EXPECT_EQ(w_.btnShowGraph->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w_.lbTkgList->item(0)->text(), QStringLiteral("200(OG)"));
    EXPECT_EQ(w_.content().pointCount(1), 2u);
    // Closing releases the tables and empties the lists.
    w_.done(0);
    EXPECT_FALSE(db_.dm().tblObjects.active());
    EXPECT_FALSE(db_.dm().tblRecPrd.filtered());
    EXPECT_EQ(w_.cbORJ->count(), 0);
    EXPECT_EQ(w_.lbTkgList->count(), 0);
    EXPECT_EQ(db_.dm().tblObjects.indexName(), QStringLiteral("ObjectId"));
}

TEST_F(FrmGraphOutTest, HintsStopHereWhileTheWindowIsActive) {
    w_.setMemorySource(model_, noNames_, palette_);
    w_.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w_, &activate);
    EXPECT_EQ(hints_.precedenceOwner(), &w_);
    EXPECT_EQ(w_.lbTkgList->count(), 10); // the content of the showing
    w_.done(0);
    EXPECT_EQ(hints_.precedenceOwner(), nullptr);
    EXPECT_EQ(w_.lbTkgList->count(), 0);
}

// A stored job without trunk groups, and one whose recording period holds nothing.
TEST_F(FrmGraphOutTest, AnEmptyJobDrawsNothingAndFailsNowhere) {
    ModelBuilder b;
    b.period(b.job(5), 1);
    GraphDatabase empty(b.model);
    TfrmGraphOut w(empty.dm(), prompts_, hints_, cursors_);
    empty.dm().tblMeas.open();
    w.setDatabaseSource(palette_);
    w.show();
    w.FormActivate();
    EXPECT_EQ(w.cbDateFrom->count(), 1);
    EXPECT_EQ(w.cklbTkgList->count(), 0);
    EXPECT_TRUE(w.chart().legendNames().isEmpty());
    w.cklbParamList->item(4)->setCheckState(Qt::Checked);
    w.UpDown1Up->click();
    const PlotRect plot = w.chart().plotRect();
    w.Chart1MouseMove(false, plot.left + 20, plot.top + 20);
    w.Chart1MouseDown(Qt::LeftButton, true, plot.left - 5, plot.top + 20);
    w.Chart1MouseDown(Qt::RightButton, false, plot.left + 20, plot.top + 20);
    w.Chart1MouseMove(true, plot.left + 40, plot.top + 40);
    w.Chart1MouseUp(Qt::RightButton);
    w.BitBtn1Click();
    EXPECT_TRUE(prompts_.messages().empty());
    w.done(0);
}

TEST_F(FrmGraphOutTest, ADatabaseErrorLeavesTheWindowUsable) {
    db_.dm().tblMeas.open();
    w_.setDatabaseSource(palette_);
    w_.show();
    db_.dm().database().execute("DROP TABLE OGData");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w_, &activate);
    EXPECT_FALSE(prompts_.messages().empty());
    tick(w_.cklbParamList, 3, true);
    w_.UpDown2Up->click();
    EXPECT_EQ(w_.lbl3D->text(), QStringLiteral("3D: 5%"));
}

} // namespace
} // namespace traxel::test
