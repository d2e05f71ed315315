#include "graphs/gui/FrmGraphOut.h"

#include "GraphFixture.h"
#include "graphs/gui/BusyHourBand.h"
#include "store/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TextFits.h"
#include "ui/Cursors.h"
#include "ui/Hints.h"
#include "ui/Pictures.h"
#include "ui/UserSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRubberBand>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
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

// Every test starts as the first run: no window place kept.
struct KeptPlaceRemoved {
    KeptPlaceRemoved() { userSettings().remove(QStringLiteral("graphWindow")); }
};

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

    KeptPlaceRemoved keptPlaceRemoved_;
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
    EXPECT_EQ(w_.minimumSize(), QSize(778, 445));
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
    // The readout is empty until the pointer is over a series.
    for (const QLabel* label : {w_.lblObject, w_.lblCurrX, w_.lblCurrY})
        EXPECT_TRUE(label->text().isEmpty());
    // The print button shows a picture of the program's own.
    EXPECT_EQ(w_.btnPrint->icon().pixmap(16).toImage(),
              printerPixmap(16).toImage().convertToFormat(
                  w_.btnPrint->icon().pixmap(16).toImage().format()));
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

// Outgoing trunk groups 100, 101, … over one day of quarter hours (`periods` of them).
M_ORJ_List manyGroups(int groups, int periods) {
    ModelBuilder b;
    M_Record_Period& day = b.period(b.job(1), 1);
    for (int k = 0; k < groups; ++k)
        for (int q = 0; q < periods; ++q) {
            const int start = 15 * q, end = start + 15;
            b.og(day, 100 + k, start / 60, start % 60, end / 60 % 24, end % 60, k + q % 7 + 1);
        }
    return std::move(b.model);
}

// More active series than the chart's height holds: the legend lists those that fit and
// counts the others in a last line, inside the chart beside the plot; it follows the
// chart's height and the ticks.
TEST_F(FrmGraphOutTest, ALegendTooLongForTheChartShowsWhatFitsAndCountsTheRest) {
    constexpr int groups = 80;
    const M_ORJ_List model = manyGroups(groups, 1); // the window reads it while it is open
    openFromMemory(model);
    for (int i = 1; i < groups; ++i)
        tick(w_.cklbTkgList, i, true);
    ASSERT_EQ(w_.selection()->activeSeries().size(), std::size_t{groups});
    const auto listed = [&] {
        w_.Chart1->replot();
        const QStringList lines = w_.chart().legendNames();
        const QRect legend = w_.Chart1->legend->outerRect();
        EXPECT_TRUE(w_.Chart1->rect().contains(legend));
        EXPECT_FALSE(legend.intersects(w_.Chart1->axisRect()->rect()));
        EXPECT_TRUE(w_.Chart1->rect().contains(w_.Chart1->plotLayout()->element(0, 0)->outerRect()))
            << "the title stays in view";
        EXPECT_GT(lines.size(), 5);
        EXPECT_EQ(lines.front(), QStringLiteral("100 (OG)"));
        EXPECT_EQ(lines.back(), QStringLiteral("… и ещё %1").arg(groups - lines.size() + 1));
        return lines.size();
    };
    const auto small = listed();
    w_.resize(w_.width(), w_.height() * 2);
    QApplication::processEvents();
    EXPECT_GT(listed(), small + 5);
    // Back to a few series: every one listed, no count.
    for (int i = 3; i < groups; ++i)
        tick(w_.cklbTkgList, i, false);
    EXPECT_EQ(w_.chart().legendNames(),
              (QStringList{QStringLiteral("100 (OG)"), QStringLiteral("101 (OG)"),
                           QStringLiteral("102 (OG)")}));
}

