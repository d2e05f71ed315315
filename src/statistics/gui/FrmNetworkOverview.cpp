#include "statistics/gui/FrmNetworkOverview.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "statistics/ForecastChart.h"
#include "statistics/HeatMap.h"
#include "statistics/StatisticsLists.h"
#include "statistics/gui/OverviewTableModel.h"
#include "store/DataModule.h"
#include "store/JobListTexts.h"
#include "ui/ChartScenePainter.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace traxel {

namespace {

const QString settingsGroup = QStringLiteral("NetworkOverview");

QDoubleSpinBox* percentBox(double value, double lowest, double highest, const QString& hint,
                           QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(lowest, highest);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" %"));
    box->setValue(value);
    setHint(box, hint);
    return box;
}

QPushButton* plainButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false); // Enter belongs to the table
    return button;
}

} // namespace

TfrmNetworkOverview::TfrmNetworkOverview(TDataModule1& dataModule, Prompts& prompts,
                                         Progress& progress, WorkbookDestination destination,
                                         QString settingsFile, QWidget* parent)
    : QDialog(parent), dataModule_(dataModule), prompts_(prompts), progress_(progress),
      destination_(std::move(destination)), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("frmNetworkOverview"));
    setWindowTitle(QStringLiteral("Состояние сети"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    createControls();
    resize(1100, 680);
}

TfrmNetworkOverview::~TfrmNetworkOverview() = default;

void TfrmNetworkOverview::createControls() {
    auto* choices = new QGroupBox(QStringLiteral(" Задание и период "), this);
    cbJob = new QComboBox(choices);
    setHint(cbJob, QStringLiteral("Последовательный номер задания на измерение"));
    cbDateFrom = new QComboBox(choices);
    cbDateTo = new QComboBox(choices);
    setHint(cbDateFrom, QStringLiteral("Первый период записи"));
    setHint(cbDateTo, QStringLiteral("Последний период записи"));
    auto* jobRow = new QHBoxLayout(choices);
    jobRow->addWidget(new QLabel(QStringLiteral("ORJ SEQ:"), choices));
    jobRow->addWidget(cbJob);
    jobRow->addWidget(new QLabel(QStringLiteral("c:"), choices));
    jobRow->addWidget(cbDateFrom, 1);
    jobRow->addWidget(new QLabel(QStringLiteral("по:"), choices));
    jobRow->addWidget(cbDateTo, 1);

    auto* norms = new QGroupBox(QStringLiteral(" Нормы "), this);
    const DimensioningOptions defaults;
    edtGosNormal = percentBox(defaults.gosNormal * 100, 0.01, 99.99,
                              QStringLiteral("Допустимые потери при нормальной нагрузке"), norms);
    edtGosHigh = percentBox(defaults.gosHigh * 100, 0.01, 99.99,
                            QStringLiteral("Допустимые потери при высокой нагрузке"), norms);
    edtSpare =
        percentBox(defaults.spare * 100, 0, 100,
                   QStringLiteral("Доля линий сверх нужного, которая ещё не избыток"), norms);
    edtMinCoverage = percentBox(defaults.minCoverage * 100, 1, 100,
                                QStringLiteral("Какую долю суток должны покрыть периоды, "
                                               "чтобы сутки учитывались"),
                                norms);
    btnCompute = plainButton(QStringLiteral("Рассчитать"), norms);
    setHint(btnCompute, QStringLiteral("Рассчитать состояние сети за выбранный период"));
    auto* normRow = new QHBoxLayout(norms);
    const auto labelled = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, norms);
        label->setBuddy(box);
        normRow->addWidget(label);
        normRow->addWidget(box);
    };
    labelled(QStringLiteral("Потери, норм.:"), edtGosNormal);
    labelled(QStringLiteral("Потери, выс.:"), edtGosHigh);
    labelled(QStringLiteral("Запас:"), edtSpare);
    labelled(QStringLiteral("Охват суток:"), edtMinCoverage);
    normRow->addStretch(1);
    normRow->addWidget(btnCompute);

    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("font-weight: bold"));
    lblNote->hide();
    cbVerdict = new QComboBox(this);
    cbVerdict->addItem(QStringLiteral("все"), QString());
    for (const Verdict verdict : overviewVerdicts)
        cbVerdict->addItem(verdictText(verdict), verdictKey(verdict));
    setHint(cbVerdict, QStringLiteral("Показывать транкгруппы с этой оценкой"));
    edtSearch = new QLineEdit(this);
    edtSearch->setPlaceholderText(QStringLiteral("Поиск по названию"));
    edtSearch->setClearButtonEnabled(true);
    setHint(edtSearch,
            QStringLiteral("Показывать транкгруппы, в названии которых есть этот текст"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(lblCounts, 1);
    filterRow->addWidget(new QLabel(QStringLiteral("Оценка:"), this));
    filterRow->addWidget(cbVerdict);
    filterRow->addWidget(edtSearch);

    model_ = new OverviewTableModel(this);
    filter_ = new OverviewFilterModel(this);
    filter_->setSourceModel(model_);
    filter_->setSortRole(Qt::DisplayRole);
    tblGroups = new QTableView(this);
    tblGroups->setObjectName(QStringLiteral("tblGroups"));
    tblGroups->setModel(filter_);
    tblGroups->setSortingEnabled(true);
    tblGroups->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    tblGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblGroups->setWordWrap(false);
    tblGroups->verticalHeader()->hide();
    tblGroups->verticalHeader()->setDefaultSectionSize(tblGroups->fontMetrics().height() + 6);
    tblGroups->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tblGroups->horizontalHeader()->setStretchLastSection(false);
    tblGroups->horizontalHeader()->setSortIndicator(static_cast<int>(OverviewColumn::Verdict),
                                                    Qt::AscendingOrder);

    auto* heat = new QWidget(this);
    lblHeatMapTitle = new QLabel(heat);
    lblHeatMapTitle->setWordWrap(true);
    lblHeatMap = new QLabel(heat);
    lblHeatMap->setObjectName(QStringLiteral("lblHeatMap"));
    lblHeatMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* legend = new QLabel(
        QStringLiteral("Столбец — сутки, строка — период вывода, 00:00 сверху; цвет — "
                       "использование OCC / AVLB от 0 (тёмно-синий) до 100 % (жёлтый), шкала "
                       "справа; серый — нет данных; чёрные метки по краям — ЧНН; штриховка "
                       "над столбцом — сутки не учтены."),
        heat);
    legend->setWordWrap(true);
    lblHistory = new QLabel(heat);
    lblHistory->setObjectName(QStringLiteral("lblHistory"));
    lblHistory->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* heatLayout = new QVBoxLayout(heat);
    heatLayout->addWidget(lblHeatMapTitle);
    heatLayout->addWidget(lblHeatMap, 1);
    heatLayout->addWidget(legend);
    heatLayout->addWidget(lblHistory, 1);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(tblGroups);
    splitter->addWidget(heat);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    btnCopy = plainButton(QStringLiteral("Копировать"), this);
    setHint(btnCopy, QStringLiteral("Скопировать показанные строки таблицы (через табуляцию)"));
    btnExport = plainButton(QStringLiteral("Экспорт"), this);
    setHint(btnExport, QStringLiteral("Записать книгу расчёта СЛ за этот период"));
    btnClose = plainButton(QStringLiteral("Закрыть"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choices);
    layout->addWidget(norms);
    layout->addLayout(filterRow);
    layout->addWidget(lblNote);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    const auto handled = [this](void (TfrmNetworkOverview::*handler)()) {
        return guardedHandler(prompts_, this, handler);
    };
    connect(cbJob, &QComboBox::activated, this, handled(&TfrmNetworkOverview::cbJobChange));
    connect(btnCompute, &QPushButton::clicked, this,
            handled(&TfrmNetworkOverview::btnComputeClick));
    connect(btnCopy, &QPushButton::clicked, this, handled(&TfrmNetworkOverview::btnCopyClick));
    connect(btnExport, &QPushButton::clicked, this, handled(&TfrmNetworkOverview::btnExportClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    installHelpKey(this, prompts_, helpTopic::networkOverview);
    connect(cbVerdict, &QComboBox::currentIndexChanged, this,
            [this] { filter_->setVerdict(cbVerdict->currentData().toString()); });
    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter_->setSearch(text); });
    connect(tblGroups, &QTableView::activated, this, [this](const QModelIndex& index) {
        runHandler(prompts_, [&] { tblGroupsActivated(index); });
    });
    connect(tblGroups->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { runHandler(prompts_, [this] { showHeatMap(); }); });
    auto* copy = new QShortcut(QKeySequence::Copy, tblGroups);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, handled(&TfrmNetworkOverview::btnCopyClick));
}

const NetworkOverview& TfrmNetworkOverview::overview() const {
    return model_->overview();
}

void TfrmNetworkOverview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (firstActivation_)
        runHandler(prompts_, [this] { FormActivate(); });
}

