#include "statistics/gui/FrmSTable.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "common/TextForms.h"
#include "statistics/Dimensioning.h"
#include "statistics/ExportRequest.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/JobListTexts.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/Hints.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace traxel {

namespace {

constexpr int windowHelp = 95;
// The help topic of each tab sheet.
int sheetHelp(StatisticsSheet sheet) {
    constexpr int topics[] = {100, 105, 110, 115};
    return topics[static_cast<int>(sheet)];
}

const QString parameterListHint =
    QStringLiteral("Отметьте каждый параметр, который необходимо экспортировать");
const QString trunkGroupListHint =
    QStringLiteral("Отметьте каждую транкгруппу, данные по которой необходимо экспортировать");
const QString captionHint = QStringLiteral("Этот текст будет являться заголовком к таблице");
const QString createHint = QStringLiteral("Начать процесс экспорта");
const QString analysedHint = QStringLiteral("Параметр, анализируемый при поиске ЧНН");

QListWidget* tickList(const QStringList& items, const QString& hint, QWidget* parent) {
    auto* list = new QListWidget(parent);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    setHint(list, hint);
    return list;
}

void fillTickList(QListWidget* list, const QStringList& items) {
    list->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Ticks or unticks every item, then selects item 0.
void tickEvery(QListWidget* list, bool on) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    list->setCurrentRow(list->count() > 0 ? 0 : -1);
}

QGroupBox* radioGroup(const QString& caption, const QStringList& items, const QString& hint,
                      QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    for (const QString& text : items)
        layout->addWidget(new QRadioButton(text, group));
    setHint(group, hint);
    TfrmSTable::setItemIndex(group, 0);
    return group;
}

QPlainTextEdit* captionMemo(const QString& initial, QWidget* parent) {
    auto* memo = new QPlainTextEdit(initial, parent);
    memo->setTabChangesFocus(true);
    memo->setMaximumHeight(40);
    // As wide as the texts around it, not wider.
    memo->setSizePolicy(QSizePolicy::Ignored, memo->sizePolicy().verticalPolicy());
    setHint(memo, captionHint);
    return memo;
}

QPushButton* button(const QString& caption, const QString& hint, QWidget* parent) {
    auto* result = new QPushButton(caption, parent);
    if (!hint.isEmpty())
        setHint(result, hint);
    result->setAutoDefault(false);
    return result;
}

QLabel* note(const QStringList& lines, QWidget* parent) {
    auto* label = new QLabel(lines.join(QChar(u'\n')), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A group of a tick list and its "Все" / "Сброс" buttons.
QGroupBox* tickGroup(const QString& caption, QListWidget* list, QPushButton* all,
                     QPushButton* reset, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);
    list->setParent(group);
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    // The buttons share the list's width instead of widening the group beyond its share.
    for (QPushButton* b : {all, reset}) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    return group;
}

// A busy-hour tab: its options on the left and the parameters beside them, each as wide as
// their texts need, the trunk groups in the rest, the buttons in a row below all of them.
void layOutTab(QWidget* tab, QVBoxLayout* options, QGroupBox* parameters, QGroupBox* trunkGroups,
               std::initializer_list<QPushButton*> buttons) {
    if (auto* list = parameters->findChild<QListWidget*>())
        list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* body = new QHBoxLayout;
    body->setSpacing(3);
    body->addLayout(options, 0);
    body->addWidget(parameters, 0);
    body->addWidget(trunkGroups, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(body, 1);
    layout->addLayout(row);
}

// The lines of a caption memo joined without separators.
QString captionOf(const QPlainTextEdit* memo) {
    return memo->toPlainText().split(QChar(u'\n')).join(QString());
}

QStringList textsOf(const std::vector<TrunkGroupEntry>& entries) {
    QStringList texts;
    for (const TrunkGroupEntry& entry : entries)
        texts << trunkGroupText(entry);
    return texts;
}

} // namespace

TfrmSTable::TfrmSTable(TDataModule1& dataModule, Prompts& prompts, Progress& progress,
                       HintRouter& hints, WorkbookDestination destination, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dataModule_(dataModule), prompts_(prompts), progress_(progress), hints_(hints),
      destination_(std::move(destination)) {
    setObjectName(QStringLiteral("frmSTable"));
    setWindowTitle(QStringLiteral(" Экспорт данных из БД в таблицу MS Excel"));
    setModal(true);

    grbMeas = new QGroupBox(QStringLiteral(" Задание на измерение"), this);
    cbSeqNbr = new QComboBox(grbMeas);
    setHint(cbSeqNbr, QStringLiteral("Последовательный номер задания на измерение"));
    dbtMeasData = new QLabel(grbMeas);
    setHint(dbtMeasData, QStringLiteral("Дата активизации измерения"));
    dbtMSTID = new QLabel(grbMeas);
    setHint(dbtMSTID, QStringLiteral("MSTID измерения"));
    dbtExchName = new QLabel(grbMeas);
    setHint(dbtExchName, QStringLiteral("Название АТС"));
    for (QLabel* shown : {dbtMeasData, dbtMSTID, dbtExchName}) {
        shown->setFrameShape(QFrame::StyledPanel);
        shown->setTextFormat(Qt::PlainText);
        shown->setMinimumWidth(70);
    }
    // A whole date, whatever the desktop's font.
    dbtMeasData->setMinimumWidth(
        std::max(70, dbtMeasData->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) +
                         2 * dbtMeasData->frameWidth() + 4));
    auto* meas = new QGridLayout(grbMeas);
    meas->setContentsMargins(6, 2, 6, 4);
    meas->setVerticalSpacing(2);
    const auto labelled = [](QGridLayout* grid, int row, int column, const QString& text,
                             QWidget* field) {
        auto* label = new QLabel(text, field->parentWidget());
        label->setBuddy(field);
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    };
    labelled(meas, 0, 0, QStringLiteral("ORJ SEQ:"), cbSeqNbr);
    labelled(meas, 0, 2, QStringLiteral("Дата:"), dbtMeasData);
    labelled(meas, 1, 0, QStringLiteral("MSTID:"), dbtMSTID);
    labelled(meas, 1, 2, QStringLiteral("АТС:"), dbtExchName);
    // The job number takes what five digits need; the date and the exchange name the rest.
    cbSeqNbr->setMinimumContentsLength(5);
    meas->setColumnStretch(3, 1);

    grbPeriod = new QGroupBox(QStringLiteral(" Обрабатываемый период "), this);
    setHint(grbPeriod, QStringLiteral("Период, за который будет сделана выборка данных"));
    cbDateFrom = new QComboBox(grbPeriod);
    cbDateTo = new QComboBox(grbPeriod);
    // As wide as their items ("01.12.2026  23:59:00"), which come after the first showing.
    for (QComboBox* box : {cbDateFrom, cbDateTo})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* period = new QGridLayout(grbPeriod);
    period->setContentsMargins(6, 2, 6, 4);
    period->setVerticalSpacing(2);
    labelled(period, 0, 0, QStringLiteral("c: "), cbDateFrom);
    labelled(period, 1, 0, QStringLiteral("по:"), cbDateTo);
    period->setColumnStretch(1, 1);

    pgctrlConvertionOption = new QTabWidget(this);
    tabsDbToTable = buildDbToTable();
    tabsBHForEveryDay = buildBHForEveryDay();
    tabsBHForBothway = buildBHForBothway();
    tabsDimensioning = buildDimensioning();
    pgctrlConvertionOption->addTab(tabsDbToTable, QStringLiteral("БД -> Таблица"));
    pgctrlConvertionOption->addTab(tabsBHForEveryDay, QStringLiteral("Определение ЧНН"));
    pgctrlConvertionOption->addTab(tabsBHForBothway, QStringLiteral("ЧНН для BW TKG"));
    pgctrlConvertionOption->addTab(tabsDimensioning, QStringLiteral("Расчёт СЛ"));
    // The first showing opens on the third tab; later ones on the tab last shown.
    pgctrlConvertionOption->setCurrentIndex(static_cast<int>(StatisticsSheet::BusyHourBothway));

    auto* top = new QHBoxLayout;
    top->addWidget(grbMeas, 1);
    top->addWidget(grbPeriod, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(pgctrlConvertionOption, 1);
    setFixedSize(513, 360);

    connect(cbSeqNbr, &QComboBox::activated, this,
            guardedHandler(prompts_, this, &TfrmSTable::cbSeqNbrChange));
    connect(pgctrlConvertionOption, &QTabWidget::currentChanged, this,
            guardedHandler(prompts_, this, &TfrmSTable::pgctrlConvertionOptionChange));
    connectHandler(btnDbToTableCreateTable, &TfrmSTable::btnDbToTableCreateTableClick);
    connectHandler(btnBHForED, &TfrmSTable::btnBHForEDClick);
    connectHandler(btnBHSCreateTable, &TfrmSTable::btnBHSCreateTableClick);
    connectHandler(btnDimCreate, &TfrmSTable::btnDimCreateClick);
    connectHandler(btnDimWholeJob, &TfrmSTable::btnDimWholeJobClick);
    for (QComboBox* box : {cbDateFrom, cbDateTo})
        connect(box, &QComboBox::currentIndexChanged, this,
                guardedHandler(prompts_, this, &TfrmSTable::spanChange));
    connectTicks(btnDbToTableAll, btnDbToTableReset, clbDbToTableParamList);
    connectTicks(btnBHForEDAllPar, btnBHForEDResetPar, clbBHForEDParamList);
    connectTicks(btnBHForEDAllTkg, btnBHForEDResetTkg, clbBHForEDTkgList);
    connectTicks(btnBHSAllPar, btnBHSResetPar, clbBHSParamList);
    connectTicks(btnBHSAllTkg, btnBHSResetTkg, clbBHSTkgList);
    connectTicks(btnDimAllTkg, btnDimResetTkg, clbDimTkgList);
    const std::pair<QPushButton*, int> helpButtons[] = {
        {btnDbToTableHelp, sheetHelp(StatisticsSheet::DbToTable)},
        {btnBHForEDHelp, sheetHelp(StatisticsSheet::BusyHourEveryDay)},
        {btnBHSHelp, sheetHelp(StatisticsSheet::BusyHourBothway)},
        {btnDimHelp, sheetHelp(StatisticsSheet::Dimensioning)}};
    for (const auto& [help, topic] : helpButtons)
        connect(help, &QPushButton::clicked, this,
                [this, topic = topic] { runHandler(prompts_, [&] { prompts_.showHelp(topic); }); });
    for (QPushButton* close : {btnDbToTableClose, btnBHForEDClose, btnBHSClose, btnDimClose})
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    installEnterKey(*this);
    FormCreate();
}

TfrmSTable::~TfrmSTable() = default;

void TfrmSTable::connectHandler(QPushButton* source, void (TfrmSTable::*handler)()) {
    connect(source, &QPushButton::clicked, this, guardedHandler(prompts_, this, handler));
}

void TfrmSTable::connectTicks(QPushButton* all, QPushButton* reset, QListWidget* list) {
    connect(all, &QPushButton::clicked, this, [list] { tickEvery(list, true); });
    connect(reset, &QPushButton::clicked, this, [list] { tickEvery(list, false); });
}

QWidget* TfrmSTable::buildDbToTable() {
    auto* tab = new QWidget;
    // One text broken where the tab's width ends.
    auto* text = note({QStringLiteral("Перенос всех данных для определённой транкгруппы за "
                                      "выбранный период времени из базы "
                                      "данных в таблицу MSExcel")},
                      tab);
    text->setWordWrap(true);
    clbDbToTableParamList = tickList(tableParameterNames(), parameterListHint, tab);
    btnDbToTableAll = button(QStringLiteral("Все"), QStringLiteral("Отметить все параметры"), tab);
    btnDbToTableReset =
        button(QStringLiteral("Сброс"), QStringLiteral("Сбросить все параметры"), tab);
    auto* parameters = tickGroup(QStringLiteral(" Параметры "), clbDbToTableParamList,
                                 btnDbToTableAll, btnDbToTableReset, tab);
    cbDbToTableTkgList = new QComboBox(tab);
    setHint(cbDbToTableTkgList,
            QStringLiteral("Транкгруппа, для которой будет сгенерирована таблица"));
    memDBToTableTblCaption = captionMemo(QStringLiteral("Данные по качеству "), tab);
    btnDbToTableCreateTable = button(QStringLiteral(" Создать таблицу"), createHint, tab);
    btnDbToTableCreateTable->setDefault(true);
    btnDbToTableHelp = button(QStringLiteral("Справка"), QString(), tab);
    btnDbToTableClose = button(QStringLiteral("Закрыть"), QString(), tab);

    auto* right = new QVBoxLayout;
    auto* tkgLabel = new QLabel(QStringLiteral("Транкгруппа:"), tab);
    tkgLabel->setBuddy(cbDbToTableTkgList);
    right->addWidget(tkgLabel);
    right->addWidget(cbDbToTableTkgList);
    auto* captionLabel = new QLabel(QStringLiteral("Заголовок:"), tab);
    captionLabel->setBuddy(memDBToTableTblCaption);
    right->addWidget(captionLabel);
    right->addWidget(memDBToTableTblCaption);
    right->addStretch(1);
    for (QPushButton* b : {btnDbToTableCreateTable, btnDbToTableHelp, btnDbToTableClose})
        right->addWidget(b);
    auto* body = new QHBoxLayout;
    body->addWidget(parameters, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(text);
    layout->addLayout(body, 1);
    return tab;
}

QWidget* TfrmSTable::buildBHForEveryDay() {
    auto* tab = new QWidget;
    auto* text = note({QStringLiteral("Выделение периода вывода"),
                       QStringLiteral("с наибольшей нагрузкой (ЧНН)")},
                      tab);
    rgBHForEDAnalParam = radioGroup(QStringLiteral(" Анализируемый параметр "),
                                    {QStringLiteral("Занятость"), QStringLiteral("Разг.занятость")},
                                    analysedHint, tab);
    rgBHForEDMode =
        radioGroup(QStringLiteral("Режим определения"),
                   {QStringLiteral("За каждые сутки периода"), QStringLiteral("За весь период")},
                   QStringLiteral("Искать один ЧНН за весь период или за каждые сутки"), tab);
    memBHForEDTblCaption = captionMemo(QStringLiteral("Период наибольшей нагрузки"), tab);
    clbBHForEDParamList = tickList(busyHourParameterNames(), parameterListHint, tab);
    btnBHForEDAllPar = button(QStringLiteral("Все"), QStringLiteral("Отметить все параметры"), tab);
    btnBHForEDResetPar =
        button(QStringLiteral("Сброс"), QStringLiteral("Сбросить все параметры"), tab);
    clbBHForEDTkgList = tickList({}, trunkGroupListHint, tab);
    btnBHForEDAllTkg =
        button(QStringLiteral("Все"), QStringLiteral("Отметить все транкгруппы"), tab);
    btnBHForEDResetTkg =
        button(QStringLiteral("Сброс"), QStringLiteral("Сбросить все транкгруппы"), tab);
    btnBHForED = button(QStringLiteral("Создать"), createHint, tab);
    btnBHForEDHelp = button(QStringLiteral("Справка"), QString(), tab);
    btnBHForEDClose = button(QStringLiteral("Закрыть"), QString(), tab);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(text);
    left->addWidget(rgBHForEDAnalParam);
    left->addWidget(rgBHForEDMode);
    auto* captionLabel = new QLabel(QStringLiteral("Заголовок:"), tab);
    captionLabel->setBuddy(memBHForEDTblCaption);
    left->addWidget(captionLabel);
    left->addWidget(memBHForEDTblCaption);
    left->addStretch(1);
    layOutTab(tab, left,
              tickGroup(QStringLiteral("Параметры"), clbBHForEDParamList, btnBHForEDAllPar,
                        btnBHForEDResetPar, tab),
              tickGroup(QStringLiteral(" Транкгруппы "), clbBHForEDTkgList, btnBHForEDAllTkg,
                        btnBHForEDResetTkg, tab),
              {btnBHForED, btnBHForEDHelp, btnBHForEDClose});
    return tab;
}

QWidget* TfrmSTable::buildBHForBothway() {
    auto* tab = new QWidget;
    auto* text = note({QStringLiteral("Выделение периода вывода"),
                       QStringLiteral("с наибольшей нагрузкой (ЧНН)"),
                       QStringLiteral("с учётом входящей и исходя-"),
                       QStringLiteral("щей составляющих занятости"),
                       QStringLiteral("двунаправленных транкгрупп")},
                      tab);
    rgBHSAnalParam = radioGroup(QStringLiteral(" Анализируемый параметр "),
                                {QStringLiteral("Занятость"), QStringLiteral("Разг.занятость")},
                                analysedHint, tab);
    memBHSTblCaption = captionMemo(QStringLiteral("Период наибольшей нагрузки"), tab);
    clbBHSParamList = tickList(bothwayParameterNames(), parameterListHint, tab);
    btnBHSAllPar = button(QStringLiteral("Все"), QStringLiteral("Отметить все параметры"), tab);
    btnBHSResetPar = button(QStringLiteral("Сброс"), QStringLiteral("Сбросить все параметры"), tab);
    clbBHSTkgList = tickList({}, trunkGroupListHint, tab);
    btnBHSAllTkg = button(QStringLiteral("Все"), QStringLiteral("Отметить все транкгруппы"), tab);
    btnBHSResetTkg =
        button(QStringLiteral("Сброс"), QStringLiteral("Сбросить все транкгруппы"), tab);
    btnBHSCreateTable = button(QStringLiteral("Создать"), createHint, tab);
    btnBHSHelp = button(QStringLiteral("Справка"), QString(), tab);
    btnBHSClose = button(QStringLiteral("Закрыть"), QString(), tab);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(text);
    left->addWidget(rgBHSAnalParam);
    left->addWidget(memBHSTblCaption);
    left->addStretch(1);
    layOutTab(
        tab, left,
        tickGroup(QStringLiteral("Параметры"), clbBHSParamList, btnBHSAllPar, btnBHSResetPar, tab),
        tickGroup(QStringLiteral(" Транкгруппы "), clbBHSTkgList, btnBHSAllTkg, btnBHSResetTkg,
                  tab),
        {btnBHSCreateTable, btnBHSHelp, btnBHSClose});
    return tab;
}

QWidget* TfrmSTable::buildDimensioning() {
    auto* tab = new QWidget;
    auto* text = note({QStringLiteral("Расчёт числа СЛ"), QStringLiteral("по формуле Эрланга B"),
                       QStringLiteral("по ЧНН каждого дня")},
                      tab);
    auto* targets = new QGroupBox(QStringLiteral(" Нормы "), tab);
    auto* grid = new QVBoxLayout(targets);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setSpacing(1);
    const auto percent = [&](const QString& label, double value, double lowest, const QString& hint,
                             double highest = 99.99) {
        auto* box = new QDoubleSpinBox(targets);
        box->setRange(lowest, highest);
        box->setDecimals(2);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" %"));
        box->setValue(value);
        setHint(box, hint);
        auto* caption = new QLabel(label, targets);
        caption->setBuddy(box);
        grid->addWidget(caption);
        grid->addWidget(box);
        return box;
    };
    edtDimGosNormal = percent(QStringLiteral("Потери, норм. нагрузка:"), 1, 0.01,
                              QStringLiteral("Допустимые потери при нормальной нагрузке"));
    edtDimGosHigh = percent(QStringLiteral("Потери, высокая нагрузка:"), 7, 0.01,
                            QStringLiteral("Допустимые потери при высокой нагрузке"));
    edtDimSpare = percent(QStringLiteral("Запас:"), 20, 0,
                          QStringLiteral("Доля линий сверх нужного, которая ещё не избыток"));
    edtDimMinCoverage =
        percent(QStringLiteral("Охват суток не менее:"), 90, 1,
                QStringLiteral("Сутки учитываются, если сохранённые периоды вывода покрывают "
                               "не меньше этой доли суток"),
                100);
    lblDimDays = new QLabel(tab);
    lblDimDays->setWordWrap(true);
    btnDimWholeJob = button(QStringLiteral("Всё задание"),
                            QStringLiteral("Взять все периоды записи задания"), tab);
    clbDimTkgList = tickList({}, trunkGroupListHint, tab);
    btnDimAllTkg = button(QStringLiteral("Все"), QStringLiteral("Отметить все транкгруппы"), tab);
    btnDimResetTkg =
        button(QStringLiteral("Сброс"), QStringLiteral("Сбросить все транкгруппы"), tab);
    btnDimCreate = button(QStringLiteral("Создать"), createHint, tab);
    btnDimHelp = button(QStringLiteral("Справка"), QString(), tab);
    btnDimClose = button(QStringLiteral("Закрыть"), QString(), tab);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(text);
    left->addWidget(lblDimDays);
    left->addWidget(btnDimWholeJob);
    left->addStretch(1);
    layOutTab(tab, left, targets,
              tickGroup(QStringLiteral(" Транкгруппы "), clbDimTkgList, btnDimAllTkg,
                        btnDimResetTkg, tab),
              {btnDimCreate, btnDimHelp, btnDimClose});
    return tab;
}

int TfrmSTable::itemIndex(const QGroupBox* radioGroup) {
    const QList<QRadioButton*> items = radioGroup->findChildren<QRadioButton*>();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

void TfrmSTable::setItemIndex(QGroupBox* radioGroup, int index) {
    const QList<QRadioButton*> items = radioGroup->findChildren<QRadioButton*>();
    if (index >= 0 && index < items.size())
        items[index]->setChecked(true);
}

std::vector<int> TfrmSTable::tickedPositions(const QListWidget* list) {
    std::vector<int> positions;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            positions.push_back(i);
    return positions;
}

int TfrmSTable::helpContext() const {
    const QWidget* focused = focusWidget();
    if (focused && pgctrlConvertionOption->isAncestorOf(focused))
        return sheetHelp(static_cast<StatisticsSheet>(pgctrlConvertionOption->currentIndex()));
    return windowHelp;
}

void TfrmSTable::FormCreate() {
    firstActivation_ = true;
}

bool TfrmSTable::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        runHandler(prompts_, [this] { FormActivate(); });
    else if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QDialog::event(e);
}

void TfrmSTable::showEvent(QShowEvent* e) {
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
}

void TfrmSTable::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        runHandler(prompts_, [this] { prompts_.showHelp(helpContext()); });
        return;
    }
    // Enter in a target's box computes, as the tab's "Создать" does.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* focused = focusWidget();
    for (QDoubleSpinBox* box : {edtDimGosNormal, edtDimGosHigh, edtDimSpare, edtDimMinCoverage})
        if (enter && focused && (focused == box || box->isAncestorOf(focused))) {
            btnDimCreate->click();
            return;
        }
    QDialog::keyPressEvent(e);
}