// Antialiasing only where its smoothing can be seen: off while the shown points lie
// closer than a few to a pixel, on again when a zoom spreads them out.
TEST_F(FrmGraphOutTest, ManyShownPointsAreDrawnWithoutAntialiasing) {
    const M_ORJ_List model = manyGroups(40, 96); // the window reads it while it is open
    openFromMemory(model);
    EXPECT_TRUE(w_.chart().antialiased()); // one series of 96 points
    for (int i = 1; i < 40; ++i)
        tick(w_.cklbTkgList, i, true);
    EXPECT_FALSE(w_.chart().antialiased());
    GraphChart& chart = w_.chart();
    chart.timeFixed = true;
    chart.timeLimits = {at(1, 8, 0), at(1, 9, 0)};
    chart.redraw();
    EXPECT_TRUE(chart.antialiased());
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
        {None, 0, true, 'B', {QStringLiteral("Занятость на 1 СЛ")}, QStringLiteral("100 (OG)")},
        {Param,
         3,
         true,
         'A',
         {QStringLiteral("Занятость на 1 СЛ"), QStringLiteral("Занятий")},
         QStringLiteral("100 (OG)")},
        {Param, 1, false, 'B', {QStringLiteral("100 (OG)")}, QStringLiteral("Занятий")},
        {Tkg,
         2,
         true,
         'C',
         {QStringLiteral("100 (OG)"), QStringLiteral("102 (OG)")},
         QStringLiteral("Занятий")},
        {Tkg,
         6,
         true,
         'C',
         {QStringLiteral("100 (OG)"), QStringLiteral("102 (OG)"), QStringLiteral("150 (INC)")},
         QStringLiteral("Занятий")},
        {Radio,
         7,
         true,
         'C',
         {QStringLiteral("100 (OG)"), QStringLiteral("102 (OG)")},
         QStringLiteral("Отказов")},
        {Tkg, 2, false, 'C', {QStringLiteral("100 (OG)")}, QStringLiteral("Отказов")},
        {Tkg, 6, false, 'B', {QStringLiteral("Отказов")}, QStringLiteral("100 (OG)")},
        {Param, 7, false, 'B', {}, QStringLiteral("100 (OG)")},
        {Param, 0, true, 'B', {QStringLiteral("Доступно СЛ")}, QStringLiteral("100 (OG)")},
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
    EXPECT_EQ(ticked(w_.cklbParamList), QStringList{QStringLiteral("Доступно СЛ")});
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
    EXPECT_EQ(w_.chart().legendNames(),
              (QStringList{QStringLiteral("Занятий"), QStringLiteral("Ответов")}));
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

// Counts on the left value axis, shares per trunk on the right one when both are shown,
// each up to 1.03 × its own largest value; the right axis follows a zoom of the left one.
TEST_F(FrmGraphOutTest, CountsAndSharesHaveAValueAxisEach) {
    openFromMemory(model_); // entry 0: 10 trunks, a share of 1, 1 seizure
    const auto pick = [&](std::initializer_list<int> params) {
        for (int p = 0; p < ogParamCount; ++p)
            if (std::find(params.begin(), params.end(), p) == params.end())
                tick(w_.cklbParamList, p, false);
        for (int p : params)
            tick(w_.cklbParamList, p, true);
        w_.Chart1->replot();
    };
    struct Case {
        std::initializer_list<int> params;
        double left, right; // upper limits; right 0: no right axis
    } const cases[] = {
        {{1}, 1.03, 0},       {{1, 0}, 10.3, 1.03}, {{1, 0, 3}, 10.3, 1.03},
        {{2, 3}, 1.03, 1.03}, {{0, 3}, 10.3, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.left + t.right);
        pick(t.params);
        EXPECT_NEAR(w_.Chart1->yAxis->range().upper, t.left, 1e-9);
        EXPECT_EQ(w_.Chart1->yAxis2->visible(), t.right > 0);
        if (t.right > 0) {
            EXPECT_NEAR(w_.Chart1->yAxis2->range().upper, t.right, 1e-9);
        }
        for (int p : t.params) {
            const bool share = p == 1 || p == 2;
            EXPECT_EQ(w_.chart().graphOf(p)->valueAxis(),
                      share && t.right > 0 ? w_.Chart1->yAxis2 : w_.Chart1->yAxis)
                << p;
        }
    }
    pick({0, 1});
    const PlotRect plot = w_.chart().plotRect();
    w_.Chart1MouseDown(Qt::LeftButton, false, plot.left - 5, (plot.top + plot.bottom) / 2);
    w_.Chart1->replot();
    const QCPRange left = w_.Chart1->yAxis->range();
    EXPECT_GT(left.lower, 0.5);
    EXPECT_LT(left.upper, 9.8);
    EXPECT_NEAR(w_.Chart1->yAxis2->range().lower, left.lower / 10, 1e-9);
    EXPECT_NEAR(w_.Chart1->yAxis2->range().upper, left.upper / 10, 1e-9);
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

// A double click on a ticked line of either list switches the value labels of its series
// on and off again; on a line not ticked it does nothing.
TEST_F(FrmGraphOutTest, ADoubleClickOnAListLineSwitchesTheLabelsOfItsSeries) {
    openFromMemory(model_); // one parameter of one trunk group: both lists of ticks shown
    const auto doubleClick = [&](QListWidget* list, int row) {
        ASSERT_TRUE(list->isVisible());
        // On the line's text, clear of its tick box; the second press comes as a double
        // click alone, as the desktop delivers it.
        const QPoint at = list->visualItemRect(list->item(row)).center() + QPoint(30, 0);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(
                type, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        }
    };
    const auto labelled = [&] {
        std::vector<bool> marks;
        for (const int series : w_.selection()->activeSeries())
            marks.push_back(w_.selection()->marks[static_cast<std::size_t>(series)]);
        return marks;
    };
    EXPECT_EQ(labelled(), std::vector<bool>{false});
    const struct {
        const char* what;
        QListWidget* list;
        int row;
        std::vector<bool> marks;
    } clicks[] = {
        {"the parameter", w_.cklbParamList, 1, {true}},
        {"the parameter again", w_.cklbParamList, 1, {false}},
        {"a parameter not ticked", w_.cklbParamList, 2, {false}},
        {"the trunk group", w_.cklbTkgList, 0, {true}},
        {"a trunk group not ticked", w_.cklbTkgList, 1, {true}},
        {"the trunk group again", w_.cklbTkgList, 0, {false}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        doubleClick(click.list, click.row);
        EXPECT_EQ(labelled(), click.marks);
    }
    // Two parameters of the trunk group: the second one's labels alone.
    tick(w_.cklbParamList, 3, true);
    doubleClick(w_.cklbParamList, 3);
    EXPECT_EQ(labelled(), (std::vector<bool>{false, true}));
    EXPECT_EQ(ticked(w_.cklbParamList).size(), 2); // no tick changed on the way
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
    EXPECT_EQ(w_.chart().graphOf(1)->lineStyle(), QCPGraph::lsStepRight);
    EXPECT_FALSE(w_.selection()->marks[1]);
}

TEST_F(FrmGraphOutTest, ReadoutZoomAndColour) {
    ModelBuilder b;
    M_Record_Period& period = b.period(b.job(1), 1);
    for (int q = 0; q < 4; ++q)
        b.og(period, 7, 8, 15 * q, q == 3 ? 9 : 8, q == 3 ? 0 : 15 * q + 15, q + 1, 4);
    openFromMemory(b.model);
    const QPoint to = pixelOf(1, 3);
    const QPoint p((pixelOf(1, 2).x() + to.x()) / 2, to.y()); // along the stair to point 3
    w_.Chart1MouseMove(false, p.x(), p.y());
    EXPECT_EQ(w_.lblObject->text(), QStringLiteral("Занятость на 1 СЛ"));
    EXPECT_EQ(w_.lblCurrX->text(), QStringLiteral("08:45 01.12.2026"));
    EXPECT_EQ(w_.lblCurrY->text(), QStringLiteral("3"));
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
    // Each time from the line's own colour.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], QColor(0xD5, 0x5E, 0x00));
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
    EXPECT_EQ(w_.lblObject->text(), QStringLiteral("Занятость на 1 СЛ"));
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

QColor mostFrequentColour(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

// The text of a PDF file and the colours of its first page, as a reader shows them.
QString pdfText(const QString& pdf) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput()).simplified();
}
QImage pdfPage(const QString& pdf, const QString& prefix) {
    QProcess run;
    run.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
               QStringLiteral("-singlefile"), pdf, prefix});
    run.waitForFinished(30000);
    return QImage(prefix + QStringLiteral(".png"));
}

// A printed chart and its PDF file lie landscape, on white paper, under a heading that
// names job, exchange and days; the file dialog proposes a name that says what is shown,
// in the folder used last.
TEST_F(FrmGraphOutTest, ThePrintedPageIsLandscapeWhiteAndHeadedAndTheFileIsNamed) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftotext and pdftoppm read the PDF files";
    const QColor face = w_.palette().color(QPalette::Window);
    ASSERT_NE(face, QColor(Qt::white));
    struct Case {
        bool database;
        QString heading, fileName;
    } const cases[] = {
        {false, QStringLiteral("Задания SEQ 1, 2, MSTID MSK, 01.12.2026 – 02.12.2026"),
         QStringLiteral("Traxel-100_(OG)-1+2-20261201-20261202.pdf")},
        {true, QStringLiteral("Задание SEQ 1, АТС MSK, 01.12.2026"),
         QStringLiteral("Traxel-100(OG)-1-20261201.pdf")},
    };
    userSettings().remove(QStringLiteral("charts/folder"));
    QString firstFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(firstFolder).isDir())
        firstFolder = QDir::homePath();
    QTemporaryDir dir;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.database);
        if (t.database)
            openFromDatabase();
        else
            openFromMemory(model_);
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        std::optional<QPageLayout::Orientation> offered;
        w_.choosePrinter = [&](QPrinter& printer) {
            offered = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        };
        w_.btnPrint->click();
        EXPECT_EQ(offered, QPageLayout::Landscape);
        const QString saved = dir.filePath(t.fileName);
        prompts_.chooseFileNext(saved);
        w_.saveChartAs(true);
        ASSERT_FALSE(prompts_.fileRequests().empty());
        const OpenFileRequest& asked = prompts_.fileRequests().back();
        const QString folder = t.database ? dir.path() : firstFolder;
        EXPECT_EQ(asked.initialDir, folder);
        EXPECT_EQ(asked.fileName, QDir(folder).filePath(t.fileName));
        for (const QString& pdf : {printed, saved}) {
            SCOPED_TRACE(pdf.toStdString());
            EXPECT_TRUE(pdfText(pdf).startsWith(t.heading)) << pdfText(pdf).toStdString();
            const QImage page = pdfPage(pdf, dir.filePath(QStringLiteral("page")));
            ASSERT_FALSE(page.isNull());
            EXPECT_GT(page.width(), page.height());
            int faceShown = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    faceShown += QColor(page.pixel(x, y)) == face;
            EXPECT_EQ(mostFrequentColour(page, page.rect()), QColor(Qt::white));
            EXPECT_LT(faceShown, page.width() * page.height() / 100);
        }
        w_.done(0);
    }
}

