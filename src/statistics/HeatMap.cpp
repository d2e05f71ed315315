#include "statistics/HeatMap.h"

#include "common/TextForms.h"
#include "statistics/PngImage.h"
#include "statistics/StatisticsLists.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace traxel {

namespace {

// Where the rows of one object go: which map and which side of it.
struct Taker {
    std::size_t map = 0;
    int side = 0;
};
using TakersOfObject = std::unordered_map<int, std::vector<Taker>>;

// What the stored periods of one cell add up to while the rows are read.
struct CellTally {
    float erlangs = 0;
    std::int32_t circuits = 0;
    std::uint8_t sides = 0; // a bit per side stored
    bool unusable = false;
};

struct MapTally {
    int sides = 1;
    std::vector<CellTally> cells;
};

} // namespace

std::vector<HeatMap> readHeatMaps(TDataModule1& dataModule, int measIdx,
                                  const Dimensioning& dimensioning,
                                  const std::vector<const DimensionedGroup*>& groups,
                                  const ExportProgress& progress) {
    std::vector<HeatMap> maps(groups.size());
    if (groups.empty() || dimensioning.days.empty())
        return maps;
    const std::vector<TrunkGroupEntry> entries = dimensioningEntries(dataModule, measIdx);
    const MTkgList bothway = bothwayTrunkGroups(statisticsTrunkGroups(dataModule, measIdx));
    const std::size_t dates = dimensioning.days.size();
    const TDateTime spanStart = dimensioning.days.front();

    TakersOfObject takers[2]; // outgoing, incoming
    std::vector<MapTally> tallies(groups.size());
    for (std::size_t m = 0; m < groups.size(); ++m) {
        const DimensionedGroup& group = *groups[m];
        HeatMap& map = maps[m];
        map.name = group.name;
        map.dates = dimensioning.days;
        map.periodMinutes = group.periodMinutes.value_or(60);
        if (map.periodMinutes <= 0 || minutesPerDay % map.periodMinutes != 0)
            map.periodMinutes = 60;
        if (group.tcbh)
            map.tcbhRow = group.tcbh->start / map.periodMinutes;
        map.leftOut.assign(dates, true);
        for (std::size_t d = 0; d < dates && d < group.days.size(); ++d)
            map.leftOut[d] = !group.days[d].counted;
        tallies[m].cells.resize(static_cast<std::size_t>(map.rowCount()) * dates);
        if (group.bothway) {
            const MTkg& tkg = bothway.at(static_cast<std::size_t>(group.position));
            takers[0][tkg.ogObjIdx].push_back({m, 0});
            takers[1][tkg.incObjIdx].push_back({m, 1});
            tallies[m].sides = 2;
        } else {
            const TrunkGroupEntry& entry = entries.at(static_cast<std::size_t>(group.position));
            takers[entry.incoming ? 1 : 0][entry.objIdx].push_back({m, 0});
        }
    }

    std::vector<StoredRecordingPeriod> periods = dataModule.catalogue().recordingPeriods(measIdx);
    periods = std::vector<StoredRecordingPeriod>(
        periods.begin() + dimensioning.fromPeriod,
        periods.begin() + std::min<std::ptrdiff_t>(dimensioning.toPeriod + 1,
                                                   static_cast<std::ptrdiff_t>(periods.size())));
    CounterRowReader readers[2] = {CounterRowReader(dataModule.database(), false),
                                   CounterRowReader(dataModule.database(), true)};
    const ReadSnapshot snapshot(dataModule.database());
    const int count = static_cast<int>(periods.size());
    for (int p = 0; p < count; ++p) {
        if (progress)
            progress(loadingStatusText, p, count);
        const StoredRecordingPeriod& period = periods[static_cast<std::size_t>(p)];
        for (int direction = 0; direction < 2; ++direction) {
            const TakersOfObject& ofDirection = takers[direction];
            if (ofDirection.empty())
                continue;
            int objIdx = -1;
            const std::vector<Taker>* current = nullptr;
            const auto take = [&](const LoadRow& row) {
                if (row.objIdx != objIdx) {
                    objIdx = row.objIdx;
                    const auto found = ofDirection.find(objIdx);
                    current = found == ofDirection.end() ? nullptr : &found->second;
                }
                if (!current)
                    return;
                const TimelineSample sample =
                    timelineSample(spanStart, period.recDate, period.startRecTime, row.StrOutTime,
                                   row.EndOutTime, row.OCC, row.AVLB, {});
                if (sample.minute < 0)
                    return;
                const auto day = static_cast<std::size_t>(sample.minute / minutesPerDay);
                if (day >= dates)
                    return;
                for (const Taker& taker : *current) {
                    const HeatMap& map = maps[taker.map];
                    const int r = (sample.minute % minutesPerDay) / map.periodMinutes;
                    CellTally& cell =
                        tallies[taker.map].cells[static_cast<std::size_t>(r) * dates + day];
                    cell.sides |= static_cast<std::uint8_t>(1 << taker.side);
                    cell.unusable |= !sample.usable;
                    cell.erlangs += static_cast<float>(sample.erlangs);
                    cell.circuits = std::max(cell.circuits, sample.circuits);
                }
            };
            const std::optional<int> only = ofDirection.size() == 1
                                                ? std::optional<int>(ofDirection.begin()->first)
                                                : std::nullopt;
            readers[direction].readLoads(period.recPrdIdx, only, take);
        }
    }
    if (progress)
        progress(loadingStatusText, count, count);

    const float none = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const MapTally& tally = tallies[m];
        const std::uint8_t whole = tally.sides == 2 ? 3 : 1;
        std::vector<float>& cells = maps[m].cells;
        cells.resize(tally.cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const CellTally& t = tally.cells[c];
            cells[c] = t.sides == whole && !t.unusable && t.circuits > 0
                           ? t.erlangs / static_cast<float>(t.circuits)
                           : none;
        }
    }
    return maps;
}

