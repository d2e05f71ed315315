#include "common/Cp1251.h"
#include "common/Errors.h"
#include "report/ReportGenerator.h"
#include "support/ReportFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace traxel::test {
namespace {

TEST(ReportGenerator, ReadsBackAsGenerated) {
    ReportGeneratorOptions options;
    options.trunkGroups = 25;
    options.days = 2;
    options.jobs = 2;
    options.periodMinutes = 20;
    const GeneratedReport generated = generateReport(options);
    EXPECT_TRUE(modelMatches(decodeReport(buildReport(generated.report)), generated.report));

    ASSERT_EQ(generated.report.jobs.size(), 2u);
    std::set<int> og, inc, named;
    for (const JobPlan& job : generated.report.jobs) {
        ASSERT_EQ(job.periods.size(), 2u);
        for (const OutputPeriodPlan& output : job.periods[0].outputs) {
            for (const TkgEntry& e : output.og)
                og.insert(e.ObjID);
            for (const TkgEntry& e : output.inc)
                inc.insert(e.ObjID);
        }
        EXPECT_EQ(job.periods[0].outputs.size(), 72u);
    }
    for (const MnemonicEntry& name : generated.names) {
        named.insert(name.id);
        EXPECT_LE(toCp1251(name.name).value_or(QByteArray(17, 'x')).size(), 16);
    }
    std::set<int> both;
    for (const int id : og)
        if (inc.count(id))
            both.insert(id);
    EXPECT_EQ(named.size(), 25u);
    EXPECT_GE(both.size(), 8u);         // bothway groups
    EXPECT_GT(og.size(), both.size());  // outgoing only
    EXPECT_GT(inc.size(), both.size()); // incoming only
    std::set<int> all = og;
    all.insert(inc.begin(), inc.end());
    EXPECT_EQ(all, named);
}

// A bothway group's two directions share its circuits: together they never carry more
// than there are, and the busiest come near them, as real ones do.
TEST(ReportGenerator, BothwayDirectionsTogetherStayWithinTheirCircuits) {
    ReportGeneratorOptions options;
    options.trunkGroups = 30;
    options.pairedGroups = 10;
    options.days = 3;
    const GeneratedReport generated = generateReport(options);
    // The pairs' ids follow the trunk groups': an outgoing id, then its incoming twin.
    const int firstPair = 1 + [&] {
        int last = 0;
        for (const MnemonicEntry& name : generated.names)
            if (!name.name.contains(QStringLiteral("-P")))
                last = std::max(last, static_cast<int>(name.id));
        return last;
    }();
    double busiest = 0;
    int pairs = 0;
    for (const RecPeriodPlan& period : generated.report.jobs[0].periods)
        for (const OutputPeriodPlan& output : period.outputs)
            for (const TkgEntry& out : output.og)
                for (const TkgEntry& in : output.inc) {
                    const bool pair = out.ObjID >= firstPair && in.ObjID == out.ObjID + 1 &&
                                      (out.ObjID - firstPair) % 2 == 0;
                    if (in.ObjID != out.ObjID && !pair)
                        continue;
                    ++pairs;
                    EXPECT_LE(out.OCC + in.OCC, out.AVLB) << out.ObjID;
                    busiest = std::max(busiest, (out.OCC + in.OCC) / out.AVLB);
                }
    EXPECT_GT(pairs, 0);
    EXPECT_GT(busiest, 0.6);
}

TEST(ReportGenerator, DailyCurveHasAMorningAndAnEveningPeak) {
    ReportGeneratorOptions options;
    options.trunkGroups = 12;
    options.periodMinutes = 60;
    const GeneratedReport generated = generateReport(options);
    const auto& outputs = generated.report.jobs[0].periods[0].outputs;
    ASSERT_EQ(outputs.size(), 24u);
    EXPECT_EQ(outputs.back().end.hour, 24);
    for (std::size_t g = 0; g < outputs[0].og.size(); ++g) {
        const auto occ = [&](int hour) {
            return outputs[static_cast<std::size_t>(hour)].og[g].OCC;
        };
        EXPECT_GT(occ(10), 3 * occ(3));
        EXPECT_GT(occ(19), 3 * occ(3));
        EXPECT_GT(occ(10), occ(14));
        EXPECT_GT(occ(19), occ(14));
        EXPECT_LE(occ(10), outputs[10].og[g].AVLB);
    }
}

// A history: the jobs are numbered from the first number given, on the exchange and first
// day given, and the traffic of a day a year after 2026-01-01 is the growth more than the
// same seed gives without growth (below the circuits, where nothing caps it).
TEST(ReportGenerator, JobsOfAHistoryCarryTheirGrowth) {
    ReportGeneratorOptions plain;
    plain.trunkGroups = 6;
    plain.jobs = 2;
    plain.periodMinutes = 60;
    plain.firstDay = {2027, 1, 1};
    plain.firstSeqNbr = 7;
    plain.MSTID = QByteArrayLiteral("TVR");
    ReportGeneratorOptions grown = plain;
    grown.growthPercent = 20;
    const GeneratedReport before = generateReport(plain);
    const GeneratedReport after = generateReport(grown);
    ASSERT_EQ(after.report.jobs.size(), 2u);
    EXPECT_EQ(after.report.jobs[0].SeqNbr, 7);
    EXPECT_EQ(after.report.jobs[1].SeqNbr, 8);
    EXPECT_EQ(after.report.jobs[1].MSTID, QByteArrayLiteral("TVR"));
    EXPECT_EQ(after.report.jobs[0].date.year, 2027);
    // 2027-01-01 is 365 days after 2026-01-01: a factor of 1.2^(365/365.25).
    const double factor = std::pow(1.2, 365 / 365.25);
    const auto& quiet = before.report.jobs[0].periods[0].outputs[3].og;
    const auto& busy = after.report.jobs[0].periods[0].outputs[3].og;
    ASSERT_EQ(quiet.size(), busy.size());
    for (std::size_t g = 0; g < quiet.size(); ++g) {
        SCOPED_TRACE(g);
        ASSERT_GT(quiet[g].OCC, 0.5);
        EXPECT_NEAR(busy[g].OCC, quiet[g].OCC * factor, 0.011);
    }
}

TEST(ReportGenerator, OptionsOutOfRange) {
    const auto with = [](auto change) {
        ReportGeneratorOptions options;
        change(options);
        return options;
    };
    EXPECT_THROW(generateReport(with([](auto& o) { o.trunkGroups = 0; })), AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.trunkGroups = 65000; })), AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.jobs = 21; })), AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.periodMinutes = 0; })), AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.days = 0; })), AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.growthPercent = -100; })), AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.firstSeqNbr = 65535, o.jobs = 2; })),
                 AppError);
    EXPECT_THROW(generateReport(with([](auto& o) { o.firstDay = {2026, 2, 30}; })), AppError);
}

} // namespace
} // namespace traxel::test
