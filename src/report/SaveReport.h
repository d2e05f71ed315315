#pragma once

#include "report/Model.h"

namespace traxel {

class Progress;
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
};

// Stores the model and the names in the seven tables, appending only the rows that are
// not stored yet. Rows posted before an error stay stored; the error propagates. The
// caller shows the closing box (see saveSucceededText()).
SaveCounts SaveReportToDatabase(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                const M_Tkg_Mnem_List& TkgMnemList, Progress& progress);

QString saveSucceededText();    // "Информация успешно помещена в базу данных"
QString saveSucceededCaption(); // "Всё хорошо"

} // namespace traxel
