#include "maintenance/gui/TfrmDBExplorer.h"

#include "common/Prompts.h"
#include "common/TextForms.h"
#include "maintenance/Deletion.h"
#include "maintenance/gui/DBGrid.h"
#include "maintenance/gui/DBNavigator.h"
#include "maintenance/gui/TfrmDBDelete.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"
#include "store/JobListTexts.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringListModel>
#include <array>

namespace traxel {

namespace {

constexpr int clientWidth = 619;
constexpr int clientHeight = 452;

// The columns of the data grid; the last four exist in OGData only.
std::vector<GridColumn> dataColumns(bool incomingTitles) {
    struct Column {
        const char16_t* field;
        int width;
    };
    static const Column layout[] = {{u"StrOutTime", 49}, {u"EndOutTime", 47}, {u"AVLB", 50},
                                    {u"OCC", 51},        {u"COCC", 60},       {u"SEIZ", 56},
                                    {u"ANSW", 53},       {u"THRSW", 47},      {u"CALLATT", 51},
                                    {u"CONG", 53},       {u"OFFDATG", 53}};
    static const char16_t* const incomingTitlesOfLastFour[] = {u"Прокл.", u"Попыток.", u"Перегр.",
                                                               u"Альтерн."};
    std::vector<GridColumn> columns;
    for (const Column& shown : layout) {
        GridColumn column;
        column.fieldName = QString::fromUtf16(shown.field);
        column.width = shown.width;
        if (column.fieldName == u"OCC" || incomingTitles)
            column.alignment = Qt::AlignCenter;
        columns.push_back(column);
    }
    if (incomingTitles) {
        constexpr std::size_t firstOfLastFour =
            std::size(layout) - std::size(incomingTitlesOfLastFour);
        for (std::size_t i = 0; i < std::size(incomingTitlesOfLastFour); ++i)
            columns[firstOfLastFour + i].title = QString::fromUtf16(incomingTitlesOfLastFour[i]);
    }
    return columns;
}

QLabel* dataText(QWidget* parent, const QString& hint) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    setHint(label, hint);
    return label;
}

} // namespace

QString explorerStatusText(int recNo, int firstRecNo, int rowCount) {
    if (rowCount <= 0)
        return QStringLiteral("Нет записей");
    return QStringLiteral("Запись ") + QString::number(recNo - firstRecNo + 1) +
           QStringLiteral(" из ") + QString::number(rowCount);
}

QString recPrdItemText(double recDate, double startRecTime, double endRecTime) {
    return shortDateText(recDate) + QStringLiteral(" c ") + longTimeText(startRecTime) +
           QStringLiteral(" по ") + longTimeText(endRecTime);
}

QString deletedText(int reached, const DeletedPlace& place) {
    switch (static_cast<DeletionLevel>(reached)) {
    case DeletionLevel::OutputPeriod:
        if (!place.outputPeriod)
            return QString();
        return QStringLiteral("Удалён период вывода ") + shortDateText(place.period.recDate) +
               QStringLiteral(" c ") + longTimeText(place.outputPeriod->first) +
               QStringLiteral(" по ") + longTimeText(place.outputPeriod->second) +
               QStringLiteral(" для всех транкгрупп");
    case DeletionLevel::RecordingPeriod:
        return QStringLiteral("Удалён период записи ") + recPrdItemText(place.period.recDate,
                                                                        place.period.startRecTime,
                                                                        place.period.endRecTime);
    case DeletionLevel::Job:
    default:
        return QStringLiteral("Удалено задание SEQNBR = ") + QString::number(place.job.seqNbr) +
               QStringLiteral(" от ") + shortDateText(place.job.date);
    }
}

QString tkgItemText(const TrunkGroupEntry& entry) {
    return trunkGroupLabel(entry, UnnamedLabel::Id, QStringLiteral(" "));
}

