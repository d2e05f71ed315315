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

// The scale's colours at even steps, for a palette picture.
constexpr int scaleLevels = 64;
std::vector<std::uint32_t> scaleColours() {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < scaleLevels; ++i)
        colours.push_back(heatColour(static_cast<double>(i) / (scaleLevels - 1)));
    return colours;
}
int scaleLevel(double utilisation) {
    const double v = std::clamp(utilisation, 0.0, 1.0);
    return static_cast<int>(std::lround(v * (scaleLevels - 1)));
}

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

QString heatMapSvg(const HeatMap& map, bool standalone) {
    const int rows = map.rowCount();
    const int columns = map.columnCount();
    constexpr int left = 46;
    constexpr int top = 16;
    const int cellWidth = std::max(12, 240 / std::max(columns, 1)); // short spans: wider days
    constexpr int gridHeight = 192;
    const int gridWidth = std::max(columns, 1) * cellWidth;
    const int legendX = left + gridWidth + 40;
    const int width = legendX + 60;
    const int height = top + gridHeight + 22;
    const double rowHeight = rows > 0 ? static_cast<double>(gridHeight) / rows : gridHeight;

    // The cells as a picture of one pixel each, stretched without smoothing.
    std::vector<std::uint32_t> palette = {heatMissingColour};
    const std::vector<std::uint32_t> scale = scaleColours();
    palette.insert(palette.end(), scale.begin(), scale.end());
    PaletteImage cells(std::max(columns, 1), std::max(rows, 1), palette, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (const auto v = map.value(r, c))
                cells.set(c, r, static_cast<std::uint8_t>(1 + scaleLevel(*v)));

    QString svg;
    if (standalone)
        svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"sans-serif\" font-size=\"10\" "
                          "class=\"heatmap\">")
               .arg(width)
               .arg(height);
    svg += QStringLiteral("<title>%1</title>")
               .arg(escapedXml(QStringLiteral("Использование по периодам: ") + map.name));
    if (standalone)
        svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
    svg += QStringLiteral("<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                          "preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" "
                          "href=\"data:image/png;base64,%5\"/>")
               .arg(left)
               .arg(top)
               .arg(gridWidth)
               .arg(gridHeight)
               .arg(QString::fromLatin1(pngBytes(cells).toBase64()));
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                          "stroke=\"#555\"/>")
               .arg(left)
               .arg(top)
               .arg(gridWidth)
               .arg(gridHeight);
    // Hours down the left, every six hours.
    for (int minutes = 0; minutes < minutesPerDay; minutes += 360)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                   .arg(left - 4)
                   .arg(top + static_cast<int>(minutes * gridHeight / minutesPerDay) + 8)
                   .arg(hourLabel(minutes));
    // Dates along the bottom: the first and every seventh.
    for (int c = 0; c < columns; c += 7)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
                   .arg(left + c * cellWidth)
                   .arg(top + gridHeight + 14)
                   .arg(dayMonthText(map.dates[static_cast<std::size_t>(c)]));
    // Days left out: a cross above their column.
    for (int c = 0; c < columns; ++c)
        if (map.leftOut[static_cast<std::size_t>(c)]) {
            const int x = left + c * cellWidth + 2;
            svg += QStringLiteral("<path d=\"M%1 3l8 8M%2 3l-8 8\" stroke=\"#000\" "
                                  "stroke-width=\"1.5\" class=\"left-out\"><title>день не "
                                  "учтён</title></path>")
                       .arg(x)
                       .arg(x + 8);
        }
    if (map.tcbhRow) {
        const double y = top + *map.tcbhRow * rowHeight;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                              "stroke=\"#000\" stroke-width=\"1.5\" class=\"tcbh\"/>"
                              "<text x=\"%5\" y=\"%6\">ЧНН</text>")
                   .arg(left - 1)
                   .arg(y, 0, 'f', 1)
                   .arg(gridWidth + 2)
                   .arg(std::max(rowHeight, 2.0), 0, 'f', 1)
                   .arg(left + gridWidth + 4)
                   .arg(y + std::max(rowHeight, 2.0) / 2 + 4, 0, 'f', 1);
    }
    // The legend: the scale from 0 at the bottom to 100 % at the top, and the grey of
    // periods without a value.
    constexpr int steps = 10;
    const int stepHeight = 14;
    for (int i = 0; i < steps; ++i)
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"12\" height=\"%3\" fill=\"%4\"/>")
                   .arg(legendX)
                   .arg(top + (steps - 1 - i) * stepHeight)
                   .arg(stepHeight)
                   .arg(colourText(heatColour((i + 0.5) / steps)));
    for (const int percent : {0, 50, 100})
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3 %</text>")
                   .arg(legendX + 16)
                   .arg(top + steps * stepHeight - percent * steps * stepHeight / 100 + 4)
                   .arg(percent);
    const int missingY = top + steps * stepHeight + 10;
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"12\" height=\"12\" fill=\"%3\"/>"
                          "<text x=\"%4\" y=\"%5\">нет</text></svg>")
               .arg(legendX)
               .arg(missingY)
               .arg(colourText(heatMissingColour))
               .arg(legendX + 16)
               .arg(missingY + 10);
    if (standalone)
        svg += QChar(u'\n');
    return svg;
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
    const std::vector<std::uint32_t> scale = scaleColours();
    palette.insert(palette.end(), scale.begin(), scale.end());
    PaletteImage image(width, height, palette, white);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto v =
                c < map.columnCount() && r < map.rowCount() ? map.value(r, c) : std::nullopt;
            image.fill(gridX + c * cellWidth, gridY + r * cellHeight, cellWidth, cellHeight,
                       v ? static_cast<std::uint8_t>(firstLevel + scaleLevel(*v)) : grey);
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
                   static_cast<std::uint8_t>(firstLevel + scaleLevel(v)));
    }
    return pngBytes(image);
}

} // namespace traxel