// What is ticked stays through "Показать" and the next showing, for the trunk groups the
// new content has; a content without them starts as a load does.
TEST_F(FrmGraphOutTest, TheTicksAreKeptThroughShowAndTheNextShowing) {
    struct Case {
        const char* what;
        std::function<void(TfrmGraphOut&)> tick;
        char mode;
        QString title;
        QStringList legend;
    } const cases[] = {
        {"mode A on another trunk group",
         [&](TfrmGraphOut& w) {
             tick(w.cklbParamList, 3, true);
             w.lbTkgList->setCurrentRow(2);
         },
         'A',
         QStringLiteral("102(OG)"),
         {QStringLiteral("Занятость на 1 СЛ"), QStringLiteral("Занятий")}},
        {"mode B on another trunk group and parameter",
         [&](TfrmGraphOut& w) {
             tick(w.cklbTkgList, 2, true);
             tick(w.cklbTkgList, 0, false);
             tick(w.cklbParamList, 4, true);
             tick(w.cklbParamList, 1, false);
         },
         'B',
         QStringLiteral("Ответов"),
         {QStringLiteral("102(OG)")}},
        {"mode C with an incoming trunk group",
         [&](TfrmGraphOut& w) {
             tick(w.cklbTkgList, 1, true);
             tick(w.cklbTkgList, 3, true);
         },
         'C',
         QStringLiteral("Занятость на 1 СЛ"),
         {QStringLiteral("100(OG)"), QStringLiteral("101(OG)"), QStringLiteral("150(INC)")}},
    };
    db_.dm().tblMeas.open();
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        TfrmGraphOut w(db_.dm(), prompts_, hints_, cursors_);
        const auto open = [&] {
            w.setDatabaseSource(palette_);
            w.show();
            w.FormActivate();
        };
        const auto expectTicks = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(w.selection()->mode(), t.mode);
            EXPECT_EQ(w.chart().title(), t.title);
            EXPECT_EQ(w.chart().legendNames(), t.legend);
            EXPECT_EQ(w.lbTkgList->isVisible(), t.mode == 'A');
            EXPECT_EQ(w.rgParamList->isVisible(), t.mode == 'C');
        };
        open();
        t.tick(w);
        expectTicks("ticked");
        w.btnShowGraph->click();
        expectTicks("\"Показать\"");
        w.done(0);
        open();
        expectTicks("opened again");
        // Another job's trunk groups: as after a load.
        w.cbORJChange(1);
        w.btnShowGraph->click();
        EXPECT_EQ(w.selection()->mode(), 'B');
        EXPECT_EQ(w.chart().title(), QStringLiteral("200(OG)"));
        EXPECT_EQ(w.chart().legendNames(), QStringList{QStringLiteral("Занятость на 1 СЛ")});
        EXPECT_EQ(ticked(w.cklbTkgList), QStringList{QStringLiteral("200(OG)")});
        w.done(0);
    }
}

// Within a run the window opens where it was closed, on the job shown last with the dates
// shown last for it, and a depth kept from before stands out.
TEST_F(FrmGraphOutTest, PlaceDatesOfAJobAndDepthAreKept) {
    ModelBuilder b;
    M_ORJ& three = b.job(1);
    for (int day = 1; day <= 3; ++day)
        b.og(b.period(three, day), 100, 8, 0, 8, 15, day);
    b.og(b.period(b.job(2, 4), 4), 200, 8, 0, 8, 15, 9);
    GraphDatabase stored(b.model);
    stored.dm().tblMeas.open();
    auto w = std::make_unique<TfrmGraphOut>(stored.dm(), prompts_, hints_, cursors_);
    const auto open = [&] {
        w->setDatabaseSource(palette_);
        w->show();
        w->FormActivate();
    };
    const auto dates = [&] {
        return QStringList{w->cbORJ->currentText(), w->cbDateFrom->currentText(),
                           w->cbDateTo->currentText()};
    };
    open();
    w->cbDateFrom->setCurrentIndex(1);
    w->cbDateTo->setCurrentIndex(2);
    w->btnShowGraph->click();
    w->cbORJChange(1);
    EXPECT_EQ(w->cbDateFrom->currentText(), QStringLiteral("04.12.2026"));
    w->cbORJChange(0);
    const QStringList second = {QStringLiteral("1"), QStringLiteral("02.12.2026"),
                                QStringLiteral("03.12.2026")};
    EXPECT_EQ(dates(), second);
    w->UpDown2Up->click();
    w->resize(790, 460);
    w->move(12, 24);
    const QRect place = w->geometry();
    w->done(0);
    struct Case {
        const char* what;
        std::function<void()> between;
        QStringList dates;
    } const cases[] = {
        {"the same window", [] {}, second},
        {"another job shown last",
         [&] {
             w->cbORJChange(1);
             w->btnShowGraph->click();
         },
         {QStringLiteral("2"), QStringLiteral("04.12.2026"), QStringLiteral("04.12.2026")}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        open();
        t.between();
        w->done(0);
        open();
        EXPECT_EQ(dates(), t.dates);
        EXPECT_EQ(w->geometry(), place);
        EXPECT_EQ(w->lbl3D->text(), QStringLiteral("3D: 5%"));
        EXPECT_TRUE(w->lbl3D->font().bold());
        EXPECT_TRUE(w->Panel1->autoFillBackground());
        EXPECT_NE(w->Panel1->palette().color(QPalette::Window),
                  w->palette().color(QPalette::Window));
        w->done(0);
    }
    // The program's next run: a new window object keeps the place only.
    w = std::make_unique<TfrmGraphOut>(stored.dm(), prompts_, hints_, cursors_);
    open();
    EXPECT_EQ(w->geometry(), place);
    EXPECT_EQ(dates(), (QStringList{QStringLiteral("1"), QStringLiteral("01.12.2026"),
                                    QStringLiteral("01.12.2026")}));
    EXPECT_EQ(w->lbl3D->text(), QStringLiteral("3D: 0%"));
    EXPECT_FALSE(w->lbl3D->font().bold());
    EXPECT_FALSE(w->Panel1->autoFillBackground());
    w->done(0);
}

TEST_F(FrmGraphOutTest, DatabaseModeListsJobsAndDates) {
    openFromDatabase();
    EXPECT_TRUE(w_.grbDateFilter->isVisible());
    EXPECT_EQ(w_.cbORJ->count(), 2);
    EXPECT_EQ(w_.cbDateFrom->itemText(0), QStringLiteral("01.12.2026"));
    // The time axis writes its dates as the date lists do (and the readout).
    w_.Chart1->replot();
    const QStringList timeLabels = w_.Chart1->xAxis->tickVectorLabels().toList();
    ASSERT_FALSE(timeLabels.isEmpty());
    EXPECT_EQ(timeLabels.front().section(QChar(u'\n'), 1), QStringLiteral("01.12.2026"));
    EXPECT_TRUE(w_.cbORJ->toolTip().startsWith(QStringLiteral("Задание на измерения для ")));
    EXPECT_TRUE(w_.chart().valueFixed); // at the range of its own first series
    EXPECT_DOUBLE_EQ(w_.chart().valueShown().max, 1.03 * 1);
    EXPECT_EQ(w_.OgTkgCount(), 3);
    EXPECT_EQ(w_.chart().title(), QStringLiteral("100(OG)"));
    EXPECT_EQ(w_.chart().legendNames(), QStringList{QStringLiteral("Занятость на 1 СЛ")});
    // Another job: other dates, the same chart until "Показать".
    w_.cbORJChange(1);
    EXPECT_EQ(w_.cbDateFrom->itemText(0), QStringLiteral("02.12.2026"));
    EXPECT_EQ(w_.lbTkgList->item(0)->text(), QStringLiteral("100(OG)"));
    // A zoomed time axis stays zoomed through "Показать" while the new content shows
    // through it, and spans the new content when nothing of it falls inside.
    const PlotRect plot = w_.chart().plotRect();
    struct Case {
        int job;
        bool kept;
    } const cases[] = {{0, true}, {1, false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.job);
        w_.cbORJChange(0);
        w_.btnShowGraph->click();
        w_.Chart1MouseDown(Qt::LeftButton, false, (plot.left + plot.right) / 2, plot.bottom + 5);
        ASSERT_TRUE(w_.chart().timeFixed);
        const AxisRange zoomed = w_.chart().timeLimits;
        w_.cbORJChange(t.job);
        w_.btnShowGraph->click();
        EXPECT_EQ(w_.chart().timeFixed, t.kept);
        if (t.kept)
            EXPECT_EQ(w_.chart().timeShown(), zoomed);
        else
            EXPECT_EQ(w_.chart().timeShown(), w_.chart().dataX());
    }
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

// "Показать" reads the counters of the entries it shows; a tick reads those of its entry.
// A counter that cannot be read is told, the tick is undone and the rest of the chart stays;
// once the rows can be read, the same tick reads them.
TEST_F(FrmGraphOutTest, ATickedEntryIsReadWhenItIsFirstShown) {
    db_.dm().database().execute(QStringLiteral(
        "UPDATE OGData SET SEIZ = 'many' WHERE ObjIdx = (SELECT ObjIdx FROM Objects WHERE "
        "ObjID = 101)"));
    openFromDatabase();
    const GraphContent& c = w_.content();
    ASSERT_EQ(c.entryCount(), 5);
    EXPECT_TRUE(c.entries[0].loaded);
    for (int i = 1; i < c.entryCount(); ++i)
        EXPECT_FALSE(c.entries[static_cast<std::size_t>(i)].loaded) << i;
    tick(w_.cklbTkgList, 2, true);
    EXPECT_TRUE(c.entries[2].loaded);
    EXPECT_EQ(w_.chart().graphOf(c.seriesIndex(2, 1))->dataCount(), 2);
    EXPECT_TRUE(prompts_.messages().empty());
    tick(w_.cklbTkgList, 1, true);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages()[0].text.contains(QStringLiteral("SEIZ")));
    EXPECT_FALSE(c.entries[1].loaded);
    EXPECT_EQ(w_.chart().graphOf(c.seriesIndex(0, 1))->dataCount(), 2);
    EXPECT_EQ(w_.cklbTkgList->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(w_.selection()->tkgTicked[1]);
    EXPECT_FALSE(w_.selection()->isActive(c.seriesIndex(1, 1)));
    EXPECT_TRUE(w_.selection()->isActive(c.seriesIndex(2, 1)));

    db_.dm().database().execute(QStringLiteral("UPDATE OGData SET SEIZ = 1 WHERE SEIZ = 'many'"));
    tick(w_.cklbTkgList, 1, true);
    EXPECT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(c.entries[1].loaded);
    EXPECT_EQ(w_.chart().graphOf(c.seriesIndex(1, 1))->dataCount(), 2);
}

// --- the pointer, the axes and the keys ----------------------------------------------

// Four output periods of 15 minutes, 08:00 to 09:00, of the values 1 to 4: the points
// (08:00, 1), (08:15, 1), (08:30, 2), (08:45, 3), (09:00, 4) of series 1.
M_ORJ_List fourPeriods() {
    ModelBuilder b;
    M_Record_Period& period = b.period(b.job(1), 1);
    for (int q = 0; q < 4; ++q)
        b.og(period, 7, 8, 15 * q, q == 3 ? 9 : 8, q == 3 ? 0 : 15 * q + 15, q + 1, 4);
    return std::move(b.model);
}

// A stair runs over the output period it measures, from its start to its end at its
// value; the readout names the point of that period, at its end. A line's segment is read
// as the point it is drawn from.
TEST_F(FrmGraphOutTest, TheReadoutShowsThePointOfTheStairOrLineUnderThePointer) {
    const M_ORJ_List model = fourPeriods();
    openFromMemory(model);
    const QString none(16, QChar(u' '));
    struct Case {
        bool lines, points;
        int from;     // the pointer lies `along` the way from point `from` to the next,
        double along; // at the height of point `level` (stairs) or on the segment (lines)
        int level;
        QPoint nudge; // pixels off that place
        QString time, value;
    } const cases[] = {
        // The stair of 08:00-08:15 at 1, of 08:15-08:30 at 2, of 08:30-08:45 at 3.
        {false, false, 0, 0.5, 1, {}, QStringLiteral("08:15 01.12.2026"), QStringLiteral("1")},
        {false, false, 1, 0.85, 2, {}, QStringLiteral("08:30 01.12.2026"), QStringLiteral("2")},
        {false, false, 2, 0.5, 3, {}, QStringLiteral("08:45 01.12.2026"), QStringLiteral("3")},
        // Not at the height of the period before.
        {false, false, 2, 0.5, 2, {}, none, none},
        {false, false, 3, 0.5, 3, {}, none, none},
        // The riser at 08:45 and the marker there.
        {false, false, 3, 0, 3, {-2, -2}, QStringLiteral("08:45 01.12.2026"), QStringLiteral("3")},
        {false, true, 3, 0, 3, {-2, -2}, QStringLiteral("08:45 01.12.2026"), QStringLiteral("3")},
        // Lines: the segment from (08:30, 2), from (08:15, 1), and up to (08:30, 2) beside
        // its marker.
        {true, false, 2, 0.6, -1, {}, QStringLiteral("08:30 01.12.2026"), QStringLiteral("2")},
        {true, false, 1, 0.1, -1, {}, QStringLiteral("08:15 01.12.2026"), QStringLiteral("1")},
        {true, false, 2, 0, -1, {-3, 2}, QStringLiteral("08:15 01.12.2026"), QStringLiteral("1")},
        {true, true, 2, 0, -1, {-3, 2}, QStringLiteral("08:30 01.12.2026"), QStringLiteral("2")},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.from) + " " + std::to_string(t.along) +
                     (t.lines ? " lines" : " stairs") + (t.points ? " with markers" : ""));
        w_.cbStairs->setChecked(t.lines);
        w_.cbPoints->setChecked(t.points);
        w_.cbStairsClick();
        const QPoint a = pixelOf(1, t.from);
        const QPoint b = t.from + 1 < 5 ? pixelOf(1, t.from + 1) : a;
        const int y = t.lines ? a.y() + static_cast<int>(std::lround(t.along * (b.y() - a.y())))
                              : pixelOf(1, t.level).y();
        const QPoint at =
            QPoint(a.x() + static_cast<int>(std::lround(t.along * (b.x() - a.x()))), y) + t.nudge;
        w_.Chart1MouseMove(false, at.x(), at.y());
        EXPECT_EQ(w_.lblCurrX->text(), t.time);
        EXPECT_EQ(w_.lblCurrY->text(), t.value);
    }
}

