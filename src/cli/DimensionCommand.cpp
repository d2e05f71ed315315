// traxel-cli dimension: the circuits each trunk group of a job needs by Erlang B, as JSON
// or as the statistics window's "Расчёт СЛ" workbook.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/DimensioningCli.h"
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
    "                            [--from I] [--to J] [--tkgs all|I,J,...]\n"
    "                            [--gos-normal 0.01] [--gos-high 0.07] [--spare 0.2]\n"
    "                            [--min-coverage 0.9] [--out FILE.json|FILE.xlsx]\n"
    "\n"
    "Dimensions the trunk groups of a job over its recording periods I to J (default: the\n"
    "whole job). Each group's output periods form one time line (a period that starts\n"
    "before its recording period lies on the next date). Only whole days count: a day whose\n"
    "stored periods of the group's period length cover less than the minimum coverage, or\n"
    "that holds periods of another length, is listed with its reason and left out. From\n"
    "the stored OCC and AVLB: each counted day's busiest moving hour (it may cross midnight)\n"
    "and its circuits in service, the traffic it was offered (Erlang B on those circuits),\n"
    "the time-consistent busy hour (TCBH), the average daily peak (ADPH), the normal and\n"
    "high loads (means of the 30 and 5 highest days), the circuits needed by Erlang B (the\n"
    "greater of the loss allowed at the offered normal and at the offered high load) against\n"
    "those installed (TrunksCfgd of the names when set, else the greatest AVLB), and a\n"
    "verdict: \"fits\", \"under\" (too few circuits), \"over\" (more than the spare beyond\n"
    "the need), \"saturated\" (a day carried its circuits full or lost more than 30 %: the\n"
    "offered traffic cannot be told from the carried) or \"no data\" (no day counted).\n"
    "Each bothway group whose two directions are both chosen is also assessed on the sum\n"
    "of both.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@DATE][/MSTID]\n"
    "                     the first job with that number, or the one of that date, of\n"
    "                     exchange MSTID\n"
    "  --from I, --to J   the span of recording periods, both included (default: the\n"
    "                     first and the last)\n"
    "  --tkgs LIST        positions of trunk group entries as chart lists them (outgoing\n"
    "                     first): 'all' (default) or positions such as "
    "0,3,5\n" TRAXEL_CLI_DIMENSIONING_OPTIONS_HELP
    "  --out FILE         .json: the JSON below into FILE; .xlsx: the workbook of the\n"
    "                     statistics window's tab \"Расчёт СЛ\"; without it JSON on stdout\n"
    "  --help             this text\n"
    "\n"
    "JSON: {\"options\": {\"gos_normal\", \"gos_high\", \"spare\", \"min_coverage\", \"from\",\n"
    "\"to\"}, \"days\": [\"YYYY-MM-DD\"], \"groups\": [{\"entry\": k, \"name\", \"direction\":\n"
    "\"OG\"|\"INC\", \"period_minutes\", \"days\": [{\"date\", \"coverage\", \"counted\",\n"
    "\"reason\": \"coverage\"|\"period_length\" when not counted}], \"daily_peaks\": [{\"date\",\n"
    "\"start\": \"HH:MM\", \"erlangs\", \"circuits\", \"offered\": x|null, \"saturated\"}],\n"
    "\"tcbh\": {\"start\", \"erlangs\"}, \"adph\", \"normal\", \"high\", \"trunks\",\n"
    "\"trunks_source\": \"configured\"|\"available\", \"offered_normal\": x|null,\n"
    "\"offered_high\": x|null, \"trunks_needed\": n|null, \"verdict\", \"measured\":\n"
    "{\"congestion\", \"overflow\", \"predicted_loss\"} (outgoing only), \"flags\": [...]}],\n"
    "\"bothway\": [{\"position\": k in the bothway list, \"name\", the same fields without\n"
    "\"direction\"}]}. Flags: \"carried_above_available\", \"outage\", \"few_days\",\n"
    "\"excluded_days\", \"unusable_values\", \"no_circuits\". A value that could not be found\n"
    "is left out; null stands for a saturated group, or a share without attempts.\n"
    "\n"
    "Exit status: 0 done, 1 a clear error (no such job, a position or option out of range,\n"
    "a file that cannot be written), 2 bad usage.\n";

const QString commandName = QStringLiteral("dimension");

QByteArray dimensioningJson(const Dimensioning& dimensioning) {
    JsonText json;
    json.beginObject();
    writeDimensioningOptions(json, dimensioning);
    json.key("days").beginArray();
    for (const TDateTime day : dimensioning.days)
        json.plainValue(toStoredDate(day).toStdString());
    json.endArray().key("groups").beginArray();
    for (const DimensionedGroup& group : dimensioning.groups)
        writeDimensionedGroup(json, group, false);
    json.endArray().key("bothway").beginArray();
    for (const DimensionedGroup& group : dimensioning.bothway)
        writeDimensionedGroup(json, group, false);
    json.endArray().endObject();
    return json.bytes() + '\n';
}

} // namespace

int runDimension(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() + dimensioningOptionNames() +
            QStringList{QStringLiteral("job"), QStringLiteral("from"), QStringLiteral("to"),
                        QStringLiteral("tkgs"), QStringLiteral("out")},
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
    const std::optional<DimensioningOptions> options = dimensioningOptions(*line, error);
    if (!span || !options || !positionListOption(tkgsText, 0, error))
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
        writeResult(out, json);
        return 0;
    } catch (const std::exception& fault) {
        return failure(commandName, errorBoxText(fault));
    }
}

} // namespace traxel::cli
