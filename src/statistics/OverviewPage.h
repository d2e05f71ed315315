#pragma once

#include "statistics/HeatMap.h"
#include "statistics/NetworkOverview.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace traxel {

class TDataModule1;

// What the overview is of, in words: the exchange, the job and the span of its periods.
QString overviewSubject(TDataModule1& dataModule, const ExportRequest& request);

// The report page of an overview: one HTML file that needs nothing else (styles, the
// small script that sorts and filters the table, and the charts as SVG are inside it) and
// shows its table with scripts off too. Under the title (the subject, the options and
// `madeAt`) come the counts per verdict, the table of the overview's rows in their order,
// and per row a section reached from it: the daily peaks over the span against the load the
// installed circuits carry at the normal loss, the heat map, the flags in words.
// `maps[k]` is the heat map of overview.rows[k]. Every text is escaped.
QByteArray overviewPage(const NetworkOverview& overview, const std::vector<HeatMap>& maps,
                        const QString& subject, const QString& madeAt);

// The daily peaks of a group as an SVG chart over the dates of the span.
QString dailyPeaksSvg(const DimensionedGroup& group, const std::vector<TDateTime>& dates,
                      double gosNormal);

} // namespace traxel