TEST_F(FrmGraphOutTest, EveryNewChartStartsFromItsOwnValueRangeAndValueLabels) {
    // A file chart of "Доступно СЛ" (10 trunks).
    openFromMemory(model_);
    tick(w_.cklbParamList, 0, true);
    tick(w_.cklbParamList, 1, false);
    EXPECT_DOUBLE_EQ(w_.chart().valueShown().max, 1.03 * 10);
    w_.done(0);
    // Then the database chart of "Занятость на 1 СЛ", peaking at 1.
    openFromDatabase();
    EXPECT_EQ(w_.chart().valueShown(), (AxisRange{0, 1.03 * 1}));
    // A zoomed value axis and another job's larger values: "Показать" starts afresh.
    const PlotRect plot = w_.chart().plotRect();
    w_.Chart1MouseDown(Qt::LeftButton, false, plot.left - 5, (plot.top + plot.bottom) / 2);
    ASSERT_GT(w_.chart().valueShown().min, 0);
    w_.cbORJChange(1);
    // With "Показывать значения" ticked, every series shown after the reload has its
    // labels, the ones ticked later too.
    w_.cbShowMarks->click();
    w_.btnShowGraph->click();
    EXPECT_EQ(w_.chart().valueShown(), (AxisRange{0, 1.03 * 11}));
    tick(w_.cklbTkgList, 1, true);
    tick(w_.cklbTkgList, 2, true);
    ASSERT_EQ(w_.selection()->activeSeries().size(), 3u);
    for (int series : w_.selection()->activeSeries())
        EXPECT_TRUE(w_.selection()->marks[static_cast<std::size_t>(series)]) << series;
    EXPECT_EQ(w_.chart().valueShown(), (AxisRange{0, 1.03 * 13}));
}

