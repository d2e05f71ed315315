#include "maintenance/gui/TfrmDBEdit.h"

#include "common/Errors.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/TkgMnemLookup.h"
#include "maintenance/NamesUpdate.h"
#include "maintenance/gui/DBGrid.h"
#include "store/Catalogue.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"
#include "store/Table.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace traxel {

namespace {

// The size the window was laid out for, and the least it may be made.
constexpr int leastWidth = 304;
constexpr int leastHeight = 341;

// What a title bar needs for `title` and its buttons: the toolkit does not know the
// window manager's font, so the title is measured bold and a quarter larger than ours.
int titleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 5 / 4);
    else
        font.setPointSizeF(font.pointSizeF() * 1.25);
    constexpr int buttonsAndMargins = 3 * 32 + 2 * 16;
    return QFontMetrics(font).horizontalAdvance(title) + buttonsAndMargins;
}

const QString updateProcedure = QStringLiteral("(процедура TfrmDBEdit::btnDBTkgMnemUpdateClick)");

bool isCtrlD(const QKeyEvent& key) {
    return key.text() == QChar(4) ||
           (key.key() == Qt::Key_D && (key.modifiers() & Qt::ControlModifier));
}

GridColumn column(const QString& field, const QString& title, int width, bool centred,
                  bool readOnly) {
    GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    if (centred)
        c.alignment = Qt::AlignCenter;
    c.readOnly = readOnly;
    if (readOnly) // the menu colour
        c.background = QApplication::palette().color(QPalette::Button);
    return c;
}

// The columns of the trunk group grid, in the order shown.
enum TkgMnemGridColumn { TkgIdColumn = 0, TkgMnemColumn = 1, TrunksCfgdColumn = 2 };

std::vector<GridColumn> tkgMnemColumns() {
    return {column(col::TkgID, QStringLiteral("TKG ID"), 39, true, true),
            column(col::TkgMnem, QStringLiteral("Имя транкгруппы"), 147, false, false),
            column(col::TrunksCfgd, QStringLiteral("СЛ (конфиг)"), 0, true, false)};
}

std::vector<GridColumn> exchNameColumns() {
    return {column(col::MSTID, col::MSTID, 0, true, true),
            column(col::ExchName, QStringLiteral("Имя АТС"), 133, false, false)};
}

} // namespace

QString namesUpdateText(const NamesUpdateCounts& counts) {
    return QStringLiteral("Мнемоники транкгрупп обновлены из файла: добавлено %1, удалено %2. "
                          "Имена транкгрупп, уже записанные в БД, сохранены.")
        .arg(counts.added)
        .arg(counts.deleted);
}