void TfrmNetworkOverview::FormActivate() {
    firstActivation_ = false;
    restoreSettings();
    jobs_ = dataModule_.catalogue().jobs();
    cbJob->clear();
    cbJob->addItems(jobListTexts(jobs_));
    cbJob->setCurrentIndex(jobs_.empty() ? -1 : 0);
    cbJobChange();
    btnComputeClick();
}

void TfrmNetworkOverview::cbJobChange() {
    const int job = cbJob->currentIndex();
    periods_.clear();
    entries_.clear();
    cbDateFrom->clear();
    cbDateTo->clear();
    if (job < 0 || static_cast<std::size_t>(job) >= jobs_.size())
        return;
    const int measIdx = jobs_[static_cast<std::size_t>(job)].measIdx;
    periods_ = dataModule_.catalogue().recordingPeriods(measIdx);
    entries_ = dimensioningEntries(dataModule_, measIdx);
    for (const StoredRecordingPeriod& period : periods_) {
        cbDateFrom->addItem(periodFromText(period));
        cbDateTo->addItem(periodToText(period));
    }
    // The whole job unless told otherwise.
    cbDateFrom->setCurrentIndex(periods_.empty() ? -1 : 0);
    cbDateTo->setCurrentIndex(static_cast<int>(periods_.size()) - 1);
}