namespace {

// The viridis scale at ten even steps.
constexpr std::array<std::uint32_t, 10> scaleStops = {0x440154, 0x482878, 0x3e4989, 0x31688e,
                                                      0x26828e, 0x1f9e89, 0x35b779, 0x6ece58,
                                                      0xb5de2b, 0xfde725};

QString colourText(std::uint32_t colour) {
    return QStringLiteral("#%1").arg(colour, 6, 16, QChar(u'0'));
}

// The scale in `steps` classes of even width, each the colour of its middle.
std::vector<std::uint32_t> scaleColours(int steps) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < steps; ++i)
        colours.push_back(heatColour((i + 0.5) / steps));
    return colours;
}
int scaleLevel(double utilisation, int steps) {
    const double v = std::clamp(utilisation, 0.0, 1.0);
    return std::min(static_cast<int>(v * steps), steps - 1);
}
constexpr int fileScaleSteps = 64;

QString escapedXml(const QString& text) {
    return text.toHtmlEscaped();
}

QString dayMonthText(TDateTime date) {
    const CalendarDate d = decodeDate(date);
    return QStringLiteral("%1.%2").arg(d.day, 2, 10, QChar(u'0')).arg(d.month, 2, 10, QChar(u'0'));
}

QString hourLabel(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

std::uint32_t heatColour(double utilisation) {
    const double v = std::clamp(std::isnan(utilisation) ? 0.0 : utilisation, 0.0, 1.0) *
                     static_cast<double>(scaleStops.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(v));
    const std::size_t high = std::min(low + 1, scaleStops.size() - 1);
    const double t = v - static_cast<double>(low);
    std::uint32_t colour = 0;
    for (const int shift : {16, 8, 0}) {
        const double a = (scaleStops[low] >> shift) & 0xFF;
        const double b = (scaleStops[high] >> shift) & 0xFF;
        colour |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return colour;
}

namespace {

// The scale from 0 at the bottom to 100 % at the top in `steps` classes at (x, y), then the
// grey of periods without a value.
QString legendSvg(int x, int y, int steps) {
    constexpr int height = 140;
    QString svg;
    const double step = static_cast<double>(height) / steps;
    for (int i = 0; i < steps; ++i)
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"12\" height=\"%3\" fill=\"%4\"/>")
                   .arg(x)
                   .arg(y + (steps - 1 - i) * step, 0, 'f', 2)
                   .arg(step + 0.05, 0, 'f', 2)
                   .arg(colourText(heatColour((i + 0.5) / steps)));
    for (const int percent : {0, 50, 100})
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3 %</text>")
                   .arg(x + 16)
                   .arg(y + height - percent * height / 100 + 4)
                   .arg(percent);
    const int missingY = y + height + 10;
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"12\" height=\"12\" fill=\"%3\"/>"
                          "<text x=\"%4\" y=\"%5\">нет данных</text>")
               .arg(x)
               .arg(missingY)
               .arg(colourText(heatMissingColour))
               .arg(x + 16)
               .arg(missingY + 10);
    return svg;
}

} // namespace