void TfrmSTable::FormActivate() {
    // An activation that arrives after the window closed must not take the hints away.
    if (!isVisible())
        return;
    hints_.takePrecedence(this, [this](const QString& hint) { FrmSTableAppEventsHint(hint); });
    if (!firstActivation_)
        return;
    firstActivation_ = false;

    // The lists come from the catalogue and the exports read by key. Trunk groups are
    // listed by job and id; that order stays selected on Objects for the windows that show
    // it in the order chosen last.
    dataModule_.tblObjects.setIndexName(idx::ObjectId);
    jobs_ = dataModule_.catalogue().jobs();
    cbSeqNbr->clear();
    cbSeqNbr->addItems(jobListTexts(jobs_));
    BwTkgList_.clear();
    if (!jobs_.empty()) {
        cbSeqNbr->setCurrentIndex(0);
        cbSeqNbrChange();
    } else {
        pgctrlConvertionOptionChange();
    }
}

void TfrmSTable::FormDeactivate() {
    hints_.giveBack(this);
}

// The main window's status bar keeps its text while this window is active.
void TfrmSTable::FrmSTableAppEventsHint(const QString&) {}

void TfrmSTable::done(int result) {
    runHandler(prompts_, [this] { FormClose(); });
    QDialog::done(result);
}

