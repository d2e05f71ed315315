// traxel-cli jobs: the stored jobs with the lists the statistics window shows for each.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JsonText.h"
#include "cli/StatisticsOptions.h"
#include "common/Errors.h"
#include "store/DataModule.h"

namespace traxel::cli {

namespace {

const char* const jobsUsage =
    "Usage: traxel-cli jobs [--db DATABASE] [--wait SECONDS]\n"
    "\n"
    "Prints the stored measuring jobs as JSON, in table order, with the lists of the\n"
    "statistics window: {\"jobs\": [{\"seq\": N, \"date\": \"YYYY-MM-DD\", \"mstid\": \"...\",\n"
    "\"exchange\": \"...\", \"periods\": [{\"position\": 0, \"date\": \"YYYY-MM-DD\", \"start\":\n"
    "\"HH:MM:SS\", \"end\": \"HH:MM:SS\"}], \"tkgs\": [{\"position\": 0, \"text\": \"...(OG)\"}],\n"
    "\"bothway\": [{\"position\": 0, \"text\": \"...(BW)\"}]}]}. The positions are those that\n"
    "traxel-cli export takes.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --help            this text\n";

const QString commandName = QStringLiteral("jobs");

void listed(JsonText& json, const char* name, const QStringList& texts) {
    json.key(name).beginArray();
    for (qsizetype i = 0; i < texts.size(); ++i)
        json.beginObject()
            .key("position")
            .value(std::int64_t{i})
            .key("text")
            .value(texts[i])
            .endObject();
    json.endArray();
}

} // namespace

int runJobs(const QStringList& args) {
    int exitCode = 0;
    const std::unique_ptr<TDataModule1> dm =
        openDatabaseOnlyCommand(commandName, args, jobsUsage, exitCode);
    if (!dm)
        return exitCode;
    JsonText json;
    try {
        json.beginObject().key("jobs").beginArray();
        for (const StoredJob& job : dm->catalogue().jobs()) {
            const JobLists lists = jobLists(*dm, job.measIdx);
            json.beginObject()
                .key("seq")
                .value(std::int64_t{job.seqNbr})
                .key("date")
                .value(toStoredDate(job.date))
                .key("mstid")
                .value(job.MSTID)
                .key("exchange")
                .value(dm->catalogue().exchangeName(job.MSTID));
            json.key("periods").beginArray();
            for (std::size_t i = 0; i < lists.periods.size(); ++i) {
                const StoredRecordingPeriod& period = lists.periods[i];
                json.beginObject()
                    .key("position")
                    .value(static_cast<std::int64_t>(i))
                    .key("date")
                    .value(toStoredDate(period.recDate))
                    .key("start")
                    .value(toStoredTime(period.startRecTime))
                    .key("end")
                    .value(toStoredTime(period.endRecTime))
                    .endObject();
            }
            json.endArray();
            QStringList tkgs;
            for (const TrunkGroupEntry& entry : lists.trunkGroups)
                tkgs << trunkGroupText(entry);
            listed(json, "tkgs", tkgs);
            QStringList bothway;
            for (const MTkg& tkg : lists.bothway)
                bothway << tkg.TkgName;
            listed(json, "bothway", bothway);
            json.endObject();
        }
        json.endArray().endObject();
    } catch (const std::exception& error) {
        return failure(commandName, errorBoxText(error));
    }
    writeOut(json.bytes() + '\n');
    return 0;
}

} // namespace traxel::cli
