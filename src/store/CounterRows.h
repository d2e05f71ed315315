#pragma once

#include "common/DateTime.h"

#include <cstdint>
#include <functional>

namespace traxel {

class Database;

// The counters of one output period as the tables hold them (incoming trunk groups leave
// the last four at 0).
struct CounterValues {
    std::int32_t AVLB = 0;
    double OCC = 0;
    double COCC = 0;
    std::int32_t SEIZ = 0;
    std::int32_t ANSW = 0;
    std::int32_t THRSW = 0;
    std::int32_t CALLATT = 0;
    std::int32_t CONG = 0;
    std::int32_t OFFDATG = 0;
};

// One row of OGData or INCData.
struct CounterRow {
    int objIdx = 0;
    TDateTime StrOutTime = 0;
    TDateTime EndOutTime = 0;
    CounterValues values;
};

// Every counter row of one recording period and direction in the order of the primary
// key (by object, then start time), read in one pass: the same rows a walk through the
// period's objects with the filter "(RecPrdIdx=" r ") and (ObjIdx=" o ")" visits, for
// readers of a whole job. Errors of the engine raise EDBEngineError.
void forEachCounterRow(Database& database, bool incoming, int recPrdIdx,
                       const std::function<void(const CounterRow&)>& row);

} // namespace traxel
