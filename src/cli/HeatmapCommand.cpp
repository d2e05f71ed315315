// traxel-cli heatmap: how one trunk group of a job was used, output period by output
// period over the days of a span, as a picture or as its matrix in JSON.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/DimensioningCli.h"
#include "cli/JsonText.h"
#include "cli/StatisticsOptions.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/OutputFile.h"
#include "common/Progress.h"
#include "statistics/HeatMap.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

namespace traxel::cli {

namespace {

const char* const heatmapUsage =
    "Usage: traxel-cli heatmap [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                          --tkg I | --bothway K [--from I] [--to J]\n"
    "                          [--min-coverage 0.9] [--out FILE.png|FILE.svg|FILE.json]\n"
    "\n"
    "The heat map of one trunk group entry (as chart lists them, outgoing first) or one\n"
    "bothway group with both directions (its position in the bothway list) over the\n"
    "recording periods I to J (default: the whole job): one column per date, one row per\n"
    "output period of the day from 00:00, each cell its utilisation OCC / AVLB on one scale\n"
    "from 0 to 1 (a bothway group: both directions' OCC over the greater AVLB). Periods not\n"
    "stored, or with AVLB 0, are grey; the row of the time-consistent busy hour and the\n"
    "days that dimensioning leaves out are marked.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@DATE][/MSTID]\n"
    "                     the first job with that number, or the one of that date, of\n"
    "                     exchange MSTID\n"
    "  --tkg I            the trunk group entry at position I\n"
    "  --bothway K        the bothway group at position K of the bothway list\n"
    "  --from I, --to J   the span of recording periods, both included\n"
    "  --min-coverage C   the share of a day its periods must cover for it to count (0.9)\n"
    "  --out FILE         .png or .svg: the picture; .json: the matrix below; without it\n"
    "                     JSON on stdout\n"
    "  --help             this text\n"
    "\n"
    "JSON: {\"name\", \"period_minutes\", \"dates\": [\"YYYY-MM-DD\"], \"starts\": [\"HH:MM\"],\n"
    "\"values\": [one array per start, a value per date, null for a period without one],\n"
    "\"tcbh\": \"HH:MM\" when there is one, \"left_out\": [\"YYYY-MM-DD\"]}.\n"
    "\n"
    "Exit status: 0 done, 1 a clear error (no such job, group or period), 2 bad usage.\n";

const QString commandName = QStringLiteral("heatmap");

QByteArray heatMapJson(const HeatMap& map) {
    JsonText json;
    json.beginObject();
    json.key("name").value(map.name);
    json.key("period_minutes").value(std::int64_t{map.periodMinutes});
    json.key("dates").beginArray();
    for (const TDateTime date : map.dates)
        json.plainValue(toStoredDate(date).toStdString());
    json.endArray();
    json.key("starts").beginArray();
    for (int r = 0; r < map.rowCount(); ++r)
        json.plainValue(hourMinuteText(map.rowStart(r)).toStdString());
    json.endArray();
    json.key("values").beginArray();
    for (int r = 0; r < map.rowCount(); ++r) {
        json.beginArray();
        for (int c = 0; c < map.columnCount(); ++c) {
            if (const auto v = map.value(r, c))
                json.value(static_cast<float>(*v));
            else
                json.rawValue("null");
        }
        json.endArray();
    }
    json.endArray();
    if (map.tcbhRow)
        json.key("tcbh").plainValue(hourMinuteText(map.rowStart(*map.tcbhRow)).toStdString());
    json.key("left_out").beginArray();
    for (int c = 0; c < map.columnCount(); ++c)
        if (map.leftOut[static_cast<std::size_t>(c)])
            json.plainValue(toStoredDate(map.dates[static_cast<std::size_t>(c)]).toStdString());
    json.endArray();
    json.endObject();
    return json.bytes() + '\n';
}

} // namespace

int runHeatmap(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() + QStringList{QStringLiteral("job"), QStringLiteral("from"),
                                            QStringLiteral("to"), QStringLiteral("tkg"),
                                            QStringLiteral("bothway"),
                                            QStringLiteral("min-coverage"), QStringLiteral("out")},
        heatmapUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    if (!line->has(QStringLiteral("job")))
        return usageFailure(commandName, QStringLiteral("не задан --job"));
    const bool bothway = line->has(QStringLiteral("bothway"));
    if (bothway == line->has(QStringLiteral("tkg")))
        return usageFailure(commandName,
                            QStringLiteral("задайте --tkg или --bothway, одно из двух"));
    const QString out = line->value(QStringLiteral("out"));
    const auto endsWith = [&](const char* suffix) {
        return out.endsWith(QString::fromLatin1(suffix), Qt::CaseInsensitive);
    };
    if (line->has(QStringLiteral("out")) && !endsWith(".png") && !endsWith(".svg") &&
        !endsWith(".json"))
        return usageFailure(commandName,
                            QStringLiteral("--out требует файла .png, .svg или .json"));
    QString error;
    const std::optional<JobSpanOptions> span = jobSpanOptions(*line, error);
    const std::optional<DimensioningOptions> options =
        span ? dimensioningOptions(*line, error) : std::nullopt;
    const QString positionOption = bothway ? QStringLiteral("bothway") : QStringLiteral("tkg");
    const std::optional<long long> position =
        options ? integerOption(*line, positionOption, 0, 0, 1 << 30, error) : std::nullopt;
    if (!span || !options || !position)
        return usageFailure(commandName, error);

    std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadOnly, exitCode);
    if (!dm)
        return exitCode;
    try {
        std::optional<ExportRequest> found = dimensioningRequest(*dm, *line, *span, *options);
        if (!found)
            return noStoredJobFailure(commandName, *line);
        ExportRequest& request = *found;
        if (!bothway) {
            request.trunkGroups = {static_cast<int>(*position)};
        } else {
            // A bothway group is dimensioned with its two directions chosen.
            const MTkgList list = bothwayTrunkGroups(statisticsTrunkGroups(*dm, request.measIdx));
            const std::vector<TrunkGroupEntry> entries = dimensioningEntries(*dm, request.measIdx);
            if (*position < static_cast<long long>(list.size())) {
                const MTkg& pair = list[static_cast<std::size_t>(*position)];
                for (std::size_t k = 0; k < entries.size(); ++k)
                    if ((!entries[k].incoming && entries[k].objIdx == pair.ogObjIdx) ||
                        (entries[k].incoming && entries[k].objIdx == pair.incObjIdx))
                        request.trunkGroups.push_back(static_cast<int>(k));
            }
            if (request.trunkGroups.empty())
                request.trunkGroups = {0}; // refused below as a group not found
        }

        const std::unique_ptr<Progress> progress = makeProgress();
        progress->show();
        const ExportProgress shown = progressShownBy(*progress);
        const Dimensioning dimensioning = dimensionJob(*dm, request, shown);
        const DimensionedGroup* group = nullptr;
        for (const DimensionedGroup& g : bothway ? dimensioning.bothway : dimensioning.groups)
            if (g.position == *position)
                group = &g;
        if (!group) {
            progress->close();
            return failure(commandName,
                           QStringLiteral("Нет двунаправленной транкгруппы с позицией %1: в списке "
                                          "её нет или у неё нет обоих направлений.")
                               .arg(*position));
        }
        const std::vector<HeatMap> maps =
            readHeatMaps(*dm, request.measIdx, dimensioning, {group}, shown);
        progress->close();
        const HeatMap& map = maps.front();
        const QByteArray bytes = endsWith(".png")   ? heatMapPng(map)
                                 : endsWith(".svg") ? heatMapSvg(map, HeatMapSvgUse::File).toUtf8()
                                                    : heatMapJson(map);
        writeResult(out, bytes);
        return 0;
    } catch (const std::exception& fault) {
        return failure(commandName, errorBoxText(fault));
    }
}

} // namespace traxel::cli
