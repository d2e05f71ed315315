// traxel-cli overview: the state of a job's network, every trunk group dimensioned and
// listed by verdict, as JSON or as a report page that opens in any browser.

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
#include "common/TextForms.h"
#include "statistics/ForecastExport.h"
#include "statistics/NetworkOverview.h"
#include "statistics/OverviewPage.h"
#include "store/DataModule.h"

#include <QDateTime>

namespace traxel::cli {

namespace {

const char* const overviewUsage =
    "Usage: traxel-cli overview [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                           [--from I] [--to J] [--gos-normal 0.01] [--gos-high 0.07]\n"
    "                           [--spare 0.2] [--min-coverage 0.9] [--out FILE.json|FILE.html]\n"
    "\n"
    "The state of the network of a job over its recording periods I to J (default: the\n"
    "whole job): every trunk group entry and every bothway group with both directions\n"
    "dimensioned as 'traxel-cli dimension' does, listed by verdict (saturated, under, fits,\n"
    "over, no data; those short by what they lack first, those that fit by the soonest\n"
    "exhaustion), with the counts per verdict.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@DATE][/MSTID]\n"
    "                     the first job with that number, or the one of that date, of\n"
    "                     exchange MSTID\n"
    "  --from I, --to J   the span of recording periods, both included (default: the\n"
    "                     first and the last)\n" TRAXEL_CLI_DIMENSIONING_OPTIONS_HELP
    "  --out FILE         .json: the JSON below into FILE; .html: the report page, one\n"
    "                     file that needs nothing else (a nightly run can put it on a web\n"
    "                     server); without it JSON on stdout\n"
    "  --help             this text\n"
    "\n"
    "JSON: {\"options\" and \"days\" as 'traxel-cli dimension' writes them, \"counts\":\n"
    "{\"saturated\", \"under\", \"fits\", \"over\", \"no data\"}, \"note\": a line that says why\n"
    "nothing can be told (a job without periods or trunk groups, a span without a counted\n"
    "day), only then, \"groups\": [the groups of 'traxel-cli dimension' in this order, its\n"
    "entries with \"entry\" and \"direction\" \"OG\"|\"INC\", its bothway groups with\n"
    "\"position\" and \"direction\": \"BW\", each with \"utilisation\" (the carried TCBH load\n"
    "over the installed circuits) and \"shortfall\" (the circuits needed less those\n"
    "installed) where they are known, and from the forecast of the group over every job\n"
    "of the exchange (as 'traxel-cli forecast' makes it) \"forecast_status\" (\"ok\",\n"
    "\"few_data\", \"saturated\"), with a trend \"model\" (\"linear\", \"exponential\"),\n"
    "\"growth_per_year\" (Erlangs, or a share for the exponential model) and \"exhaustion\"\n"
    "(YYYY-MM-DD, \"now\", or null when the circuits last past the forecast)]}.\n"
    "\n"
    "Exit status: 0 done, 1 a clear error (no such job, a period or option out of range,\n"
    "a file that cannot be written), 2 bad usage.\n";

const QString commandName = QStringLiteral("overview");

QByteArray overviewJson(const NetworkOverview& overview) {
    JsonText json;
    json.beginObject();
    const Dimensioning& d = overview.dimensioning;
    writeDimensioningOptions(json, d);
    json.key("days").beginArray();
    for (const TDateTime day : d.days)
        json.plainValue(toStoredDate(day).toStdString());
    json.endArray();
    json.key("counts").beginObject();
    for (const Verdict verdict : overviewVerdicts)
        json.key(verdictKey(verdict).toStdString()).value(std::int64_t{overview.count(verdict)});
    json.endObject();
    if (!overview.note.isEmpty())
        json.key("note").value(overview.note);
    json.key("groups").beginArray();
    for (const OverviewRow& row : overview.rows) {
        const DimensionedGroup& group = overview.group(row);
        json.beginObject();
        json.key(group.bothway ? "position" : "entry").value(std::int64_t{group.position});
        json.key("name").value(group.name);
        json.key("direction").plainValue(group.bothway ? "BW" : group.incoming ? "INC" : "OG");
        writeGroupFigures(json, group);
        if (row.utilisation)
            json.key("utilisation").value(*row.utilisation);
        if (row.shortfall)
            json.key("shortfall").value(std::int64_t{*row.shortfall});
        if (const GroupForecast* forecast = overview.groupForecast(row)) {
            json.key("forecast_status").value(statusKey(forecast->status));
            if (forecast->fit) {
                json.key("model").value(modelKey(forecast->fit->model));
                json.key("growth_per_year").value(forecast->fit->growthPerYear());
            }
            if (forecast->exhaustion) {
                const QString key = exhaustionKey(*forecast->exhaustion);
                if (key.isEmpty())
                    json.key("exhaustion").rawValue("null");
                else
                    json.key("exhaustion").plainValue(key.toStdString());
            }
        }
        json.endObject();
    }
    json.endArray().endObject();
    return json.bytes() + '\n';
}

QString nowText() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return shortDateText(encodeDate(date.year(), date.month(), date.day())) + QChar(u' ') +
           longTimeText(time.hour(), time.minute(), time.second());
}

} // namespace

int runOverview(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(commandName, args,
                     databaseOptionNames() + dimensioningOptionNames() +
                         QStringList{QStringLiteral("job"), QStringLiteral("from"),
                                     QStringLiteral("to"), QStringLiteral("out")},
                     overviewUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    if (!line->has(QStringLiteral("job")))
        return usageFailure(commandName, QStringLiteral("не задан --job"));
    const QString out = line->value(QStringLiteral("out"));
    const bool page = out.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                      out.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
    if (line->has(QStringLiteral("out")) && !page &&
        !out.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return usageFailure(commandName, QStringLiteral("--out требует файла .json или .html"));
    QString error;
    const std::optional<JobSpanOptions> span = jobSpanOptions(*line, error);
    const std::optional<DimensioningOptions> options =
        span ? dimensioningOptions(*line, error) : std::nullopt;
    if (!span || !options)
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

        const std::unique_ptr<Progress> progress = makeProgress();
        progress->show();
        const ExportProgress shown = progressShownBy(*progress);
        const NetworkOverview overview = networkOverview(*dm, request, shown);
        QByteArray bytes;
        if (page) {
            std::vector<const DimensionedGroup*> groups;
            groups.reserve(overview.rows.size());
            for (const OverviewRow& row : overview.rows)
                groups.push_back(&overview.group(row));
            const std::vector<HeatMap> maps =
                readHeatMaps(*dm, request.measIdx, overview.dimensioning, groups, shown);
            bytes = overviewPage(overview, maps, overviewSubject(*dm, request), nowText());
        } else {
            bytes = overviewJson(overview);
        }
        progress->close();
        writeResult(out, bytes);
        return 0;
    } catch (const std::exception& fault) {
        return failure(commandName, errorBoxText(fault));
    }
}

} // namespace traxel::cli
