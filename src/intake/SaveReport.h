#pragma once

#include "intake/OpenedReport.h"
#include "report/Model.h"

#include <utility>
#include <vector>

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

// Output periods a report holds twice under one start in a recording period (the hour a
// clock change repeats): only the first of each is stored. The rows left out, and each
// such start once, with the date of its recording period, in report order.
struct RepeatedTimes {
    int rows = 0;
    std::vector<std::pair<TDateTime, TDateTime>> times; // (RecDate, StrOutTime)
};

// Stores the model and the names in the seven tables, appending only the rows that are
// not stored yet, in one transaction. Rows posted before an error stay stored, the
// progress window is closed and the error propagates. When `TkgMnemList` holds an id
// twice, the first name wins. The caller shows the closing box (see SaveReportAndTell).
// `repeated`, when given, receives the repeated times that were left out.
SaveCounts SaveReportToDatabase(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                const M_Tkg_Mnem_List& TkgMnemList, Progress& progress,
                                RepeatedTimes* repeated = nullptr);

// The same for an opened report: one opened ByPeriod has its counters decoded a recording
// period at a time as they are saved, so that only one period is held at a time.
SaveCounts SaveReportToDatabase(TDataModule1& dataModule, OpenedReport& report, Progress& progress,
                                RepeatedTimes* repeated = nullptr);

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
