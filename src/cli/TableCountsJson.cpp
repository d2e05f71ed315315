#include "cli/TableCountsJson.h"

namespace traxel::cli {

void tableCountsJson(JsonText& json, const SaveCounts& c) {
    json.beginObject();
    for (const auto& [table, rows] : {std::pair{"Meas", c.meas},
                                      {"ExchName", c.exchName},
                                      {"RecPrd", c.recPrd},
                                      {"Objects", c.objects},
                                      {"OGData", c.ogData},
                                      {"INCData", c.incData},
                                      {"TKGMNEM", c.tkgMnem}})
        json.key(table).value(std::int64_t{rows});
    json.endObject();
}

SaveCounts addedUp(const SaveCounts& a, const SaveCounts& b) {
    return {a.meas + b.meas,       a.exchName + b.exchName, a.recPrd + b.recPrd,
            a.objects + b.objects, a.ogData + b.ogData,     a.incData + b.incData,
            a.tkgMnem + b.tkgMnem};
}

} // namespace traxel::cli
