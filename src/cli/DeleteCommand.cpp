// traxel-cli delete: removes stored data at the levels of the deletion dialog, with the
// same cascade upwards, without asking.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JobOption.h"
#include "cli/JsonText.h"
#include "cli/TableCountsJson.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "intake/SaveSummary.h"
#include "maintenance/Deletion.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"

#include <vector>

namespace traxel::cli {

namespace {

const char* const deleteUsage =
    "Usage: traxel-cli delete [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                         [--date YYYY-MM-DD[@HH:MM:SS] | --period I] [--start HH:MM:SS]\n"
    "                         [--json]\n"
    "\n"
    "Deletes stored data as the deletion dialog of the database explorer does, without\n"
    "asking: the whole job; with --date, its recording period of that date (and start\n"
    "time, when the job has several periods that day); with --period instead, the recording\n"
    "period at position I (from 0) of the job's list; with --start as well, the output\n"
    "period starting at that time in that recording period, for every trunk group. A\n"
    "deletion that leaves its recording period or job empty removes that too, all in one\n"
    "transaction: stopped part-way, it deletes nothing. An exchange's names go with its\n"
    "last job. Repeating a deletion by --date after it completed deletes nothing more.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                    the first job with that number, or the one of that date, of\n"
    "                    exchange MSTID\n"
    "  --date YYYY-MM-DD[@HH:MM:SS]\n"
    "                    a recording period of the job by its date (and start time)\n"
    "  --period I        a recording period of the job by its position\n"
    "  --start HH:MM:SS  an output period of that recording period\n"
    "  --json            print {\"removed\": {\"Meas\": n, \"ExchName\", \"RecPrd\", \"Objects\",\n"
    "                    \"OGData\", \"INCData\", \"TKGMNEM\"}} instead of the line; nothing on\n"
    "                    stdout when the deletion fails\n"
    "  --help            this text\n"
    "\n"
    "Prints one line: \"removed Meas 1, ExchName 0, RecPrd 7, ...\". Exit status 1 when\n"
    "nothing matches.\n";

const QString commandName = QStringLiteral("delete");

// Finds the target among what is stored; a clear message when there is none.
class TargetSearch {
public:
    explicit TargetSearch(TDataModule1& dm) : catalogue_(dm.catalogue()) {}

    std::optional<int> job(const JobChoice& choice) {
        const std::vector<StoredJob> jobs = catalogue_.jobs();
        const StoredJob* found = findJob(jobs, choice);
        return found ? std::optional<int>(found->measIdx) : std::nullopt;
    }

    std::optional<int> period(int measIdx, long long position) {
        const std::vector<StoredRecordingPeriod> periods = catalogue_.recordingPeriods(measIdx);
        if (position >= static_cast<long long>(periods.size()))
            return std::nullopt;
        return periods[static_cast<std::size_t>(position)].recPrdIdx;
    }

    // The job's recording periods of `date` (and of that start when given).
    std::vector<int> periodsOf(int measIdx, TDateTime date, std::optional<TDateTime> start) {
        std::vector<int> found;
        for (const StoredRecordingPeriod& period : catalogue_.recordingPeriods(measIdx))
            if (period.recDate == date && (!start || period.startRecTime == *start))
                found.push_back(period.recPrdIdx);
        return found;
    }

