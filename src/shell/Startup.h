#pragma once

#include "shell/VersionTexts.h"
#include "ui/Cursors.h"
#include "ui/Hints.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace traxel {

class Prompts;
class TDataModule1;
class TfrmAbout;
class TfrmConnection;
class TfrmDBDelete;
class TfrmDBEdit;
class TfrmDBExplorer;
class TfrmGauge;
class TfrmGetMeaFromFile;
class TfrmGraphOut;
class TfrmMain;
class TfrmSTable;
class TfrmNetworkOverview;
class WorkbookViewer;

// Every window of the program, created once in this order and living until the end, with
// what they share: the data module, the hint precedence and the pointer shapes. Choosing
// another database gives the windows that work on it a new data module: they are made anew.
class TraxelShell {
public:
    // Throws what the data module throws when the database cannot be opened. `location` is a
    // file name or a server URI; `defaultFile` the program's own file, which the connection
    // dialog offers (empty: `location` is that file).
    TraxelShell(Prompts& prompts, const QString& location, const VersionTexts& versionTexts,
                const QString& defaultFile = {});
    ~TraxelShell();
    TraxelShell(const TraxelShell&) = delete;
    TraxelShell& operator=(const TraxelShell&) = delete;

    TfrmMain& frmMain() { return *frmMain_; }
    TDataModule1& dataModule() { return *dataModule_; }
    TfrmGetMeaFromFile& frmGetMeaFromFile() { return *frmGetMeaFromFile_; }
    TfrmGraphOut& frmGraphOut() { return *frmGraphOut_; }
    TfrmGauge& frmGauge() { return *frmGauge_; }
    TfrmAbout& frmAbout() { return *frmAbout_; }
    TfrmConnection& frmConnection() { return *frmConnection_; }
    TfrmDBExplorer& frmDBExplorer() { return *frmDBExplorer_; }
    TfrmDBDelete& frmDBDelete() { return *frmDBDelete_; }
    TfrmDBEdit& frmDBEdit() { return *frmDBEdit_; }
    TfrmSTable& frmSTable() { return *frmSTable_; }
    TfrmNetworkOverview& frmNetworkOverview() { return *frmNetworkOverview_; }
    HintRouter& hints() { return hints_; }
    const CursorShapes& cursorShapes() const { return cursorShapes_; }
    // Where the database in use is.
    const QString& databaseLocation() const { return location_; }

    // Opens the database at `location` as the program opens it at start and makes it the
    // one the windows work on. Throws what the data module throws when it cannot be
    // opened; the database in use then stays, and so do the windows.
    void useDatabase(const QString& location);

private:
    // A window of the program: the main window is its parent and its one owner.
    template <class Window, class... Args> Window* window(Args&&... args);
    // The windows that work on the data module, made over the one there is now.
    void makeDatabaseWindows();
    void deleteDatabaseWindows();
    void linkMainWindow();

    // Members are destroyed in the reverse order of their declaration: the main window,
    // and with it every other window, before the data module whose tables they use, and
    // all of them before the router the windows give their hints back to.
    Prompts& prompts_;
    HintRouter hints_;
    CursorShapes cursorShapes_;
    QString location_;
    std::unique_ptr<TDataModule1> dataModule_;
    std::unique_ptr<WorkbookViewer> workbookViewer_;
    std::unique_ptr<TfrmMain> frmMain_;
    TfrmGetMeaFromFile* frmGetMeaFromFile_ = nullptr;
    TfrmGraphOut* frmGraphOut_ = nullptr;
    TfrmDBExplorer* frmDBExplorer_ = nullptr;
    TfrmDBDelete* frmDBDelete_ = nullptr;
    TfrmGauge* frmGauge_ = nullptr;
    TfrmDBEdit* frmDBEdit_ = nullptr;
    TfrmSTable* frmSTable_ = nullptr;
    TfrmNetworkOverview* frmNetworkOverview_ = nullptr;
    TfrmAbout* frmAbout_ = nullptr;
    TfrmConnection* frmConnection_ = nullptr;
};

// The shell over the database the user chose (`chosen`, a file name or a server URI). When
// that cannot be opened and is not `defaultFile`, the user is told and the shell works on
// `defaultFile` instead: the choice is kept for the next run, and the connection dialog is
// at hand to change it. Throws when `defaultFile` cannot be opened either.
std::unique_ptr<TraxelShell> openTraxelShell(Prompts& prompts, const QString& chosen,
                                             const QString& defaultFile,
                                             const VersionTexts& versionTexts);

// The program-wide settings of start-up: title, font, version.
void setUpApplication();

// The report file named on the command line (the program's arguments as the toolkit
// leaves them, the program itself first), if any.
std::optional<QString> reportFileArgument(const QStringList& arguments);

// The whole program: start-up, the message loop until the main window closes; a report
// named on the command line is opened as the open action opens it.
int runTraxel(int& argc, char** argv);

} // namespace traxel