TfrmDBEdit::TfrmDBEdit(TDataModule1& dataModule, Prompts& prompts, Progress& progress,
                       HintRouter& hints, TkgMnemFileState& tkgMnemFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dm_(dataModule), prompts_(prompts), progress_(progress), hints_(hints),
      tkgMnemFile_(tkgMnemFile) {
    setObjectName(QStringLiteral("frmDBEdit"));
    setWindowTitle(QStringLiteral("База данных. Всякие разности."));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral(" Редактирование параметров транкгрупп "), this);
    StaticText1 = new QLabel(QStringLiteral("Выберите АТС из выпадающего списка и делайте что "
                                            "хотите с мнемнокиками транкгрупп для этой АТС"),
                             GroupBox1);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("АТС: "), GroupBox1);
    cbExchName = new QComboBox(GroupBox1);
    cbExchName->setObjectName(QStringLiteral("cbExchName"));
    cbExchName->setEditable(false);
    setHint(cbExchName, QStringLiteral("Выбор АТС для редактирования названий транкгрупп"));
    btnDBTkgMnemUpdate = new QPushButton(QStringLiteral("ОбновМнем"), GroupBox1);
    btnDBTkgMnemUpdate->setAutoDefault(false);
    setHint(btnDBTkgMnemUpdate,
            QStringLiteral("Обновление в БД мнемоник транкгрупп из файла мнемоник"));
    dbgrTkgMnem = new TDBGrid(GroupBox1);
    dbgrTkgMnem->setObjectName(QStringLiteral("dbgrTkgMnem"));
    setHint(dbgrTkgMnem, QStringLiteral("Название транкгруппы и количество сконфигурированных СЛ"));

    grbExchNameEdit = new QGroupBox(QStringLiteral(" Редактирование названий АТС "), this);
    dbgrExchName = new TDBGrid(grbExchNameEdit);
    dbgrExchName->setObjectName(QStringLiteral("dbgrExchName"));
    setHint(dbgrExchName, QStringLiteral("Редактирование названий АТС"));

    btnHelp = new QPushButton(QStringLiteral("Справка"), this);
    btnHelp->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setDefault(true);

    // The window grows as the user likes, never below its own size; it opens wide enough
    // for its whole title and tall enough for a screenful of trunk groups.
    setMinimumSize(leastWidth, leastHeight);
    resize(std::max(leastWidth, titleBarWidth(windowTitle())), leastHeight + 220);
    placeControls();

    for (TDBGrid* grid : {dbgrTkgMnem, dbgrExchName}) {
        grid->setEditable(true);
        grid->onError = [this](const std::exception& error) { AppException(prompts_, error); };
        grid->installEventFilter(this);
    }
    dbgrTkgMnem->keyPress = [this](const QKeyEvent& key) { return dbgrTkgMnemKeyPress(key); };
    dbgrExchName->keyPress = [this](const QKeyEvent& key) { return dbgrExchNameKeyPress(key); };
    dbgrTkgMnem->newRow = [this](Table& table) {
        if (!shownMstid_.isEmpty())
            table.setFieldValue(col::MSTID, shownMstid_);
    };
    // An exchange is never left without a name.
    dbgrExchName->tableModel().checkValue = [](const FieldDef& f, const QVariant& value) {
        if (f.name == col::ExchName && value.toString().trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Не заполнено поле ExchName в таблице ExchName"));
    };
    // The list names the exchanges that are left; both start again from the first one.
    dbgrExchName->rowDeleted = [this] {
        dm_.tblExchName.first();
        fillExchNames();
    };
    dbgrExchName->confirmDelete = [this] {
        return prompts_.askYesNo(QStringLiteral("Удалить запись?"), QStringLiteral("Подтверждение"),
                                 MessageIcon::Question);
    };
    attachTkgMnemGrid();
    dbgrExchName->setTable(&dm_.tblExchName, exchNameColumns());

    connect(btnDBTkgMnemUpdate, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmDBEdit::btnDBTkgMnemUpdateClick));
    connect(btnHelp, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmDBEdit::btnHelpClick));
    connect(btnClose, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmDBEdit::btnCloseClick));
    connect(cbExchName, &QComboBox::activated, this,
            guardedHandler(prompts_, this, &TfrmDBEdit::cbExchNameChange));
    installHelpKey(this, prompts_, helpTopic::dbEdit);
    installEnterKey(*this);

    FormCreate();
}

TfrmDBEdit::~TfrmDBEdit() {
    serveExchNameTable(false);
}

void TfrmDBEdit::serveExchNameTable(bool on) {
    Table& exch = dm_.tblExchName;
    exch.dataChange =
        on ? [this](Table& table) { dsExchNameDataChange(table); } : std::function<void(Table&)>();
    exch.afterPost =
        on ? [this](Table& table) { tblExchNameAfterPost(table); } : std::function<void(Table&)>();
}