// Presses and double clicks as the desktop delivers them: the second press of a double
// click comes as a double click alone.
TEST_F(FrmGraphOutTest, ADoubleClickOnAnAxisZoomsTwiceAndOnASeriesChoosesItsColour) {
    const M_ORJ_List model = fourPeriods();
    openFromMemory(model);
    int colourDialogs = 0;
    w_.chooseColour = [&](const QColor&) -> std::optional<QColor> {
        ++colourDialogs;
        return std::nullopt;
    };
    // Left button events in the order the desktop sends them.
    const auto send = [&](QPoint at, std::initializer_list<QEvent::Type> types) {
        for (QEvent::Type type : types) {
            const Qt::MouseButton button =
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
            QMouseEvent e(type, QPointF(at), w_.Chart1->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
            QApplication::sendEvent(w_.Chart1, &e);
        }
    };
    using E = QEvent;
    const auto press = [&](QPoint at) { send(at, {E::MouseButtonPress, E::MouseButtonRelease}); };
    const auto twoSlowPresses = [&](QPoint at) {
        send(at, {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonPress,
                  E::MouseButtonRelease});
    };
    const auto doubleClick = [&](QPoint at) {
        send(at, {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonDblClick,
                  E::MouseButtonRelease});
    };
    const PlotRect plot = w_.chart().plotRect();
    struct Case {
        bool valueAxis;
        QPoint at;
    } const axes[] = {
        {true, {plot.left - 5, plot.top + (plot.bottom - plot.top) / 4}},
        {false, {plot.left + (plot.right - plot.left) / 3, plot.bottom + 5}},
    };
    for (const Case& t : axes) {
        const auto shown = [&] {
            return t.valueAxis ? w_.chart().valueShown() : w_.chart().timeShown();
        };
        w_.btnUnZoom->click();
        const AxisRange before = shown();
        press(t.at);
        const AxisRange once = shown();
        w_.btnUnZoom->click();
        twoSlowPresses(t.at);
        const AxisRange slow = shown();
        w_.btnUnZoom->click();
        ASSERT_EQ(shown(), before);
        doubleClick(t.at);
        const AxisRange quick = shown();
        EXPECT_NEAR(quick.min, slow.min, 1e-9 * (1 + std::abs(slow.min))) << t.valueAxis;
        EXPECT_NEAR(quick.max, slow.max, 1e-9 * (1 + std::abs(slow.max))) << t.valueAxis;
        EXPECT_LT(quick.max - quick.min, 0.9 * (once.max - once.min)) << t.valueAxis;
    }
    EXPECT_EQ(colourDialogs, 0);
    w_.btnUnZoom->click();
    // On a series: the colour dialog, once, and no zoom.
    const QPoint on((pixelOf(1, 2).x() + pixelOf(1, 3).x()) / 2, pixelOf(1, 3).y());
    const AxisRange values = w_.chart().valueShown();
    send(on, {E::MouseMove});
    doubleClick(on);
    EXPECT_EQ(colourDialogs, 1);
    EXPECT_EQ(w_.chart().valueShown(), values);
}

// Beside the axis clicks, the wheel zooms around the pointer (the time axis; the value
// axis with Ctrl or over it) and a left drag over the plot zooms into its rectangle;
// "Убрать увеличение" undoes them all.
TEST_F(FrmGraphOutTest, TheWheelAndARectangleZoomAndUnzoomUndoesThem) {
    const M_ORJ_List model = fourPeriods();
    openFromMemory(model);
    const PlotRect plot = w_.chart().plotRect();
    const auto timeAt = [&](int x) {
        return GraphChart::toDays(w_.Chart1->xAxis->pixelToCoord(x));
    };
    const auto valueAt = [&](int y) { return w_.Chart1->yAxis->pixelToCoord(y); };
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), w_.Chart1->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w_.Chart1, &e);
    };
    enum class Act { Wheel, CtrlWheel, Drag };
    const QPoint middle((plot.left + 2 * plot.right) / 3, (2 * plot.top + plot.bottom) / 3);
    const QPoint valueAxis(plot.left - 5, middle.y());
    const QPoint corner(plot.left + (plot.right - plot.left) / 4, plot.bottom - 30);
    struct Case {
        const char* what;
        Act act;
        QPoint at, to;
        int notches;
        bool time, value; // which axis zooms
    } const cases[] = {
        {"wheel over the plot", Act::Wheel, middle, {}, 1, true, false},
        {"two notches", Act::Wheel, middle, {}, 2, true, false},
        {"Ctrl+wheel", Act::CtrlWheel, middle, {}, 1, false, true},
        {"wheel over the value axis", Act::Wheel, valueAxis, {}, 1, false, true},
        {"wheel out of the full view", Act::Wheel, middle, {}, -1, false, false},
        {"rectangle", Act::Drag, corner, middle, 0, true, true},
        {"rectangle dragged back past the plot", Act::Drag, middle, {0, 0}, 0, true, true},
        {"flat rectangle", Act::Drag, corner, {middle.x(), corner.y() + 3}, 0, true, false},
        {"click", Act::Drag, middle, middle, 0, false, false},
    };
    w_.btnUnZoom->click();
    const AxisRange fullTime = w_.chart().timeShown();
    const AxisRange fullValue = w_.chart().valueShown();
    ASSERT_GT(fullTime.max, fullTime.min);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const double timeThere = timeAt(t.at.x()), valueThere = valueAt(t.at.y());
        if (t.act == Act::Drag) {
            const QPoint to(std::clamp(t.to.x(), plot.left, plot.right),
                            std::clamp(t.to.y(), plot.top, plot.bottom));
            const double timeTo = timeAt(to.x()), valueTo = valueAt(to.y());
            mouse(QEvent::MouseButtonPress, t.at, Qt::LeftButton);
            mouse(QEvent::MouseMove, t.to, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, t.to, Qt::NoButton);
            if (t.time) {
                EXPECT_NEAR(w_.chart().timeShown().min, std::min(timeThere, timeTo), 1e-9);
                EXPECT_NEAR(w_.chart().timeShown().max, std::max(timeThere, timeTo), 1e-9);
            }
            if (t.value) {
                EXPECT_NEAR(w_.chart().valueShown().min, std::min(valueThere, valueTo), 1e-9);
                EXPECT_NEAR(w_.chart().valueShown().max, std::max(valueThere, valueTo), 1e-9);
            }
        } else {
            QWheelEvent wheel(QPointF(t.at), w_.Chart1->mapToGlobal(QPointF(t.at)), QPoint(),
                              QPoint(0, 120 * t.notches), Qt::NoButton,
                              t.act == Act::CtrlWheel ? Qt::ControlModifier : Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w_.Chart1, &wheel);
            const double share = std::pow(0.8, t.notches);
            if (t.time) { // the time under the pointer stays under it
                EXPECT_NEAR(timeAt(t.at.x()), timeThere, 1e-6);
                const AxisRange r = w_.chart().timeShown();
                EXPECT_NEAR(r.max - r.min, share * (fullTime.max - fullTime.min), 1e-9);
            }
            if (t.value) {
                EXPECT_NEAR(valueAt(t.at.y()), valueThere, 1e-6);
                const AxisRange r = w_.chart().valueShown();
                EXPECT_NEAR(r.max - r.min, share * (fullValue.max - fullValue.min), 1e-9);
            }
        }
        if (!t.time) {
            EXPECT_EQ(w_.chart().timeShown(), fullTime);
        }
        if (!t.value) {
            EXPECT_EQ(w_.chart().valueShown(), fullValue);
        }
        EXPECT_FALSE(w_.Chart1->findChild<QRubberBand*>()->isVisible());
        w_.btnUnZoom->click();
        EXPECT_EQ(w_.chart().timeShown(), fullTime);
        EXPECT_EQ(w_.chart().valueShown(), fullValue);
    }
}

// One trunk group over `days` days of output periods of `minutes`.
M_ORJ_List periodsOver(int days, int minutes) {
    ModelBuilder b;
    M_ORJ& job = b.job(1);
    for (int day = 1; day <= days; ++day) {
        M_Record_Period& period = b.period(job, day);
        for (int start = 0; start < 1440; start += minutes) {
            const int end = std::min(start + minutes, 1439); // midnight is 23:59
            b.og(period, 7, start / 60, start % 60, end / 60, end % 60, 1 + (start / 60) % 5);
        }
    }
    return std::move(b.model);
}