TfrmDBExplorer::TfrmDBExplorer(TDataModule1& dataModule, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dm_(dataModule), prompts_(prompts), anchors_(QSize(clientWidth, clientHeight)) {
    setObjectName(QStringLiteral("frmDBExplorer"));
    setWindowTitle(QStringLiteral(" База данных... Просмотр/Удаление"));
    setModal(true);
    // The design size is the smallest; the grid grows with the window.
    setMinimumSize(clientWidth, clientHeight);
    resize(clientWidth, clientHeight);

    GroupBox1 = new QGroupBox(QStringLiteral("Задание на измерение"), this);
    GroupBox1->setGeometry(8, 4, 603, 56);
    const auto label = [](const QString& text, QWidget* owner, int x, int y, QWidget* buddy) {
        auto* l = new QLabel(text, owner);
        l->move(x, y);
        // Sized to its text once here rather than on every first showing.
        l->adjustSize();
        l->setBuddy(buddy);
        return l;
    };
    cbSeqNbr = new QComboBox(GroupBox1);
    cbSeqNbr->setObjectName(QStringLiteral("cbSeqNbr"));
    cbSeqNbr->setGeometry(72, 22, 80, 22);
    setHint(cbSeqNbr, QStringLiteral("Последовательный номер задания на измерение"));
    label(QStringLiteral("ORJ SEQ:"), GroupBox1, 12, 26, cbSeqNbr);
    dbtMeasData = dataText(GroupBox1, QStringLiteral("Дата активизации измерения"));
    dbtMeasData->setGeometry(204, 22, 80, 22);
    label(QStringLiteral("Дата:"), GroupBox1, 166, 26, dbtMeasData);
    dbtMSTID = dataText(GroupBox1, QStringLiteral("MSTID измерения"));
    dbtMSTID->setGeometry(344, 22, 50, 22);
    label(QStringLiteral("MSTID:"), GroupBox1, 298, 26, dbtMSTID);
    dbtExchName = dataText(GroupBox1, QStringLiteral("Название АТС"));
    dbtExchName->setGeometry(444, 22, 148, 22);
    label(QStringLiteral("АТС:"), GroupBox1, 410, 26, dbtExchName);

    cbTKGMnem = new QComboBox(this);
    cbTKGMnem->setObjectName(QStringLiteral("cbTKGMnem"));
    cbTKGMnem->setGeometry(88, 68, 200, 22);
    // A large job lists thousands of entries: plain texts, set in one go.
    tkgItems_ = new QStringListModel(cbTKGMnem);
    cbTKGMnem->setModel(tkgItems_);
    label(QStringLiteral("Транкгруппа:"), this, 12, 72, cbTKGMnem);
    cbRecPrd = new QComboBox(this);
    cbRecPrd->setObjectName(QStringLiteral("cbRecPrd"));
    cbRecPrd->setGeometry(352, 68, 259, 22);
    setHint(cbRecPrd, QStringLiteral("Период измерения (RECPRD)"));
    label(QStringLiteral("Период:"), this, 300, 72, cbRecPrd);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 116, 603, 276);
    label(QStringLiteral("Данные:"), this, 12, 98, DBGrid1);
    DBGrid1->onError = [this](const std::exception& error) { AppException(prompts_, error); };
    DBGrid1->setTable(&dm_.tblOGData, dataColumns(false));

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->move(8, 398);
    DBNavigator1->adjustSize();
    DBNavigator1->setTable(&dm_.tblOGData);
    DBNavigator1->onError = DBGrid1->onError;

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(8, 430, 250, 16);
    lblDeleted = new QLabel(this);
    lblDeleted->setObjectName(QStringLiteral("lblDeleted"));
    lblDeleted->setTextFormat(Qt::PlainText);
    lblDeleted->setGeometry(8 + DBNavigator1->width() + 8, 402, 595 - DBNavigator1->width() - 8,
                            16);

    btnDelete = new QPushButton(QStringLiteral("Удалить..."), this);
    btnDelete->setGeometry(362, 418, 80, 25);
    setHint(btnDelete, QStringLiteral("Вывести диалог удаления записей из базы данных"));
    btnDelete->setEnabled(false);
    btnHelp = new QPushButton(QStringLiteral("Справка"), this);
    btnHelp->setGeometry(446, 418, 80, 25);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setGeometry(530, 418, 80, 25);
    for (QPushButton* button : {btnDelete, btnHelp, btnClose})
        button->setAutoDefault(false);

    connect(btnDelete, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmDBExplorer::btnDeleteClick));
    connect(btnHelp, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmDBExplorer::btnHelpClick));
    connect(btnClose, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmDBExplorer::btnCloseClick));
    connectHandler(cbSeqNbr, &TfrmDBExplorer::cbSeqNbrChange);
    connectHandler(cbTKGMnem, &TfrmDBExplorer::cbTKGMnemChange);
    connectHandler(cbRecPrd, &TfrmDBExplorer::cbRecPrdChange);
    installHelpKey(this, prompts_, helpTopic::dbExplorer);
    installEnterKey(*this);
    using E = EdgeAnchors;
    anchors_.add(DBGrid1, E::Left | E::Top | E::Right | E::Bottom);
    anchors_.add(cbRecPrd, E::Left | E::Top | E::Right);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, lblStatus})
        anchors_.add(w, E::Left | E::Bottom);
    anchors_.add(lblDeleted, E::Left | E::Right | E::Bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{btnDelete, btnHelp, btnClose})
        anchors_.add(w, E::Right | E::Bottom);

    // The status text follows the current row of the data table shown, while the window
    // is shown: a save moves through the same tables row by row.
    TableModel& grid = DBGrid1->tableModel();
    connect(&grid, &TableModel::currentRowMoved, this, [this] {
        Table* table = DBGrid1->tableModel().table();
        if (!shown_ || !statusFollows_ || table == nullptr)
            return;
        statusFor(*table, table == &dm_.tblINCData ? INCFirstRecNo : OGFirstRecNo);
        DBGrid1->syncFromTable();
    });
}