void TfrmDBEdit::placeControls() {
    // The trunk group grid takes what the window grows by; the exchange group keeps its
    // height at the bottom and the buttons their bottom right corner.
    const int w = width();
    const int h = height();
    GroupBox1->setGeometry(4, 2, w - 8, h - 135);
    const int inner = GroupBox1->width() - 12;
    // The text starts below the group's caption and takes as many lines as the desktop's
    // font needs; the row of the exchange list and the grid follow it.
    const int textTop = GroupBox1->contentsRect().top();
    const int textHeight = StaticText1->heightForWidth(inner);
    StaticText1->setGeometry(6, textTop, inner, textHeight);
    const int rowTop = textTop + textHeight + 2;
    Label1->setGeometry(8, rowTop, 32, 22);
    btnDBTkgMnemUpdate->setGeometry(GroupBox1->width() - 100, rowTop - 1, 92, 24);
    cbExchName->setGeometry(40, rowTop, btnDBTkgMnemUpdate->x() - 46, 22);
    const int gridTop = rowTop + 28;
    dbgrTkgMnem->setGeometry(8, gridTop, inner - 4, GroupBox1->height() - 8 - gridTop);
    grbExchNameEdit->setGeometry(4, h - 131, w - 8, 96);
    dbgrExchName->setGeometry(8, 18, grbExchNameEdit->width() - 16, 70);
    btnHelp->setGeometry(w - 168, h - 31, 80, 25);
    btnClose->setGeometry(w - 84, h - 31, 80, 25);
}

void TfrmDBEdit::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    placeControls();
}

void TfrmDBEdit::attachTkgMnemGrid() {
    dbgrTkgMnem->setTable(&dm_.tblTKGMnem, tkgMnemColumns());
    // The titles fit their columns whatever the desktop's font: the id and the count
    // columns take what their titles and values need, the name column the rest.
    QHeaderView* header = dbgrTkgMnem->horizontalHeader();
    header->setSectionResizeMode(TkgIdColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TkgMnemColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(TrunksCfgdColumn, QHeaderView::ResizeToContents);
}

void TfrmDBEdit::FormCreate() {
    firstActivation = true;
}

void TfrmDBEdit::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous() && !shown_)
        runHandler(prompts_, [this] { FormShow(); });
}

bool TfrmDBEdit::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TfrmDBEdit::done(int result) {
    runHandler(prompts_, [this] { FormClose(); });
    QDialog::done(result);
}

bool TfrmDBEdit::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (watched == dbgrTkgMnem)
            dbgrTkgMnemEnter();
        else if (watched == dbgrExchName)
            dbgrExchNameEnter();
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmDBEdit::FormShow() {
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    shown_ = true;
    serveExchNameTable(true);
    dm_.tblExchName.open();
    dm_.tblTKGMnem.open();
    dm_.tblTKGMnem.setFiltered(true);
    // A data change in edit state: the hook posts it (unless a skip is pending) and the
    // after-post hook fills the exchange list.
    dm_.tblExchName.edit();
    // Every showing starts from the exchanges as they are now, whatever the flag held:
    // a deletion in between may have changed them.
    fillExchNames();
    attachTkgMnemGrid();
    dbgrExchName->setTable(&dm_.tblExchName, exchNameColumns());
}

void TfrmDBEdit::FormActivate() {
    if (!firstActivation || !isVisible())
        return;
    firstActivation = false;
    hints_.takePrecedence(this, [this](const QString& hint) { FrmDBEditAppEventsHint(hint); });
}

// The main window's status bar keeps its text while this window is active.
void TfrmDBEdit::FrmDBEditAppEventsHint(const QString&) {}

void TfrmDBEdit::FormClose() {
    if (!shown_)
        return;
    shown_ = false;
    firstActivation = true;
    // A name typed but not yet posted is stored, not lost with the closing table.
    dbgrTkgMnem->tableModel().postPending();
    dbgrExchName->tableModel().postPending();
    hints_.giveBack(this);
    dm_.tblTKGMnem.setFiltered(false);
    dm_.tblTKGMnem.close();
    dm_.tblExchName.close();
    serveExchNameTable(false);
    dbgrTkgMnem->tableModel().refresh();
    dbgrExchName->tableModel().refresh();
}

void TfrmDBEdit::fillExchNames() {
    const std::vector<StoredExchange> exchanges = dm_.catalogue().exchanges();
    exchangeIds_.clear();
    cbExchName->clear();
    for (const StoredExchange& exchange : exchanges) {
        exchangeIds_.push_back(exchange.MSTID);
        cbExchName->addItem(exchange.name);
    }
    cbExchName->setCurrentIndex(cbExchName->count() > 0 ? 0 : -1);
    showTrunkGroupsOf(exchangeIds_.empty() ? QString() : exchangeIds_.front());
}