// Value labels stay inside the plot, also of points beyond a zoomed value axis, and over
// 14 days of quarter hours each stands clear of the one before.
TEST_F(FrmGraphOutTest, ValueLabelsStayInThePlotAndApart) {
    GraphDatabase stored(periodsOver(14, 15));
    TfrmGraphOut w(stored.dm(), prompts_, hints_, cursors_);
    stored.dm().tblMeas.open();
    w.setDatabaseSource(palette_);
    w.show();
    w.FormActivate();
    w.cbDateTo->setCurrentIndex(w.cbDateTo->count() - 1);
    w.btnShowGraph->click();
    ASSERT_EQ(w.content().pointCount(1), std::size_t{14 * 97});
    const PlotRect plot = w.chart().plotRect();
    for (int k = 0; k < 3; ++k) // zoom in near the top: the highest points fall outside
        w.Chart1MouseDown(Qt::LeftButton, false, plot.left - 5, plot.top + 2);
    w.Chart1->replot();
    const QImage plain = w.Chart1->grab().toImage();
    w.cbShowMarks->click();
    w.Chart1->replot();
    const QImage labelled = w.Chart1->grab().toImage();
    const QRect inside = w.Chart1->axisRect()->rect();
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != labelled.pixel(x, y))
                ++(inside.adjusted(-1, -1, 1, 1).contains(x, y) ? changedInside : changedOutside);
    EXPECT_EQ(changedOutside, 0) << "labels over the title or the axes";
    EXPECT_GT(changedInside, 0);
    const std::vector<QRectF>& boxes = w.chart().valueLabelBoxes();
    ASSERT_GT(boxes.size(), 10u);
    EXPECT_LT(boxes.size(), w.content().pointCount(1) / 4);
    for (std::size_t k = 1; k < boxes.size(); ++k)
        EXPECT_FALSE(boxes[k].intersects(boxes[k - 1])) << k;
}

TEST_F(FrmGraphOutTest, TimeLabelsStandApartAtTheSmallestUsualStep) {
    const long long usualMinutes[] = {1,   2,   3,   5,   10,   15,   20,   30,    60,   120,
                                      180, 240, 360, 720, 1440, 2880, 4320, 10080, 20160};
    struct Case {
        int days, minutes;
    } const cases[] = {{1, 15}, {1, 60}, {28, 15}, {28, 60}};
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.minutes) + " minutes over " + std::to_string(t.days) +
                     " days");
        const M_ORJ_List model = periodsOver(t.days, t.minutes);
        openFromMemory(model);
        w_.Chart1->replot();
        const QCPAxis& axis = *w_.Chart1->xAxis;
        const QVector<double> ticks = axis.tickVector();
        ASSERT_GE(ticks.size(), 2);
        const double stepSeconds = ticks[1] - ticks[0];
        const long long step = std::llround(stepSeconds / 60);
        // A usual step, a multiple of the output period, at multiples of it from midnight.
        EXPECT_NE(std::find(std::begin(usualMinutes), std::end(usualMinutes), step),
                  std::end(usualMinutes))
            << step;
        EXPECT_EQ(step % t.minutes, 0) << step;
        const double firstMidnight = GraphChart::toKey(encodeDate(2026, 12, 1));
        for (double tick : ticks)
            EXPECT_EQ(std::llround(tick - firstMidnight) % (step * 60), 0) << tick;
        // The labels, measured in the axis font, stand apart; with the next smaller usual
        // multiple of the period they would not.
        const QFontMetrics metrics(axis.tickLabelFont());
        int widest = 0;
        for (const QString& label : axis.tickVectorLabels())
            for (const QString& line : label.split(QChar(u'\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
        const double pixelsPerSecond =
            w_.Chart1->axisRect()->width() / (axis.range().upper - axis.range().lower);
        EXPECT_GT(stepSeconds * pixelsPerSecond, widest);
        for (const long long smaller : usualMinutes) {
            if (smaller < step && smaller % t.minutes == 0) {
                EXPECT_LT(static_cast<double>(smaller) * 60 * pixelsPerSecond, widest + 8)
                    << smaller;
            }
        }
        w_.done(0);
    }
}

// A filter of the application standing for the program's input hook.
class KeyHook : public QObject {
public:
    explicit KeyHook(TfrmGraphOut& w) : w_(w) { qApp->installEventFilter(this); }
    ~KeyHook() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return w_.AppMessage(receiver, event);
    }
    TfrmGraphOut& w_;
};

// The search field over the trunk group lists shows the entries whose text holds what is
// typed; Home and End jump to the first and the last entry shown. Other keys still reach no
// list.
TEST_F(FrmGraphOutTest, TheTrunkGroupSearchFiltersAsYouTypeAndHomeAndEndJump) {
    ModelBuilder b;
    M_Record_Period& day = b.period(b.job(1), 1);
    for (int id : {1100, 1201, 1210, 2100, 3100})
        b.og(day, id, 8, 0, 8, 15, 1);
    openFromMemory(b.model);
    KeyHook hook(w_);
    QApplication::setActiveWindow(&w_);
    ASSERT_EQ(QApplication::activeWindow(), &w_);
    const auto type = [&](QWidget* to, int key, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &up);
    };
    const auto shown = [&](const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            if (!list->isRowHidden(i))
                texts << list->item(i)->text();
        return texts;
    };
    w_.edTkgSearch->setFocus();
    struct Case {
        QString typed;
        QStringList shown;
    } const cases[] = {
        {QStringLiteral("1"),
         {QStringLiteral("1100 (OG)"), QStringLiteral("1201 (OG)"), QStringLiteral("1210 (OG)"),
          QStringLiteral("2100 (OG)"), QStringLiteral("3100 (OG)")}},
        {QStringLiteral("12"), {QStringLiteral("1201 (OG)"), QStringLiteral("1210 (OG)")}},
        {QStringLiteral("121"), {QStringLiteral("1210 (OG)")}},
    };
    QString typed;
    for (const Case& t : cases) {
        const QString next = t.typed.mid(typed.size());
        for (const QChar c : next)
            type(w_.edTkgSearch, Qt::Key_0 + c.digitValue(), QString(c));
        typed = t.typed;
        EXPECT_EQ(w_.edTkgSearch->text(), t.typed);
        EXPECT_EQ(shown(w_.cklbTkgList), t.shown) << t.typed.toStdString();
        EXPECT_EQ(shown(w_.lbTkgList), t.shown) << t.typed.toStdString();
    }
    type(w_.edTkgSearch, Qt::Key_Backspace);
    type(w_.edTkgSearch, Qt::Key_Backspace);
    type(w_.edTkgSearch, Qt::Key_0, QStringLiteral("0"));
    EXPECT_EQ(shown(w_.cklbTkgList),
              (QStringList{QStringLiteral("1100 (OG)"), QStringLiteral("1210 (OG)"),
                           QStringLiteral("2100 (OG)"), QStringLiteral("3100 (OG)")}));
    // Home and End in the list shown (mode A: the choice follows).
    tick(w_.cklbParamList, 3, true);
    w_.lbTkgList->setFocus();
    type(w_.lbTkgList, Qt::Key_End);
    EXPECT_EQ(w_.lbTkgList->currentItem()->text(), QStringLiteral("3100 (OG)"));
    EXPECT_EQ(w_.chart().title(), QStringLiteral("3100 (OG)"));
    type(w_.lbTkgList, Qt::Key_Home);
    EXPECT_EQ(w_.lbTkgList->currentItem()->text(), QStringLiteral("1100 (OG)"));
    type(w_.lbTkgList, Qt::Key_Down);
    EXPECT_EQ(w_.lbTkgList->currentItem()->text(), QStringLiteral("1100 (OG)"));
    // Esc in the field still closes the window.
    w_.edTkgSearch->setFocus();
    type(w_.edTkgSearch, Qt::Key_Escape);
    EXPECT_FALSE(w_.isVisible());
}