void TfrmSTable::FormClose() {
    firstActivation_ = true;
    hints_.giveBack(this);
    BwTkgList_.clear();
    entries_.clear();
    dimensioningEntries_.clear();
    periods_.clear();
    jobs_.clear();
    // Everything the window shows was read by key: no table is left open. The Objects
    // index stays selected.
}

void TfrmSTable::cbSeqNbrChange() {
    const int index = cbSeqNbr->currentIndex();
    if (index < 0 || index >= static_cast<int>(jobs_.size()))
        return;
    const StoredJob& job = jobs_[static_cast<std::size_t>(index)];
    periods_ = dataModule_.catalogue().recordingPeriods(job.measIdx);
    cbDateFrom->clear();
    cbDateTo->clear();
    for (const StoredRecordingPeriod& period : periods_) {
        cbDateFrom->addItem(periodFromText(period));
        cbDateTo->addItem(periodToText(period));
    }
    // The span chosen for this job earlier in the run, else its first recording period.
    const auto kept = spans_.find(job.measIdx);
    const int last = static_cast<int>(periods_.size()) - 1;
    const bool keep = kept != spans_.end() && kept->second.second <= last;
    cbDateFrom->setCurrentIndex(periods_.empty() ? -1 : keep ? kept->second.first : 0);
    cbDateTo->setCurrentIndex(periods_.empty() ? -1 : keep ? kept->second.second : 0);

    entries_ = statisticsTrunkGroups(dataModule_, job.measIdx);
    dbtMeasData->setText(shortDateText(job.date));
    dbtMSTID->setText(job.MSTID);
    dbtExchName->setText(dataModule_.catalogue().exchangeName(job.MSTID));
    pgctrlConvertionOptionChange();
}

