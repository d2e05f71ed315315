#pragma once

#include "intake/TkgMnemLookup.h"
#include "shell/VersionTexts.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace traxel {

class HintRouter;
class M_My_Palette;
class Progress;
class Prompts;
class TDataModule1;
class TfrmAbout;
class TfrmGetMeaFromFile;

// The windows and services the main window calls; start-up fills them in as it creates
// the windows (the main window comes first).
struct TfrmMainLinks {
    TDataModule1* dataModule = nullptr;
    TfrmGetMeaFromFile* frmGetMeaFromFile = nullptr;
    Progress* frmGauge = nullptr;
    TfrmAbout* frmAbout = nullptr;
    // The windows of the database actions. Until one exists its action checks the
    // database and then does nothing more.
    std::function<void()> showDBExplorer;
    std::function<void()> showDBEdit;
    std::function<void()> showSTable;
    // "Состояние сети": the state of a job's network.
    std::function<void()> showNetworkOverview;
    // The connection dialog: which database the program works on.
    std::function<void()> showConnection;
    // With DBMode set to true; the window takes the colours of its series from the
    // counter it is given, which lives while the window is shown.
    std::function<void(M_My_Palette& SeriesColourIndex)> showGraphOutFromDatabase;
    // The graph window's keyboard hook (see AppMessage).
    std::function<bool(QObject*, QEvent*)> graphOutKeyHook;
};

// The main window: menu, tool bar, the exchange type and the status bar with the hints.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(Prompts& prompts, HintRouter& hints, const VersionTexts& versionTexts,
             QWidget* parent = nullptr);
    ~TfrmMain() override;
    void setLinks(TfrmMainLinks links);
    const TfrmMainLinks& links() const { return links_; }

    // The whole text of the status bar; the bar shows it cut with "…" when it is longer.
    QString statusText() const;
    QLabel* statusLabel() const { return statusLabel_; }
    // The status bar names the database in use at its right end: a file as given, a server
    // as "postgresql://user@host:port/database", never with a password. The window is
    // made as wide as the longest hint and the name need, as far as the screen allows; a
    // name cut shows whole as the tooltip.
    void showDatabase(const QString& location);
    QString databaseText() const { return databaseFull_; }
    QLabel* databaseLabel() const { return databaseLabel_; }
    // Where the open dialog starts: the folder of the last report opened, in this run or
    // an earlier one, while it exists; "DB" in the start-up folder otherwise.
    QString reportDialogFolder() const;
    const QString& StartDir() const { return startDir_; }
    TkgMnemFileState& tkgMnemFileState() { return tkgMnemFile_; }

    QAction* actFileOpen;
    QAction* actExit;
    QAction* actDBView;
    QAction* actDBDifferent;
    QAction* actDBConnection;
    QAction* actStatistics;
    QAction* actGraphics;
    QAction* actNetworkOverview;
    QAction* actHelp;
    QAction* mnuiFileNew;
    QAction* mnuiHelpAbout;
    QMenu* mnuiFile;
    QMenu* miDBExplorer;
    QMenu* mnuiHelp;
    QMenu* mnuiAnalysis;
    QToolBar* ToolBar;
    QLabel* Panel1;

    // The keyboard hook: applied to every input event before it is delivered. Only the
    // graph window uses it, while it is the active window; true marks the event handled.
    bool AppMessage(QObject* receiver, QEvent* event);

    // What the open action does once a file is chosen: read it and offer it in the
    // what-next dialog. A report named on the program's command line opens so too.
    void openReportFile(const QString& fileName);

public slots:
    void FormActivate();
    void FrmMainAppEventsHint(const QString& longHint);
    void Panel1MouseMove();
    void actFileOpenExecute();
    void actExitExecute();
    void actDBViewExecute();
    void actDBDifferentExecute();
    void actDBConnectionExecute();
    void actStatisticsExecute();
    void actGraphicsExecute();
    void actNetworkOverviewExecute();
    void actHelpExecute();
    void mnuiHelpAboutClick();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void createActions();
    void createMenu();
    void createToolBar();
    void createClientArea();
    QAction* makeAction(const QString& category, const QString& caption, const QString& hint,
                        int image, void (TfrmMain::*handler)());
    // Opens Meas, refuses with a box when it has no row, shows the window and closes
    // Meas again.
    void showWithStoredData(const std::function<void()>& showWindow);
    void showStatus(const QString& text);
    void elideStatus();
    void elideDatabase();
    // The widest status text of the window's hints, the welcome and the help hint.
    int hintRoom() const;
    // As wide as the hints and the database's name need side by side, within the screen.
    void fitWidth();

    Prompts& prompts_;
    HintRouter& hints_;
    const VersionTexts versionTexts_;
    TfrmMainLinks links_;
    QString startDir_;
    TkgMnemFileState tkgMnemFile_;
    QLabel* statusLabel_;
    QString statusFull_;
    QLabel* databaseLabel_;
    QString databaseFull_;
};

} // namespace traxel
