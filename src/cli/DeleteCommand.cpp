// traxel-cli delete: removes stored data at the levels of the deletion dialog, with the
// same cascade upwards, without asking.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JobOption.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "intake/SaveSummary.h"
#include "maintenance/Deletion.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"

namespace traxel::cli {

namespace {

const char* const deleteUsage =
    "Usage: traxel-cli delete [--db FILE] --job SEQ[@YYYY-MM-DD] [--period I [--start HH:MM:SS]]\n"
    "\n"
    "Deletes stored data as the deletion dialog of the database explorer does, without\n"
    "asking: the whole job; with --period, the recording period at position I (from 0) of\n"
    "the job's list; with --start as well, the output period starting at that time in that\n"
    "recording period, for every trunk group. A deletion that leaves its recording period\n"
    "or job empty removes that too; an exchange's names go with its last job.\n"
    "\n"
    "  --db FILE                the database file (default: the database of the program)\n"
    "  --job SEQ[@YYYY-MM-DD]   the first job with that number, or the one of that date\n"
    "  --period I               a recording period of the job\n"
    "  --start HH:MM:SS         an output period of that recording period\n"
    "  --help                   this text\n"
    "\n"
    "Prints one line: \"removed Meas 1, ExchName 0, RecPrd 7, ...\". Exit status 1 when\n"
    "nothing matches.\n";

const QString commandName = QStringLiteral("delete");

// Finds the target in the tables; a clear message when there is none.
class TargetSearch {
public:
    explicit TargetSearch(TDataModule1& dm) : dm_(dm) {
        dm_.tblMeas.open();
        dm_.tblRecPrd.open();
    }
    ~TargetSearch() {
        dm_.tblRecPrd.setFiltered(false);
        dm_.tblRecPrd.close();
        dm_.tblMeas.close();
    }
    TargetSearch(const TargetSearch&) = delete;
    TargetSearch& operator=(const TargetSearch&) = delete;

    std::optional<int> job(const JobChoice& choice) { return findJobKey(dm_.tblMeas, choice); }

    std::optional<int> period(int measIdx, long long position) {
        Table& recPrd = dm_.tblRecPrd;
        recPrd.setFiltered(true);
        recPrd.setFilter(FilterCondition::byJob(measIdx));
        if (position >= recPrd.recordCount())
            return std::nullopt;
        recPrd.moveBy(static_cast<int>(position));
        return recPrd.asInteger(col::RecPrdIdx);
    }

    bool hasOutputPeriod(int recPrdIdx, TDateTime start) {
        const FilterCondition filter = FilterCondition::byPeriodAndStartTime(recPrdIdx, start);
        for (Table* table : {&dm_.tblOGData, &dm_.tblINCData}) {
            table->open();
            table->setFiltered(true);
            table->setFilter(filter);
            const bool any = table->recordCount() > 0;
            table->setFiltered(false);
            table->close();
            if (any)
                return true;
        }
        return false;
    }

private:
    TDataModule1& dm_;
};

} // namespace

int runDelete(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(commandName, args,
                     {QStringLiteral("db"), QStringLiteral("job"), QStringLiteral("period"),
                      QStringLiteral("start")},
                     deleteUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("unexpected argument ") + line->positional.front());
    if (!line->has(QStringLiteral("job")))
        return usageFailure(commandName, QStringLiteral("--job is required"));
    QString error;
    const std::optional<JobChoice> job = parseJobChoice(line->value(QStringLiteral("job")), error);
    if (!job)
        return usageFailure(commandName, error);
    const std::optional<long long> position =
        integerOption(*line, QStringLiteral("period"), -1, 0, 1000000000, error);
    if (!position)
        return usageFailure(commandName, error);
    std::optional<TDateTime> start;
    if (line->has(QStringLiteral("start"))) {
        if (!line->has(QStringLiteral("period")))
            return usageFailure(commandName, QStringLiteral("--start needs --period"));
        start = parseTimeOfDay(line->value(QStringLiteral("start")));
        if (!start)
            return usageFailure(commandName, QStringLiteral("--start takes HH:MM:SS"));
    }
    std::unique_ptr<TDataModule1> dm = openDatabaseOption(commandName, *line, exitCode);
    if (!dm)
        return exitCode;

    try {
        DeletionTarget target;
        DeletionLevel level = DeletionLevel::Job;
        {
            TargetSearch search(*dm);
            const std::optional<int> measIdx = search.job(*job);
            if (!measIdx)
                return failure(commandName, QStringLiteral("no stored job ") +
                                                line->value(QStringLiteral("job")));
            target.measIdx = *measIdx;
            if (*position >= 0) {
                const std::optional<int> recPrdIdx = search.period(*measIdx, *position);
                if (!recPrdIdx)
                    return failure(commandName,
                                   QStringLiteral("the job has no recording period at position ") +
                                       QString::number(*position));
                target.recPrdIdx = *recPrdIdx;
                level = DeletionLevel::RecordingPeriod;
            }
            if (start) {
                if (!search.hasOutputPeriod(target.recPrdIdx, *start))
                    return failure(commandName,
                                   QStringLiteral("the recording period has no output period "
                                                  "starting at ") +
                                       line->value(QStringLiteral("start")));
                target.strOutTime = start;
                level = DeletionLevel::OutputPeriod;
            }
        }
        const std::unique_ptr<Progress> progress = makeProgress();
        const DeletionOutcome outcome = deleteStoredData(*dm, level, target, *progress);
        printOut(QStringLiteral("removed ") + tableCountsText(outcome.removed));
        return 0;
    } catch (const std::exception& e) {
        return failure(commandName, QStringLiteral("deleting stopped, what was deleted before "
                                                   "stays deleted: ") +
                                        errorBoxText(e));
    }
}

} // namespace traxel::cli