TEST_F(FrmGraphOutTest, F1OpensTheHelpAndEscClosesTheWindow) {
    openFromMemory(model_);
    KeyHook hook(w_);
    QApplication::setActiveWindow(&w_);
    ASSERT_EQ(QApplication::activeWindow(), &w_);
    const auto press = [&](QWidget* to, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(to, &up);
    };
    // The topic of the control with the focus, the window's by default.
    w_.cklbTkgList->setFocus();
    press(w_.cklbTkgList, Qt::Key_F1);
    w_.Chart1->setFocus();
    press(w_.Chart1, Qt::Key_F1);
    EXPECT_EQ(prompts_.helpShown(), (std::vector<int>{60, 45}));
    // Other keys still reach no control.
    w_.cklbTkgList->setFocus();
    press(w_.cklbTkgList, Qt::Key_Space);
    EXPECT_EQ(ticked(w_.cklbTkgList), QStringList{QStringLiteral("100 (OG)")});
    EXPECT_TRUE(w_.isVisible());
    // Esc in the chart's menu closes the menu alone.
    const PlotRect plot = w_.chart().plotRect();
    w_.Chart1MouseDown(Qt::RightButton, false, plot.left + 20, plot.top + 20);
    w_.Chart1MouseUp(Qt::RightButton);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    press(menu, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(w_.isVisible());
    press(w_.cklbTkgList, Qt::Key_Escape);
    EXPECT_FALSE(w_.isVisible());
    EXPECT_EQ(w_.cklbTkgList->count(), 0); // closed as by its close button
}

// The series stand out on the window's face: the back wall lets it show through.
TEST_F(FrmGraphOutTest, TheBackWallIsTransparentOnScreenAndInFiles) {
    openFromMemory(model_);
    tick(w_.cklbParamList, 0, true); // series 0, "Доступно СЛ"
    tick(w_.cklbParamList, 1, false);
    w_.UpDown1Up->click(); // two pixels wide: one row of it wholly white
    const QColor line = GraphChart::colourOf(w_.content().colours[0]);
    const QColor face = w_.palette().color(QPalette::Window);
    ASSERT_NE(face, QColor(Qt::white));
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    for (int depth : {0, 10}) {
        SCOPED_TRACE(depth);
        while (w_.lbl3D->text() != QStringLiteral("3D: %1%").arg(depth))
            w_.UpDown2Up->click();
        w_.Chart1->replot();
        prompts_.chooseFileNext(png);
        w_.saveChartAs(false);
        const QImage images[] = {w_.Chart1->grab().toImage(), QImage(png)};
        QCPGraph* graph = w_.chart().graphOf(0);
        const QPointF mid =
            graph->coordsToPixels((graph->data()->at(0)->key + graph->data()->at(1)->key) / 2, 10);
        const QRect front = w_.Chart1->axisRect()->rect();
        const int dx = front.width() * depth / 100;
        const int dy = front.height() * depth / 100;
        const QRect backWall = front.translated(dx, -dy);
        for (const QImage& image : images) {
            ASSERT_EQ(image.size(), w_.Chart1->size());
            bool drawn = false;
            for (int y = static_cast<int>(mid.y()) - 2; y <= static_cast<int>(mid.y()) + 2; ++y)
                drawn = drawn || QColor(image.pixel(static_cast<int>(mid.x()), y)) == line;
            EXPECT_TRUE(drawn);
            // Between the lines, inside the plot and on its back wall: the face.
            EXPECT_EQ(mostFrequentColour(image, front), face);
            if (depth > 0) {
                const QRect rightOfFront(QPoint(front.right() + 2, backWall.top() + 2),
                                         QPoint(backWall.right() - 2, backWall.bottom() - 2));
                EXPECT_EQ(mostFrequentColour(image, rightOfFront), face);
            }
        }
    }
}

// The 3D depth stays right of and above the front of the plot, inside the plot's part
// of the chart: never over the title or the legend, never past the chart's edge.
TEST_F(FrmGraphOutTest, TheDepthStaysInsideThePlotArea) {
    openFromMemory(model_);
    for (int i = 0; i < 10; ++i)
        w_.UpDown2Up->click();
    ASSERT_EQ(w_.lbl3D->text(), QStringLiteral("3D: 50%"));
    w_.Chart1->replot();
    QCPAxisRect& rect = *w_.Chart1->axisRect();
    const QRect front = rect.rect();
    const QRect depth = front.adjusted(0, -front.height() / 2, front.width() / 2, 0);
    EXPECT_TRUE(rect.outerRect().contains(depth));
    EXPECT_TRUE(w_.Chart1->rect().contains(depth));
    EXPECT_FALSE(depth.intersects(w_.Chart1->legend->outerRect()));
    EXPECT_FALSE(depth.intersects(w_.Chart1->plotLayout()->element(0, 0)->outerRect()));
    // Back to two dimensions, the front has its whole place again.
    for (int i = 0; i < 10; ++i)
        w_.UpDown2Down->click();
    w_.Chart1->replot();
    EXPECT_GT(rect.rect().width(), front.width() * 3 / 2 - 2);
}

TEST_F(FrmGraphOutTest, TheWindowResizesWithItsControlsAtTheirEdges) {
    EXPECT_TRUE(w_.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    openFromMemory(model_);
    struct Place {
        QWidget* control;
        QRect geometry;
    };
    std::vector<Place> before;
    for (QWidget* c : w_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        before.push_back({c, c->geometry()});
    const int plotWidth = w_.Chart1->axisRect()->width();
    const QSize grown(1100, 700);
    w_.resize(grown);
    QApplication::processEvents();
    const int dx = grown.width() - 778;
    const int dy = grown.height() - 445;
    struct Expected {
        QWidget* control;
        int moveX, moveY, growX, growY;
    } const cases[] = {
        {w_.Chart1, 0, 0, dx, dy},       {w_.cklbParamList, 0, 0, 0, 0},
        {w_.cklbTkgList, 0, 0, 0, dy},   {w_.cbShowMarks, 0, dy, 0, 0},
        {w_.Panel1, 0, dy, 0, 0},        {w_.grbDateFilter, 0, dy, 0, 0},
        {w_.grbCurrPoint, dx, dy, 0, 0}, {w_.btnPrint, dx, dy, 0, 0},
        {w_.btnHelp, dx, dy, 0, 0},
    };
    for (const Expected& t : cases) {
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const Place& p) { return p.control == t.control; });
        ASSERT_NE(was, before.end());
        const QRect g = was->geometry;
        EXPECT_EQ(t.control->geometry(), QRect(g.x() + t.moveX, g.y() + t.moveY,
                                               g.width() + t.growX, g.height() + t.growY))
            << t.control->metaObject()->className();
    }
    w_.Chart1->replot();
    EXPECT_GE(w_.Chart1->axisRect()->width(), plotWidth + dx - 40); // the plot grows
    // Every showing opens at the design size again, in the middle of the screen.
    QSize opened;
    QTimer::singleShot(0, &w_, [&] {
        opened = w_.size();
        w_.done(0);
    });
    w_.showFromMemory(model_, noNames_, palette_);
    EXPECT_EQ(opened, QSize(778, 445));
}

QAction* menuAction(const QWidget& w, const QString& text) {
    for (QAction* action : w.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The starts and ends of the busy-hour bands on the chart, in days.
std::vector<std::pair<double, double>> bandsOn(const QCustomPlot& plot) {
    std::vector<std::pair<double, double>> found;
    for (int i = 0; i < plot.itemCount(); ++i)
        if (auto* rect = qobject_cast<QCPItemRect*>(plot.item(i)))
            found.emplace_back(GraphChart::toDays(rect->topLeft->coords().x()),
                               GraphChart::toDays(rect->bottomRight->coords().x()));
    return found;
}

// The chart menu marks the hour busiest on average of the one trunk group shown, on every
// day of the content shown, whatever the job and date boxes say by now; every change of
// what is shown takes the band away.
TEST_F(FrmGraphOutTest, TheBusyHourBandMarksTheShownTrunkGroupUntilTheChartChanges) {
    ModelBuilder b;
    M_ORJ& job = b.job(5);
    // Whole days of hours (only whole days count). Trunk group 100: 10:00 averages 4 E,
    // 9:00 3.5 E; trunk group 101: 8:00.
    const int values[2][4] = {{1, 5, 2, 1}, {1, 2, 6, 1}};
    const auto hourOf = [&](M_Record_Period& period, int id, const auto& value) {
        for (int hour = 0; hour < 24; ++hour)
            b.og(period, id, hour, 0, hour == 23 ? 23 : hour + 1, hour == 23 ? 59 : 0, value(hour));
    };
    for (int day = 0; day < 2; ++day) {
        M_Record_Period& period = b.period(job, day + 1);
        hourOf(period, 100,
               [&](int hour) { return hour >= 8 && hour < 12 ? values[day][hour - 8] : 1; });
        hourOf(period, 101, [](int hour) { return hour == 8 ? 7 : 1; });
    }
    M_Record_Period& other = b.period(b.job(6, 3), 3); // another job: 11:00
    hourOf(other, 200, [](int hour) { return hour == 11 ? 9 : 1; });
    GraphDatabase stored(b.model);
    TfrmGraphOut w(stored.dm(), prompts_, hints_, cursors_);
    stored.dm().tblMeas.open();
    w.setDatabaseSource(palette_);
    w.show();
    w.FormActivate();
    QAction* mark = menuAction(w, busyHourBandAction);
    QAction* unmark = menuAction(w, QStringLiteral("Убрать отметку ЧНН"));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(unmark, nullptr);
    // "Показать" keeps the ticks: back to those of the first load, trunk group 100 with
    // "Занятость на 1 СЛ".
    const auto showBothDays = [&] {
        w.cbORJChange(0);
        w.cbDateTo->setCurrentIndex(1);
        w.btnShowGraph->click();
        for (int p = 0; p < 9 && w.selection()->mode() == 'A'; ++p)
            if (p != 1 && w.selection()->paramTicked[static_cast<std::size_t>(p)])
                w.cklbParamList->item(p)->setCheckState(Qt::Unchecked);
        for (int i = 1; i < w.cklbTkgList->count() && w.selection()->mode() == 'C'; ++i)
            w.cklbTkgList->item(i)->setCheckState(Qt::Unchecked);
        ASSERT_EQ(w.selection()->activeSeries(), std::vector<int>{1});
    };
    const std::vector<std::pair<double, double>> tenOClock{{at(1, 10, 0), at(1, 11, 0)},
                                                           {at(2, 10, 0), at(2, 11, 0)}};
    const auto near = [](const std::vector<std::pair<double, double>>& found,
                         const std::vector<std::pair<double, double>>& expected) {
        if (found.size() != expected.size())
            return false;
        for (std::size_t k = 0; k < found.size(); ++k)
            if (std::abs(found[k].first - expected[k].first) > 1e-9 ||
                std::abs(found[k].second - expected[k].second) > 1e-9)
                return false;
        return true;
    };

    // Mode B, one trunk group: marked, once however often asked.
    showBothDays();
    EXPECT_TRUE(mark->isEnabled());
    EXPECT_FALSE(unmark->isEnabled());
    mark->trigger();
    mark->trigger();
    EXPECT_TRUE(near(bandsOn(*w.Chart1), tenOClock));
    EXPECT_TRUE(unmark->isEnabled());
    // The boxes now name another job, not yet shown: the band is still the chart's own.
    w.cbORJChange(1);
    mark->trigger();
    EXPECT_TRUE(near(bandsOn(*w.Chart1), tenOClock));

    struct Change {
        const char* what;
        std::function<void()> make;
        bool markable; // afterwards
    } const changes[] = {
        {"another parameter ticked (mode A)",
         [&] { w.cklbParamList->item(3)->setCheckState(Qt::Checked); }, true},
        {"another trunk group ticked (mode C)",
         [&] { w.cklbTkgList->item(1)->setCheckState(Qt::Checked); }, false},
        {"the parameter unticked", [&] { w.cklbParamList->item(1)->setCheckState(Qt::Unchecked); },
         false},
        {"\"Показать\" with other dates",
         [&] {
             w.cbDateTo->setCurrentIndex(0);
             w.btnShowGraph->click();
         },
         true},
        {"\"Убрать отметку ЧНН\"", [&] { unmark->trigger(); }, true},
        {"closed and opened again",
         [&] {
             w.done(0);
             w.setDatabaseSource(palette_);
             w.show();
             w.FormActivate();
         },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        showBothDays();
        mark->trigger();
        ASSERT_EQ(bandsOn(*w.Chart1).size(), 2u);
        c.make();
        EXPECT_TRUE(bandsOn(*w.Chart1).empty());
        EXPECT_FALSE(unmark->isEnabled());
        EXPECT_EQ(mark->isEnabled(), c.markable);
    }
    // Two trunk groups shown: greyed, with the reason as its hint.
    showBothDays();
    w.cklbTkgList->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(mark->isEnabled());
    EXPECT_EQ(mark->toolTip(), QStringLiteral("ЧНН отмечается, когда показана одна транкгруппа"));
    mark->trigger();
    EXPECT_TRUE(bandsOn(*w.Chart1).empty());
    // Trunk group 101 alone, in mode A: its own hour.
    w.cklbTkgList->item(0)->setCheckState(Qt::Unchecked);
    w.cklbParamList->item(3)->setCheckState(Qt::Checked);
    ASSERT_EQ(w.selection()->mode(), 'A');
    mark->trigger();
    EXPECT_TRUE(near(bandsOn(*w.Chart1), {{at(1, 8, 0), at(1, 9, 0)}, {at(2, 8, 0), at(2, 9, 0)}}));
    EXPECT_TRUE(prompts_.messages().empty()); // nothing refused in a box
    w.done(0);
    // File mode: greyed too.
    openFromMemory(model_);
    QAction* fileMark = menuAction(w_, busyHourBandAction);
    EXPECT_FALSE(fileMark->isEnabled());
    EXPECT_EQ(fileMark->toolTip(), QStringLiteral("ЧНН отмечается на графиках из базы данных"));
}

// A window that asks for it (the network overview) opens on a job, a span and one entry
// shown alone with its busy hour marked; the next showing starts as ever.
TEST_F(FrmGraphOutTest, ADatabaseStartOpensOnItsJobSpanAndEntryWithTheBand) {
    ModelBuilder b;
    M_ORJ& job = b.job(5);
    for (int day = 1; day <= 2; ++day) {
        M_Record_Period& period = b.period(job, day);
        for (const int id : {100, 101})
            for (int hour = 0; hour < 24; ++hour)
                b.og(period, id, hour, 0, hour == 23 ? 23 : hour + 1, hour == 23 ? 59 : 0,
                     id == 101 && hour == 8 ? 7 : 1);
    }
    b.period(b.job(6, 3), 3);
    GraphDatabase stored(b.model);
    const std::vector<StoredJob> jobs = stored.dm().catalogue().jobs();
    TfrmGraphOut w(stored.dm(), prompts_, hints_, cursors_);
    stored.dm().tblMeas.open();
    w.setDatabaseStart({jobs.at(0).measIdx, 0, 1, 1});
    w.setDatabaseSource(palette_);
    w.show();
    w.FormActivate();
    EXPECT_EQ(w.cbORJ->currentIndex(), 0);
    EXPECT_EQ(w.cbDateFrom->currentIndex(), 0);
    EXPECT_EQ(w.cbDateTo->currentIndex(), 1);
    ASSERT_NE(w.selection(), nullptr);
    EXPECT_EQ(w.selection()->shownTrunkGroup(), 1);
    const auto bands = bandsOn(*w.Chart1);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_NEAR(bands[0].first, at(1, 8, 0), 1e-9);
    EXPECT_NEAR(bands[1].second, at(2, 9, 0), 1e-9);
    w.done(0);
    stored.dm().tblMeas.open();
    w.setDatabaseSource(palette_);
    w.show();
    w.FormActivate();
    // Opened again without a start: the job, span and tick shown last (kept within a run),
    // the band gone with the closing.
    EXPECT_EQ(w.cbDateTo->currentIndex(), 1);
    EXPECT_EQ(w.selection()->shownTrunkGroup(), 1);
    EXPECT_TRUE(bandsOn(*w.Chart1).empty());
    w.done(0);
}

} // namespace
} // namespace traxel::test
