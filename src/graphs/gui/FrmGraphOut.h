#pragma once

#include "graphs/ChartMath.h"
#include "graphs/ChartNaming.h"
#include "graphs/GraphContent.h"
#include "graphs/GraphLoad.h"
#include "graphs/GraphSelection.h"
#include "graphs/gui/GraphChart.h"
#include "report/Model.h"
#include "ui/EdgeAnchors.h"

#include <QColor>
#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QPushButton;
class QRubberBand;
class QToolButton;
class QCustomPlot;
class QAction;

namespace traxel {

struct BusyHourBandSource;

class CursorShapes;
class HintRouter;
class Prompts;
class TDataModule1;

// The graph window: the trunk groups and parameters drawn, how they are drawn, and the
// chart explored with the mouse. Its content comes from the report in memory or from one
// stored job over a range of recording dates.
class TfrmGraphOut : public QDialog {
    Q_OBJECT
public:
    TfrmGraphOut(TDataModule1& dataModule, Prompts& prompts, HintRouter& hints,
                 const CursorShapes& cursors, QWidget* parent = nullptr);
    ~TfrmGraphOut() override;

    // Shows the window modally with the report in memory (DBMode false) or a stored job
    // (DBMode true, the Meas table opened by the caller). The colour counter belongs to
    // the caller.
    void showFromMemory(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                        M_My_Palette& SeriesColourIndex);
    void showFromDatabase(M_My_Palette& SeriesColourIndex);
    // The same without the modal loop: the content is made at the next activation.
    void setMemorySource(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                         M_My_Palette& SeriesColourIndex);
    void setDatabaseSource(M_My_Palette& SeriesColourIndex);
    // What the next showing in database mode opens on instead of the first job and its
    // first period: a stored job, its recording periods `fromPeriod` to `toPeriod`, the
    // entry `entry` shown alone and its time-consistent busy hour marked. Taken once.
    struct DatabaseStart {
        int measIdx = 0;
        int fromPeriod = 0;
        int toPeriod = 0;
        int entry = 0;
    };
    void setDatabaseStart(const DatabaseStart& start) { start_ = start; }

    // The keyboard hook: while this window is active no key press or release reaches any
    // control; Shift presses and releases reach this window's key handlers, F1 opens the
    // help topic of the focused control (the window's by default) and Esc closes the
    // window. Keys with Alt, and keys while a menu or drop-down list is open, pass. True
    // marks the event handled.
    bool AppMessage(QObject* receiver, QEvent* event);

    // Closing: the content is released first.
    void done(int result) override;

    // Where the print and colour dialogs come from (tests answer them).
    std::function<bool(QPrinter& printer)> choosePrinter;
    std::function<std::optional<QColor>(const QColor& start)> chooseColour;

    bool DBMode = false;
    int OgTkgCount() const { return content_.OgTkgCount; }
    const GraphContent& content() const { return content_; }
    // The jobs, exchange and days of the content shown: the printed page's heading and the
    // proposed file name say them.
    const ChartSubject& subject() const { return subject_; }
    const GraphSelection* selection() const { return selection_.get(); }
    GraphChart& chart() { return *chart_; }
    // The hint of a control: its tooltip.
    static QString hintOf(const QWidget* widget);

    QLabel* Label2;
    QListWidget* cklbParamList;
    QGroupBox* rgParamList;
    QButtonGroup* rgParamButtons;
    QLabel* Label1;
    QLineEdit* edTkgSearch; // shows the trunk group entries whose text holds what is typed
    QListWidget* cklbTkgList;
    QListWidget* lbTkgList;
    QCustomPlot* Chart1;
    QGroupBox* grbDateFilter;
    QComboBox* cbORJ;
    QComboBox* cbDateFrom;
    QComboBox* cbDateTo;
    QPushButton* btnShowGraph;
    QCheckBox* cbShowMarks;
    QCheckBox* cbStairs;
    QCheckBox* cbPoints;
    QFrame* Panel2;
    QLabel* lblWidth;
    QToolButton* UpDown1Up;
    QToolButton* UpDown1Down;
    QFrame* Panel1;
    QLabel* lbl3D;
    QToolButton* UpDown2Up;
    QToolButton* UpDown2Down;
    QPushButton* btnPrint;
    QPushButton* btnUnZoom;
    QPushButton* btnHelp;
    QGroupBox* grbCurrPoint;
    QLabel* lblObject;
    QLabel* lblCurrX;
    QLabel* lblCurrY;