TfrmDBExplorer::~TfrmDBExplorer() = default;

void TfrmDBExplorer::connectHandler(QComboBox* box, void (TfrmDBExplorer::*handler)()) {
    connect(box, &QComboBox::activated, this, guardedHandler(prompts_, this, handler));
}

void TfrmDBExplorer::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous() && !shown_)
        runHandler(prompts_, [this] { FormShow(); });
}

void TfrmDBExplorer::resizeEvent(QResizeEvent* e) {
    anchors_.place(size());
    QDialog::resizeEvent(e);
}

void TfrmDBExplorer::fitColumns() {
    const int columns = DBGrid1->horizontalHeader()->length() + 2 * DBGrid1->frameWidth() +
                        DBGrid1->verticalScrollBar()->sizeHint().width();
    int wanted = width() + columns - DBGrid1->width();
    if (const QScreen* screen = QApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

bool TfrmDBExplorer::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    else if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QDialog::event(e);
}

void TfrmDBExplorer::done(int result) {
    runHandler(prompts_, [this] { FormClose(); });
    QDialog::done(result);
}

void TfrmDBExplorer::FormShow() {
    shown_ = true;
    lblDeleted->clear();
    const auto centre = qScopeGuard([this] {
        fitColumns();
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    });
    DBGrid1->tableModel().setFollowsCurrentRow(true);
    // The status hooks start once the selection is shown: before, the data tables hold
    // every stored row, and the status the selection writes replaces theirs anyway.
    statusFollows_ = false;
    const auto follow = qScopeGuard([this] { statusFollows_ = true; });
    // The lists are read by key; only the data grid's two tables are opened.
    const std::array<Table*, 2> tables{&dm_.tblOGData, &dm_.tblINCData};
    jobs_ = dm_.catalogue().jobs();
    const bool hasJobs = !jobs_.empty();
    if (hasJobs) {
        // Filtered before they open, so that each reads its first row once, through the
        // statement it keeps using; they show nothing until a selection is shown.
        dm_.tblOGData.setFilter(FilterCondition::byPeriodAndObject(0, 0));
        dm_.tblINCData.setFilter(FilterCondition::byPeriodAndObject(0, 0));
        for (Table* table : tables)
            table->setFiltered(true);
    }
    for (Table* table : tables)
        table->open();
    btnDelete->setEnabled(hasJobs);
    if (!hasJobs)
        return;
    fillSeqNbr();
    selectJob(0);
}

void TfrmDBExplorer::FormClose() {
    if (!shown_)
        return;
    shown_ = false;
    DBGrid1->tableModel().setFollowsCurrentRow(false);
    for (Table* table : {&dm_.tblOGData, &dm_.tblINCData}) {
        table->setFiltered(false);
        table->close();
    }
    attachGrid(dm_.tblOGData);
    cbSeqNbr->clear();
    cbTKGMnem->clear();
    cbRecPrd->clear();
    entries_.clear();
    periods_.clear();
    jobs_.clear();
    lblStatus->clear();
    lblDeleted->clear();
    appEventsPrecedence_ = false;
}

void TfrmDBExplorer::FormActivate() {
    if (shown_)
        appEventsPrecedence_ = true;
}

void TfrmDBExplorer::FormDeactivate() {
    appEventsPrecedence_ = false;
}

bool TfrmDBExplorer::FrmDBExplAppEventsActionExecute(QAction*) {
    // Handled here: no other handler sees it; the action runs all the same.
    return appEventsPrecedence_;
}

void TfrmDBExplorer::fillSeqNbr() {
    cbSeqNbr->clear();
    cbSeqNbr->addItems(jobListTexts(jobs_));
    cbSeqNbr->setCurrentIndex(cbSeqNbr->count() > 0 ? 0 : -1);
}

void TfrmDBExplorer::fillRecPrd() {
    const StoredJob* job = selectedJob();
    periods_ = job != nullptr ? dm_.catalogue().recordingPeriods(job->measIdx)
                              : std::vector<StoredRecordingPeriod>{};
    cbRecPrd->clear();
    for (const StoredRecordingPeriod& period : periods_)
        cbRecPrd->addItem(recPrdItemText(period.recDate, period.startRecTime, period.endRecTime));
    cbRecPrd->setCurrentIndex(cbRecPrd->count() > 0 ? 0 : -1);
}

void TfrmDBExplorer::fillTkgMnem(const TrunkGroupEntry* keep) {
    const TrunkGroupEntry kept = keep != nullptr ? *keep : TrunkGroupEntry{};
    const StoredJob* job = selectedJob();
    entries_ = job != nullptr ? jobTrunkGroupEntries(dm_, job->measIdx, dm_.tblObjects.indexName(),
                                                     TrunkGroupEntryOrder::RowsTogether)
                              : std::vector<TrunkGroupEntry>{};
    int selected = 0;
    QStringList items;
    items.reserve(static_cast<qsizetype>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        items << tkgItemText(entries_[i]);
        if (keep != nullptr && entries_[i].objIdx == kept.objIdx &&
            entries_[i].incoming == kept.incoming)
            selected = static_cast<int>(i);
    }
    tkgItems_->setStringList(items);
    cbTKGMnem->setCurrentIndex(entries_.empty() ? -1 : selected);
}

void TfrmDBExplorer::showJobTexts() {
    const StoredJob* job = selectedJob();
    dbtMeasData->setText(job != nullptr ? shortDateText(job->date) : QString());
    // The exchange's texts come from its names row: none without one.
    const std::optional<QString> name =
        job != nullptr ? dm_.catalogue().exchangeNameEntry(job->MSTID) : std::nullopt;
    dbtMSTID->setText(name ? job->MSTID : QString());
    dbtExchName->setText(name.value_or(QString()));
}

const StoredJob* TfrmDBExplorer::selectedJob() const {
    const int index = cbSeqNbr->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= jobs_.size())
        return nullptr;
    return &jobs_[static_cast<std::size_t>(index)];
}