void TfrmSTable::pgctrlConvertionOptionChange() {
    // Lists are filled at the loading activation, not while the window is closed.
    if (firstActivation_)
        return;
    switch (static_cast<StatisticsSheet>(pgctrlConvertionOption->currentIndex())) {
    case StatisticsSheet::DbToTable:
        cbDbToTableTkgList->clear();
        cbDbToTableTkgList->addItems(textsOf(entries_));
        cbDbToTableTkgList->setCurrentIndex(entries_.empty() ? -1 : 0);
        tickEvery(clbDbToTableParamList, true);
        break;
    case StatisticsSheet::BusyHourEveryDay:
        fillTickList(clbBHForEDTkgList, textsOf(entries_));
        tickEvery(clbBHForEDTkgList, true);
        tickEvery(clbBHForEDParamList, true);
        break;
    case StatisticsSheet::BusyHourBothway: {
        BwTkgList_ = bothwayTrunkGroups(entries_);
        QStringList names;
        for (const MTkg& tkg : BwTkgList_)
            names << tkg.TkgName;
        fillTickList(clbBHSTkgList, names);
        tickEvery(clbBHSTkgList, true);
        tickEvery(clbBHSParamList, true);
        break;
    }
    case StatisticsSheet::Dimensioning: {
        const int job = cbSeqNbr->currentIndex();
        dimensioningEntries_.clear();
        if (job >= 0 && job < static_cast<int>(jobs_.size()))
            dimensioningEntries_ =
                dimensioningEntries(dataModule_, jobs_[static_cast<std::size_t>(job)].measIdx);
        QStringList texts;
        for (const TrunkGroupEntry& entry : dimensioningEntries_)
            texts << chartEntryText(entry);
        fillTickList(clbDimTkgList, texts);
        tickEvery(clbDimTkgList, true);
        break;
    }
    default:
        break;
    }
}