ExportRequest TfrmNetworkOverview::request() const {
    ExportRequest r;
    const int job = cbJob->currentIndex();
    if (job >= 0 && static_cast<std::size_t>(job) < jobs_.size())
        r.measIdx = jobs_[static_cast<std::size_t>(job)].measIdx;
    r.fromPeriod = std::max(cbDateFrom->currentIndex(), 0);
    r.toPeriod = std::max(cbDateTo->currentIndex(), 0);
    r.dimensioning = {edtGosNormal->value() / 100, edtGosHigh->value() / 100,
                      edtSpare->value() / 100, edtMinCoverage->value() / 100};
    for (int k = 0; k < static_cast<int>(entries_.size()); ++k)
        r.trunkGroups.push_back(k);
    return r;
}

void TfrmNetworkOverview::btnComputeClick() {
    if (jobs_.empty()) {
        model_->setOverview({});
        showCounts();
        lblNote->setText(QStringLiteral("В базе данных нет ни одного задания."));
        lblNote->show();
        return;
    }
    const ExportRequest r = request();
    if (cbDateTo->currentIndex() < cbDateFrom->currentIndex()) {
        prompts_.message(wrongPeriodText, QStringLiteral("Пожалуйста, повнимательнее..."),
                         MessageIcon::None);
        return;
    }
    progress_.setRange(1);
    progress_.setPosition(0);
    progress_.setStatusText(loadingStatusText);
    progress_.show();
    NetworkOverview computed = [&] {
        const ProgressScope closing(progress_);
        return networkOverview(dataModule_, r, [this](const QString& status, int at, int most) {
            progress_.setRange(most);
            progress_.setPosition(at);
            progress_.setStatusText(status);
        });
    }();
    computed_ = r;
    model_->setOverview(std::move(computed));
    showCounts();
    if (filter_->rowCount() > 0)
        tblGroups->selectRow(0);
    else
        showHeatMap();
}

void TfrmNetworkOverview::showCounts() {
    QStringList counts;
    for (const Verdict verdict : overviewVerdicts)
        counts << QStringLiteral("%1: %2").arg(verdictText(verdict)).arg(overview().count(verdict));
    lblCounts->setText(counts.join(QStringLiteral("   ")));
    lblNote->setText(overview().note);
    lblNote->setVisible(!overview().note.isEmpty());
    tblGroups->resizeColumnsToContents();
}

int TfrmNetworkOverview::overviewRowAt(int viewRow) const {
    const QModelIndex source = filter_->mapToSource(filter_->index(viewRow, 0));
    return source.isValid() ? source.row() : -1;
}

QString TfrmNetworkOverview::shownTableText() const {
    std::vector<int> rows;
    for (int r = 0; r < filter_->rowCount(); ++r)
        rows.push_back(overviewRowAt(r));
    return overviewTableText(overview(), rows);
}

void TfrmNetworkOverview::btnCopyClick() {
    QApplication::clipboard()->setText(shownTableText());
}