const StoredRecordingPeriod* TfrmDBExplorer::selectedPeriod() const {
    const int index = cbRecPrd->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= periods_.size())
        return nullptr;
    return &periods_[static_cast<std::size_t>(index)];
}

bool TfrmDBExplorer::hasSelection() const {
    return cbRecPrd->count() > 0 && !entries_.empty();
}

const TrunkGroupEntry* TfrmDBExplorer::selectedEntry() const {
    const int index = cbTKGMnem->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

std::optional<TDateTime> TfrmDBExplorer::selectedOutputStart() const {
    const TrunkGroupEntry* entry = selectedEntry();
    if (!hasSelection() || entry == nullptr)
        return std::nullopt;
    const Table& shown = entry->incoming ? dm_.tblINCData : dm_.tblOGData;
    if (!shown.active() || shown.recordCount() == 0)
        return std::nullopt;
    return shown.asDateTime(col::StrOutTime);
}

Table& TfrmDBExplorer::shownTable() {
    const TrunkGroupEntry* entry = selectedEntry();
    return entry != nullptr && entry->incoming ? dm_.tblINCData : dm_.tblOGData;
}

void TfrmDBExplorer::selectJob(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= jobs_.size())
        return;
    if (cbSeqNbr->currentIndex() != index)
        cbSeqNbr->setCurrentIndex(index);
    fillRecPrd();
    fillTkgMnem();
    showJobTexts();
    if (hasSelection()) {
        ShowSelection();
    } else {
        // No data to show: the grid stays on an empty selection.
        dm_.tblOGData.setFilter(FilterCondition::byPeriodAndObject(0, 0));
        dm_.tblINCData.setFilter(FilterCondition::byPeriodAndObject(0, 0));
        DBGrid1->tableModel().refresh();
        lblStatus->clear();
    }
}

