#pragma once

// What the commands built on dimensioning share: its options on the command line and the
// JSON of a dimensioned group.

#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "cli/StatisticsOptions.h"
#include "statistics/Dimensioning.h"

#include <optional>

namespace traxel::cli {

#define TRAXEL_CLI_DIMENSIONING_OPTIONS_HELP                                                       \
    "  --gos-normal P     the loss allowed at the normal load (default 0.01)\n"                    \
    "  --gos-high P       the loss allowed at the high load (default 0.07)\n"                      \
    "  --spare S          the share of circuits beyond the need that is still fine (0.2)\n"        \
    "  --min-coverage C   the share of a day its periods must cover for it to count (0.9)\n"

// gos-normal, gos-high, spare, min-coverage.
QStringList dimensioningOptionNames();
// The options given, the defaults for those not; nothing and `error` set for a value that
// is not a number (the range is left to the request's checks).
std::optional<DimensioningOptions> dimensioningOptions(const CommandLine& line, QString& error);

// The request of a command built on dimensioning: the job and span chosen, the whole job
// unless --to is given, with `options`; nothing when no stored job matches.
std::optional<ExportRequest> dimensioningRequest(TDataModule1& dataModule, const CommandLine& line,
                                                 const JobSpanOptions& span,
                                                 const DimensioningOptions& options);

// "HH:MM" of minutes from midnight.
QByteArray hourMinuteText(int minutes);

// The "options" object: the four options and the span of recording periods.
void writeDimensioningOptions(JsonText& json, const Dimensioning& dimensioning);
// The object of a group: "entry", "name", "direction" of an entry or "position", "name" of
// a bothway group (with "direction": "BW" when `markBothway`), then its figures.
void writeDimensionedGroup(JsonText& json, const DimensionedGroup& group, bool markBothway);
// The figures alone, inside an object the caller has begun.
void writeGroupFigures(JsonText& json, const DimensionedGroup& group);

} // namespace traxel::cli