ExportRequest TfrmSTable::requestFrom(const QListWidget* trunkGroups, const QListWidget* parameters,
                                      const QGroupBox* analysed,
                                      const QPlainTextEdit* caption) const {
    ExportRequest request;
    const int job = cbSeqNbr->currentIndex();
    if (job >= 0 && job < static_cast<int>(jobs_.size()))
        request.measIdx = jobs_[static_cast<std::size_t>(job)].measIdx;
    request.fromPeriod = cbDateFrom->currentIndex();
    request.toPeriod = cbDateTo->currentIndex();
    if (trunkGroups)
        request.trunkGroups = tickedPositions(trunkGroups);
    if (parameters)
        request.parameters = tickedPositions(parameters);
    if (analysed)
        request.analysedParameter = itemIndex(analysed);
    if (caption)
        request.caption = captionOf(caption);
    return request;
}

ExportRequest TfrmSTable::dbToTableRequest() const {
    ExportRequest request =
        requestFrom(nullptr, clbDbToTableParamList, nullptr, memDBToTableTblCaption);
    if (cbDbToTableTkgList->currentIndex() >= 0)
        request.trunkGroups = {cbDbToTableTkgList->currentIndex()};
    return request;
}

ExportRequest TfrmSTable::bhForEDRequest() const {
    return requestFrom(clbBHForEDTkgList, clbBHForEDParamList, rgBHForEDAnalParam,
                       memBHForEDTblCaption);
}

