// traxel-cli export: the workbook the statistics window's Create buttons make, written
// into a file of the caller's choice.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/StatisticsOptions.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "statistics/Exports.h"
#include "statistics/StatisticsLists.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

namespace traxel::cli {

namespace {

const char* const exportUsage =
    "Usage: traxel-cli export [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                         --from I --to J --kind table\n"
    "                         --tkg K [--params all|P,Q,...] [--caption TEXT] --out FILE.xlsx\n"
    "       traxel-cli export [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                         --from I --to J\n"
    "                         --kind day|period|bothway [--tkgs all|I,J,...]\n"
    "                         [--params all|P,Q,...] [--anal occ|cocc] [--caption TEXT]\n"
    "                         --out FILE.xlsx\n"
    "\n"
    "Writes the workbook of a Create button of the statistics window over the recording\n"
    "periods I to J of the job:\n"
    "  table    tab \"БД -> Таблица\": every stored output period of trunk group K, one\n"
    "           sheet per period;\n"
    "  day      tab \"Определение ЧНН\", \"За каждые сутки периода\": the busy hour of each\n"
    "           ticked trunk group on every day, one sheet per day;\n"
    "  period   tab \"Определение ЧНН\", \"За весь период\": one busy hour per trunk group over\n"
    "           the whole period, on one sheet;\n"
    "  bothway  tab \"ЧНН для BW TKG\": the busy hour by the outgoing component, by the\n"
    "           incoming one and by their sum, three sheets.\n"
    "Positions count from 0 as in the window's lists (traxel-cli jobs prints them). The\n"
    "workbook goes into a new file in the folder of FILE.xlsx, renamed over it when\n"
    "complete; a FILE.xlsx that is a link, a folder or a device is refused.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@DATE][/MSTID]\n"
    "                     the first job with that number, or the one of that date, of\n"
    "                     exchange MSTID\n"
    "  --from I, --to J   the span of recording periods, both included\n"
    "  --kind KIND        the export: table, day, period or bothway\n"
    "  --tkg K            table: the trunk group (positions of \"tkgs\")\n"
    "  --tkgs LIST        day, period: positions of \"tkgs\"; bothway: positions of\n"
    "                     \"bothway\"; 'all' (default) or positions such as 0,3,5\n"
    "  --params LIST      'all' (default) or positions such as 0,2,5\n"
    "  --anal occ|cocc    day, period, bothway: the analysed parameter, occupancy\n"
    "                     (default) or conversation occupancy\n"
    "  --caption TEXT     the heading (default: the window's, \"Данные по качеству \" or\n"
    "                     \"Период наибольшей нагрузки\")\n"
    "  --out FILE.xlsx    the workbook to write\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 done, 1 a clear error (no such job, a position out of range, a file\n"
    "that cannot be written, a sheet that could not be made), 2 bad usage.\n";

const QString commandName = QStringLiteral("export");

struct KindInfo {
    const char* name;
    ExportKind kind;
    const char* caption; // the window's initial heading
};
constexpr KindInfo kinds[] = {
    {"table", ExportKind::Table, "Данные по качеству "},
    {"day", ExportKind::BusyHourEveryDay, "Период наибольшей нагрузки"},
    {"period", ExportKind::BusyHourWholePeriod, "Период наибольшей нагрузки"},
    {"bothway", ExportKind::Bothway, "Период наибольшей нагрузки"},
};

} // namespace

int runExport(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() + QStringList{QStringLiteral("job"), QStringLiteral("from"),
                                            QStringLiteral("to"), QStringLiteral("kind"),
                                            QStringLiteral("tkg"), QStringLiteral("tkgs"),
                                            QStringLiteral("params"), QStringLiteral("anal"),
                                            QStringLiteral("caption"), QStringLiteral("out")},
        exportUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    for (const char* required : {"job", "from", "to", "kind", "out"})
        if (!line->has(QString::fromLatin1(required)))
            return usageFailure(commandName,
                                QStringLiteral("не задан --%1").arg(QString::fromLatin1(required)));
    const QString kindName = line->value(QStringLiteral("kind"));
    const KindInfo* kind = nullptr;
    for (const KindInfo& k : kinds)
        if (kindName == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        return usageFailure(
            commandName,
            QStringLiteral("--kind принимает table, day, period или bothway, а не '%1'")
                .arg(kindName));
    const bool table = kind->kind == ExportKind::Table;
    for (const char* option : {"tkgs", "anal"})
        if (table && line->has(QString::fromLatin1(option)))
            return usageFailure(commandName, QStringLiteral("--%1 не задаётся для --kind table")
                                                 .arg(QString::fromLatin1(option)));
    if (!table && line->has(QStringLiteral("tkg")))
        return usageFailure(commandName,
                            QStringLiteral("--tkg — для --kind table, остальным нужен --tkgs"));
    int analysed = 0;
    if (line->has(QStringLiteral("anal"))) {
        const QString anal = line->value(QStringLiteral("anal"));
        if (anal != u"occ" && anal != u"cocc")
            return usageFailure(
                commandName, QStringLiteral("--anal принимает occ или cocc, а не '%1'").arg(anal));
        analysed = anal == u"cocc" ? 1 : 0;
    }
    const QString tkgsText = line->has(QStringLiteral("tkgs")) ? line->value(QStringLiteral("tkgs"))
                                                               : QStringLiteral("all");

    QString error;
    const std::optional<JobSpanOptions> span = jobSpanOptions(*line, error);
    const auto tkg = integerOption(*line, QStringLiteral("tkg"), -1, 0, 1 << 30, error);
    const std::optional<std::vector<int>> parameters = positionListOption(
        line->has(QStringLiteral("params")) ? line->value(QStringLiteral("params"))
                                            : QStringLiteral("all"),
        parameterCount(kind->kind), error);
    if (!span || !tkg || !parameters || !positionListOption(tkgsText, 0, error))
        return usageFailure(commandName, error);
    if (kind->kind == ExportKind::Table && !line->has(QStringLiteral("tkg")))
        return usageFailure(commandName, QStringLiteral("для --kind table нужен --tkg"));
    const QString out = line->value(QStringLiteral("out"));
    if (!out.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return usageFailure(commandName, QStringLiteral("--out требует файла .xlsx"));

    std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadOnly, exitCode);
    if (!dm)
        return exitCode;
    try {
        std::optional<ExportRequest> found = spanRequest(*dm, *span);
        if (!found)
            return noStoredJobFailure(commandName, *line);
        ExportRequest& request = *found;
        request.parameters = *parameters;
        request.analysedParameter = analysed;
        request.caption = line->has(QStringLiteral("caption"))
                              ? line->value(QStringLiteral("caption"))
                              : QString::fromUtf8(kind->caption);
        const JobLists lists = jobLists(*dm, request.measIdx);
        const int trunkGroups = static_cast<int>(
            kind->kind == ExportKind::Bothway ? lists.bothway.size() : lists.trunkGroups.size());
        if (table)
            request.trunkGroups = {static_cast<int>(*tkg)};
        else
            request.trunkGroups = *positionListOption(tkgsText, trunkGroups, error);
        if (const auto fault = checkExportRequest(
                kind->kind, request, static_cast<int>(lists.periods.size()), trunkGroups))
            return failure(commandName, fault->text);

        const std::unique_ptr<Progress> progress = makeProgress();
        progress->setRange(1);
        progress->setPosition(0);
        progress->setStatusText(loadingStatusText);
        progress->show();
        const ExportOutcome outcome =
            exporterOf(kind->kind)(*dm, request, progressShownBy(*progress));
        // Only a whole workbook takes the place of the file: after a fault the old one stays.
        if (outcome.complete()) {
            progress->setStatusText(formingStatusText);
            const ProgressScope closing(*progress);
            writeWorkbookFile(outcome.workbook, out, ExistingFile::Replace);
        }
        progress->close();
        for (const SheetFault& fault : outcome.sheetFaults)
            printErr(
                QStringLiteral("traxel-cli export: лист %1 \"%2\" заполнен не до конца: %3: %4")
                    .arg(fault.sheet)
                    .arg(fault.sheetName, fault.routine, fault.error));
        if (outcome.stopped())
            printErr(QStringLiteral("traxel-cli export: экспорт прерван: %1: %2")
                         .arg(outcome.runFault, outcome.runError));
        if (!outcome.complete())
            return failure(commandName,
                           out + QStringLiteral(": книга не записана, прежний файл оставлен"));
        printOut(out + QStringLiteral(": wrote sheets %1").arg(outcome.workbook.sheetCount()));
        return 0;
    } catch (const std::exception& fault) {
        return failure(commandName, errorBoxText(fault));
    }
}

} // namespace traxel::cli
