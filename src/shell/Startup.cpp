#include "shell/Startup.h"

#include "common/Errors.h"
#include "common/ProgramEnvironment.h"
#include "common/Prompts.h"
#include "graphs/gui/FrmGraphOut.h"
#include "intake/OpenedReport.h"
#include "maintenance/gui/TfrmDBDelete.h"
#include "maintenance/gui/TfrmDBEdit.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "shell/Application.h"
#include "shell/ConnectionWait.h"
#include "shell/DatabaseSetting.h"
#include "shell/FrmAbout.h"
#include "shell/FrmConnection.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "shell/UserSettings.h"
#include "statistics/gui/DesktopWorkbookViewer.h"
#include "statistics/gui/FrmNetworkOverview.h"
#include "statistics/gui/FrmSTable.h"
#include "store/DataModule.h"
#include "ui/ErrorBox.h"
#include "ui/FrmGauge.h"
#include "ui/HelpWindow.h"
#include "ui/LatinMnemonics.h"
#include "ui/WidgetPrompts.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <optional>
#include <string_view>

namespace traxel {

template <class Window, class... Args> Window* TraxelShell::window(Args&&... args) {
    return new Window(std::forward<Args>(args)..., frmMain_.get());
}

TraxelShell::TraxelShell(Prompts& prompts, const QString& location,
                         const VersionTexts& versionTexts, const QString& defaultFile)
    : prompts_(prompts), location_(location) {
    frmMain_ = std::make_unique<TfrmMain>(prompts, hints_, versionTexts);
    {
        // A server that does not answer can be given up before any window shows.
        ConnectionWait wait(nullptr);
        dataModule_ = std::make_unique<TDataModule1>(location, OpenMode::ReadWrite, wait.setting());
    }
    makeDatabaseWindows();
    frmAbout_ = window<TfrmAbout>(versionTexts);
    frmConnection_ =
        window<TfrmConnection>(prompts, defaultFile.isEmpty() ? location : defaultFile);
    frmConnection_->setOpenDatabase([this](const QString& chosen) { useDatabase(chosen); });
    linkMainWindow();
}

TraxelShell::~TraxelShell() = default;

void TraxelShell::useDatabase(const QString& location) {
    // The new one first: when it cannot be opened, nothing has changed.
    std::unique_ptr<TDataModule1> opened;
    {
        ConnectionWait wait(frmConnection_);
        opened = std::make_unique<TDataModule1>(location, OpenMode::ReadWrite, wait.setting());
    }
    deleteDatabaseWindows();
    dataModule_ = std::move(opened);
    location_ = location;
    makeDatabaseWindows();
    linkMainWindow();
}

void TraxelShell::makeDatabaseWindows() {
    TDataModule1& dataModule = *dataModule_;
    Prompts& prompts = prompts_;
    frmGetMeaFromFile_ = window<TfrmGetMeaFromFile>(dataModule, prompts, hints_);
    frmGraphOut_ = window<TfrmGraphOut>(dataModule, prompts, hints_, cursorShapes_);
    frmGetMeaFromFile_->setShowGraphsFromMemory(
        [this](OpenedReport& report, M_My_Palette& SeriesColourIndex) {
            frmGraphOut_->showFromMemory(report.ORJList, report.TkgMnemList, SeriesColourIndex);
        });
    frmDBExplorer_ = window<TfrmDBExplorer>(dataModule, prompts);
    frmDBDelete_ = window<TfrmDBDelete>(dataModule, *frmDBExplorer_, prompts);
    frmDBExplorer_->setDeleteDialog(frmDBDelete_);
    // Made with the first of them, in the program's order of windows, and kept.
    if (!frmGauge_) {
        frmGauge_ = window<TfrmGauge>();
        workbookViewer_ = std::make_unique<DesktopWorkbookViewer>();
    }
    frmSTable_ =
        window<TfrmSTable>(dataModule, prompts, frmGauge_->progress(), hints_,
                           WorkbookDestination{defaultWorkbookFolder(), workbookViewer_.get(), {}});
    frmNetworkOverview_ = window<TfrmNetworkOverview>(
        dataModule, prompts, frmGauge_->progress(),
        WorkbookDestination{defaultWorkbookFolder(), workbookViewer_.get(), {}},
        userSettings().fileName());
    // A row of the overview opens the graph window on its entry, as "Графики..." does.
    frmNetworkOverview_->openGraphWindow = [this](const GraphWindowStart& start) {
        M_My_Palette SeriesColourIndex(-1);
        frmGraphOut_->setDatabaseStart(
            {start.measIdx, start.fromPeriod, start.toPeriod, start.entry});
        frmGraphOut_->showFromDatabase(SeriesColourIndex);
    };
    frmDBEdit_ = window<TfrmDBEdit>(dataModule, prompts, frmGauge_->progress(), hints_,
                                    frmMain_->tkgMnemFileState());
    Progress& progress = frmGauge_->progress();
    frmGetMeaFromFile_->setProgress(progress);
    frmDBDelete_->setProgress(progress);
}

void TraxelShell::deleteDatabaseWindows() {
    // The deletion dialog before the explorer that knows it.
    delete frmDBDelete_;
    delete frmDBExplorer_;
    delete frmGetMeaFromFile_;
    delete frmGraphOut_;
    delete frmSTable_;
    delete frmNetworkOverview_;
    delete frmDBEdit_;
    frmDBDelete_ = nullptr;
    frmDBExplorer_ = nullptr;
    frmGetMeaFromFile_ = nullptr;
    frmGraphOut_ = nullptr;
    frmSTable_ = nullptr;
    frmNetworkOverview_ = nullptr;
    frmDBEdit_ = nullptr;
}

void TraxelShell::linkMainWindow() {
    TfrmMainLinks links;
    links.dataModule = dataModule_.get();
    links.frmGetMeaFromFile = frmGetMeaFromFile_;
    links.frmGauge = &frmGauge_->progress();
    links.frmAbout = frmAbout_;
    links.showGraphOutFromDatabase = [this](M_My_Palette& SeriesColourIndex) {
        frmGraphOut_->showFromDatabase(SeriesColourIndex);
    };
    links.graphOutKeyHook = [this](QObject* receiver, QEvent* event) {
        return frmGraphOut_->AppMessage(receiver, event);
    };
    links.showDBExplorer = [this] { frmDBExplorer_->exec(); };
    links.showDBEdit = [this] { frmDBEdit_->exec(); };
    links.showSTable = [this] { frmSTable_->exec(); };
    links.showNetworkOverview = [this] { frmNetworkOverview_->exec(); };
    links.showConnection = [this] { frmConnection_->exec(); };
    frmMain_->setLinks(std::move(links));
    frmMain_->showDatabase(location_);
}

std::unique_ptr<TraxelShell> openTraxelShell(Prompts& prompts, const QString& chosen,
                                             const QString& defaultFile,
                                             const VersionTexts& versionTexts) {
    try {
        return std::make_unique<TraxelShell>(prompts, chosen, versionTexts, defaultFile);
    } catch (const std::exception& error) {
        if (chosen == defaultFile)
            throw;
        prompts.messageWithDetail(errorBoxText(error),
                                  QStringLiteral("Программа работает с локальным файлом ") +
                                      defaultFile,
                                  errorBoxCaption(error), MessageIcon::Error);
    }
    return std::make_unique<TraxelShell>(prompts, defaultFile, versionTexts, defaultFile);
}

void setUpApplication() {
    // A compact face of the size desktop dialogs of this kind were laid out for; the
    // small main window then holds its whole menu bar.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Only the name: a display name would be appended to every window title on X11.
    QApplication::setApplicationName(QStringLiteral("Traxel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("traxel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/traxel.png")));
    // Every text of the program is Russian: so are the toolkit's own dialogs and buttons
    // ("Да", "Нет", "Отмена"), whatever the system's language. The application owns it.
    auto* qtTexts = new QTranslator(qApp);
    if (qtTexts->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    // Mnemonics answer on a Latin keyboard layout too.
    qApp->installEventFilter(new LatinMnemonics(qApp));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                            .arg(TRAXEL_VERSION_MAJOR)
                                            .arg(TRAXEL_VERSION_MINOR)
                                            .arg(TRAXEL_VERSION_PATCH)
                                            .arg(TRAXEL_VERSION_TWEAK));
}

std::optional<QString> reportFileArgument(const QStringList& arguments) {
    // The toolkit has taken its own options out already; the first argument left is the
    // report, and nothing else is read from the command line.
    if (arguments.size() < 2 || arguments[1].isEmpty())
        return std::nullopt;
    return arguments[1];
}

namespace {

const char* const programUsage =
    "Usage: traxel [REPORT]\n"
    "       traxel --help | --version\n"
    "\n"
    "The Traxel window: reads an exchange's measuring reports (.mea, .fil), stores their\n"
    "trunk group counters in a database (a file, or a PostgreSQL server), charts them and\n"
    "writes busy-hour statistics into workbooks. A REPORT given opens as through the\n"
    "window's open action. traxel-cli does the same work from scripts.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version, one line\n";

// --help and --version are answered before any window exists, so without a display.
std::optional<int> answeredWithoutWindows(int argc, char** argv) {
    if (argc != 2)
        return std::nullopt;
    const std::string_view option = argv[1];
    if (option == "--help" || option == "-h") {
        std::fputs(programUsage, stdout);
    } else if (option == "--version") {
        std::printf("traxel %s\n", programVersionNumber().toUtf8().constData());
    } else {
        return std::nullopt;
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

} // namespace

int runTraxel(int& argc, char** argv) {
    if (const std::optional<int> answered = answeredWithoutWindows(argc, argv))
        return *answered;
    settleHomeFolder();
    const VersionTexts versionTexts = programVersionTexts();
    TraxelApplication app(argc, argv);
    try {
        setUpApplication();
        // The help pages are built into the program; the prompts open them.
        HelpWindow help;
        WidgetPrompts prompts([&help](int topic) { help.showTopic(topic); });
        // The error box uses these prompts only while they exist, whichever way we leave.
        struct PromptsOfTheErrorBox {
            PromptsOfTheErrorBox(TraxelApplication& a, Prompts& p) : app(a) {
                app.setErrorPrompts(&p);
            }
            ~PromptsOfTheErrorBox() { app.setErrorPrompts(nullptr); }
            PromptsOfTheErrorBox(const PromptsOfTheErrorBox&) = delete;
            PromptsOfTheErrorBox& operator=(const PromptsOfTheErrorBox&) = delete;
            TraxelApplication& app;
        } const errorBoxPrompts(app, prompts);
        std::unique_ptr<TraxelShell> shell;
        try {
            const QString defaultFile = TDataModule1::defaultDatabasePath();
            shell = openTraxelShell(
                prompts, databaseLocation(readDatabaseSetting(userSettings()), defaultFile),
                defaultFile, versionTexts);
        } catch (const std::exception& error) {
            AppException(prompts, error);
            return 1;
        }
        TfrmMain& frmMain = shell->frmMain();
        frmMain.show();
        // A report named on the command line (a file manager opening it with the
        // program) opens as through the open action, once the message loop runs.
        if (const std::optional<QString> report = reportFileArgument(QApplication::arguments()))
            QTimer::singleShot(0, &frmMain, [&frmMain, &prompts, file = *report] {
                runHandler(prompts, [&] { frmMain.openReportFile(file); });
            });
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Traxel"), QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace traxel