ExportRequest TfrmSTable::bhsRequest() const {
    return requestFrom(clbBHSTkgList, clbBHSParamList, rgBHSAnalParam, memBHSTblCaption);
}

ExportRequest TfrmSTable::dimensioningRequest() const {
    ExportRequest request = requestFrom(clbDimTkgList, nullptr, nullptr, nullptr);
    request.dimensioning = {edtDimGosNormal->value() / 100, edtDimGosHigh->value() / 100,
                            edtDimSpare->value() / 100, edtDimMinCoverage->value() / 100};
    return request;
}

void TfrmSTable::spanChange() {
    const int job = cbSeqNbr->currentIndex();
    const int from = cbDateFrom->currentIndex();
    const int to = cbDateTo->currentIndex();
    if (job < 0 || job >= static_cast<int>(jobs_.size()) || from < 0 || to < 0) {
        lblDimDays->clear();
        return;
    }
    spans_[jobs_[static_cast<std::size_t>(job)].measIdx] = {from, to};
    lblDimDays->setText(
        to < from ? QString()
                  : QStringLiteral("Дней в периоде: %1").arg(datesInSpan(periods_, from, to)));
}

void TfrmSTable::btnDimWholeJobClick() {
    if (periods_.empty())
        return;
    cbDateFrom->setCurrentIndex(0);
    cbDateTo->setCurrentIndex(static_cast<int>(periods_.size()) - 1);
}

