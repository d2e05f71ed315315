// traxel-cli forecast: every trunk group's history across the jobs of an exchange, its
// trend, and when it runs out of circuits, as JSON, as a workbook, or one group's history
// chart.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/DimensioningCli.h"
#include "cli/JsonText.h"
#include "cli/StatisticsOptions.h"
#include "common/Errors.h"
#include "common/OutputFile.h"
#include "common/Progress.h"
#include "statistics/Forecast.h"
#include "statistics/ForecastExport.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

#include <cmath>

#ifdef TRAXEL_CLI_CHARTS
#include "ui/ChartScenePainter.h"
#endif
#include "statistics/ForecastChart.h"

namespace traxel::cli {

namespace {

const char* const forecastUsage =
    "Usage: traxel-cli forecast [--db DATABASE] [--wait SECONDS] --exchange MSTID\n"
    "                           [--jobs all|SEQ,...] [--model auto|linear|exponential]\n"
    "                           [--horizon-months 6,12,24] [--max-months 36]\n"
    "                           [--gos-normal 0.01] [--gos-high 0.07] [--spare 0.2]\n"
    "                           [--min-coverage 0.9] [--tkg OBJID[:OG|INC|BW]]\n"
    "                           [--out FILE.json|FILE.xlsx|FILE.png|FILE.svg]\n"
    "\n"
    "Follows every trunk group of exchange MSTID across its stored jobs (an entry is the\n"
    "same ObjID and direction in each job, a bothway group the same pair of ids). Each job\n"
    "is dimensioned over its whole span as traxel-cli dimension does it; the offered traffic\n"
    "of every counted day's peak hour makes one history (a date two jobs hold is taken from\n"
    "the job stored last; saturated days are left out and counted). A straight line is\n"
    "fitted to it by least squares, and one to the logarithm of the days with traffic; auto\n"
    "takes the one with the smaller residual standard error (RSE, in erlangs), the linear on\n"
    "a tie. At least 20 days spanning 56 are needed (else \"few_data\"). At each horizon,\n"
    "months after the last measured day: the daily peak of the trend with its 95 %\n"
    "prediction band (Student's t), the normal and high loads (the trend plus their distance\n"
    "to the mean peak over the latest 365 days) and the circuits they need by Erlang B. The\n"
    "exhaustion date is the first day the circuits needed exceed those installed (of the\n"
    "latest job), looked for up to --max-months; \"now\" when they do on the last day, null\n"
    "when not within the horizon.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --exchange MSTID   the exchange whose jobs are read\n"
    "  --jobs LIST        'all' (default) or job numbers such as 12,13\n"
    "  --model M          auto (default), linear or exponential\n"
    "  --horizon-months L the forecast horizons in months (default 6,12,24)\n"
    "  --max-months N     how far the exhaustion date is looked for (default "
    "36)\n" TRAXEL_CLI_DIMENSIONING_OPTIONS_HELP
    "  --tkg OBJID[:DIR]  one group: the entry of that id and direction (:OG or :INC;\n"
    "                     without one the outgoing entry, else the incoming), or with :BW\n"
    "                     the bothway group holding the id; needed for a chart\n"
    "  --out FILE         .json: the JSON below; .xlsx: the sheets \"Прогноз\" and\n"
    "                     \"История\"; .png or .svg: the history chart of the --tkg group;\n"
    "                     without it JSON on stdout\n"
    "  --help             this text\n"
    "\n"
    "JSON: {\"exchange\", \"options\": {\"model\", \"horizon_months\", \"max_months\",\n"
    "\"gos_normal\", \"gos_high\", \"spare\", \"min_coverage\", \"jobs\": [{\"seq\", \"date\"}]},\n"
    "\"groups\": [{\"name\", \"direction\": \"OG\"|\"INC\", \"obj_id\", \"status\":\n"
    "\"ok\"|\"few_data\"|\"saturated\", \"jobs\", \"history\": [{\"date\", \"offered\"}],\n"
    "\"saturated_days\", \"model\": \"linear\"|\"exponential\", \"growth_per_year\" (E a\n"
    "year, or a share for the exponential model), \"rse\", \"trunks\", \"horizons\":\n"
    "[{\"months\", \"date\", \"daily_peak\", \"band\": [lo, hi], \"offered_normal\",\n"
    "\"offered_high\", \"trunks_needed\"}], \"exhaustion\": \"YYYY-MM-DD\"|\"now\"|null,\n"
    "\"flags\": [...]}], \"bothway\": [the same with \"direction\": \"BW\" and \"inc_obj_id\"]}.\n"
    "Keys a group lacks are left out. Flags: \"saturated_days\", \"one_job\", \"gap\" (more\n"
    "than two months without a measured day), \"appeared\" (not in the earliest job),\n"
    "\"disappeared\" (not in the latest), \"trunks_changed\", \"falling\".\n"
    "\n"
    "Exit status: 0 done, 1 a clear error (no jobs of the exchange, no such group, an\n"
    "option out of range, a file that cannot be written), 2 bad usage.\n";

const QString commandName = QStringLiteral("forecast");

void date(JsonText& json, TDateTime value) {
    json.plainValue(toStoredDate(value).toStdString());
}

void groupJson(JsonText& json, const GroupForecast& group) {
    json.beginObject();
    json.key("name").value(group.name);
    json.key("direction").plainValue(forecastDirectionKey(group.key).toStdString());
    json.key("obj_id").value(std::int64_t{group.key.objId});
    if (group.key.bothway)
        json.key("inc_obj_id").value(std::int64_t{group.key.incObjId});
    json.key("status").value(statusKey(group.status));
    json.key("jobs").value(std::int64_t{group.jobs});
    json.key("history").beginArray();
    for (const HistoryDay& day : group.history) {
        json.beginObject().key("date");
        date(json, day.date);
        json.key("offered").value(day.offered).endObject();
    }
    json.endArray();
    if (group.saturatedDays > 0)
        json.key("saturated_days").value(std::int64_t{group.saturatedDays});
    if (group.fit) {
        json.key("model").value(modelKey(group.fit->model));
        json.key("growth_per_year").value(group.fit->growthPerYear());
        json.key("rse").value(group.fit->rse);
    }
    if (group.trunks)
        json.key("trunks").value(std::int64_t{*group.trunks});
    if (group.fit) {
        json.key("horizons").beginArray();
        for (const HorizonForecast& h : group.horizons) {
            json.beginObject();
            json.key("months").value(std::int64_t{h.months});
            json.key("date");
            date(json, h.date);
            json.key("daily_peak").value(h.dailyPeak);
            json.key("band").beginArray().value(h.bandLow).value(h.bandHigh).endArray();
            json.key("offered_normal").value(h.offeredNormal);
            json.key("offered_high").value(h.offeredHigh);
            json.key("trunks_needed").value(std::int64_t{h.trunksNeeded});
            json.endObject();
        }
        json.endArray();
    }
    if (group.exhaustion) {
        const QString key = exhaustionKey(*group.exhaustion);
        if (key.isEmpty())
            json.key("exhaustion").rawValue("null");
        else
            json.key("exhaustion").plainValue(key.toStdString());
    }
    json.key("flags").beginArray();
    for (const ForecastFlag flag : group.flags)
        json.value(forecastFlagKey(flag));
    json.endArray();
    json.endObject();
}

QString modelChoiceKey(ModelChoice choice) {
    switch (choice) {
    case ModelChoice::Linear:
        return QStringLiteral("linear");
    case ModelChoice::Exponential:
        return QStringLiteral("exponential");
    case ModelChoice::Auto:
        break;
    }
    return QStringLiteral("auto");
}

QByteArray forecastJson(const ExchangeForecast& forecast) {
    JsonText json;
    const ForecastOptions& o = forecast.options;
    json.beginObject().key("exchange").value(forecast.MSTID);
    json.key("options").beginObject();
    json.key("model").value(modelChoiceKey(o.model));
    json.key("horizon_months").beginArray();
    for (const int months : o.horizonMonths)
        json.value(std::int64_t{months});
    json.endArray();
    json.key("max_months").value(std::int64_t{o.maxMonths});
    json.key("gos_normal").value(o.dimensioning.gosNormal);
    json.key("gos_high").value(o.dimensioning.gosHigh);
    json.key("spare").value(o.dimensioning.spare);
    json.key("min_coverage").value(o.dimensioning.minCoverage);
    json.key("jobs").beginArray();
    for (const StoredJob& job : forecast.jobs) {
        json.beginObject().key("seq").value(std::int64_t{job.seqNbr}).key("date");
        date(json, job.date);
        json.endObject();
    }
    json.endArray().endObject();
    json.key("groups").beginArray();
    for (const GroupForecast& group : forecast.groups)
        groupJson(json, group);
    json.endArray().key("bothway").beginArray();
    for (const GroupForecast& group : forecast.bothway)
        groupJson(json, group);
    json.endArray().endObject();
    return json.bytes() + '\n';
}

// A fraction option; `fallback` when absent. Nothing and `error` set for another text.
// `--tkg OBJID[:OG|INC|BW]`.
struct GroupChoice {
    int objId = 0;
    bool incoming = false;
    bool bothway = false;
    bool eitherDirection = false; // no direction given: outgoing, else incoming
};

std::optional<GroupChoice> parseGroupChoice(const QString& text, QString& error) {
    const QStringList parts = text.split(QChar(u':'));
    GroupChoice choice;
    bool ok = false;
    choice.objId = parts.front().toInt(&ok);
    choice.eitherDirection = parts.size() == 1;
    const QString direction = parts.size() == 2 ? parts[1].toUpper() : QStringLiteral("OG");
    if (!ok || choice.objId < 0 || choice.objId > 65535 || parts.size() > 2 ||
        (direction != u"OG" && direction != u"INC" && direction != u"BW")) {
        error = QStringLiteral("--tkg принимает OBJID, OBJID:OG, OBJID:INC или OBJID:BW, а не '%1'")
                    .arg(text);
        return std::nullopt;
    }
    choice.incoming = direction == u"INC";
    choice.bothway = direction == u"BW";
    return choice;
}

const GroupForecast* findGroup(const ExchangeForecast& forecast, const GroupChoice& choice) {
    const auto& list = choice.bothway ? forecast.bothway : forecast.groups;
    for (const GroupForecast& group : list) {
        const ForecastGroupKey& key = group.key;
        if (choice.bothway ? (key.objId == choice.objId || key.incObjId == choice.objId)
                           : (key.objId == choice.objId && key.incoming == choice.incoming))
            return &group;
    }
    if (choice.eitherDirection && !choice.incoming)
        return findGroup(forecast, {choice.objId, true, false, false});
    return nullptr;
}

// The forecast of the one group chosen alone.
ExchangeForecast onlyGroup(const ExchangeForecast& forecast, const GroupForecast& group) {
    ExchangeForecast one;
    one.MSTID = forecast.MSTID;
    one.options = forecast.options;
    one.jobs = forecast.jobs;
    (group.key.bothway ? one.bothway : one.groups).push_back(group);
    return one;
}

} // namespace

int runForecast(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() + dimensioningOptionNames() +
            QStringList{QStringLiteral("exchange"), QStringLiteral("jobs"), QStringLiteral("model"),
                        QStringLiteral("horizon-months"), QStringLiteral("max-months"),
                        QStringLiteral("tkg"), QStringLiteral("out")},
        forecastUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    const QString mstid = line->value(QStringLiteral("exchange"));
    if (mstid.isEmpty())
        return usageFailure(commandName, QStringLiteral("нужен --exchange MSTID"));
    const QString out = line->value(QStringLiteral("out"));
    const auto endsWith = [&](const char* extension) {
        return out.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
    };
    const bool workbook = endsWith(".xlsx");
    const bool picture = endsWith(".png") || endsWith(".svg");
    if (line->has(QStringLiteral("out")) && !workbook && !picture && !endsWith(".json"))
        return usageFailure(commandName,
                            QStringLiteral("--out требует файла .json, .xlsx, .png или .svg"));
    if (picture && !line->has(QStringLiteral("tkg")))
        return usageFailure(commandName,
                            QStringLiteral("для графика нужен --tkg OBJID[:OG|INC|BW]"));

    QString error;
    ForecastOptions options;
    const QString jobsText = line->has(QStringLiteral("jobs")) ? line->value(QStringLiteral("jobs"))
                                                               : QStringLiteral("all");
    std::vector<long long> seqNbrs;
    if (jobsText != u"all") {
        const std::optional<std::vector<int>> numbers = positionListOption(jobsText, 0, error);
        if (!numbers || numbers->empty())
            return usageFailure(
                commandName,
                QStringLiteral("--jobs принимает 'all' или номера заданий, например 12,13"));
        seqNbrs.assign(numbers->begin(), numbers->end());
    }
    const QString model = line->has(QStringLiteral("model")) ? line->value(QStringLiteral("model"))
                                                             : QStringLiteral("auto");
    if (model == u"linear")
        options.model = ModelChoice::Linear;
    else if (model == u"exponential")
        options.model = ModelChoice::Exponential;
    else if (model != u"auto")
        return usageFailure(
            commandName,
            QStringLiteral("--model принимает auto, linear или exponential, а не '%1'").arg(model));
    if (line->has(QStringLiteral("horizon-months"))) {
        const QString text = line->value(QStringLiteral("horizon-months"));
        const std::optional<std::vector<int>> months = positionListOption(text, 0, error);
        if (!months || months->empty() || text == u"all" ||
            std::any_of(months->begin(), months->end(), [](int m) { return m < 1 || m > 1200; }))
            return usageFailure(commandName,
                                QStringLiteral("--horizon-months принимает месяцы от 1 до 1200, "
                                               "например 6,12,24, а не '%1'")
                                    .arg(text));
        options.horizonMonths = *months;
    }
    const auto maxMonths = integerOption(*line, QStringLiteral("max-months"), 36, 1, 1200, error);
    const std::optional<DimensioningOptions> dimensioning = dimensioningOptions(*line, error);
    std::optional<GroupChoice> chosen;
    if (line->has(QStringLiteral("tkg"))) {
        chosen = parseGroupChoice(line->value(QStringLiteral("tkg")), error);
        if (!chosen)
            return usageFailure(commandName, error);
    }
    if (!maxMonths || !dimensioning)
        return usageFailure(commandName, error);
    options.maxMonths = static_cast<int>(*maxMonths);
    options.dimensioning = *dimensioning;

    std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadOnly, exitCode);
    if (!dm)
        return exitCode;
    try {
        const std::vector<StoredJob> jobs = exchangeJobs(*dm, mstid, seqNbrs);
        const std::unique_ptr<Progress> progress = makeProgress();
        progress->show();
        ExchangeForecast forecast =
            forecastExchange(*dm, mstid, jobs, options, progressShownBy(*progress));
        progress->close();
        if (chosen) {
            const GroupForecast* group = findGroup(forecast, *chosen);
            if (!group)
                return failure(commandName, QStringLiteral("нет транкгруппы %1 у станции %2")
                                                .arg(line->value(QStringLiteral("tkg")), mstid));
            forecast = onlyGroup(forecast, *group);
        }
        if (picture) {
            const GroupForecast& group =
                forecast.groups.empty() ? forecast.bothway.front() : forecast.groups.front();
            const ChartScene scene = forecastChartScene(group, options, chartPictureSize);
            if (endsWith(".svg")) {
                writeWholeFile(out, svgText(scene));
            } else {
#ifdef TRAXEL_CLI_CHARTS
                writeWholeFile(out, pngBytes(scene));
#else
                return failure(commandName,
                               QStringLiteral("эта сборка не рисует PNG; возьмите .svg"));
#endif
            }
            printOut(QStringLiteral("wrote %1").arg(out));
            return 0;
        }
        if (workbook) {
            writeWorkbookFile(forecastWorkbook(forecast), out, ExistingFile::Replace);
            printOut(out + QStringLiteral(": wrote sheets 2"));
            return 0;
        }
        const QByteArray json = forecastJson(forecast);
        writeResult(out, json);
        return 0;
    } catch (const std::exception& fault) {
        return failure(commandName, errorBoxText(fault));
    }
}

} // namespace traxel::cli
