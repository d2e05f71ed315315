#pragma once

#include "cli/JsonText.h"
#include "intake/SaveReport.h"

namespace traxel::cli {

// {"Meas": n, "ExchName": n, "RecPrd": n, "Objects": n, "OGData": n, "INCData": n,
// "TKGMNEM": n}: rows per table, as a summary of import or delete gives them.
void tableCountsJson(JsonText& json, const SaveCounts& counts);

// The sum of two counts, table by table.
SaveCounts addedUp(const SaveCounts& a, const SaveCounts& b);

} // namespace traxel::cli