void TfrmNetworkOverview::btnExportClick() {
    ExportRequest r = request();
    runExportAndTell(ExportKind::Dimensioning, dataModule_, r, static_cast<int>(periods_.size()),
                     static_cast<int>(entries_.size()), destination_, prompts_, progress_);
}

void TfrmNetworkOverview::showHeatMap() {
    const QModelIndex current = tblGroups->selectionModel()->currentIndex();
    const int row = current.isValid() ? overviewRowAt(current.row()) : -1;
    if (row < 0) {
        lblHeatMapTitle->clear();
        lblHeatMap->clear();
        lblHistory->clear();
        return;
    }
    const DimensionedGroup& group =
        overview().group(overview().rows[static_cast<std::size_t>(row)]);
    const std::vector<HeatMap> maps =
        readHeatMaps(dataModule_, computed_.measIdx, overview().dimensioning, {&group});
    lblHeatMapTitle->setText(group.name);
    QPixmap picture;
    if (!maps.empty() && picture.loadFromData(heatMapPng(maps.front()), "PNG"))
        lblHeatMap->setPixmap(picture);
    else
        lblHeatMap->clear();
    // The group's history over the jobs of its exchange, as traxel-cli forecast draws it.
    QPixmap history;
    if (const GroupForecast* forecast =
            overview().groupForecast(overview().rows[static_cast<std::size_t>(row)]);
        forecast && history.loadFromData(pngBytes(forecastChartScene(
                                             *forecast, overview().forecast.options, {560, 300})),
                                         "PNG"))
        lblHistory->setPixmap(history);
    else
        lblHistory->clear();
}

void TfrmNetworkOverview::tblGroupsActivated(const QModelIndex& index) {
    const int row = index.isValid() ? overviewRowAt(index.row()) : -1;
    if (row < 0 || !openGraphWindow)
        return;
    const DimensionedGroup& group =
        overview().group(overview().rows[static_cast<std::size_t>(row)]);
    int entry = group.position;
    if (group.bothway) {
        // A bothway group opens on its outgoing entry.
        const MTkgList bothway =
            bothwayTrunkGroups(statisticsTrunkGroups(dataModule_, computed_.measIdx));
        const int ogObjIdx = bothway.at(static_cast<std::size_t>(group.position)).ogObjIdx;
        const std::vector<TrunkGroupEntry> entries =
            dimensioningEntries(dataModule_, computed_.measIdx);
        entry = -1;
        for (std::size_t k = 0; k < entries.size() && entry < 0; ++k)
            if (entries[k].objIdx == ogObjIdx && !entries[k].incoming)
                entry = static_cast<int>(k);
        if (entry < 0)
            return;
    }
    openGraphWindow({computed_.measIdx, computed_.fromPeriod, computed_.toPeriod, entry});
}

void TfrmNetworkOverview::keyPressEvent(QKeyEvent* event) {
    // Enter opens the table's row (the table tells it); it never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmNetworkOverview::restoreSettings() {
    if (settingsFile_.isEmpty())
        return;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.beginGroup(settingsGroup);
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    if (settings.contains(QStringLiteral("splitter")))
        splitter->restoreState(settings.value(QStringLiteral("splitter")).toByteArray());
    const int column =
        settings.value(QStringLiteral("sortColumn"), static_cast<int>(OverviewColumn::Verdict))
            .toInt();
    const auto order = settings.value(QStringLiteral("sortOrder"), 0).toInt() == 1
                           ? Qt::DescendingOrder
                           : Qt::AscendingOrder;
    if (column >= 0 && column < overviewColumnCount)
        tblGroups->sortByColumn(column, order);
    const int verdict = cbVerdict->findData(settings.value(QStringLiteral("verdict")).toString());
    cbVerdict->setCurrentIndex(std::max(verdict, 0));
}

void TfrmNetworkOverview::saveSettings() const {
    if (settingsFile_.isEmpty())
        return;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.beginGroup(settingsGroup);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("splitter"), splitter->saveState());
    const QHeaderView* header = tblGroups->horizontalHeader();
    settings.setValue(QStringLiteral("sortColumn"), header->sortIndicatorSection());
    settings.setValue(QStringLiteral("sortOrder"),
                      header->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0);
    settings.setValue(QStringLiteral("verdict"), cbVerdict->currentData().toString());
}

void TfrmNetworkOverview::done(int result) {
    saveSettings();
    firstActivation_ = true;
    QDialog::done(result);
}

} // namespace traxel