std::optional<QString> TfrmDBEdit::listedExchange(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= exchangeIds_.size())
        return std::nullopt;
    return exchangeIds_[static_cast<std::size_t>(index)];
}

void TfrmDBEdit::showTrunkGroupsOf(const QString& mstid) {
    shownMstid_ = mstid;
    dm_.tblTKGMnem.setFilter(FilterCondition::byExchange(shownMstid_));
    dbgrTkgMnem->tableModel().refresh();
}

void TfrmDBEdit::selectExchange(int index) {
    const std::optional<QString> mstid = listedExchange(index);
    if (!mstid)
        return;
    // The exchange grid shows the row of the exchange chosen.
    dm_.tblExchName.locate({col::MSTID}, {QVariant(*mstid)});
    showTrunkGroupsOf(*mstid);
    dbgrTkgMnem->syncFromTable();
    dbgrExchName->syncFromTable();
}

void TfrmDBEdit::cbExchNameChange() {
    selectExchange(cbExchName->currentIndex());
}

void TfrmDBEdit::dbgrTkgMnemEnter() {
    SkipNextPost = true;
}

void TfrmDBEdit::dbgrExchNameEnter() {
    SkipNextPost = true;
}

bool TfrmDBEdit::dbgrTkgMnemKeyPress(const QKeyEvent& key) {
    return isCtrlD(key);
}

bool TfrmDBEdit::dbgrExchNameKeyPress(const QKeyEvent& key) {
    return isCtrlD(key);
}

void TfrmDBEdit::dsExchNameDataChange(Table& table) {
    if (table.state() != Table::State::Edit)
        return;
    if (SkipNextPost) {
        SkipNextPost = false;
        return;
    }
    SkipNextPost = true;
    table.post();
}

void TfrmDBEdit::tblExchNameAfterPost(Table&) {
    // The list is read from the store: the posted row stays current in its grid.
    fillExchNames();
    dbgrExchName->tableModel().refresh();
    dbgrExchName->syncFromTable();
}

void TfrmDBEdit::btnDBTkgMnemUpdateClick() {
    const std::optional<QString> chosen = prompts_.openFile(dlgOpenTkgMnemFile(tkgMnemFile_));
    if (!chosen)
        return;
    dlgOpenTkgMnemFileCanClose(tkgMnemFile_, *chosen);
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        prompts_.message(QStringLiteral("Невозможно открыть файл ") + *chosen + updateProcedure,
                         QStringLiteral("Ощибка"), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    const ProgressScope closeProgress(progress_);
    // All reading before any change: a file cut short changes nothing.
    const std::optional<M_Tkg_Mnem_List> names = ReadTkgMnemFileForUpdate(file, progress_);
    if (!names) {
        file.close();
        progress_.close();
        prompts_.message(QStringLiteral("Невозможно найти таблицу мнемоник в файле ") + *chosen +
                             updateProcedure,
                         QStringLiteral("Ощибка"), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // The exchange shown in the list, whichever row an edit left current.
    const std::optional<QString> mstid = listedExchange(cbExchName->currentIndex());
    if (!mstid)
        return;
    selectExchange(cbExchName->currentIndex());
    dbgrTkgMnem->detach();
    const NamesUpdateCounts counts = UpdateTkgMnemonics(dm_, *mstid, *names, progress_);
    attachTkgMnemGrid();
    progress_.setStatusText(QString());
    progress_.close();
    prompts_.message(namesUpdateText(counts), QStringLiteral("ОбновМнем"), MessageIcon::Information,
                     MessageButtons::Ok);
}

void TfrmDBEdit::btnHelpClick() {
    prompts_.showHelp(helpTopic::dbEdit);
}

void TfrmDBEdit::btnCloseClick() {
    close();
}

} // namespace traxel
