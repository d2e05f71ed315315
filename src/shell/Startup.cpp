#include "shell/Startup.h"

#include "graphs/gui/FrmGraphOut.h"
#include "intake/OpenedReport.h"
#include "maintenance/gui/TfrmDBDelete.h"
#include "maintenance/gui/TfrmDBEdit.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "shell/Application.h"
#include "shell/FrmAbout.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "statistics/gui/DesktopWorkbookViewer.h"
#include "statistics/gui/FrmSTable.h"
#include "store/DataModule.h"
#include "ui/ErrorBox.h"
#include "ui/FrmGauge.h"
#include "ui/HelpWindow.h"
#include "ui/WidgetPrompts.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

namespace traxel {

template <class Window, class... Args> Window* TraxelShell::window(Args&&... args) {
    return new Window(std::forward<Args>(args)..., frmMain_.get());
}

TraxelShell::TraxelShell(Prompts& prompts, const QString& databasePath,
                         const VersionTexts& versionTexts) {
    frmMain_ = std::make_unique<TfrmMain>(prompts, hints_, versionTexts);
    dataModule_ = std::make_unique<TDataModule1>(databasePath);
    TDataModule1& dataModule = *dataModule_;
    frmGetMeaFromFile_ = window<TfrmGetMeaFromFile>(dataModule, prompts, hints_);
    frmGraphOut_ = window<TfrmGraphOut>(dataModule, prompts, hints_, cursorShapes_);
    frmGetMeaFromFile_->setShowGraphsFromMemory(
        [this](OpenedReport& report, M_My_Palette& SeriesColourIndex) {
            frmGraphOut_->showFromMemory(report.ORJList, report.TkgMnemList, SeriesColourIndex);
        });
    frmDBExplorer_ = window<TfrmDBExplorer>(dataModule, prompts);
    frmDBDelete_ = window<TfrmDBDelete>(dataModule, *frmDBExplorer_, prompts);
    frmDBExplorer_->setDeleteDialog(frmDBDelete_);
    frmGauge_ = window<TfrmGauge>();
    workbookViewer_ = std::make_unique<DesktopWorkbookViewer>();
    frmSTable_ =
        window<TfrmSTable>(dataModule, prompts, frmGauge_->progress(), hints_,
                           WorkbookDestination{defaultWorkbookFolder(), workbookViewer_.get(), {}});
    frmDBEdit_ = window<TfrmDBEdit>(dataModule, prompts, frmGauge_->progress(), hints_,
                                    frmMain_->tkgMnemFileState());
    frmAbout_ = window<TfrmAbout>(versionTexts);

    Progress& progress = frmGauge_->progress();
    frmGetMeaFromFile_->setProgress(progress);
    frmDBDelete_->setProgress(progress);
    TfrmMainLinks links;
    links.dataModule = &dataModule;
    links.frmGetMeaFromFile = frmGetMeaFromFile_;
    links.frmGauge = &progress;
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
    frmMain_->setLinks(std::move(links));
}

TraxelShell::~TraxelShell() = default;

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

int runTraxel(int& argc, char** argv) {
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
            shell = std::make_unique<TraxelShell>(prompts, TDataModule1::defaultDatabasePath(),
                                                  versionTexts);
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
