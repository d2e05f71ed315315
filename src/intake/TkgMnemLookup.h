#pragma once

#include "common/Prompts.h"
#include "report/Model.h"

#include <QString>

namespace traxel {

class Progress;
class TDataModule1;

// Where the trunk group names of the last report came from; kept by the main window
// until the next open action.
struct TkgMnemFileState {
    QString TkgMnemDir;      // the report's folder
    QString TkgMnemFileName; // the mnemonic file last tried
};

// Where the names of a lookup came from; when the user gave up on the mnemonic files,
// why the last one tried gave no names.
enum class TkgMnemSource {
    Database,
    File,
    FileNotOpened,     // the last file tried could not be opened
    FileNotUnderstood, // the last file tried is not a mnemonic file; what it gave stays
};

// Fills `TkgMnemList` with the names of exchange `mstid`: from the TKGMNEM table when it
// holds names for that exchange, otherwise from "160.s12" beside the report, asking the
// user through `prompts` for another file when that one is missing or unreadable.
TkgMnemSource LookUpTkgMnemonics(TDataModule1& dataModule, const QString& mstid,
                                 const QString& reportFileName, M_Tkg_Mnem_List& TkgMnemList,
                                 TkgMnemFileState& state, Progress& progress, Prompts& prompts);

// The mnemonic file in folder `tkgMnemDir`: "160.s12", or the name it has there in other
// letter case; "160.s12" when there is none.
QString tkgMnemFileBeside(const QString& tkgMnemDir);

// The mnemonic file dialog as it opens in the report's folder.
OpenFileRequest dlgOpenTkgMnemFile(const TkgMnemFileState& state);
// The dialog's close handler: the chosen file is the one tried next.
void dlgOpenTkgMnemFileCanClose(TkgMnemFileState& state, const QString& chosenFileName);

// Texts of the two questions asked when an attempt fails.
QString tkgMnemCannotOpenText(const QString& tkgMnemDir);
QString tkgMnemCannotOpenCaption();
QString tkgMnemWrongFileText();
QString tkgMnemWrongFileCaption();

} // namespace traxel