void TfrmDBExplorer::cbSeqNbrChange() {
    lblDeleted->clear();
    selectJob(cbSeqNbr->currentIndex());
}

void TfrmDBExplorer::selectTkg(int index) {
    if (!hasSelection() || index < 0)
        return;
    ShowSelection();
}

void TfrmDBExplorer::cbTKGMnemChange() {
    lblDeleted->clear();
    selectTkg(cbTKGMnem->currentIndex());
}

void TfrmDBExplorer::selectRecPrd(int index) {
    if (!hasSelection() || index < 0)
        return;
    ShowSelection();
}

void TfrmDBExplorer::cbRecPrdChange() {
    lblDeleted->clear();
    selectRecPrd(cbRecPrd->currentIndex());
}

void TfrmDBExplorer::useIncomingTitles() {
    incomingTitles_ = true;
}

void TfrmDBExplorer::ShowSelection() {
    const TrunkGroupEntry* entry = selectedEntry();
    const StoredRecordingPeriod* period = selectedPeriod();
    if (entry == nullptr || period == nullptr)
        return;
    const FilterCondition filter =
        FilterCondition::byPeriodAndObject(period->recPrdIdx, entry->objIdx);
    // Without the grid while the filters change, so that it reads the new rows once.
    DBGrid1->detach();
    dm_.tblOGData.setFilter(filter);
    dm_.tblINCData.setFilter(filter);
    Table& table = entry->incoming ? dm_.tblINCData : dm_.tblOGData;
    if (entry->incoming)
        useIncomingTitles();
    attachGrid(table);
    int& firstRecNo = entry->incoming ? INCFirstRecNo : OGFirstRecNo;
    firstRecNo = table.recNo();
    statusFor(table, firstRecNo);
}

void TfrmDBExplorer::attachGrid(Table& table) {
    DBGrid1->setTable(&table, dataColumns(incomingTitles_));
    DBNavigator1->setTable(&table);
}

void TfrmDBExplorer::statusFor(Table& table, int firstRecNo) {
    lblStatus->setText(explorerStatusText(table.recNo(), firstRecNo, table.recordCount()));
}

