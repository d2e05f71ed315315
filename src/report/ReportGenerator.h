#pragma once

#include "report/ReportWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace traxel {

// A synthetic but realistic report: every trunk group carries a daily traffic curve with
// a morning and an evening peak plus noise; a third of the groups are outgoing, a third
// incoming and a third bothway (in both lists). The same options give the same bytes.
struct ReportGeneratorOptions {
    int trunkGroups = 20;
    int days = 1;
    int periodMinutes = 15; // length of an output period; the last one of a day may be shorter
    int jobs = 1;           // trunk groups are dealt out to the jobs in turn
    int firstSeqNbr = 100;  // the jobs are numbered from it
    std::uint32_t seed = 1;
    RawDate firstDay{2026, 12, 1};
    QByteArray MSTID = QByteArrayLiteral("MSK");
    bool everyGroupBothway = false;  // every group in both directions
    bool oneRecordingPeriod = false; // one recording period (the first day) instead of one per day
    // Trunk groups added after the others, each an outgoing and an incoming id of one
    // name (a bothway group whose directions the exchange counts under two ids).
    int pairedGroups = 0;
    // Growth of the traffic in percent a year: a day's traffic is multiplied by
    // (1 + P/100)^((day - 2026-01-01) / 365.25), so that reports generated for later dates
    // carry more, as a network's history does. The noise stays the same for the same seed.
    double growthPercent = 0;
};

struct GeneratedReport {
    ReportPlan report;
    std::vector<MnemonicEntry> names; // the matching mnemonic table, some names Cyrillic
};

// Throws AppError for options out of range (no trunk groups, ids beyond 65535, ...).
GeneratedReport generateReport(const ReportGeneratorOptions& options);

// The same report one day of one job at a time, in file order, for reports too large to
// hold: `take` gets a job with one recording period holding that day's output periods
// (with `oneRecordingPeriod`, every day's piece carries the first day's period). Returns
// the mnemonic table.
std::vector<MnemonicEntry> generateReport(const ReportGeneratorOptions& options,
                                          const std::function<void(const JobPlan&)>& take);

} // namespace traxel
