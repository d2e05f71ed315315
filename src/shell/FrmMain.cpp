#include "shell/FrmMain.h"

#include "common/Prompts.h"
#include "graphs/SeriesPalette.h"
#include "intake/OpenReport.h"
#include "intake/OpenedReport.h"
#include "shell/Application.h"
#include "shell/FrmAbout.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/UserSettings.h"
#include "store/DataModule.h"
#include "store/DatabaseLocation.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"
#include "ui/Hints.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace traxel {

namespace {
constexpr int clientWidth = 333; // the narrowest the window gets
constexpr int clientHeight = 86;
// Room the status bar takes around and between its fields.
constexpr int statusBarPadding = 24;
const QString welcomeText = QStringLiteral("Добро пожаловать в программу обработки измерений !");
const QString helpHintText = QStringLiteral("Для получения помощи нажмите 'Справка'");

// The folder of the last report opened, kept between runs in the user's settings.
const QString lastReportFolderKey = QStringLiteral("OpenReport/LastFolder");
} // namespace

TfrmMain::TfrmMain(Prompts& prompts, HintRouter& hints, const VersionTexts& versionTexts,
                   QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      prompts_(prompts), hints_(hints), versionTexts_(versionTexts),
      startDir_(QDir::currentPath()) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Traxel"));
    createActions();
    createMenu();
    createToolBar();
    createClientArea();
    setFixedSize(clientWidth, menuBar()->sizeHint().height() + clientHeight);
    fitWidth();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    installHelpKey(this, prompts_, helpTopic::mainWindow);
    FormCreate();
}

TfrmMain::~TfrmMain() {
    if (auto* app = qobject_cast<TraxelApplication*>(QCoreApplication::instance()))
        app->setInputHook({});
    hints_.setMainHandler({});
}

void TfrmMain::setLinks(TfrmMainLinks links) {
    links_ = std::move(links);
}

void TfrmMain::FormCreate() {
    // AppException is the application object's own: every error escaping a handler
    // reaches it. The keyboard hook goes in here.
    if (auto* app = qobject_cast<TraxelApplication*>(QCoreApplication::instance()))
        app->setInputHook([this](QObject* receiver, QEvent* e) { return AppMessage(receiver, e); });
    hints_.setMainHandler([this](const QString& hint) { FrmMainAppEventsHint(hint); });
}

