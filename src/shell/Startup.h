#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace traxel {

class Prompts;
class TDataModule1;
class TfrmAbout;
class TfrmGauge;
class TfrmGetMeaFromFile;
class TfrmGraphOut;
class TfrmMain;

// Set once at start-up: "Версия 2.039" and the program file's modification time.
extern QString VersionText;
extern QString BuildTimeText;

// "Версия " + major + "." + minor, release and build run together: 2.0.3.9 gives
// "Версия 2.039", 2.1.10.3 gives "Версия 2.1103".
QString versionText(int major, int minor, int release, int build);
// The version this program was built as.
QString programVersionText();
// A date and time in the system's own short date format and the long time form.
QString buildTimeText(const QDateTime& modified);
// The modification time of the running program's file; empty when it cannot be read.
QString programBuildTimeText();

// Every window of the program, created once in this order and living until the end.
class TraxelShell {
public:
    // Throws what the data module throws when the database cannot be opened.
    TraxelShell(Prompts& prompts, const QString& databasePath);
    ~TraxelShell();

    TfrmMain& frmMain() { return *frmMain_; }
    TDataModule1& dataModule() { return *dataModule_; }
    TfrmGetMeaFromFile& frmGetMeaFromFile() { return *frmGetMeaFromFile_; }
    TfrmGraphOut& frmGraphOut() { return *frmGraphOut_; }
    TfrmGauge& frmGauge() { return *frmGauge_; }
    TfrmAbout& frmAbout() { return *frmAbout_; }

private:
    std::unique_ptr<TfrmMain> frmMain_;
    std::unique_ptr<TDataModule1> dataModule_;
    std::unique_ptr<TfrmGetMeaFromFile> frmGetMeaFromFile_;
    std::unique_ptr<TfrmGraphOut> frmGraphOut_;
    std::unique_ptr<TfrmGauge> frmGauge_;
    std::unique_ptr<TfrmAbout> frmAbout_;
};

// The first step of start-up: VersionText and BuildTimeText.
void buildVersionTexts();

// The program-wide settings of start-up: title, pointer shapes, help.
void setUpApplication();

// The whole program: start-up, the message loop until the main window closes.
int runTraxel(int& argc, char** argv);

} // namespace traxel
