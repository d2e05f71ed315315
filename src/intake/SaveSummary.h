#pragma once

#include "intake/SaveReport.h"
#include "report/Model.h"

#include <QString>
#include <utility>
#include <vector>

namespace traxel {

class TDataModule1;

// "Meas 1, ExchName 1, RecPrd 7, ...": rows per table (added by a save, removed by a
// deletion), in the form traxel-cli prints and the window's closing box tells.
QString tableCountsText(const SaveCounts& counts);

// Each exchange of the report's jobs (in their order, once) with the number of its stored
// trunk groups that have no name; exchanges whose groups are all named are left out.
// Names of an exchange are read from a report only while it has none stored, so new
// trunk groups stay unnamed until the names are updated.
std::vector<std::pair<QString, int>> unnamedTrunkGroups(TDataModule1& dataModule,
                                                        const M_ORJ_List& ORJList);

// The second text of the box that ends a save in the window: the counts, and how many
// trunk groups are left without a name.
QString saveDetailsText(const SaveCounts& counts,
                        const std::vector<std::pair<QString, int>>& unnamed);

// What a save left out of the times a report repeats: "Не сохранено периодов вывода с
// повторившимся временем (час, повторённый переводом часов): 4: 25.10.2026 2:00:00, ...".
QString repeatedTimesText(const RepeatedTimes& repeated);

} // namespace traxel