namespace {

// Where a heat map's parts lie: the strip for the days left out above the cells, the hour
// labels at their left, the dates under them.
struct HeatGeometry {
    static constexpr int left = 40;
    static constexpr int top = 14;
    static constexpr int gridHeight = 192;
    static constexpr int bottom = 18;
    int columns = 1;
    int cellWidth = 8;
    int gridWidth = 8;

    explicit HeatGeometry(int dates)
        : columns(std::max(dates, 1)), cellWidth(std::max(8, 240 / columns)),
          gridWidth(columns * cellWidth) {}
};

// The frame of the cells, the hours down the left (every six) and the dates along the
// bottom (the first and every seventh).
QString axesSvg(const HeatGeometry& g, const std::vector<TDateTime>& dates) {
    QString svg = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                 "fill=\"none\" stroke=\"#555\"/><g text-anchor=\"end\">")
                      .arg(g.left - 0.5)
                      .arg(g.top - 0.5)
                      .arg(g.gridWidth + 1)
                      .arg(g.gridHeight + 1);
    for (int minutes = 0; minutes < minutesPerDay; minutes += 360)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
                   .arg(g.left - 3)
                   .arg(g.top + minutes * g.gridHeight / minutesPerDay + 8)
                   .arg(hourLabel(minutes));
    svg += QStringLiteral("</g>");
    for (std::size_t c = 0; c < dates.size(); c += 7)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
                   .arg(g.left + static_cast<int>(c) * g.cellWidth)
                   .arg(g.top + g.gridHeight + 13)
                   .arg(dayMonthText(dates[c]));
    return svg;
}

// The cells as a picture of one pixel each, stretched without smoothing, at `x`; the days
// left out crossed in the strip above; the TCBH row framed.
QString cellsSvg(const HeatMap& map, const HeatGeometry& g, int x, int steps) {
    const int rows = map.rowCount();
    const int columns = map.columnCount();
    std::vector<std::uint32_t> palette = {heatMissingColour};
    const std::vector<std::uint32_t> scale = scaleColours(steps);
    palette.insert(palette.end(), scale.begin(), scale.end());
    PaletteImage cells(std::max(columns, 1), std::max(rows, 1), palette, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (const auto v = map.value(r, c))
                cells.set(c, r, static_cast<std::uint8_t>(1 + scaleLevel(*v, steps)));
    QString svg = QStringLiteral("<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                 "preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" "
                                 "href=\"data:image/png;base64,%5\"/>")
                      .arg(x)
                      .arg(g.top)
                      .arg(g.gridWidth)
                      .arg(g.gridHeight)
                      .arg(QString::fromLatin1(pngBytes(cells).toBase64()));
    QString crosses;
    for (int c = 0; c < columns; ++c)
        if (map.leftOut[static_cast<std::size_t>(c)])
            crosses +=
                QStringLiteral("M%1 2l8 8m0-8l-8 8").arg(x + c * g.cellWidth + g.cellWidth / 2 - 4);
    if (!crosses.isEmpty())
        svg += QStringLiteral("<path d=\"%1\" stroke=\"#000\" stroke-width=\"1.5\" "
                              "class=\"left-out\"/>")
                   .arg(crosses);
    if (map.tcbhRow && rows > 0) {
        const double rowHeight = static_cast<double>(g.gridHeight) / rows;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                              "fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\" "
                              "class=\"tcbh\"/>")
                   .arg(x - 1)
                   .arg(g.top + *map.tcbhRow * rowHeight, 0, 'f', 1)
                   .arg(g.gridWidth + 2)
                   .arg(std::max(rowHeight, 2.0), 0, 'f', 1);
    }
    return svg;
}

QString svgStart(int width, int height) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "font-family=\"sans-serif\" font-size=\"10\">")
        .arg(width)
        .arg(height);
}

} // namespace

