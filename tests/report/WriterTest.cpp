#include "ReportFiles.h"
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

namespace traxel::test {
namespace {

std::uint16_t wordAt(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(ReportWriter, TrafficAsTheExchangeWritesIt) {
    const struct {
        double value;
        std::uint8_t lo;
        std::uint16_t whole;
    } cases[] = {{0.05, 0xA5, 0},         {0.30, 0x3A, 0},  {0, 0xAA, 0},
                 {3.99, 0x99, 3},         {12.5, 0x5A, 12}, {7.004, 0xAA, 7},
                 {65535.99, 0x99, 65535}, {-1, 0xAA, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const RawTraffic raw = encodeTraffic(c.value);
        EXPECT_EQ(raw.lo, c.lo);
        EXPECT_EQ(raw.hi, 0);
        EXPECT_EQ(raw.whole, c.whole);
    }
}

TEST(ReportWriter, LaysRecordsIntoBlocksAsTheExchangeDoes) {
    // 1000 + 1040 bytes fill block 0 but for 2 bytes, too few for a header: the third
    // record starts block 1. Its 1100 bytes and the fourth's first 938 fill block 1, the
    // rest of the fourth goes to a fragment at the start of block 2.
    const std::vector<RawRecord> records = {{1, QByteArray(996, 'a'), {}},
                                            {2, QByteArray(1036, 'b'), {}},
                                            {3, QByteArray(1096, 'c'), {}},
                                            {4, QByteArray(1196, 'd'), {}}};
    const QByteArray file = layoutReport(records);
    ASSERT_EQ(file.size(), 3 * 2048);
    EXPECT_EQ(wordAt(file, 4), 2040);
    EXPECT_EQ(wordAt(file, 6), 1000);
    EXPECT_EQ(wordAt(file, 6 + 1000 + 2), 2);
    EXPECT_EQ(wordAt(file, 2048 + 4), 2042);
    EXPECT_EQ(wordAt(file, 2048 + 6 + 2), 3);
    EXPECT_EQ(wordAt(file, 2048 + 6 + 1100), 1200);
    EXPECT_EQ(wordAt(file, 2 * 2048 + 4), 2 + 1200 - 942);
    EXPECT_EQ(wordAt(file, 2 * 2048 + 6), 2 + 1200 - 942);
    EXPECT_EQ(file[2 * 2048 + 8], 'd');

    EXPECT_THROW(layoutReport({{7404, QByteArray(4079, 'x'), {}}}), ELayoutError);
    EXPECT_NO_THROW(layoutReport({{7404, QByteArray(4078, 'x'), {}}}));
}

TEST(ReportWriter, RecordsOfAJobInFileOrder) {
    ReportPlan plan;
    plan.maxEntriesPerRecord = 2;
    TkgEntry entry;
    plan.jobs.push_back({9, {2026, 1, 2}, "X", {{{2026, 1, 2}, {0, 0}, {24, 0}, {}}}});
    plan.jobs[0].periods[0].outputs.push_back({{0, 0}, {0, 15}, {entry, entry, entry}, {entry}});
    plan.jobs[0].periods[0].outputs.push_back({{0, 15}, {0, 30}, {}, {entry}});
    const std::vector<RawRecord> records = reportRecords(plan);
    ASSERT_EQ(records.size(), 4u);
    const std::uint8_t directions[] = {0, 0, 1, 1};
    const int entries[] = {2, 1, 1, 1};
    for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(records[k].type, 7403);
        EXPECT_EQ(static_cast<std::uint8_t>(records[k].body[31]), directions[k]);
        EXPECT_EQ(records[k].body.size(), 36 + entries[k] * (directions[k] ? 20 : 36));
        EXPECT_EQ(wordAt(records[k].body, 34) - wordAt(records[k].body, 32) + 1, entries[k]);
    }
    EXPECT_EQ(records[0].body.mid(26, 3), QByteArray("X\0\0", 3));
}

} // namespace
} // namespace traxel::test
