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
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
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
        for (std::size_t i = 0; i < 4; ++i)
            columns[7 + i].title = QString::fromUtf16(incomingTitlesOfLastFour[i]);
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

// Selecting item i of a list: the table's first row, then forward by i.
void moveToItem(Table& table, int index) {
    table.first();
    if (index > 0)
        table.moveBy(index);
}

} // namespace

QString explorerStatusText(int recNo, int firstRecNo, int rowCount) {
    return QStringLiteral("Запись ") + QString::number(recNo - firstRecNo + 1) +
           QStringLiteral(" из ") + QString::number(rowCount);
}

QString recPrdItemText(double recDate, double startRecTime, double endRecTime) {
    return shortDateText(recDate) + QStringLiteral(" c ") + longTimeText(startRecTime) +
           QStringLiteral(" по ") + longTimeText(endRecTime);
}

QString tkgItemText(const TrunkGroupEntry& entry) {
    const QString name = entry.name.isEmpty() ? QString::number(entry.objId) : entry.name;
    return name + (entry.incoming ? QStringLiteral(" (INC)") : QStringLiteral(" (OG)"));
}

TfrmDBExplorer::TfrmDBExplorer(TDataModule1& dataModule, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dm_(dataModule), prompts_(prompts) {
    setObjectName(QStringLiteral("frmDBExplorer"));
    setWindowTitle(QStringLiteral(" База данных... Просмотр/Удаление"));
    setModal(true);
    setFixedSize(clientWidth, clientHeight);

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

    const auto guarded = [this](void (TfrmDBExplorer::*handler)()) {
        return [this, handler] { runHandler(prompts_, [&] { (this->*handler)(); }); };
    };
    connect(btnDelete, &QPushButton::clicked, this, guarded(&TfrmDBExplorer::btnDeleteClick));
    connect(btnHelp, &QPushButton::clicked, this, guarded(&TfrmDBExplorer::btnHelpClick));
    connect(btnClose, &QPushButton::clicked, this, guarded(&TfrmDBExplorer::btnCloseClick));
    connectHandler(cbSeqNbr, &TfrmDBExplorer::cbSeqNbrChange);
    connectHandler(cbTKGMnem, &TfrmDBExplorer::cbTKGMnemChange);
    connectHandler(cbRecPrd, &TfrmDBExplorer::cbRecPrdChange);
    installHelpKey(this, prompts_, helpTopic::dbExplorer);
    installEnterKey(*this);

    // The status text follows the current row of the data table shown. A save moves
    // through the same tables row by row, so the hooks do nothing while this window is
    // not shown.
    dm_.tblOGDataAfterScroll = [this](Table& table) {
        if (shown_ && statusFollows_ && DBGrid1->tableModel().table() == &table) {
            statusFor(table, OGFirstRecNo);
            DBGrid1->syncFromTable();
        }
    };
    dm_.tblINCDataAfterScroll = [this](Table& table) {
        if (shown_ && statusFollows_ && DBGrid1->tableModel().table() == &table) {
            statusFor(table, INCFirstRecNo);
            DBGrid1->syncFromTable();
        }
    };
}

TfrmDBExplorer::~TfrmDBExplorer() {
    dm_.tblOGDataAfterScroll = nullptr;
    dm_.tblINCDataAfterScroll = nullptr;
}

void TfrmDBExplorer::connectHandler(QComboBox* box, void (TfrmDBExplorer::*handler)()) {
    connect(box, &QComboBox::activated, this,
            [this, handler] { runHandler(prompts_, [&] { (this->*handler)(); }); });
}

void TfrmDBExplorer::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous() && !shown_)
        runHandler(prompts_, [this] { FormShow(); });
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
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    shown_ = true;
    // The status hooks start once the selection is shown: before, the data tables hold
    // every stored row, and the status the selection writes replaces theirs anyway.
    statusFollows_ = false;
    const auto follow = qScopeGuard([this] { statusFollows_ = true; });
    const std::array<Table*, 6> tables{&dm_.tblRecPrd,  &dm_.tblObjects, &dm_.tblOGData,
                                       &dm_.tblINCData, &dm_.tblTKGMnem, &dm_.tblExchName};
    Table& meas = dm_.tblMeas;
    meas.open();
    const bool hasJobs = meas.recordCount() > 0;
    if (hasJobs) {
        // Filtered to the first job before they open, so that each reads its first row
        // once, through the statement it keeps using; the data tables show nothing until
        // a selection is shown.
        filterToJob(meas.asInteger(col::MeasIdx), meas.asString(col::MSTID));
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

void TfrmDBExplorer::filterToJob(int measIdx, const QString& mstid) {
    dm_.tblRecPrd.setFilter(FilterCondition::byJob(measIdx));
    dm_.tblObjects.setFilter(FilterCondition::byJob(measIdx));
    dm_.tblTKGMnem.setFilter(FilterCondition::byExchange(mstid));
    dm_.tblExchName.setFilter(FilterCondition::byExchange(mstid));
}

void TfrmDBExplorer::FormClose() {
    if (!shown_)
        return;
    shown_ = false;
    for (Table* table : {&dm_.tblRecPrd, &dm_.tblObjects, &dm_.tblOGData, &dm_.tblINCData,
                         &dm_.tblTKGMnem, &dm_.tblExchName}) {
        table->setFiltered(false);
        table->close();
    }
    attachGrid(dm_.tblOGData);
    cbSeqNbr->clear();
    cbTKGMnem->clear();
    cbRecPrd->clear();
    entries_.clear();
    lblStatus->clear();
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
    Table& meas = dm_.tblMeas;
    cbSeqNbr->clear();
    for (meas.first(); !meas.eof(); meas.next())
        cbSeqNbr->addItem(QString::number(meas.asInteger(col::SeqNbr)));
    meas.first();
    cbSeqNbr->setCurrentIndex(cbSeqNbr->count() > 0 ? 0 : -1);
}

void TfrmDBExplorer::fillRecPrd() {
    Table& recPrd = dm_.tblRecPrd;
    cbRecPrd->clear();
    for (recPrd.first(); !recPrd.eof(); recPrd.next())
        cbRecPrd->addItem(recPrdItemText(recPrd.asDateTime(col::RecDate),
                                         recPrd.asDateTime(col::StartRecTime),
                                         recPrd.asDateTime(col::EndRecTime)));
    recPrd.first();
    cbRecPrd->setCurrentIndex(cbRecPrd->count() > 0 ? 0 : -1);
}

void TfrmDBExplorer::fillTkgMnem(const TrunkGroupEntry* keep) {
    const TrunkGroupEntry kept = keep != nullptr ? *keep : TrunkGroupEntry{};
    entries_ = jobTrunkGroupEntries(dm_, dm_.tblMeas.asInteger(col::MeasIdx),
                                    dm_.tblObjects.indexName(), TrunkGroupEntryOrder::RowsTogether);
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
    // Item k is the Objects row of entry k.
    if (entries_.empty()) {
        dm_.tblObjects.first();
        cbTKGMnem->setCurrentIndex(-1);
    } else {
        cbTKGMnem->setCurrentIndex(selected);
        moveToItem(dm_.tblObjects, entries_[static_cast<std::size_t>(selected)].rowPosition);
    }
}

void TfrmDBExplorer::showJobTexts() {
    Table& meas = dm_.tblMeas;
    dbtMeasData->setText(meas.recordCount() > 0 ? meas.asString(col::Date) : QString());
    Table& exch = dm_.tblExchName;
    const bool hasExchange = exch.active() && exch.recordCount() > 0;
    dbtMSTID->setText(hasExchange ? exch.asString(col::MSTID) : QString());
    dbtExchName->setText(hasExchange ? exch.asString(col::ExchName) : QString());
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

Table& TfrmDBExplorer::shownTable() {
    const TrunkGroupEntry* entry = selectedEntry();
    return entry != nullptr && entry->incoming ? dm_.tblINCData : dm_.tblOGData;
}

void TfrmDBExplorer::selectJob(int index) {
    Table& meas = dm_.tblMeas;
    if (meas.recordCount() == 0)
        return;
    moveToItem(meas, index);
    filterToJob(meas.asInteger(col::MeasIdx), meas.asString(col::MSTID));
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
    selectJob(cbSeqNbr->currentIndex());
}

void TfrmDBExplorer::selectTkg(int index) {
    if (!hasSelection() || index < 0)
        return;
    moveToItem(dm_.tblObjects, entries_[static_cast<std::size_t>(index)].rowPosition);
    ShowSelection();
}

void TfrmDBExplorer::cbTKGMnemChange() {
    selectTkg(cbTKGMnem->currentIndex());
}

void TfrmDBExplorer::selectRecPrd(int index) {
    if (!hasSelection() || index < 0)
        return;
    moveToItem(dm_.tblRecPrd, index);
    ShowSelection();
}

void TfrmDBExplorer::cbRecPrdChange() {
    selectRecPrd(cbRecPrd->currentIndex());
}

void TfrmDBExplorer::useIncomingTitles() {
    incomingTitles_ = true;
}

void TfrmDBExplorer::ShowSelection() {
    const TrunkGroupEntry* entry = selectedEntry();
    if (entry == nullptr)
        return;
    const FilterCondition filter =
        FilterCondition::byPeriodAndObject(dm_.tblRecPrd.asInteger(col::RecPrdIdx), entry->objIdx);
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

void TfrmDBExplorer::afterDeletion(const DeletionOutcome& outcome) {
    const TrunkGroupEntry* entry = selectedEntry();
    const std::optional<TrunkGroupEntry> kept =
        entry != nullptr ? std::optional<TrunkGroupEntry>(*entry) : std::nullopt;
    switch (outcome.reached) {
    case DeletionLevel::OutputPeriod: {
        const int recPrdIdx = dm_.tblRecPrd.asInteger(col::RecPrdIdx);
        const int period = cbRecPrd->currentIndex();
        fillRecPrd();
        moveToItem(dm_.tblRecPrd, period);
        if (dm_.tblRecPrd.asInteger(col::RecPrdIdx) == recPrdIdx) {
            cbRecPrd->setCurrentIndex(period);
        } else {
            dm_.tblRecPrd.first();
        }
        break;
    }
    case DeletionLevel::RecordingPeriod:
        fillRecPrd();
        break;
    case DeletionLevel::Job:
        cbSeqNbr->clear();
        cbTKGMnem->clear();
        cbRecPrd->clear();
        entries_.clear();
        if (dm_.tblMeas.recordCount() == 0) {
            attachGrid(dm_.tblOGData);
            lblStatus->clear();
            prompts_.message(QStringLiteral("База данных пуста!"), QStringLiteral("Traxel"),
                             MessageIcon::None, MessageButtons::Ok);
            return;
        }
        fillSeqNbr();
        selectJob(0);
        return;
    }
    // The filters the deletion changed: the job's and the selection's again.
    dm_.tblObjects.setFilter(FilterCondition::byJob(dm_.tblMeas.asInteger(col::MeasIdx)));
    fillTkgMnem(kept ? &*kept : nullptr);
    if (hasSelection())
        ShowSelection();
    else
        DBGrid1->tableModel().refresh();
}

void TfrmDBExplorer::btnDeleteClick() {
    if (frmDBDelete_ != nullptr)
        frmDBDelete_->exec();
    if (dm_.tblMeas.recordCount() == 0)
        close();
}

void TfrmDBExplorer::btnCloseClick() {
    close();
}

void TfrmDBExplorer::btnHelpClick() {
    prompts_.showHelp(helpTopic::dbExplorer);
}

} // namespace traxel