std::optional<std::pair<TDateTime, TDateTime>> TfrmDBExplorer::selectedOutputPeriod() const {
    if (!selectedOutputStart())
        return std::nullopt;
    const TrunkGroupEntry* entry = selectedEntry();
    const Table& shown = entry != nullptr && entry->incoming ? dm_.tblINCData : dm_.tblOGData;
    return std::pair{shown.asDateTime(col::StrOutTime), shown.asDateTime(col::EndOutTime)};
}

void TfrmDBExplorer::beforeDeletion() {
    place_ = Place();
    place_.job = std::max(0, cbSeqNbr->currentIndex());
    place_.period = std::max(0, cbRecPrd->currentIndex());
    if (const TrunkGroupEntry* entry = selectedEntry(); entry != nullptr && hasSelection()) {
        const Table& shown = entry->incoming ? dm_.tblINCData : dm_.tblOGData;
        const int first = entry->incoming ? INCFirstRecNo : OGFirstRecNo;
        place_.row = std::max(0, shown.recNo() - first);
    }
    if (const StoredJob* job = selectedJob())
        place_.deleted.job = *job;
    if (const StoredRecordingPeriod* period = selectedPeriod())
        place_.deleted.period = *period;
    place_.deleted.outputPeriod = selectedOutputPeriod();
}

void TfrmDBExplorer::afterDeletion(const DeletionOutcome& outcome) {
    const TrunkGroupEntry* entry = selectedEntry();
    const std::optional<TrunkGroupEntry> kept =
        entry != nullptr ? std::optional<TrunkGroupEntry>(*entry) : std::nullopt;
    // The nearest position left of a list of `count`.
    const auto nearest = [](int position, std::size_t count) {
        return count == 0 ? -1 : std::min(position, static_cast<int>(count) - 1);
    };
    const QString deleted = deletedText(static_cast<int>(outcome.reached), place_.deleted);
    lblDeleted->clear();
    switch (outcome.reached) {
    case DeletionLevel::OutputPeriod:
    case DeletionLevel::RecordingPeriod:
        // The same recording period again, or the one that took the deleted one's place.
        fillRecPrd();
        cbRecPrd->setCurrentIndex(nearest(place_.period, periods_.size()));
        break;
    case DeletionLevel::Job:
        cbSeqNbr->clear();
        cbTKGMnem->clear();
        cbRecPrd->clear();
        entries_.clear();
        periods_.clear();
        jobs_ = dm_.catalogue().jobs();
        if (jobs_.empty()) {
            attachGrid(dm_.tblOGData);
            lblStatus->clear();
            prompts_.message(QStringLiteral("База данных пуста!"), QStringLiteral("Traxel"),
                             MessageIcon::None, MessageButtons::Ok);
            return;
        }
        fillSeqNbr();
        selectJob(nearest(place_.job, jobs_.size()));
        lblDeleted->setText(deleted);
        return;
    }
    // The entries are read again: the deletion may have taken some.
    fillTkgMnem(kept ? &*kept : nullptr);
    if (hasSelection()) {
        ShowSelection();
        // The output period that took the deleted one's row, or the last one left.
        Table& table = shownTable();
        if (outcome.reached == DeletionLevel::OutputPeriod && table.recordCount() > 0) {
            table.moveBy(nearest(place_.row, static_cast<std::size_t>(table.recordCount())));
            DBGrid1->syncFromTable();
            statusFor(table, &table == &dm_.tblINCData ? INCFirstRecNo : OGFirstRecNo);
        }
    } else {
        DBGrid1->tableModel().refresh();
    }
    lblDeleted->setText(deleted);
}

void TfrmDBExplorer::btnDeleteClick() {
    if (frmDBDelete_ != nullptr)
        frmDBDelete_->exec();
    if (jobs_.empty())
        close();
}

void TfrmDBExplorer::btnCloseClick() {
    close();
}

void TfrmDBExplorer::btnHelpClick() {
    prompts_.showHelp(helpTopic::dbExplorer);
}

} // namespace traxel
