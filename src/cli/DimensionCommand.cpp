// traxel-cli dimension: the circuits each trunk group of a job needs by Erlang B, as JSON
// or as the statistics window's "Расчёт СЛ" workbook.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JsonText.h"
#include "cli/StatisticsOptions.h"
#include "common/Errors.h"
#include "common/OutputFile.h"
#include "common/Progress.h"
#include "statistics/Dimensioning.h"
#include "statistics/DimensioningExport.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

namespace traxel::cli {

namespace {

const char* const dimensionUsage =
    "Usage: traxel-cli dimension [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                            [--from I] [--to J]\n"
    "                            [--tkgs all|I,J,...] [--gos-normal 0.01] [--gos-high 0.07]\n"
    "                            [--spare 0.2] [--out FILE.json|FILE.xlsx]\n"
    "\n"
    "Dimensions the trunk groups of a job over its recording periods I to J (default 0\n"
    "and 0): from the stored OCC and AVLB the moving busy hour of every day, the\n"
    "time-consistent busy hour (TCBH), the average daily peak (ADPH), the normal load (mean\n"
    "of the 30 highest daily peaks) and the high load (of the 5 highest), the offered loads\n"
    "behind them, the circuits needed by Erlang B (the greater of the loss allowed at the\n"
    "normal and at the high load) and a verdict: \"fits\", \"under\" (too few circuits),\n"
    "\"over\" (more than the spare beyond the need), \"saturated\" or \"no data\".\n"
    "Each bothway group with both directions is also assessed on the sum of both.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@DATE][/MSTID]\n"
    "                     the first job with that number, or the one of that date, of\n"
    "                     exchange MSTID\n"
    "  --from I, --to J   the span of recording periods, both included\n"
    "  --tkgs LIST        positions of trunk group entries as chart lists them (outgoing\n"
    "                     first): 'all' (default) or positions such as 0,3,5\n"
    "  --gos-normal P     the loss allowed at the normal load (default 0.01)\n"
    "  --gos-high P       the loss allowed at the high load (default 0.07)\n"
    "  --spare S          the share of circuits beyond the need that is still fine (0.2)\n"
    "  --out FILE         .json: the JSON below into FILE; .xlsx: the workbook of the\n"
    "                     statistics window's tab \"Расчёт СЛ\"; without it JSON on stdout\n"
    "  --help             this text\n"
    "\n"
    "JSON: {\"groups\": [{\"entry\": k, \"name\", \"direction\": \"OG\"|\"INC\", "
    "\"period_minutes\",\n"
    "\"trunks\", \"daily_peaks\": [{\"date\": \"YYYY-MM-DD\", \"start\": \"HH:MM\", "
    "\"erlangs\"}],\n"
    "\"tcbh\": {\"start\", \"erlangs\"}, \"adph\", \"normal\", \"high\", \"offered_normal\": "
    "x|null,\n"
    "\"offered_high\": x|null, \"trunks_needed\": n|null, \"verdict\"}], \"bothway\": "
    "[{\"position\":\n"
    "k in the bothway list, \"name\", the same fields without \"direction\"}]}. A value that\n"
    "could not be found is left out; null stands for a saturated group.\n"
    "\n"
    "Exit status: 0 done, 1 a clear error (no such job, a position or option out of range,\n"
    "a file that cannot be written), 2 bad usage.\n";

const QString commandName = QStringLiteral("dimension");

QByteArray hourText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'))
        .toLatin1();
}

void optionalNumber(JsonText& json, const char* key, const std::optional<double>& value,
                    bool nullWhenMissing) {
    if (value)
        json.key(key).value(*value);
    else if (nullWhenMissing)
        json.key(key).rawValue("null");
}

void groupFields(JsonText& json, const DimensionedGroup& group) {
    if (group.periodMinutes)
        json.key("period_minutes").value(std::int64_t{*group.periodMinutes});
    if (group.trunks)
        json.key("trunks").value(std::int64_t{*group.trunks});
    if (!group.dailyPeaks.empty()) {
        json.key("daily_peaks").beginArray();
        for (const DailyPeak& peak : group.dailyPeaks) {
            json.beginObject();
            json.key("date").plainValue(toStoredDate(peak.date).toStdString());
            json.key("start").plainValue(hourText(peak.hour.start).toStdString());
            json.key("erlangs").value(peak.hour.erlangs);
            json.endObject();
        }
        json.endArray();
    }
    if (group.tcbh) {
        json.key("tcbh").beginObject();
        json.key("start").plainValue(hourText(group.tcbh->start).toStdString());
        json.key("erlangs").value(group.tcbh->erlangs);
        json.endObject();
    }
    optionalNumber(json, "adph", group.adph, false);
    optionalNumber(json, "normal", group.normal, false);
    optionalNumber(json, "high", group.high, false);
    optionalNumber(json, "offered_normal", group.offeredNormal, group.loads());
    optionalNumber(json, "offered_high", group.offeredHigh, group.loads());
    if (group.trunksNeeded)
        json.key("trunks_needed").value(std::int64_t{*group.trunksNeeded});
    else if (group.loads())
        json.key("trunks_needed").rawValue("null");
    json.key("verdict").value(verdictKey(group.verdict));
}

QByteArray dimensioningJson(const Dimensioning& dimensioning) {
    JsonText json;
    json.beginObject().key("groups").beginArray();
    for (const DimensionedGroup& group : dimensioning.groups) {
        json.beginObject();
        json.key("entry").value(std::int64_t{group.position});
        json.key("name").value(group.name);
        json.key("direction").plainValue(group.incoming ? "INC" : "OG");
        groupFields(json, group);
        json.endObject();
    }
    json.endArray().key("bothway").beginArray();
    for (const DimensionedGroup& group : dimensioning.bothway) {
        json.beginObject();
        json.key("position").value(std::int64_t{group.position});
        json.key("name").value(group.name);
        groupFields(json, group);
        json.endObject();
    }
    json.endArray().endObject();
    return json.bytes() + '\n';
}

// A fraction option; `fallback` when absent. Nothing and `error` set for another text.
std::optional<double> fractionOption(const CommandLine& line, const QString& name, double fallback,
                                     QString& error) {
    if (!line.has(name))
        return fallback;
    bool ok = false;
    const double value = line.value(name).toDouble(&ok);
    if (!ok) {
        error = QStringLiteral("--%1 принимает число, например 0.01, а не '%2'")
                    .arg(name, line.value(name));
        return std::nullopt;
    }
    return value;
}

} // namespace

