#pragma once

#include "intake/OpenedReport.h"
#include "report/Model.h"

namespace traxel {

class Progress;
class Prompts;
class TDataModule1;

// Rows a save appended, per table.
struct SaveCounts {
    int meas = 0;
    int exchName = 0;
    int recPrd = 0;
    int objects = 0;
    int ogData = 0;
    int incData = 0;
    int tkgMnem = 0;

    friend bool operator==(const SaveCounts&, const SaveCounts&) = default;
};

// Stores the model and the names in the seven tables, appending only the rows that are
// not stored yet, in one transaction. Rows posted before an error stay stored, the
// progress window is closed and the error propagates. When `TkgMnemList` holds an id
// twice, the first name wins. The caller shows the closing box (see SaveReportAndTell).
SaveCounts SaveReportToDatabase(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                const M_Tkg_Mnem_List& TkgMnemList, Progress& progress);

// The same for an opened report: one opened ByPeriod has its counters decoded a recording
// period at a time as they are saved, so that only one period is held at a time.
SaveCounts SaveReportToDatabase(TDataModule1& dataModule, OpenedReport& report, Progress& progress);

// What the "База данных..." button does: saves, offers the names of trunk groups left
// without one from the mnemonic file beside `reportFileName` (OfferMissingTkgMnemonics),
// then tells the user it went well, with the rows added (those names among them) and the
// trunk groups still without a name as the box's second text.
SaveCounts SaveReportAndTell(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                             const M_Tkg_Mnem_List& TkgMnemList, const QString& reportFileName,
                             Progress& progress, Prompts& prompts);

QString saveSucceededText(); // "Информация успешно помещена в базу данных"
QString saveSucceededCaption(); // "Всё хорошо"

} // namespace traxel
