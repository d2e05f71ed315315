#include "graphs/gui/FrmGraphOut.h"

#include "common/OutputFile.h"
#include "common/Prompts.h"
#include "common/TextForms.h"
#include "graphs/gui/BusyHourBand.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/JobListTexts.h"
#include "ui/Cursors.h"
#include "ui/ErrorBox.h"
#include "ui/Hints.h"
#include "ui/Pictures.h"
#include "ui/UserSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <qcustomplot.h>
#include <utility>

namespace traxel {

namespace {

constexpr int clientWidth = 778;
constexpr int clientHeight = 445;
constexpr int graphWindowHelp = 45;
// The folder a chart file was saved in last, proposed for the next one.
const QString chartFolderKey = QStringLiteral("charts/folder");
// The window's size and place when it was closed last.
const QString geometryKey = QStringLiteral("graphWindow/geometry");

// Controls keep their help context for the help key.
void setHelpContext(QWidget* widget, int context) {
    widget->setProperty("helpContext", context);
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

WindowsColour windowsColour(const QColor& c) {
    return static_cast<WindowsColour>(c.red()) | (static_cast<WindowsColour>(c.green()) << 8) |
           (static_cast<WindowsColour>(c.blue()) << 16);
}

void setChecked(QListWidgetItem* item, bool on) {
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TfrmGraphOut::TfrmGraphOut(TDataModule1& dataModule, Prompts& prompts, HintRouter& hints,
                           const CursorShapes& cursors, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dataModule_(dataModule), prompts_(prompts), hints_(hints), cursors_(cursors),
      anchors_(QSize(clientWidth, clientHeight)) {
    setObjectName(QStringLiteral("frmGraphOut"));
    setWindowTitle(QStringLiteral("Traxel 2.0    Окно работы с графиками"));
    // It opens at its design size, the smallest at which every control has its room; the
    // chart grows with the window.
    setMinimumSize(clientWidth, clientHeight);
    resize(clientWidth, clientHeight);
    setHelpContext(this, graphWindowHelp);
    createControls();
    createChart();
    anchorControls();
    openAtDesignSize();
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    chooseColour = [this](const QColor& start) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(start, this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    contentReset();
}

TfrmGraphOut::~TfrmGraphOut() {
    hints_.giveBack(this);
}

void TfrmGraphOut::anchorControls() {
    using E = EdgeAnchors;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label2, cklbParamList, rgParamList, Label1, edTkgSearch})
        anchors_.add(w, E::Left | E::Top);
    // The trunk group lists grow downwards: long lists show more entries.
    for (QWidget* w : std::initializer_list<QWidget*>{cklbTkgList, lbTkgList})
        anchors_.add(w, E::Left | E::Top | E::Bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{cbShowMarks, cbStairs, cbPoints, Panel2,
                                                      Panel1, grbDateFilter})
        anchors_.add(w, E::Left | E::Bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{grbCurrPoint, btnPrint, btnUnZoom, btnHelp})
        anchors_.add(w, E::Right | E::Bottom);
    anchors_.add(Chart1, E::Left | E::Top | E::Right | E::Bottom);
}

void TfrmGraphOut::openAtDesignSize() {
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    resize(clientWidth, clientHeight);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmGraphOut::openAtKeptPlace() {
    const QByteArray kept = userSettings().value(geometryKey).toByteArray();
    if (kept.isEmpty() || !restoreGeometry(kept))
        openAtDesignSize();
}

void TfrmGraphOut::showDepth() {
    lbl3D->setText(depthText(depth_));
    // A depth kept from an earlier showing is seen at once: the box stands out.
    const bool deep = depth_ > 0;
    QPalette look = palette();
    if (deep)
        look.setColor(QPalette::Window, QColor(255, 214, 112));
    Panel1->setPalette(look);
    Panel1->setAutoFillBackground(deep);
    QFont font = lbl3D->font();
    font.setBold(deep);
    lbl3D->setFont(font);
}

void TfrmGraphOut::resizeEvent(QResizeEvent* e) {
    anchors_.place(size());
    QDialog::resizeEvent(e);
}

QString TfrmGraphOut::hintOf(const QWidget* widget) {
    return widget->toolTip();
}

void TfrmGraphOut::handle(const std::function<void()>& handler) {
    if (updating_)
        return;
    runHandler(prompts_, handler);
}

void TfrmGraphOut::createControls() {
    Label2 = boldLabel(QStringLiteral("Параметры:"), this);
    Label2->setGeometry(6, 2, 190, 16);
    cklbParamList = new QListWidget(this);
    cklbParamList->setGeometry(4, 18, 192, 146);
    rgParamList = new QGroupBox(this);
    rgParamList->setGeometry(4, 18, 192, 146);
    rgParamButtons = new QButtonGroup(this);
    for (int p = 0; p < ogParamCount; ++p) {
        auto* item = new QListWidgetItem(paramCaptions()[p], cklbParamList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        auto* radio = new QRadioButton(paramCaptions()[p], rgParamList);
        radio->setGeometry(6, 2 + 16 * p, 180, 16);
        rgParamButtons->addButton(radio, p);
    }
    setHint(cklbParamList, QStringLiteral("Отметьте параметры, которые необходимо отобразить"));
    setHint(rgParamList, QStringLiteral("Отметьте параметр, который необходимо отобразить"));
    setHelpContext(cklbParamList, 55);
    setHelpContext(rgParamList, 55);

    Label1 = boldLabel(QStringLiteral("Транкгруппы:"), this);
    Label1->setGeometry(6, 166, 190, 16);
    edTkgSearch = new QLineEdit(this);
    edTkgSearch->setGeometry(4, 182, 192, 22);
    edTkgSearch->setPlaceholderText(QStringLiteral("Поиск"));
    edTkgSearch->setClearButtonEnabled(true);
    setHint(edTkgSearch, QStringLiteral("Показать только транкгруппы, в имени которых есть "
                                        "набранный текст"));
    setHelpContext(edTkgSearch, 60);
    cklbTkgList = new QListWidget(this);
    cklbTkgList->setGeometry(4, 206, 192, 156);
    lbTkgList = new QListWidget(this);
    lbTkgList->setGeometry(4, 206, 192, 156);
    lbTkgList->setSelectionMode(QAbstractItemView::SingleSelection);
    // One line each: the lists need not measure every entry's text after a load.
    cklbTkgList->setUniformItemSizes(true);
    lbTkgList->setUniformItemSizes(true);
    setHint(cklbTkgList, QStringLiteral("Отметьте транкгруппы, которые необходимо отобразить"));
    setHint(lbTkgList, QStringLiteral("Отметьте транкгруппу, которую необходимо отобразить"));
    setHelpContext(cklbTkgList, 60);
    setHelpContext(lbTkgList, 60);

    cbShowMarks = new QCheckBox(QStringLiteral("Показывать значения"), this);
    cbShowMarks->setGeometry(6, 366, 190, 17);
    setHint(cbShowMarks, QStringLiteral("Отображение значений всех точек"));
    cbStairs = new QCheckBox(QStringLiteral("Лесенка/Линия"), this);
    cbStairs->setGeometry(6, 384, 190, 17);
    setHint(cbStairs, QStringLiteral("Режим отрисовки графиков"));
    cbPoints = new QCheckBox(QStringLiteral("Выделять точки"), this);
    cbPoints->setGeometry(6, 402, 190, 17);
    setHint(cbPoints, QStringLiteral("Увеличение всех точек"));
    for (QWidget* box : {static_cast<QWidget*>(cbShowMarks), static_cast<QWidget*>(cbStairs),
                         static_cast<QWidget*>(cbPoints)})
        setHelpContext(box, 65);

    auto arrows = [this](QFrame* panel, QToolButton*& up, QToolButton*& down) {
        up = new QToolButton(panel);
        up->setArrowType(Qt::UpArrow);
        up->setGeometry(78, 1, 16, 10);
        down = new QToolButton(panel);
        down->setArrowType(Qt::DownArrow);
        down->setGeometry(78, 11, 16, 10);
    };
    Panel2 = new QFrame(this);
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setGeometry(2, 421, 97, 22);
    lblWidth = new QLabel(lineWidthText(1), Panel2);
    lblWidth->setGeometry(3, 2, 75, 18);
    arrows(Panel2, UpDown1Up, UpDown1Down);
    setHint(Panel2, QStringLiteral("Толщина линий графиков"));
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(101, 421, 97, 22);
    lbl3D = new QLabel(depthText(0), Panel1);
    lbl3D->setGeometry(3, 2, 75, 18);
    arrows(Panel1, UpDown2Up, UpDown2Down);
    setHint(Panel1, QStringLiteral("Глубина графиков"));
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
                       static_cast<QWidget*>(UpDown1Up), static_cast<QWidget*>(UpDown1Down),
                       static_cast<QWidget*>(UpDown2Up), static_cast<QWidget*>(UpDown2Down)})
        setHelpContext(w, graphWindowHelp);

    grbDateFilter = new QGroupBox(QStringLiteral(" Диапазон отображения "), this);
    grbDateFilter->setGeometry(200, 354, 288, 88);
    auto* seq = new QLabel(QStringLiteral("SEQ:"), grbDateFilter);
    seq->setGeometry(8, 20, 30, 20);
    cbORJ = new QComboBox(grbDateFilter);
    cbORJ->setGeometry(40, 18, 90, 22);
    setHint(cbORJ, QStringLiteral("Задание на измерение"));
    auto* from = new QLabel(QStringLiteral("с:"), grbDateFilter);
    from->setGeometry(8, 52, 20, 20);
    cbDateFrom = new QComboBox(grbDateFilter);
    cbDateFrom->setGeometry(28, 50, 100, 22);
    setHint(cbDateFrom, QStringLiteral("Начиная с какой даты отображать"));
    auto* to = new QLabel(QStringLiteral("по:"), grbDateFilter);
    to->setGeometry(134, 52, 24, 20);
    cbDateTo = new QComboBox(grbDateFilter);
    cbDateTo->setGeometry(160, 50, 100, 22);
    setHint(cbDateTo, QStringLiteral("По какую дату отображать"));
    btnShowGraph = new QPushButton(QStringLiteral("Показать"), grbDateFilter);
    btnShowGraph->setGeometry(160, 16, 100, 26);
    setHint(btnShowGraph, QStringLiteral("Обновить графики"));

    grbCurrPoint = new QGroupBox(QStringLiteral("Значение"), this);
    grbCurrPoint->setGeometry(492, 354, 182, 88);
    setHint(grbCurrPoint, QStringLiteral("Значение под указателем мыши"));
    lblObject = new QLabel(grbCurrPoint);
    lblObject->setGeometry(6, 18, 172, 18);
    auto* timeCaption = new QLabel(QStringLiteral("Время = "), grbCurrPoint);
    // The values start right after the wider caption, whatever the desktop's font.
    const int valueLeft = 6 + timeCaption->sizeHint().width();
    timeCaption->setGeometry(6, 40, valueLeft - 6, 18);
    // The readout stays empty until the pointer is over a series.
    lblCurrX = new QLabel(grbCurrPoint);
    lblCurrX->setGeometry(valueLeft, 40, 178 - valueLeft, 18);
    auto* yCaption = new QLabel(QStringLiteral("Y = "), grbCurrPoint);
    yCaption->setGeometry(6, 62, valueLeft - 6, 18);
    lblCurrY = new QLabel(grbCurrPoint);
    lblCurrY->setGeometry(valueLeft, 62, 178 - valueLeft, 18);

    btnPrint = new QPushButton(this);
    btnPrint->setIcon(printerIcon());
    btnPrint->setGeometry(680, 360, 44, 28);
    setHint(btnPrint, QStringLiteral("Печать"));
    setHelpContext(btnPrint, 65);
    btnUnZoom = new QPushButton(this);
    btnUnZoom->setIcon(QIcon::fromTheme(QStringLiteral("zoom-original"),
                                        style()->standardIcon(QStyle::SP_BrowserReload)));
    btnUnZoom->setGeometry(728, 360, 44, 28);
    setHint(btnUnZoom, QStringLiteral("Убрать увеличение"));
    setHelpContext(btnUnZoom, 50);
    btnHelp = new QPushButton(QStringLiteral("Помощь"), this);
    btnHelp->setGeometry(680, 400, 92, 28);
    setHint(btnHelp, QStringLiteral("Получить справку по окну работы с грфиками"));
    setHelpContext(btnHelp, graphWindowHelp);

    connect(cklbParamList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { cklbParamListClickCheck(cklbParamList->row(item)); });
    connect(cklbParamList, &QListWidget::itemDoubleClicked, this,
            &TfrmGraphOut::cklbParamListDblClick);
    connect(rgParamButtons, &QButtonGroup::idClicked, this, &TfrmGraphOut::rgParamListClick);
    connect(lbTkgList, &QListWidget::currentRowChanged, this, &TfrmGraphOut::lbTkgListClick);
    connect(cklbTkgList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { cklbTkgListClickCheck(cklbTkgList->row(item)); });
    connect(cklbTkgList, &QListWidget::itemDoubleClicked, this, &TfrmGraphOut::cklbTkgListDblClick);
    connect(edTkgSearch, &QLineEdit::textChanged, this, &TfrmGraphOut::filterTrunkGroups);
    connect(cbShowMarks, &QCheckBox::clicked, this, &TfrmGraphOut::cbShowMarksClick);
    connect(cbStairs, &QCheckBox::clicked, this, &TfrmGraphOut::cbStairsClick);
    connect(cbPoints, &QCheckBox::clicked, this, &TfrmGraphOut::cbPointsClick);
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(UpDown2Up, &QToolButton::clicked, this, [this] { UpDown2Click(true); });
    connect(UpDown2Down, &QToolButton::clicked, this, [this] { UpDown2Click(false); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmGraphOut::btnPrintClick);
    connect(btnUnZoom, &QPushButton::clicked, this, &TfrmGraphOut::BitBtn1Click);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmGraphOut::btnHelpClick);
    connect(cbORJ, &QComboBox::activated, this, &TfrmGraphOut::cbORJChange);
    connect(btnShowGraph, &QPushButton::clicked, this, &TfrmGraphOut::btnShowGraphClick);
}

void TfrmGraphOut::createChart() {
    Chart1 = new QCustomPlot(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(200, 2, 574, 350);
    Chart1->setMouseTracking(true);
    Chart1->installEventFilter(this);
    Chart1->setContextMenuPolicy(Qt::NoContextMenu);
    chart_ = std::make_unique<GraphChart>(*Chart1);
    zoomRectangle_ = new QRubberBand(QRubberBand::Rectangle, Chart1);
    chartMenu_ = new QMenu(this);
    connect(chartMenu_->addAction(QStringLiteral("Сохранить как PNG...")), &QAction::triggered,
            this, [this] { handle([this] { saveChartAs(false); }); });
    connect(chartMenu_->addAction(QStringLiteral("Сохранить как PDF...")), &QAction::triggered,
            this, [this] { handle([this] { saveChartAs(true); }); });
    markBand_ = chartMenu_->addAction(busyHourBandAction);
    connect(markBand_, &QAction::triggered, this, [this] {
        handle([this] {
            markTimeConsistentBusyHour(*Chart1, bandSource(), prompts_);
            updateBandActions();
        });
    });
    unmarkBand_ = chartMenu_->addAction(removeBusyHourBandAction);
    connect(unmarkBand_, &QAction::triggered, this, [this] {
        handle([this] {
            removeBand();
            Chart1->replot();
        });
    });
    chartMenu_->setToolTipsVisible(true);
    connect(chartMenu_, &QMenu::aboutToShow, this, &TfrmGraphOut::updateBandActions);
    updateBandActions();
    connect(Chart1, &QCustomPlot::afterReplot, this, &TfrmGraphOut::Chart1AfterDraw);
}

// --- showing ---------------------------------------------------------------------------

void TfrmGraphOut::setMemorySource(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                                   M_My_Palette& SeriesColourIndex) {
    DBMode = false;
    orjList_ = &ORJList;
    tkgMnemList_ = &TkgMnemList;
    palette_ = &SeriesColourIndex;
    pendingActivation_ = true;
    openAtKeptPlace();
}

void TfrmGraphOut::setDatabaseSource(M_My_Palette& SeriesColourIndex) {
    DBMode = true;
    orjList_ = nullptr;
    tkgMnemList_ = nullptr;
    palette_ = &SeriesColourIndex;
    pendingActivation_ = true;
    openAtKeptPlace();
}

void TfrmGraphOut::showFromMemory(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                                  M_My_Palette& SeriesColourIndex) {
    setMemorySource(ORJList, TkgMnemList, SeriesColourIndex);
    exec();
}

void TfrmGraphOut::showFromDatabase(M_My_Palette& SeriesColourIndex) {
    setDatabaseSource(SeriesColourIndex);
    exec();
}

bool TfrmGraphOut::event(QEvent* e) {
    if (e->type() == QEvent::Show && pendingActivation_) {
        // The content is made when the window is activated, and at the latest once the
        // window is on screen, should the desktop not activate it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (pendingActivation_)
                    runHandler(prompts_, [this] { FormActivate(); });
            },
            Qt::QueuedConnection);
    }
    if (e->type() == QEvent::WindowActivate) {
        hints_.takePrecedence(this, [this](const QString& hint) { FrmGraphAppEventsHint(hint); });
        if (pendingActivation_)
            runHandler(prompts_, [this] { FormActivate(); });
    } else if (e->type() == QEvent::WindowDeactivate) {
        FormDeactivate();
    }
    return QDialog::event(e);
}

void TfrmGraphOut::FormActivate() {
    if (!pendingActivation_ || !palette_)
        return;
    pendingActivation_ = false;
    // Hints of the application stop here while this window is active.
    hints_.takePrecedence(this, [this](const QString& hint) { FrmGraphAppEventsHint(hint); });
    updating_ = true;
    cbShowMarks->setChecked(false);
    cbStairs->setChecked(false);
    cbPoints->setChecked(false);
    updating_ = false;
    if (DBMode) {
        databasePreparation();
    } else {
        grbDateFilter->hide();
        exchName_.clear();
        GraphContent content = loadGraphContent(*orjList_, *tkgMnemList_, *palette_);
        takeContent(std::move(content));
        subject_ = memorySubject();
        showSelection();
    }
    setOrjHint();
}

void TfrmGraphOut::FrmGraphAppEventsHint(const QString&) {
    // Stops here: the main window's status bar keeps its text.
}

void TfrmGraphOut::FormDeactivate() {
    hints_.giveBack(this);
}

void TfrmGraphOut::done(int result) {
    if (isVisible())
        userSettings().setValue(geometryKey, saveGeometry());
    runHandler(prompts_, [this] { FormClose(); });
    QDialog::done(result);
}

void TfrmGraphOut::FormClose() {
    contentReset();
    edTkgSearch->clear();
    if (DBMode) {
        updating_ = true;
        cbORJ->clear();
        cbDateFrom->clear();
        cbDateTo->clear();
        updating_ = false;
        periods_.clear();
        jobs_.clear();
    }
    pendingActivation_ = false;
    orjList_ = nullptr;
    tkgMnemList_ = nullptr;
    palette_ = nullptr;
    hints_.giveBack(this);
}

// --- content ---------------------------------------------------------------------------

void TfrmGraphOut::fillTrunkGroupLists() {
    const int count = content_.entryCount();
    bool same = cklbTkgList->count() == count && lbTkgList->count() == count;
    for (int i = 0; same && i < count; ++i) {
        const QString& text = content_.entries[static_cast<std::size_t>(i)].text;
        same = cklbTkgList->item(i)->text() == text && lbTkgList->item(i)->text() == text;
    }
    updating_ = true;
    if (same) {
        for (int i = 0; i < count; ++i)
            setChecked(cklbTkgList->item(i), false);
    } else {
        cklbTkgList->clear();
        lbTkgList->clear();
        QStringList texts;
        texts.reserve(count);
        for (const GraphEntry& entry : content_.entries)
            texts << entry.text;
        cklbTkgList->addItems(texts);
        for (int i = 0; i < count; ++i) {
            QListWidgetItem* item = cklbTkgList->item(i);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        lbTkgList->addItems(texts);
    }
    updating_ = false;
    filterTrunkGroups(edTkgSearch->text());
}

void TfrmGraphOut::filterTrunkGroups(const QString& text) {
    const QString wanted = text.trimmed();
    for (QListWidget* list : {cklbTkgList, lbTkgList})
        for (int i = 0; i < list->count(); ++i)
            list->setRowHidden(i, !wanted.isEmpty() &&
                                      !list->item(i)->text().contains(wanted, Qt::CaseInsensitive));
}

GraphSelection::MarksState TfrmGraphOut::marksState() const {
    return [this] { return cbShowMarks->isChecked(); };
}

void TfrmGraphOut::contentReset(bool keepLists) {
    if (selection_ && content_.entryCount() > 0)
        keptTicks_[DBMode ? 1 : 0] = selection_->remember();
    removeBand();
    shownDays_.clear();
    subject_ = ChartSubject();
    chart_->setContent(nullptr);
    content_ = GraphContent();
    selection_ = std::make_unique<GraphSelection>(content_, marksState());
    for (QLabel* label : {lblObject, lblCurrX, lblCurrY})
        label->clear();
    updating_ = true;
    if (!keepLists) {
        cklbTkgList->clear();
        lbTkgList->clear();
    }
    for (int p = 0; p < ogParamCount; ++p)
        setChecked(cklbParamList->item(p), false);
    updating_ = false;
    chart_->setTitle(QString());
}

void TfrmGraphOut::takeContent(GraphContent content) {
    chart_->setContent(nullptr);
    content_ = std::move(content);
    selection_ = std::make_unique<GraphSelection>(content_, marksState());
    // The ticks of the content before, for the entries this one has too.
    if (const std::optional<SelectionMemory>& kept = keptTicks_[DBMode ? 1 : 0])
        selection_->takeOver(*kept);
    chart_->setContent(&content_);
    chart_->setTimeStep(content_.timeStep);
    // Every new chart starts from its own value range: fixed at 0 … 1.03 × the largest
    // value of the series it shows, whatever the chart before it showed.
    chart_->valueFixed = true;
    rescale();
    // A zoomed time axis stays for new content it shows something of; when nothing of the
    // new content falls inside, it spans the new content again.
    if (chart_->timeFixed) {
        bool overlaps = false;
        for (int s : selection_->activeSeries()) {
            const GraphContent::Extent e = content_.extent(s);
            overlaps = overlaps || (!e.empty && e.maxX >= chart_->timeLimits.min &&
                                    e.minX <= chart_->timeLimits.max);
        }
        chart_->timeFixed = overlaps;
    }
    fillTrunkGroupLists();
    Chart1->setCursor(cursors_.shape(crHand));
}

ChartLook TfrmGraphOut::look() const {
    ChartLook l;
    l.lines = cbStairs->isChecked();
    l.points = cbPoints->isChecked();
    l.lineWidth = lineWidth_;
    l.depth = depth_;
    return l;
}

void TfrmGraphOut::showSelection() {
    const GraphSelection& s = *selection_;
    updating_ = true;
    for (int p = 0; p < ogParamCount; ++p)
        setChecked(cklbParamList->item(p), s.paramTicked[static_cast<std::size_t>(p)]);
    for (int i = 0; i < cklbTkgList->count(); ++i)
        setChecked(cklbTkgList->item(i), s.tkgTicked[static_cast<std::size_t>(i)]);
    if (s.chosenTrunkGroup >= 0 && s.chosenTrunkGroup < lbTkgList->count())
        lbTkgList->setCurrentRow(s.chosenTrunkGroup);
    if (s.currentTrunkGroup >= 0 && s.currentTrunkGroup < cklbTkgList->count())
        cklbTkgList->setCurrentRow(s.currentTrunkGroup, QItemSelectionModel::NoUpdate);
    cklbParamList->setCurrentRow(s.currentParameter, QItemSelectionModel::NoUpdate);
    if (QAbstractButton* radio = rgParamButtons->button(s.chosenParameter))
        radio->setChecked(true);
    lbTkgList->setVisible(s.trunkGroupChoiceShown);
    lbTkgList->setEnabled(s.trunkGroupChoiceShown);
    cklbTkgList->setVisible(!s.trunkGroupChoiceShown);
    cklbTkgList->setEnabled(!s.trunkGroupChoiceShown && s.trunkGroupTicksEnabled);
    rgParamList->setVisible(s.parameterChoiceShown);
    rgParamList->setEnabled(s.parameterChoiceShown);
    cklbParamList->setVisible(!s.parameterChoiceShown);
    cklbParamList->setEnabled(!s.parameterChoiceShown && s.parameterTicksEnabled);
    updating_ = false;
    chart_->show(s, look());
    updateBandActions();
}

void TfrmGraphOut::rescale() {
    // A stored entry's points are read when a series of it first becomes active.
    content_.loadSeries(selection_->activeSeries());
    const ValueAxes axes = valueAxes(content_, selection_->activeSeries());
    chart_->valueLimits = axes.left;
    chart_->rightScale = axes.rightScale;
}

// --- the lists -------------------------------------------------------------------------

// A change whose points cannot be read is told and undone: the lists never tick what the
// chart would leave empty, and the next click reads the entry again.
void TfrmGraphOut::changeSelection(const std::function<void()>& change) {
    handle([&] {
        const GraphSelection before = *selection_;
        removeBand(); // it marks what was shown
        try {
            change();
            rescale();
        } catch (...) {
            *selection_ = before;
            rescale();
            showSelection();
            throw;
        }
        showSelection();
    });
}

void TfrmGraphOut::cklbParamListClickCheck(int p) {
    changeSelection(
        [&] { selection_->tickParameter(p, cklbParamList->item(p)->checkState() == Qt::Checked); });
}

void TfrmGraphOut::cklbTkgListClickCheck(int i) {
    changeSelection(
        [&] { selection_->tickTrunkGroup(i, cklbTkgList->item(i)->checkState() == Qt::Checked); });
}

void TfrmGraphOut::rgParamListClick(int p) {
    changeSelection([&] { selection_->chooseParameter(p); });
}

void TfrmGraphOut::lbTkgListClick(int i) {
    changeSelection([&] { selection_->chooseTrunkGroup(i); });
}

void TfrmGraphOut::cklbParamListDblClick() {
    handle([&] {
        if (selection_->switchParameterMarks(cklbParamList->currentRow()))
            chart_->redraw();
    });
}

void TfrmGraphOut::cklbTkgListDblClick() {
    handle([&] {
        if (selection_->switchTrunkGroupMarks(cklbTkgList->currentRow()))
            chart_->redraw();
    });
}

// --- display options -------------------------------------------------------------------

void TfrmGraphOut::cbShowMarksClick() {
    handle([&] {
        selection_->followShowMarks();
        chart_->redraw();
    });
}

void TfrmGraphOut::cbStairsClick() {
    handle([&] { chart_->show(*selection_, look()); });
}

void TfrmGraphOut::cbPointsClick() {
    handle([&] { chart_->show(*selection_, look()); });
}

void TfrmGraphOut::UpDown1Click(bool up) {
    handle([&] {
        if (content_.seriesCount() == 0)
            return; // no series to read the width of
        const int width = lineWidthAfter(lineWidth_, up);
        if (width == lineWidth_)
            return;
        lineWidth_ = width;
        lblWidth->setText(lineWidthText(width));
        chart_->show(*selection_, look());
    });
}

void TfrmGraphOut::UpDown2Click(bool up) {
    handle([&] {
        const int depth = depthAfter(depth_, up);
        if (depth == depth_)
            return;
        depth_ = depth;
        showDepth();
        chart_->show(*selection_, look());
    });
}

void TfrmGraphOut::Chart1DblClick() {
    handle([&] {
        const GraphChart::Hit hit = chart_->hitAt(QPoint(LastMouseX, LastMouseY));
        if (hit.series < 0)
            return;
        // The dialog opens on the line's own colour.
        const std::optional<QColor> colour = chooseColour(
            GraphChart::colourOf(content_.colours[static_cast<std::size_t>(hit.series)]));
        if (!colour)
            return;
        content_.colours[static_cast<std::size_t>(hit.series)] = windowsColour(*colour);
        chart_->show(*selection_, look());
    });
}

void TfrmGraphOut::btnPrintClick() {
    handle([&] {
        QPrinter printer;
        // A chart is wider than high: the page lies so, unless the user turns it.
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setDocName(chartHeading(subject_));
        if (!choosePrinter(printer))
            return;
        chart_->renderPage(printer, chartHeading(subject_));
    });
}

void TfrmGraphOut::btnHelpClick() {
    handle([&] { prompts_.showHelp(graphWindowHelp); });
}

int TfrmGraphOut::helpContextOfFocus() const {
    for (const QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context > 0)
            return context;
    }
    return graphWindowHelp;
}

// --- database mode ---------------------------------------------------------------------

void TfrmGraphOut::databasePreparation() {
    grbDateFilter->show();
    // Trunk groups are listed by job and id; that order stays selected on Objects for
    // the windows that show it in the order chosen last.
    dataModule_.tblObjects.setIndexName(idx::ObjectId);
    jobs_ = dataModule_.catalogue().jobs();
    updating_ = true;
    cbORJ->clear();
    cbORJ->addItems(jobListTexts(jobs_));
    const std::optional<DatabaseStart> start = std::exchange(start_, std::nullopt);
    int job = 0;
    for (std::size_t k = 0; start && k < jobs_.size(); ++k)
        if (jobs_[k].measIdx == start->measIdx)
            job = static_cast<int>(k);
    cbORJ->setCurrentIndex(cbORJ->count() > 0 ? job : -1);
    updating_ = false;
    if (!jobs_.empty()) {
        // The job asked for, else the job shown last with the dates it was shown for.
        std::size_t k = static_cast<std::size_t>(job);
        for (std::size_t j = 0; !start && j < jobs_.size(); ++j)
            if (lastJob_ && keyOf(jobs_[j]) == *lastJob_)
                k = j;
        updating_ = true;
        cbORJ->setCurrentIndex(static_cast<int>(k));
        updating_ = false;
        applyJob(jobs_[k]);
        if (start && start->fromPeriod <= start->toPeriod &&
            start->toPeriod < static_cast<int>(periods_.size())) {
            updating_ = true;
            cbDateFrom->setCurrentIndex(start->fromPeriod);
            cbDateTo->setCurrentIndex(start->toPeriod);
            updating_ = false;
        }
    } else {
        measIdx_ = 0;
        exchName_.clear();
        periods_.clear();
    }
    btnShowGraphClick();
    setOrjHint();
    if (start && start->entry >= 0 && start->entry < content_.entryCount()) {
        if (start->entry != 0)
            changeSelection([&] {
                selection_->tickTrunkGroup(start->entry, true);
                selection_->tickTrunkGroup(0, false);
            });
        markTimeConsistentBusyHour(*Chart1, bandSource(), prompts_);
        updateBandActions();
    }
}

void TfrmGraphOut::applyJob(const StoredJob& job) {
    measIdx_ = job.measIdx;
    exchName_ = dataModule_.catalogue().exchangeName(job.MSTID);
    periods_ = dataModule_.catalogue().recordingPeriods(measIdx_);
    updating_ = true;
    cbDateFrom->clear();
    cbDateTo->clear();
    for (const GraphPeriod& period : periods_) {
        cbDateFrom->addItem(shortDateText(period.recDate));
        cbDateTo->addItem(shortDateText(period.recDate));
    }
    int from = periods_.empty() ? -1 : 0;
    int to = from;
    if (const auto kept = keptDates_.find(keyOf(job)); kept != keptDates_.end()) {
        const auto first = std::find_if(periods_.begin(), periods_.end(), [&](const auto& p) {
            return p.recDate == kept->second.first;
        });
        const auto last = std::find_if(periods_.begin(), periods_.end(), [&](const auto& p) {
            return p.recDate == kept->second.second;
        });
        if (first != periods_.end() && last != periods_.end() && first <= last) {
            from = static_cast<int>(first - periods_.begin());
            to = static_cast<int>(last - periods_.begin());
        }
    }
    cbDateFrom->setCurrentIndex(from);
    cbDateTo->setCurrentIndex(to);
    updating_ = false;
}

ChartSubject TfrmGraphOut::memorySubject() const {
    ChartSubject subject;
    if (!orjList_)
        return subject;
    for (std::size_t j = 0; j < orjList_->size(); ++j) {
        const M_ORJ& job = (*orjList_)[j];
        subject.jobs.push_back(job.SeqNbr);
        if (subject.MSTID.isEmpty())
            subject.MSTID = job.MSTID;
        for (std::size_t k = 0; k < job.RecPeriods.size(); ++k) {
            const TDateTime day = job.RecPeriods[k].RecDate;
            subject.firstDay = subject.hasDays ? std::min(subject.firstDay, day) : day;
            subject.lastDay = subject.hasDays ? std::max(subject.lastDay, day) : day;
            subject.hasDays = true;
        }
    }
    return subject;
}

void TfrmGraphOut::setOrjHint() {
    setHint(cbORJ, QStringLiteral("Задание на измерения для ") + exchName_);
}

void TfrmGraphOut::cbORJChange(int index) {
    handle([&] {
        if (index < 0 || static_cast<std::size_t>(index) >= jobs_.size())
            return;
        applyJob(jobs_[static_cast<std::size_t>(index)]);
        setOrjHint();
    });
}

void TfrmGraphOut::btnShowGraphClick() {
    if (updating_ || !palette_)
        return;
    contentReset(true); // the same entries keep their list items
    btnShowGraph->setCursor(Qt::WaitCursor);
    Chart1->setCursor(Qt::WaitCursor);
    repaint();
    struct Restore {
        TfrmGraphOut& w;
        ~Restore() {
            w.btnShowGraph->unsetCursor();
            w.Chart1->setCursor(w.cursors_.shape(crHand));
            w.repaint();
        }
    } const restore{*this};
    GraphContent content;
    try {
        content = loadStoredJobContent(dataModule_, measIdx_, periods_, cbDateFrom->currentIndex(),
                                       cbDateTo->currentIndex(), *palette_);
    } catch (...) {
        contentReset(); // no entry listed without its content
        throw;
    }
    takeContent(std::move(content));
    shownMeasIdx_ = measIdx_;
    shownDays_ = shownPeriods(periods_, cbDateFrom->currentIndex(), cbDateTo->currentIndex());
    for (const StoredJob& job : jobs_) {
        if (job.measIdx != measIdx_)
            continue;
        subject_.jobs = {job.seqNbr};
        subject_.MSTID = job.MSTID;
        subject_.exchangeName = exchName_;
        lastJob_ = keyOf(job);
        if (!shownDays_.empty())
            keptDates_[keyOf(job)] = {shownDays_.front().recDate, shownDays_.back().recDate};
    }
    if (!shownDays_.empty()) {
        subject_.hasDays = true;
        subject_.firstDay = shownDays_.front().recDate;
        subject_.lastDay = shownDays_.back().recDate;
    }
    showSelection();
}

BusyHourBandSource TfrmGraphOut::bandSource() const {
    return {DBMode && !content_.entries.empty() ? &dataModule_ : nullptr, shownMeasIdx_, shownDays_,
            selection_ ? selection_->shownTrunkGroup() : -1};
}

void TfrmGraphOut::updateBandActions() {
    if (!markBand_)
        return;
    const QString why = busyHourBandUnavailable(bandSource());
    markBand_->setEnabled(why.isEmpty());
    markBand_->setToolTip(why.isEmpty() ? busyHourBandAction : why);
    unmarkBand_->setEnabled(hasBusyHourBand(*Chart1));
}

void TfrmGraphOut::removeBand() {
    if (removeBusyHourBand(*Chart1))
        updateBandActions();
}

// --- mouse -----------------------------------------------------------------------------

bool TfrmGraphOut::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Chart1) {
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            runHandler(prompts_, [&] {
                Chart1MouseMove(m->modifiers().testFlag(Qt::ShiftModifier), p.x(), p.y());
            });
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            runHandler(prompts_, [&] {
                Chart1MouseDown(m->button(), m->modifiers().testFlag(Qt::ShiftModifier), p.x(),
                                p.y());
            });
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            runHandler(prompts_, [&] {
                if (m->button() == Qt::LeftButton)
                    Chart1RectangleEnd(p.x(), p.y());
                Chart1MouseUp(m->button());
            });
            break;
        }
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(e);
            const QPoint p = w->position().toPoint();
            const double steps = w->angleDelta().y() / 120.0;
            runHandler(prompts_, [&] {
                Chart1MouseWheel(w->modifiers().testFlag(Qt::ControlModifier), p.x(), p.y(), steps);
            });
            return true; // the chart's own wheel handling is not used
        }
        case QEvent::MouseButtonDblClick: {
            // The second press of a double click comes as this event alone: on an axis it
            // zooms once more; on the plot, with the left button, it chooses a colour.
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            const ChartRegion region = chartRegion(chart_->plotRect(), p.x(), p.y());
            runHandler(prompts_, [&] {
                Chart1MouseDown(m->button(), m->modifiers().testFlag(Qt::ShiftModifier), p.x(),
                                p.y());
            });
            if (m->button() == Qt::LeftButton && region != ChartRegion::ValueAxis &&
                region != ChartRegion::TimeAxis)
                Chart1DblClick();
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmGraphOut::Chart1MouseMove(bool shift, int X, int Y) {
    LastMouseX = X;
    LastMouseY = Y;
    if (zoomFrom_) {
        const PlotRect plot = chart_->plotRect();
        const QPoint to(std::clamp(X, plot.left, plot.right), std::clamp(Y, plot.top, plot.bottom));
        zoomRectangle_->setGeometry(QRect(*zoomFrom_, to).normalized());
        zoomRectangle_->show();
        Chart1->setCursor(Qt::CrossCursor);
        return;
    }
    switch (chartRegion(chart_->plotRect(), X, Y)) {
    case ChartRegion::Plot:
        if (shift) {
            Chart1->setCursor(cursors_.shape(Panning ? crHandGrab : crHand));
            if (const auto step = panMove(pan, X, Y, Panning)) {
                scrolledSincePress_ = true;
                if (PlotWidth > 0 && PlotHeight > 0) {
                    const AxisRange t = chart_->timeShown();
                    const AxisRange v = chart_->valueShown();
                    scroll(false, -static_cast<double>(step->dx) / PlotWidth * (t.max - t.min));
                    scroll(true, static_cast<double>(step->dy) / PlotHeight * (v.max - v.min));
                    chart_->redraw();
                }
            }
        } else {
            readout(X, Y);
            Chart1->setCursor(Qt::ArrowCursor);
        }
        break;
    case ChartRegion::ValueAxis:
    case ChartRegion::TimeAxis:
        Chart1->setCursor(cursors_.shape(shift ? crMinus : crPlus));
        break;
    case ChartRegion::Elsewhere:
        Chart1->setCursor(Qt::ArrowCursor);
        break;
    }
}

void TfrmGraphOut::readout(int X, int Y) {
    if (!chart_->anyActive())
        return; // the labels keep their texts
    lblObject->setText(readoutBlank());
    lblCurrX->setText(readoutBlank());
    lblCurrY->setText(readoutBlank());
    const GraphChart::Hit hit = chart_->hitAt(QPoint(X, Y));
    if (hit.series < 0)
        return;
    const GraphPoint point = chart_->pointAt(hit);
    lblObject->setText(seriesTitle(content_, hit.series, selection_->titles));
    lblCurrX->setText(readoutTimeText(point.x));
    lblCurrY->setText(readoutValueText(point.y));
}

void TfrmGraphOut::scroll(bool valueAxis, double d) {
    GraphChart& c = *chart_;
    const AxisRange shown = valueAxis ? c.valueShown() : c.timeShown();
    const AxisRange data = valueAxis ? c.dataY() : c.dataX();
    const std::optional<AxisRange> moved = scrollAxis(shown, d, data.min, data.max);
    if (!moved)
        return;
    (valueAxis ? c.valueFixed : c.timeFixed) = true;
    (valueAxis ? c.valueLimits : c.timeLimits) = *moved;
}

void TfrmGraphOut::zoom(bool valueAxis, double c, bool out) {
    GraphChart& chart = *chart_;
    const AxisRange shown = valueAxis ? chart.valueShown() : chart.timeShown();
    const AxisRange data = valueAxis ? chart.dataY() : chart.dataX();
    const AxisRange zoomed = out ? zoomOut(shown, c, data.min, data.max) : zoomIn(shown, c);
    (valueAxis ? chart.valueFixed : chart.timeFixed) = true;
    if (zoomed.max > zoomed.min)
        (valueAxis ? chart.valueLimits : chart.timeLimits) = zoomed;
    else
        (valueAxis ? chart.valueLimits : chart.timeLimits) = shown;
    chart.redraw();
}

void TfrmGraphOut::Chart1MouseDown(Qt::MouseButton button, bool shift, int X, int Y) {
    const PlotRect plot = chart_->plotRect();
    const ChartRegion region = chartRegion(plot, X, Y);
    if (button == Qt::RightButton && region == ChartRegion::Plot) {
        Panning = true;
        scrolledSincePress_ = false;
        Chart1->setCursor(cursors_.shape(crHandGrab));
        repaint();
    } else if (button == Qt::LeftButton && region == ChartRegion::Plot && !shift) {
        zoomFrom_ = QPoint(X, Y);
    } else if (button == Qt::LeftButton && region == ChartRegion::ValueAxis) {
        zoom(true, valueAxisClick(plot, PlotHeight, Y), shift);
    } else if (button == Qt::LeftButton && region == ChartRegion::TimeAxis) {
        zoom(false, timeAxisClick(plot, PlotWidth, X), shift);
    }
}

AxisRange TfrmGraphOut::fullView(bool valueAxis) const {
    if (valueAxis)
        return valueAxes(content_, selection_->activeSeries()).left;
    return chart_->anyActive() ? chart_->dataX() : chart_->timeLimits;
}

void TfrmGraphOut::setLimits(bool valueAxis, AxisRange limits) {
    if (!(limits.max > limits.min))
        return;
    (valueAxis ? chart_->valueFixed : chart_->timeFixed) = true;
    (valueAxis ? chart_->valueLimits : chart_->timeLimits) = limits;
}

void TfrmGraphOut::Chart1MouseWheel(bool ctrl, int X, int Y, double steps) {
    const ChartRegion region = chartRegion(chart_->plotRect(), X, Y);
    if (region == ChartRegion::Elsewhere || steps == 0 || !chart_->anyActive())
        return;
    const bool valueAxis = ctrl || region == ChartRegion::ValueAxis;
    const AxisRange shown = valueAxis ? chart_->valueShown() : chart_->timeShown();
    const double at = valueAxis ? Chart1->yAxis->pixelToCoord(Y)
                                : GraphChart::toDays(Chart1->xAxis->pixelToCoord(X));
    setLimits(valueAxis, wheelZoom(shown, at, steps, fullView(valueAxis)));
    chart_->redraw();
}

void TfrmGraphOut::Chart1RectangleEnd(int X, int Y) {
    if (!zoomFrom_)
        return;
    const QPoint from = *zoomFrom_;
    zoomFrom_.reset();
    zoomRectangle_->hide();
    const PlotRect plot = chart_->plotRect();
    const QPoint to(std::clamp(X, plot.left, plot.right), std::clamp(Y, plot.top, plot.bottom));
    // A side of a few pixels is a click: only the axes along which the rectangle was drawn
    // zoom.
    constexpr int least = 5;
    bool zoomed = false;
    if (std::abs(to.x() - from.x()) > least && chart_->anyActive()) {
        const double a = GraphChart::toDays(Chart1->xAxis->pixelToCoord(from.x()));
        const double b = GraphChart::toDays(Chart1->xAxis->pixelToCoord(to.x()));
        setLimits(false, {std::min(a, b), std::max(a, b)});
        zoomed = true;
    }
    if (std::abs(to.y() - from.y()) > least && chart_->anyActive()) {
        const double a = Chart1->yAxis->pixelToCoord(from.y());
        const double b = Chart1->yAxis->pixelToCoord(to.y());
        setLimits(true, {std::min(a, b), std::max(a, b)});
        zoomed = true;
    }
    if (zoomed)
        chart_->redraw();
}

void TfrmGraphOut::Chart1MouseUp(Qt::MouseButton button) {
    if (button != Qt::RightButton)
        return;
    const bool wasPanning = Panning;
    Panning = false;
    Chart1->setCursor(cursors_.shape(crHand));
    repaint();
    // A right click that scrolled nothing, without Shift, opens the menu of the chart.
    if (wasPanning && !scrolledSincePress_ &&
        !QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        chartMenu_->popup(Chart1->mapToGlobal(QPoint(LastMouseX, LastMouseY)));
}

void TfrmGraphOut::saveChartAs(bool pdf) {
    OpenFileRequest request;
    request.title = pdf ? QStringLiteral("Сохранить как PDF") : QStringLiteral("Сохранить как PNG");
    request.filter =
        pdf ? QStringLiteral("PDF (*.pdf)|*.pdf") : QStringLiteral("PNG (*.png)|*.png");
    request.defaultExtension = pdf ? QStringLiteral("pdf") : QStringLiteral("png");
    request.fileMustExist = false;
    request.save = true;
    // The folder used last, else the user's documents: never the program's working folder.
    QString folder = userSettings().value(chartFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    request.initialDir = folder;
    request.fileName =
        QDir(folder).filePath(chartFileName(subject_, chart_->title(), request.defaultExtension));
    const std::optional<QString> fileName = prompts_.openFile(request);
    if (!fileName)
        return;
    try {
        if (pdf)
            chart_->savePdf(*fileName, chartHeading(subject_));
        else
            chart_->savePng(*fileName);
        userSettings().setValue(chartFolderKey, QFileInfo(*fileName).absolutePath());
    } catch (const EFileWriteError& error) {
        prompts_.message(error.message(), QStringLiteral("Ошибка"), MessageIcon::Error);
    }
}

void TfrmGraphOut::Chart1AfterDraw() {
    PlotWidth = Chart1->axisRect()->width();
    PlotHeight = Chart1->axisRect()->height();
}

void TfrmGraphOut::BitBtn1Click() {
    handle([&] {
        rescale();
        chart_->timeFixed = false;
        chart_->redraw();
    });
}

void TfrmGraphOut::FormKeyDown() {
    runHandler(prompts_, [&] { Chart1MouseMove(true, LastMouseX, LastMouseY); });
}

void TfrmGraphOut::FormKeyUp() {
    runHandler(prompts_, [&] { Chart1MouseMove(false, LastMouseX, LastMouseY); });
}

// --- keyboard hook ---------------------------------------------------------------------

bool TfrmGraphOut::keyPasses(const QObject* receiver, const QKeyEvent& key) const {
    if (receiver == edTkgSearch)
        return key.key() != Qt::Key_Escape && key.key() != Qt::Key_F1;
    const bool jump = key.key() == Qt::Key_Home || key.key() == Qt::Key_End;
    return jump && (receiver == cklbTkgList || receiver == lbTkgList);
}

bool TfrmGraphOut::AppMessage(QObject* receiver, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (QApplication::activeWindow() != this)
        return false;
    // An open menu or drop-down list takes its keys (Esc closes it, not the window).
    if (QApplication::activePopupWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->modifiers().testFlag(Qt::AltModifier) || key->key() == Qt::Key_Alt)
        return false; // Alt combinations pass
    if (keyPasses(receiver, *key))
        return false;
    if (type == QEvent::ShortcutOverride) {
        e->accept(); // no shortcut either: the key press that follows is dropped
        return true;
    }
    // F1 and Esc act for the window itself: its help and its closing.
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
        if (key->key() == Qt::Key_F1) {
            runHandler(prompts_, [this] { prompts_.showHelp(helpContextOfFocus()); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    if (key->key() == Qt::Key_Shift) {
        if (type == QEvent::KeyPress)
            FormKeyDown();
        else
            FormKeyUp();
    }
    return true;
}

} // namespace traxel