QAction* TfrmMain::makeAction(const QString& category, const QString& caption, const QString& hint,
                              int image, void (TfrmMain::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setProperty("category", category);
    setHint(action, hint);
    if (image >= 0)
        action->setIcon(ImageList::icon(image));
    connect(action, &QAction::triggered, this, guardedHandler(prompts_, this, handler));
    return action;
}

void TfrmMain::createActions() {
    actFileOpen = makeAction(QStringLiteral("File"), QStringLiteral("&Открыть"),
                             QStringLiteral("Открыть | Открыть и обработать файл измерений"), 0,
                             &TfrmMain::actFileOpenExecute);
    actFileOpen->setShortcut(QKeySequence::Open);
    actExit =
        makeAction(QStringLiteral("File"), QStringLiteral("В&ыход"),
                   QStringLiteral("Выход | Выход из программы"), 1, &TfrmMain::actExitExecute);
    actExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    actDBView = makeAction(QStringLiteral("DataBase"), QStringLiteral("&Просмотр/Удаление..."),
                           QStringLiteral("БД | Просмотр и удаление записей базы данных измерений"),
                           2, &TfrmMain::actDBViewExecute);
    actDBDifferent = makeAction(QStringLiteral("DataBase"), QStringLiteral("&Разное..."),
                                QStringLiteral("БД Разное | Редактирование некоторых данных в БД"),
                                3, &TfrmMain::actDBDifferentExecute);
    actDBConnection = makeAction(
        QStringLiteral("DataBase"), QStringLiteral("Под&ключение..."),
        QStringLiteral("Подключение | Выбор базы данных: локальный файл или сервер PostgreSQL"), -1,
        &TfrmMain::actDBConnectionExecute);
    actStatistics = makeAction(
        QStringLiteral("Statistics"), QStringLiteral("Ст&атистика..."),
        QStringLiteral("Статистика | Простейшая бработка данных измерений и экспорт в MS Excel"), 4,
        &TfrmMain::actStatisticsExecute);
    actGraphics = makeAction(
        QStringLiteral("Graphics"), QStringLiteral("&Графики..."),
        QStringLiteral("Графики | Отображение в графическом виде данных измерений из БД"), 5,
        &TfrmMain::actGraphicsExecute);
    actNetworkOverview =
        makeAction(QStringLiteral("Analysis"), QStringLiteral("&Состояние сети..."),
                   QStringLiteral("Состояние сети | Все транкгруппы задания по оценке числа СЛ, "
                                  "с картой загрузки по периодам"),
                   -1, &TfrmMain::actNetworkOverviewExecute);
    actHelp = makeAction(QStringLiteral("Help"), QStringLiteral("&Справка по Traxel"),
                         QStringLiteral("Справка | Получение справки по всем разделам Traxel"), 6,
                         &TfrmMain::actHelpExecute);
}

void TfrmMain::createMenu() {
    // A menu item with its own caption or picture forwards to its action.
    const auto itemFor = [this](QAction* action, const QString& caption, bool withPicture) {
        auto* item = new QAction(caption, this);
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
        if (withPicture)
            item->setIcon(action->icon());
        connect(item, &QAction::triggered, action, &QAction::trigger);
        return item;
    };
    QMenuBar* bar = menuBar();
    // Five menus in a window 333 pixels wide: narrow item margins keep them on one line.
    bar->setStyleSheet(
        QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 4px; }"));
    mnuiFile = bar->addMenu(QStringLiteral("&Файл"));
    mnuiFile->menuAction()->setStatusTip(QStringLiteral("Работа с файлами"));
    mnuiFileNew = itemFor(actFileOpen, QStringLiteral("&Открыть..."), true);
    mnuiFile->addAction(mnuiFileNew);
    mnuiFile->addSeparator();
    mnuiFile->addAction(actExit);

    miDBExplorer = bar->addMenu(QStringLiteral("&База данных"));
    miDBExplorer->menuAction()->setStatusTip(QStringLiteral("Работа с базой даных измерений"));
    miDBExplorer->addAction(actDBView);
    miDBExplorer->addAction(actDBDifferent);
    miDBExplorer->addSeparator();
    miDBExplorer->addAction(actDBConnection);

    bar->addAction(itemFor(actStatistics, actStatistics->text(), false));
    bar->addAction(itemFor(actGraphics, actGraphics->text(), false));
    mnuiAnalysis = bar->addMenu(QStringLiteral("&Анализ"));
    mnuiAnalysis->menuAction()->setStatusTip(QStringLiteral("Анализ сохранённых измерений"));
    mnuiAnalysis->addAction(actNetworkOverview);

    mnuiHelp = bar->addMenu(QStringLiteral("&Справка"));
    mnuiHelp->menuAction()->setStatusTip(QStringLiteral("Получение помощи"));
    mnuiHelp->addAction(actHelp);
    mnuiHelp->addSeparator();
    mnuiHelpAbout = new QAction(QStringLiteral("&О программе..."), this);
    setHint(mnuiHelpAbout, QStringLiteral("Информация о версии и разработчике"));
    connect(mnuiHelpAbout, &QAction::triggered, this,
            [this] { runHandler(prompts_, [this] { mnuiHelpAboutClick(); }); });
    mnuiHelp->addAction(mnuiHelpAbout);
}

void TfrmMain::createToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    int number = 1;
    const auto button = [this, &number](QAction* action) {
        ToolBar->addAction(action);
        if (QWidget* widget = ToolBar->widgetForAction(action))
            widget->setObjectName(QStringLiteral("ToolButton%1").arg(number));
        ++number;
    };
    const auto separator = [this, &number] {
        ToolBar->addSeparator();
        ++number;
    };
    button(actFileOpen);
    button(actExit);
    separator();
    button(actDBView);
    button(actDBDifferent);
    separator();
    button(actStatistics);
    separator();
    button(actGraphics);
    separator();
    button(actHelp);
}

