#include "shell/Startup.h"

#include "common/TextForms.h"
#include "shell/Application.h"
#include "ui/Cursors.h"
#include "ui/ErrorBox.h"
#include "shell/FrmAbout.h"
#include "ui/FrmGauge.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "ui/HelpWindow.h"
#include "ui/WidgetPrompts.h"
#include "store/DataModule.h"
#include "graphs/gui/FrmGraphOut.h"
#include "intake/ModelHolders.h"

#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace traxel {

QString VersionText;
QString BuildTimeText;

QString versionText(int major, int minor, int release, int build) {
    return QStringLiteral("Версия %1.%2%3%4").arg(major).arg(minor).arg(release).arg(build);
}

QString programVersionText() {
    return versionText(TRAXEL_VERSION_MAJOR, TRAXEL_VERSION_MINOR, TRAXEL_VERSION_PATCH,
                       TRAXEL_VERSION_TWEAK);
}

QString buildTimeText(const QDateTime& modified) {
    const QTime time = modified.time();
    return systemShortDateText(modified.date()) + QChar(u' ') +
           longTimeText(time.hour(), time.minute(), time.second());
}

QString programBuildTimeText() {
    // Works before the application object exists, as the first step of start-up needs.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QFileInfo target(program.symLinkTarget());
    if (!target.exists())
        return QString();
    return buildTimeText(target.lastModified());
}

void buildVersionTexts() {
    VersionText = programVersionText();
    BuildTimeText = programBuildTimeText();
}

TraxelShell::TraxelShell(Prompts& prompts, const QString& databasePath) {
    frmMain_ = std::make_unique<TfrmMain>(prompts);
    dataModule_ = std::make_unique<TDataModule1>(databasePath);
    DataModule1 = dataModule_.get();
    frmGetMeaFromFile_ =
        std::make_unique<TfrmGetMeaFromFile>(*dataModule_, prompts, frmMain_.get());
    frmGraphOut_ = std::make_unique<TfrmGraphOut>(*dataModule_, prompts, frmMain_.get());
    frmGetMeaFromFile_->setShowGraphsFromMemory([this] {
        if (ORJList && TkgMnemList && SeriesColourIndex)
            frmGraphOut_->showFromMemory(*ORJList, *TkgMnemList, *SeriesColourIndex);
    });
    // frmDBExplorer and frmDBDelete are created here, in this order.
    frmGauge_ = std::make_unique<TfrmGauge>(frmMain_.get());
    frmGetMeaFromFile_->setProgress(frmGauge_.get());
    // frmSTable and frmDBEdit are created here, in this order.
    frmAbout_ = std::make_unique<TfrmAbout>(frmMain_.get());

    TfrmMainLinks links;
    links.dataModule = dataModule_.get();
    links.frmGetMeaFromFile = frmGetMeaFromFile_.get();
    links.frmGauge = frmGauge_.get();
    links.frmAbout = frmAbout_.get();
    links.showGraphOutFromDatabase = [this] {
        if (SeriesColourIndex)
            frmGraphOut_->showFromDatabase(*SeriesColourIndex);
    };
    links.graphOutKeyHook = [this](QObject* receiver, QEvent* event) {
        return frmGraphOut_->AppMessage(receiver, event);
    };
    frmMain_->setLinks(std::move(links));
}

TraxelShell::~TraxelShell() {
    // Windows go before the data module whose tables they use.
    frmAbout_.reset();
    frmGetMeaFromFile_.reset();
    frmGauge_.reset();
    frmGraphOut_.reset();
    frmMain_.reset();
    DataModule1 = nullptr;
    dataModule_.reset();
}

void setUpApplication() {
    // Dates are shown as "dd.MM.yyyy" from now on: the text forms use it throughout.
    registerCursors();
    // A compact face of the size desktop dialogs of this kind were laid out for; the
    // small main window then holds its whole menu bar.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Only the name: a display name would be appended to every window title on X11.
    QApplication::setApplicationName(QStringLiteral("Traxel"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                            .arg(TRAXEL_VERSION_MAJOR)
                                            .arg(TRAXEL_VERSION_MINOR)
                                            .arg(TRAXEL_VERSION_PATCH)
                                            .arg(TRAXEL_VERSION_TWEAK));
    HelpWindow::instance(); // the help pages are built into the program
}

int runTraxel(int& argc, char** argv) {
    buildVersionTexts();
    TraxelApplication app(argc, argv);
    try {
        setUpApplication();
        WidgetPrompts prompts([](int topic) {
            if (topic == 0)
                HelpWindow::instance().showContents();
            else
                HelpWindow::instance().showTopic(topic);
        });
        // The error box uses these prompts only while they exist, whichever way we leave.
        struct PromptsOfTheErrorBox {
            PromptsOfTheErrorBox(TraxelApplication& a, Prompts& p) : app(a) { app.setErrorPrompts(&p); }
            ~PromptsOfTheErrorBox() { app.setErrorPrompts(nullptr); }
            PromptsOfTheErrorBox(const PromptsOfTheErrorBox&) = delete;
            PromptsOfTheErrorBox& operator=(const PromptsOfTheErrorBox&) = delete;
            TraxelApplication& app;
        } const errorBoxPrompts(app, prompts);
        std::unique_ptr<TraxelShell> shell;
        try {
            shell = std::make_unique<TraxelShell>(prompts, TDataModule1::defaultDatabasePath());
        } catch (const std::exception& error) {
            AppException(prompts, error);
            return 1;
        }
        shell->frmMain().show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Traxel"), QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace traxel