QString heatMapSvg(const HeatMap& map, HeatMapSvgUse use) {
    const HeatGeometry g(map.columnCount());
    if (use == HeatMapSvgUse::Page)
        return svgStart(g.gridWidth + 2, g.top + g.gridHeight + 1) +
               cellsSvg(map, g, 1, pageScaleSteps) + QStringLiteral("</svg>");
    const int legendX = g.left + g.gridWidth + 34;
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                  svgStart(legendX + 80, g.top + g.gridHeight + g.bottom);
    svg += QStringLiteral("<title>%1</title><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>")
               .arg(escapedXml(QStringLiteral("Использование по периодам: ") + map.name));
    svg += axesSvg(g, map.dates) + cellsSvg(map, g, g.left, fileScaleSteps);
    if (map.tcbhRow && map.rowCount() > 0)
        svg +=
            QStringLiteral("<text x=\"%1\" y=\"%2\">ЧНН</text>")
                .arg(g.left + g.gridWidth + 4)
                .arg(g.top + (*map.tcbhRow + 0.5) * g.gridHeight / map.rowCount() + 4, 0, 'f', 1);
    svg += legendSvg(legendX, g.top, fileScaleSteps) + QStringLiteral("</svg>\n");
    return svg;
}

QString heatMapAxesSvg(const std::vector<TDateTime>& dates) {
    const HeatGeometry g(static_cast<int>(dates.size()));
    return svgStart(g.left + g.gridWidth + 2, g.top + g.gridHeight + g.bottom) + axesSvg(g, dates) +
           QStringLiteral("</svg>");
}

int heatMapAxesLeft() {
    return HeatGeometry::left - 1;
}

QString heatMapLegendSvg() {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" height=\"180\" "
                          "font-family=\"sans-serif\" font-size=\"10\" class=\"legend\">") +
           legendSvg(2, 8, pageScaleSteps) + QStringLiteral("</svg>");
}

QByteArray heatMapPng(const HeatMap& map) {
    const int rows = std::max(map.rowCount(), 1);
    const int columns = std::max(map.columnCount(), 1);
    constexpr int cellWidth = 10;
    const int cellHeight = std::max(2, 384 / rows);
    constexpr int tick = 6;
    constexpr int strip = 8; // the strip above the columns for the days left out
    constexpr int margin = 4;
    const int gridX = margin + tick;
    const int gridY = margin + strip + 2;
    const int gridWidth = columns * cellWidth;
    const int gridHeight = rows * cellHeight;
    const int legendX = gridX + gridWidth + tick + 12;
    const int width = legendX + 16 + margin;
    const int height = gridY + gridHeight + margin;
    constexpr std::uint8_t white = 0;
    constexpr std::uint8_t grey = 1;
    constexpr std::uint8_t black = 2;
    constexpr std::uint8_t firstLevel = 3;
    std::vector<std::uint32_t> palette = {0xFFFFFF, heatMissingColour, 0x000000};
    const std::vector<std::uint32_t> scale = scaleColours(fileScaleSteps);
    palette.insert(palette.end(), scale.begin(), scale.end());
    PaletteImage image(width, height, palette, white);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto v =
                c < map.columnCount() && r < map.rowCount() ? map.value(r, c) : std::nullopt;
            image.fill(gridX + c * cellWidth, gridY + r * cellHeight, cellWidth, cellHeight,
                       v ? static_cast<std::uint8_t>(firstLevel + scaleLevel(*v, fileScaleSteps))
                         : grey);
        }
    for (int c = 0; c < map.columnCount(); ++c)
        if (map.leftOut[static_cast<std::size_t>(c)])
            for (int y = 0; y < strip; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    if ((x + y) % 3 == 0)
                        image.set(gridX + c * cellWidth + x, margin + y, black);
    if (map.tcbhRow) {
        const int y = gridY + *map.tcbhRow * cellHeight;
        image.fill(margin, y, tick - 1, cellHeight, black);
        image.fill(gridX + gridWidth + 1, y, tick - 1, cellHeight, black);
    }
    for (int y = 0; y < gridHeight; ++y) {
        const double v = 1.0 - static_cast<double>(y) / std::max(gridHeight - 1, 1);
        image.fill(legendX, gridY + y, 16, 1,
                   static_cast<std::uint8_t>(firstLevel + scaleLevel(v, fileScaleSteps)));
    }
    return pngBytes(image);
}

} // namespace traxel