void TfrmMain::createClientArea() {
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QLabel(QStringLiteral("Alcatel A1000 S-12"), client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    QFont big(QStringLiteral("Liberation Sans"));
    big.setStyleHint(QFont::SansSerif);
    big.setPixelSize(33);
    big.setBold(true);
    Panel1->setFont(big);
    // The colour of an inactive window's caption text: the toolkit's nearest role is the
    // text colour of a disabled window.
    QPalette panelColours = Panel1->palette();
    panelColours.setColor(QPalette::WindowText,
                          palette().color(QPalette::Disabled, QPalette::WindowText));
    Panel1->setPalette(panelColours);
    Panel1->setMouseTracking(true);
    Panel1->installEventFilter(this);
    layout->addWidget(Panel1);
    setCentralWidget(client);

    statusLabel_ = new QLabel(welcomeText, this);
    statusLabel_->setObjectName(QStringLiteral("StatusBar"));
    // A long hint is cut with "…" where the bar ends; the label never widens the window.
    statusLabel_->setMinimumWidth(1);
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel_->installEventFilter(this);
    statusFull_ = statusLabel_->text();
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(statusLabel_, 1);

    // At most half the bar (showDatabase), so that the hints keep the rest; a long name is
    // cut in its middle, keeping the file's own name or the database's.
    databaseLabel_ = new QLabel(this);
    databaseLabel_->setObjectName(QStringLiteral("DatabaseName"));
    databaseLabel_->setFixedWidth(1);
    databaseLabel_->installEventFilter(this);
    statusBar()->addPermanentWidget(databaseLabel_);
}

QString TfrmMain::statusText() const {
    return statusFull_;
}

void TfrmMain::showStatus(const QString& text) {
    statusFull_ = text;
    elideStatus();
}

void TfrmMain::elideStatus() {
    const int room = statusLabel_->contentsRect().width() - 2 * statusLabel_->margin();
    const QString shown = statusLabel_->fontMetrics().elidedText(statusFull_, Qt::ElideRight, room);
    statusLabel_->setText(shown);
    statusLabel_->setToolTip(shown == statusFull_ ? QString() : statusFull_);
}

void TfrmMain::showDatabase(const QString& location) {
    databaseFull_ = locationDisplayName(location);
    fitWidth();
    elideDatabase();
}

int TfrmMain::hintRoom() const {
    QStringList texts{welcomeText, helpHintText};
    for (const QAction* action : findChildren<QAction*>())
        texts << action->statusTip();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, statusLabel_->fontMetrics().horizontalAdvance(text));
    return widest + 2 * statusLabel_->margin() + 2;
}

void TfrmMain::fitWidth() {
    const int name = databaseFull_.isEmpty()
                         ? 0
                         : databaseLabel_->fontMetrics().horizontalAdvance(databaseFull_) +
                               2 * databaseLabel_->margin() + 2;
    int width = std::max({clientWidth, hintRoom() + name + statusBarPadding, 2 * name});
    if (const QScreen* screen = QApplication::primaryScreen())
        width =
            std::min(width, std::max(clientWidth, screen->availableGeometry().width() * 9 / 10));
    setFixedSize(width, height());
    // The name as wide as it is, up to half the bar: the hints keep the rest.
    databaseLabel_->setFixedWidth(std::max(1, std::min(name, width / 2)));
}

void TfrmMain::elideDatabase() {
    const int room = databaseLabel_->contentsRect().width() - 2 * databaseLabel_->margin();
    const QString shown =
        databaseLabel_->fontMetrics().elidedText(databaseFull_, Qt::ElideMiddle, room);
    databaseLabel_->setText(shown);
    databaseLabel_->setToolTip(databaseFull_);
}