    // Mouse state.
    bool Panning = false;
    int LastMouseX = 0;
    int LastMouseY = 0;
    PanAnchors pan;
    int PlotWidth = 0;
    int PlotHeight = 0;

public slots:
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    // Hints of the application while this window is active: none goes further.
    void FrmGraphAppEventsHint(const QString& longHint);
    void cklbParamListClickCheck(int p);
    void cklbParamListDblClick();
    void rgParamListClick(int p);
    void lbTkgListClick(int i);
    void cklbTkgListClickCheck(int i);
    void cklbTkgListDblClick();
    void cbShowMarksClick();
    void cbStairsClick();
    void cbPointsClick();
    void UpDown1Click(bool up);
    void UpDown2Click(bool up);
    void Chart1DblClick();
    void btnPrintClick();
    void btnHelpClick();
    void cbORJChange(int index);
    void btnShowGraphClick();
    void BitBtn1Click();
    void Chart1MouseMove(bool shift, int X, int Y);
    void Chart1MouseDown(Qt::MouseButton button, bool shift, int X, int Y);
    void Chart1MouseUp(Qt::MouseButton button);
    // Beside the axis clicks: the wheel zooms the time axis around the pointer (over the
    // value axis, or with Ctrl, the value axis), `steps` notches (positive: in); a left
    // drag over the plot draws a rectangle that the axes zoom into on release.
    void Chart1MouseWheel(bool ctrl, int X, int Y, double steps);
    void Chart1RectangleEnd(int X, int Y);
    void Chart1AfterDraw();
    void FormKeyDown();
    void FormKeyUp();
    // The menu of the chart: "Сохранить как PNG..." and "Сохранить как PDF...", which
    // write what the printer gets.
    void saveChartAs(bool pdf);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createChart();
    void filterTrunkGroups(const QString& text);
    // Whether the keyboard hook lets a key through: typing into the search field, Home
    // and End in the trunk group lists.
    bool keyPasses(const QObject* receiver, const QKeyEvent& key) const;
    void anchorControls();
    void openAtDesignSize();
    // Where the window stood when it was closed last, else its design size in the middle.
    void openAtKeptPlace();
    // The depth label, and the depth box coloured while the chart is three-dimensional.
    void showDepth();
    int helpContextOfFocus() const;
    GraphSelection::MarksState marksState() const;
    void handle(const std::function<void()>& handler);
    void changeSelection(const std::function<void()>& change);
    // Keeps the trunk group lists when asked (a new load that may bring the same entries).
    void contentReset(bool keepLists = false);
    // The trunk group lists for the content's entries: items are made only when the texts
    // differ from those listed.
    void fillTrunkGroupLists();
    void takeContent(GraphContent content);
    void showSelection();
    ChartLook look() const;
    void rescale();
    void databasePreparation();
    void applyJob(const StoredJob& job);
    void setOrjHint();
    ChartSubject memorySubject() const;
    void zoom(bool valueAxis, double c, bool out);
    void scroll(bool valueAxis, double d);
    // What "Убрать увеличение" shows of an axis.
    AxisRange fullView(bool valueAxis) const;
    void setLimits(bool valueAxis, AxisRange limits);
    void readout(int X, int Y);
    BusyHourBandSource bandSource() const;
    // The band's menu items follow what is shown: greyed with a hint where they cannot act.
    void updateBandActions();
    void removeBand();

    TDataModule1& dataModule_;
    Prompts& prompts_;
    HintRouter& hints_;
    const CursorShapes& cursors_;
    const M_ORJ_List* orjList_ = nullptr;
    const M_Tkg_Mnem_List* tkgMnemList_ = nullptr;
    M_My_Palette* palette_ = nullptr;
    bool pendingActivation_ = false;
    std::optional<DatabaseStart> start_;
    bool updating_ = false;

    GraphContent content_;
    std::unique_ptr<GraphSelection> selection_;
    std::unique_ptr<GraphChart> chart_;
    std::vector<StoredJob> jobs_; // as cbORJ lists them
    std::vector<GraphPeriod> periods_;
    int measIdx_ = 0;
    // The job and recording periods of the content shown (the boxes may say others).
    int shownMeasIdx_ = 0;
    std::vector<GraphPeriod> shownDays_;
    ChartSubject subject_;
    // Kept within a run: the ticks of the last content of each mode (by DBMode), the dates
    // last shown of each job and the job shown last.
    std::array<std::optional<SelectionMemory>, 2> keptTicks_;
    using JobKey = std::tuple<int, long long, TDateTime>; // MeasIdx, SeqNbr, Date
    static JobKey keyOf(const StoredJob& job) { return {job.measIdx, job.seqNbr, job.date}; }
    std::map<JobKey, std::pair<TDateTime, TDateTime>> keptDates_;
    std::optional<JobKey> lastJob_;
    QString exchName_;

    int lineWidth_ = 1;
    int depth_ = 0;
    bool scrolledSincePress_ = false;
    // The zoom rectangle while the left button is held over the plot.
    QRubberBand* zoomRectangle_ = nullptr;
    std::optional<QPoint> zoomFrom_;
    QMenu* chartMenu_ = nullptr;
    QAction* markBand_ = nullptr;
    QAction* unmarkBand_ = nullptr;
    EdgeAnchors anchors_;
};

} // namespace traxel
