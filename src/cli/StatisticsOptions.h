#pragma once

#include "cli/CommandLine.h"
#include "cli/JobOption.h"
#include "statistics/ExportRequest.h"
#include "statistics/StatisticsLists.h"

#include <optional>
#include <vector>

namespace traxel {
class Progress;
}

namespace traxel::cli {

// An export's progress callback that moves `progress` (the bar on stderr).
ExportProgress progressShownBy(Progress& progress);

// A list option: `all` (every position below `count`) or comma-separated positions.
// Nothing and `error` set for an empty list or a text of another form (a negative
// position, a number too large for one); positions beyond the list are left for the
// export's checks.
std::optional<std::vector<int>> positionListOption(const QString& text, int count, QString& error);

// `--job`, `--from` and `--to` of a statistics command: the job and the span of its
// recording periods (positions from 0, both 0 when absent). Nothing and `error` set for a
// text of another form.
struct JobSpanOptions {
    JobChoice job;
    int from = 0;
    int to = 0;
};
std::optional<JobSpanOptions> jobSpanOptions(const CommandLine& line, QString& error);

// A number option such as `--spare 0.2`: `fallback` when absent; nothing and `error` set
// for a text that is no finite number.
std::optional<double> numberOption(const CommandLine& line, const QString& name, double fallback,
                                   QString& error);

// A request for the chosen job's span, or nothing when no stored job matches.
std::optional<ExportRequest> spanRequest(TDataModule1& dataModule, const JobSpanOptions& span);

// The failure of a command whose `--job` matches no stored job.
int noStoredJobFailure(const QString& command, const CommandLine& line);

// The lists of one job as the statistics window shows them.
struct JobLists {
    std::vector<StoredRecordingPeriod> periods;
    std::vector<TrunkGroupEntry> trunkGroups;
    MTkgList bothway;
};
JobLists jobLists(TDataModule1& dataModule, int measIdx);

} // namespace traxel::cli
