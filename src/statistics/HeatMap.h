#pragma once

#include "common/DateTime.h"
#include "statistics/Dimensioning.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace traxel {

class TDataModule1;

// How a trunk group (or a bothway group) was used over a span, period by period: one
// column per date of the span, one row per output period of the day from 00:00 on, each
// cell its utilisation OCC / AVLB (a bothway group's: both sides' OCC over the greater
// AVLB). A cell without a value is an output period not stored (for a bothway group: not
// stored on both sides), or one whose AVLB is 0 or whose values are no traffic.
struct HeatMap {
    QString name;
    std::vector<TDateTime> dates;
    int periodMinutes = 60;
    std::vector<float> cells;   // rows x dates, row by row; NaN where there is no value
    std::optional<int> tcbhRow; // the row the time-consistent busy hour starts in
    std::vector<bool> leftOut;  // per date: not counted by the dimensioning

    int rowCount() const { return periodMinutes > 0 ? minutesPerDay / periodMinutes : 0; }
    int columnCount() const { return static_cast<int>(dates.size()); }
    std::optional<double> value(int row, int column) const {
        const float v =
            cells[static_cast<std::size_t>(row) * dates.size() + static_cast<std::size_t>(column)];
        return std::isnan(v) ? std::nullopt : std::optional<double>(v);
    }
    int rowStart(int row) const { return row * periodMinutes; } // minutes of the day
};

// The heat maps of `groups` (of `dimensioning`, a job's over a span of its recording
// periods): the rows of each recording period are read once for all of them. The period
// length of a map is its group's; 60 minutes for a group without one.
std::vector<HeatMap> readHeatMaps(TDataModule1& dataModule, int measIdx,
                                  const Dimensioning& dimensioning,
                                  const std::vector<const DimensionedGroup*>& groups,
                                  const ExportProgress& progress = {});

// The colour of a utilisation on the one scale of every heat map, from 0 to 1 (values
// beyond take the end colours): a perceptually uniform sequential scale from dark blue
// through green to yellow that readers with a colour deficiency still read in order.
std::uint32_t heatColour(double utilisation);
// The colour of a cell without a value: a neutral grey the scale never takes.
constexpr std::uint32_t heatMissingColour = 0xC8C8C8;

// The heat map as an SVG picture. File: a file of its own with the date and hour labels,
// the TCBH row and the days left out marked, on the scale in 64 classes with its legend.
// Page: an image of the report page, the cells alone on the scale in pageScaleSteps classes
// with their marks: one legend (heatMapLegendSvg) and one picture of the labels
// (heatMapAxesSvg, the cells at heatMapAxesLeft() in it) serve every map of the page.
enum class HeatMapSvgUse { File, Page };
constexpr int pageScaleSteps = 8;
QString heatMapSvg(const HeatMap& map, HeatMapSvgUse use);
QString heatMapLegendSvg();
QString heatMapAxesSvg(const std::vector<TDateTime>& dates);
int heatMapAxesLeft();
// The heat map as a PNG picture: each cell a block of pixels, the TCBH row marked by
// black ticks at both sides, the days left out by a hatched strip above their columns,
// and the scale as a bar at the right.
QByteArray heatMapPng(const HeatMap& map);

} // namespace traxel