bool TfrmMain::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Panel1 && e->type() == QEvent::MouseMove)
        Panel1MouseMove();
    if (watched == statusLabel_ && e->type() == QEvent::Resize)
        elideStatus();
    if (watched == databaseLabel_ && e->type() == QEvent::Resize)
        elideDatabase();
    return QMainWindow::eventFilter(watched, e);
}

void TfrmMain::FormActivate() {
    hints_.giveToMain();
    setWindowTitle(QStringLiteral("Traxel ") + versionTexts_.VersionText);
}

void TfrmMain::FrmMainAppEventsHint(const QString& hint) {
    showStatus(hint);
}

void TfrmMain::Panel1MouseMove() {
    showStatus(helpHintText);
}

bool TfrmMain::AppMessage(QObject* receiver, QEvent* event) {
    return links_.graphOutKeyHook && links_.graphOutKeyHook(receiver, event);
}

void TfrmMain::actFileOpenExecute() {
    if (!links_.dataModule || !links_.frmGauge || !links_.frmGetMeaFromFile)
        return;
    OpenFileRequest request = dlgOpenTkgRepFile();
    request.initialDir = reportDialogFolder();
    const std::optional<QString> chosen = prompts_.openFile(request);
    if (!chosen)
        return;
    openReportFile(*chosen);
}

void TfrmMain::openReportFile(const QString& fileName) {
    if (!links_.dataModule || !links_.frmGauge || !links_.frmGetMeaFromFile)
        return;
    // What the what-next dialog offers lives as long as this action: the report and the
    // colour counter of the graph window that may show it.
    OpenedReport report(QFileInfo(fileName).absoluteFilePath());
    userSettings().setValue(lastReportFolderKey, QFileInfo(fileName).absolutePath());
    M_My_Palette SeriesColourIndex(-1);
    if (!OpenReportAndTell(report, OpenReportServices{*links_.dataModule, *links_.frmGauge,
                                                      prompts_, tkgMnemFile_}))
        return;
    QDir::setCurrent(startDir_);
    links_.frmGetMeaFromFile->showReport(report, SeriesColourIndex);
}

QString TfrmMain::reportDialogFolder() const {
    const QString last = userSettings().value(lastReportFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir(startDir_).absoluteFilePath(dlgOpenTkgRepFile().initialDir);
}

void TfrmMain::actExitExecute() {
    close();
}

void TfrmMain::showWithStoredData(const std::function<void()>& showWindow) {
    if (!links_.dataModule->catalogue().hasJobs()) {
        prompts_.message(QStringLiteral("База данных пуста!"), QStringLiteral("Traxel"),
                         MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (showWindow)
        showWindow();
}

void TfrmMain::actDBViewExecute() {
    showWithStoredData(links_.showDBExplorer);
}

void TfrmMain::actDBDifferentExecute() {
    try {
        showWithStoredData(links_.showDBEdit);
    } catch (const std::exception&) {
        prompts_.message(QStringLiteral("Ошибка!"), QStringLiteral("Ошибка"), MessageIcon::Error,
                         MessageButtons::Ok);
    }
}

void TfrmMain::actDBConnectionExecute() {
    // Choosing another database gives the main window new links while the dialog runs:
    // the running function must not be the one they replace.
    if (const std::function<void()> showConnection = links_.showConnection)
        showConnection();
}

void TfrmMain::actStatisticsExecute() {
    showWithStoredData(links_.showSTable);
}

void TfrmMain::actNetworkOverviewExecute() {
    showWithStoredData(links_.showNetworkOverview);
}

void TfrmMain::actGraphicsExecute() {
    if (!links_.showGraphOutFromDatabase) {
        showWithStoredData({});
        return;
    }
    showWithStoredData([this] {
        // The graph window in database mode has a colour counter of its own.
        M_My_Palette SeriesColourIndex(-1);
        links_.showGraphOutFromDatabase(SeriesColourIndex);
    });
}

void TfrmMain::actHelpExecute() {
    prompts_.showHelp(0); // the contents
}

void TfrmMain::mnuiHelpAboutClick() {
    if (links_.frmAbout)
        links_.frmAbout->exec();
}

} // namespace traxel