QString TfrmSTable::runExport(ExportKind kind, const ExportRequest& request, int trunkGroupCount) {
    return runExportAndTell(kind, dataModule_, request, static_cast<int>(periods_.size()),
                            trunkGroupCount, destination_, prompts_, progress_);
}

void TfrmSTable::btnDbToTableCreateTableClick() {
    runExport(ExportKind::Table, dbToTableRequest(), static_cast<int>(entries_.size()));
}

void TfrmSTable::btnBHForEDClick() {
    runExport(itemIndex(rgBHForEDMode) == 0 ? ExportKind::BusyHourEveryDay
                                            : ExportKind::BusyHourWholePeriod,
              bhForEDRequest(), static_cast<int>(entries_.size()));
}

void TfrmSTable::btnBHSCreateTableClick() {
    runExport(ExportKind::Bothway, bhsRequest(), static_cast<int>(BwTkgList_.size()));
    // Back in front of the program once the workbook has been handed over.
    raise();
    activateWindow();
}

void TfrmSTable::btnDimCreateClick() {
    const QString counted = runExport(ExportKind::Dimensioning, dimensioningRequest(),
                                      static_cast<int>(dimensioningEntries_.size()));
    if (!counted.isEmpty())
        lblDimDays->setText(
            QStringLiteral("Дней в периоде: %1, учтено: %2")
                .arg(datesInSpan(periods_, cbDateFrom->currentIndex(), cbDateTo->currentIndex()))
                .arg(counted));
}

} // namespace traxel
