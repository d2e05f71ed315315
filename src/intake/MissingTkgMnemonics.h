#pragma once

#include "report/Model.h"

#include <QString>
#include <functional>

namespace traxel {

class Progress;
class Prompts;
class TDataModule1;

// What a report left without a name that the mnemonic file beside it can name.
struct MissingTkgMnemOffer {
    QString fileName; // the mnemonic file beside the report
    int unnamed = 0;  // the report's stored trunk groups with no name row of their exchange
    int named = 0;    // of those, the ones the file names
};

// What became of the offer.
struct MissingTkgMnemResult {
    bool offered = false;    // `accept` was asked
    int added = 0;           // name rows written
    QString fileName;        // the file beside the report, when one was looked at
    bool unreadable = false; // that file is not a mnemonic file or is cut off: nothing added

    friend bool operator==(const MissingTkgMnemResult&, const MissingTkgMnemResult&) = default;
};

// Decides whether the names are added; asked only when the file names any of them.
using AcceptMissingTkgMnem = std::function<bool(const MissingTkgMnemOffer&)>;

// After a report is saved: for each exchange of its jobs that has names stored already,
// the trunk groups stored for the report's jobs that have no name row of it. When there
// are any and "160.s12" lies beside the report, the file is read; when it names some of
// them, `accept` is asked, and if it agrees each of those ids gets the file's name, in a
// transaction of its own that stores all of them or none. Stored rows, their names and
// their TrunksCfgd stay as they are; an exchange without any stored name is left to the
// save, which takes the names of a report only then.
MissingTkgMnemResult AddMissingTkgMnemonics(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                            const QString& reportFileName, Progress& progress,
                                            const AcceptMissingTkgMnem& accept);

// The window's way: the question goes to the user through `prompts`.
MissingTkgMnemResult OfferMissingTkgMnemonics(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                              const QString& reportFileName, Progress& progress,
                                              Prompts& prompts);

// "В отчёте 1024 транкгрупп без имени. Добавить их имена из файла …/160.s12?"
QString missingTkgMnemQuestion(const MissingTkgMnemOffer& offer);
QString missingTkgMnemCaption();
// The line the closing box adds: how many names came from the file, or why none did;
// empty when the file was not looked at or the user declined.
QString missingTkgMnemResultText(const MissingTkgMnemResult& result);

} // namespace traxel