int runDimension(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() +
            QStringList{QStringLiteral("job"), QStringLiteral("from"), QStringLiteral("to"),
                        QStringLiteral("tkgs"), QStringLiteral("gos-normal"),
                        QStringLiteral("gos-high"), QStringLiteral("spare"), QStringLiteral("out")},
        dimensionUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    if (!line->has(QStringLiteral("job")))
        return usageFailure(commandName, QStringLiteral("не задан --job"));
    const QString out = line->value(QStringLiteral("out"));
    const bool workbook = out.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
    if (line->has(QStringLiteral("out")) && !workbook &&
        !out.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return usageFailure(commandName, QStringLiteral("--out требует файла .json или .xlsx"));
    const QString tkgsText = line->has(QStringLiteral("tkgs")) ? line->value(QStringLiteral("tkgs"))
                                                               : QStringLiteral("all");
    QString error;
    const std::optional<JobSpanOptions> span = jobSpanOptions(*line, error);
    const auto gosNormal = fractionOption(*line, QStringLiteral("gos-normal"), 0.01, error);
    const auto gosHigh = fractionOption(*line, QStringLiteral("gos-high"), 0.07, error);
    const auto spare = fractionOption(*line, QStringLiteral("spare"), 0.2, error);
    if (!span || !gosNormal || !gosHigh || !spare || !positionListOption(tkgsText, 0, error))
        return usageFailure(commandName, error);

    std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadOnly, exitCode);
    if (!dm)
        return exitCode;
    try {
        std::optional<ExportRequest> found = spanRequest(*dm, *span);
        if (!found)
            return noStoredJobFailure(commandName, *line);
        ExportRequest& request = *found;
        request.dimensioning = {*gosNormal, *gosHigh, *spare};
        const int entries = static_cast<int>(dimensioningEntries(*dm, request.measIdx).size());
        request.trunkGroups = *positionListOption(tkgsText, entries, error);
        const int periods =
            static_cast<int>(dm->catalogue().recordingPeriods(request.measIdx).size());
        if (const auto fault =
                checkExportRequest(ExportKind::Dimensioning, request, periods, entries))
            return failure(commandName, fault->text);

        const std::unique_ptr<Progress> progress = makeProgress();
        progress->show();
        const ExportProgress shown = progressShownBy(*progress);
        if (workbook) {
            const ExportOutcome outcome = exportDimensioning(*dm, request, shown);
            // After a fault the file that was there stays.
            if (!outcome.complete()) {
                progress->close();
                return outcome.stopped()
                           ? failure(commandName,
                                     outcome.runFault + QStringLiteral(": ") + outcome.runError)
                           : failure(commandName, outcome.sheetFaults.front().routine +
                                                      QStringLiteral(": ") +
                                                      outcome.sheetFaults.front().error);
            }
            try {
                writeWorkbookFile(outcome.workbook, out, ExistingFile::Replace);
            } catch (const EWorkbookWriteError&) {
                progress->close();
                throw;
            }
            progress->close();
            printOut(out + QStringLiteral(": wrote sheets %1").arg(outcome.workbook.sheetCount()));
            return 0;
        }
        const QByteArray json = dimensioningJson(dimensionJob(*dm, request, shown));
        progress->close();
        if (out.isEmpty()) {
            writeOut(json);
            return 0;
        }
        writeWholeFile(out, json);
        printOut(QStringLiteral("wrote %1").arg(out));
        return 0;
    } catch (const std::exception& fault) {
        return failure(commandName, errorBoxText(fault));
    }
}

} // namespace traxel::cli