    bool hasOutputPeriod(int recPrdIdx, TDateTime start) {
        return catalogue_.hasOutputPeriod(recPrdIdx, start);
    }

private:
    Catalogue catalogue_;
};

// `--date YYYY-MM-DD[@HH:MM:SS]`.
struct PeriodDate {
    TDateTime date = 0;
    std::optional<TDateTime> start;
};

std::optional<PeriodDate> parsePeriodDate(const QString& text) {
    const QStringList parts = text.split(QChar(u'@'));
    PeriodDate chosen;
    const std::optional<TDateTime> date = parseStoredDate(parts.front());
    if (!date || parts.size() > 2)
        return std::nullopt;
    chosen.date = *date;
    if (parts.size() == 2) {
        chosen.start = parseTimeOfDay(parts.back());
        if (!chosen.start)
            return std::nullopt;
    }
    return chosen;
}

} // namespace

int runDelete(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() + QStringList{QStringLiteral("job"), QStringLiteral("date"),
                                            QStringLiteral("period"), QStringLiteral("start")},
        deleteUsage, exitCode, {QStringLiteral("json")});
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент ") + line->positional.front());
    if (!line->has(QStringLiteral("job")))
        return usageFailure(commandName, QStringLiteral("не задан --job"));
    QString error;
    const std::optional<JobChoice> job = parseJobChoice(line->value(QStringLiteral("job")), error);
    if (!job)
        return usageFailure(commandName, error);
    const std::optional<long long> position =
        integerOption(*line, QStringLiteral("period"), -1, 0, 1000000000, error);
    if (!position)
        return usageFailure(commandName, error);
    std::optional<PeriodDate> periodDate;
    if (line->has(QStringLiteral("date"))) {
        if (line->has(QStringLiteral("period")))
            return usageFailure(commandName, QStringLiteral("--date и --period оба выбирают период "
                                                            "записи: задайте один"));
        periodDate = parsePeriodDate(line->value(QStringLiteral("date")));
        if (!periodDate)
            return usageFailure(
                commandName, QStringLiteral("--date принимает ГГГГ-ММ-ДД или ГГГГ-ММ-ДД@ЧЧ:ММ:СС"));
    }
    std::optional<TDateTime> start;
    if (line->has(QStringLiteral("start"))) {
        if (!line->has(QStringLiteral("period")) && !periodDate)
            return usageFailure(commandName, QStringLiteral("--start требует --date или --period"));
        start = parseTimeOfDay(line->value(QStringLiteral("start")));
        if (!start)
            return usageFailure(commandName, QStringLiteral("--start принимает ЧЧ:ММ:СС"));
    }
    std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadWrite, exitCode);
    if (!dm)
        return exitCode;

    try {
        DeletionTarget target;
        {
            TargetSearch search(*dm);
            const std::optional<int> measIdx = search.job(*job);
            if (!measIdx)
                return failure(commandName, QStringLiteral("нет сохранённого задания ") +
                                                line->value(QStringLiteral("job")));
            std::optional<int> recPrdIdx;
            if (*position >= 0) {
                recPrdIdx = search.period(*measIdx, *position);
                if (!recPrdIdx)
                    return failure(commandName,
                                   QStringLiteral("у задания нет периода записи с позицией ") +
                                       QString::number(*position));
            }
            if (periodDate) {
                const std::vector<int> periods =
                    search.periodsOf(*measIdx, periodDate->date, periodDate->start);
                const QString dateText = line->value(QStringLiteral("date"));
                if (periods.empty())
                    return failure(commandName,
                                   QStringLiteral("у задания нет периода записи за ") + dateText);
                if (periods.size() > 1)
                    return failure(commandName,
                                   QStringLiteral("у задания %1 периодов записи за %2; укажите "
                                                  "начало: --date %2@ЧЧ:ММ:СС")
                                       .arg(periods.size())
                                       .arg(dateText));
                recPrdIdx = periods.front();
            }
            if (start && !search.hasOutputPeriod(recPrdIdx.value_or(0), *start))
                return failure(commandName, QStringLiteral("в периоде записи нет периода вывода, "
                                                           "начинающегося в ") +
                                                line->value(QStringLiteral("start")));
            target = deletionTarget(*measIdx, recPrdIdx, start);
        }
        const DeletionLevel level = lowestLevel(target);
        const std::unique_ptr<Progress> progress = makeProgress();
        const DeletionOutcome outcome = deleteStoredData(*dm, level, target, *progress);
        if (line->has(QStringLiteral("json"))) {
            JsonText json;
            json.beginObject().key("removed");
            tableCountsJson(json, outcome.removed);
            json.endObject();
            writeOut(json.bytes() + '\n');
        } else {
            printOut(QStringLiteral("removed ") + tableCountsText(outcome.removed));
        }
        return 0;
    } catch (const std::exception& e) {
        return failure(commandName,
                       QStringLiteral("удаление прервано, ничего не удалено: ") + errorBoxText(e));
    }
}

} // namespace traxel::cli
