#include "ReportFiles.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "report/ReportReader.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace traxel::test {
namespace {

void treat(M_ORJ_List& model, const TkgRecord& record) {
    const QByteArray body = encodeTkgRecordBody(record);
    Treat7403(model, reinterpret_cast<const unsigned char*>(body.constData()),
              static_cast<std::size_t>(body.size()));
}

void treatBytes(M_ORJ_List& model, const QByteArray& body) {
    Treat7403(model, reinterpret_cast<const unsigned char*>(body.constData()),
              static_cast<std::size_t>(body.size()));
}

TEST(Treat7403, MergesJobsPeriodsAndObjectsByTheirKeys) {
    M_ORJ_List model;
    TkgRecord og = tkgRecord({17, 18});
    treat(model, og);
    TkgRecord inc = tkgRecord({17}, 1);
    inc.MSTID = "XYZ"; // an existing job keeps the exchange of its first record
    treat(model, inc);
    TkgRecord laterOutput = tkgRecord({18, 19});
    laterOutput.StrOutTime = {8, 15};
    laterOutput.EndOutTime = {8, 30};
    treat(model, laterOutput);
    treat(model, laterOutput); // the same output period again gives a second block
    TkgRecord halfPast = tkgRecord({17});
    halfPast.EndRecTime = {24, 30}; // still the period ending at 23:59
    treat(model, halfPast);
    TkgRecord nextDay = tkgRecord({17});
    nextDay.RecDate = {2026, 12, 2};
    treat(model, nextDay);
    TkgRecord otherJobDate = tkgRecord({17});
    otherJobDate.jobDate = {2026, 12, 2};
    treat(model, otherJobDate);

    ASSERT_EQ(model.size(), 2u);
    const M_ORJ& job = model[0];
    EXPECT_EQ(job.SeqNbr, 5);
    EXPECT_EQ(job.Date, encodeDate(2026, 12, 1));
    EXPECT_EQ(job.MSTID, QStringLiteral("MSK"));
    ASSERT_EQ(job.RecPeriods.size(), 2u);
    const M_Record_Period& period = job.RecPeriods[0];
    EXPECT_EQ(period.RecDate, encodeDate(2026, 12, 1));
    EXPECT_EQ(period.StartRecTime, encodeTime(0, 0));
    EXPECT_EQ(period.EndRecTime, encodeTime(23, 59));
    ASSERT_EQ(period.OGObjects.size(), 3u);
    EXPECT_EQ(period.OGObjects[0].ObjID, 17);
    EXPECT_EQ(period.OGObjects[0].ValueBlocks.size(), 2u);
    EXPECT_EQ(period.OGObjects[1].ObjID, 18);
    ASSERT_EQ(period.OGObjects[1].ValueBlocks.size(), 3u);
    EXPECT_EQ(period.OGObjects[1].ValueBlocks[1].StrOutTime, encodeTime(8, 15));
    EXPECT_EQ(period.OGObjects[1].ValueBlocks[2].StrOutTime, encodeTime(8, 15));
    EXPECT_EQ(period.OGObjects[2].ObjID, 19);
    ASSERT_EQ(period.INCObjects.size(), 1u);
    EXPECT_EQ(period.INCObjects[0].ObjID, 17);
    EXPECT_EQ(job.RecPeriods[1].RecDate, encodeDate(2026, 12, 2));
    EXPECT_EQ(model[1].Date, encodeDate(2026, 12, 2));
}

TEST(Treat7403, DecodesEveryFieldOfAnEntry) {
    TkgRecord record = tkgRecord({}, 0);
    record.MSTID = QByteArray("A\0B", 3);
    record.StrOutTime = {23, 45};
    record.EndOutTime = {24, 17};
    TkgEntry entry;
    entry.ObjID = 65535;
    entry.AVLB = 65535;
    entry.OCC = 3.99;
    entry.COCC = 12.05;
    entry.SEIZ = 65538;       // words 1, 2
    entry.ANSW = 0xFFFFFFFFu; // held as a signed integer
    entry.THRSW = 7;
    entry.CALLATT = 0x7FFFFFFF;
    entry.CONG = 0x80000000u;
    entry.OFFDATG = 65536;
    record.entries = {entry};
    M_ORJ_List model;
    treat(model, record);
    record.direction = 3; // any other value than 0 is incoming
    treat(model, record);

    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].MSTID, QStringLiteral("A B"));
    const M_Record_Period& period = model[0].RecPeriods[0];
    const M_OG_Value_Block& og = period.OGObjects[0].ValueBlocks.at(0);
    EXPECT_EQ(period.OGObjects[0].ObjID, 65535);
    EXPECT_EQ(og.StrOutTime, encodeTime(23, 45));
    EXPECT_EQ(og.EndOutTime, encodeTime(23, 59));
    EXPECT_EQ(og.AVLB, 65535);
    EXPECT_EQ(og.OCC, 3.99f);
    EXPECT_EQ(og.COCC, 12.05f);
    EXPECT_EQ(og.SEIZ, 65538);
    EXPECT_EQ(og.ANSW, -1);
    EXPECT_EQ(og.THRSW, 7);
    EXPECT_EQ(og.CALLATT, 0x7FFFFFFF);
    EXPECT_EQ(og.CONG, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(og.OFFDATG, 65536);
    const M_INC_Value_Block& inc = period.INCObjects[0].ValueBlocks.at(0);
    EXPECT_EQ(period.INCObjects[0].ObjID, 65535);
    EXPECT_EQ(inc.AVLB, 65535);
    EXPECT_EQ(inc.OCC, 3.99f);
    EXPECT_EQ(inc.COCC, 12.05f);
    EXPECT_EQ(inc.SEIZ, 65538);
    EXPECT_EQ(inc.ANSW, -1);
}

TEST(Treat7403, CounterIsMostSignificantWordFirst) {
    TkgRecord record = tkgRecord({9});
    QByteArray body = encodeTkgRecordBody(record);
    body.replace(36 + 12, 4, QByteArray("\x01\x00\x02\x00", 4));
    M_ORJ_List model;
    treatBytes(model, body);
    EXPECT_EQ(model[0].RecPeriods[0].OGObjects[0].ValueBlocks[0].SEIZ, 65538);
}

TEST(Treat7403, TrafficValues) {
    const struct {
        std::uint8_t lo, hi;
        std::uint16_t whole;
        double expected;
    } cases[] = {
        {0x99, 0, 3, 3.99}, {0x47, 0, 0, 0.47},     {0xA5, 0, 0, 0.05},         {0x3A, 0, 0, 0.30},
        {0xAA, 0, 7, 7.0},  {0x05, 0, 1, 1.05},     {0xB5, 0, 2, 2.15},         {0x00, 1, 1, 2.60},
        {0xFF, 0, 0, 0.65}, {0x4A, 2, 100, 103.60}, {0x99, 0, 65535, 65535.99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.lo) << " " << int(c.hi));
        TkgRecord record = tkgRecord({1});
        record.entries[0].rawOCC = RawTraffic{c.lo, c.hi, c.whole};
        M_ORJ_List model;
        treat(model, record);
        const float got = model[0].RecPeriods[0].OGObjects[0].ValueBlocks[0].OCC;
        EXPECT_EQ(got, static_cast<float>(c.expected));
    }
}

TEST(Treat7403, EntryCountInSixteenBitArithmetic) {
    const struct {
        std::uint16_t first, last;
        std::size_t entriesWritten;
        std::size_t blocks;
    } cases[] = {
        {5, 4, 0, 0},     // nothing, but the job and the period exist
        {0, 65535, 0, 0}, // 65536 wraps to none
        {65535, 0, 2, 2}, // 2 after the wrap
        {1, 3, 3, 3},
    };
    for (const auto& c : cases) {
        TkgRecord record = tkgRecord({});
        for (std::size_t k = 0; k < c.entriesWritten; ++k)
            record.entries.emplace_back().ObjID = static_cast<std::uint16_t>(k + 1);
        record.firstIndex = c.first;
        record.lastIndex = c.last;
        M_ORJ_List model;
        treat(model, record);
        ASSERT_EQ(model.size(), 1u);
        ASSERT_EQ(model[0].RecPeriods.size(), 1u);
        EXPECT_EQ(model[0].RecPeriods[0].valueBlockCount(), c.blocks);
    }
}

TEST(Treat7403, EntriesPastTheBodyAreRefusedBeforeAnythingIsMerged) {
    for (const std::uint8_t direction : {std::uint8_t{0}, std::uint8_t{1}}) {
        TkgRecord record = tkgRecord({1, 2, 3}, direction);
        record.lastIndex = 4; // one more than written
        M_ORJ_List model;
        try {
            treat(model, record);
            ADD_FAILURE() << "no error";
        } catch (const EReportFormatError& error) {
            EXPECT_TRUE(error.message().contains(
                QStringLiteral("4 элементов по %1 байт").arg(direction == 0 ? 36 : 20)))
                << error.message().toStdString();
        }
        EXPECT_TRUE(model.empty());
    }
    M_ORJ_List model;
    EXPECT_THROW(treatBytes(model, QByteArray(35, '\0')), EReportFormatError);
    // Bytes after the last entry are no fault.
    treatBytes(model, encodeTkgRecordBody(tkgRecord({1})) + QByteArray(7, '\0'));
    EXPECT_EQ(model.size(), 1u);
}

TEST(Treat7403, DatesAndTimesThatDoNotExist) {
    const struct {
        const char* name;
        std::function<void(TkgRecord&)> spoil;
        const char* valueNamed;
    } cases[] = {
        {"job month 13",
         [](TkgRecord& r) {
             r.jobDate = {2026, 13, 1};
         },
         "13"},
        {"job year 0",
         [](TkgRecord& r) {
             r.jobDate = {0, 1, 1};
         },
         "год 0"},
        {"day 31 in November",
         [](TkgRecord& r) {
             r.RecDate = {2026, 11, 31};
         },
         "31"},
        {"29 February of 2026",
         [](TkgRecord& r) {
             r.RecDate = {2026, 2, 29};
         },
         "29"},
        {"month 0",
         [](TkgRecord& r) {
             r.RecDate = {2026, 0, 5};
         },
         "месяц 0"},
        {"start hour 24",
         [](TkgRecord& r) {
             r.StartRecTime = {24, 0};
         },
         "24"},
        {"output start hour 24",
         [](TkgRecord& r) {
             r.StrOutTime = {24, 0};
         },
         "24"},
        {"end hour 25",
         [](TkgRecord& r) {
             r.EndRecTime = {25, 0};
         },
         "25"},
        {"minute 60",
         [](TkgRecord& r) {
             r.EndOutTime = {8, 60};
         },
         "60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TkgRecord record = tkgRecord({1});
        c.spoil(record);
        M_ORJ_List model;
        try {
            treat(model, record);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.valueNamed)))
                << error.message().toStdString();
        }
    }
}

TEST(Treat7403, LeapDayAndMidnightEnds) {
    TkgRecord record = tkgRecord({1});
    record.jobDate = {2024, 2, 29};
    record.RecDate = {2000, 2, 29};
    record.EndRecTime = {24, 59};
    record.StrOutTime = {23, 59};
    record.EndOutTime = {24, 0};
    M_ORJ_List model;
    treat(model, record);
    EXPECT_EQ(model[0].Date, encodeDate(2024, 2, 29));
    EXPECT_EQ(model[0].RecPeriods[0].RecDate, encodeDate(2000, 2, 29));
    EXPECT_EQ(model[0].RecPeriods[0].EndRecTime, encodeTime(23, 59));
    EXPECT_EQ(model[0].RecPeriods[0].OGObjects[0].ValueBlocks[0].EndOutTime, encodeTime(23, 59));
}

TEST(FindTkgMnem, FirstMatchOrEmpty) {
    const M_Tkg_Mnem_List list = {
        {3, QStringLiteral("A")}, {7, QStringLiteral("B")}, {7, QStringLiteral("C")}};
    EXPECT_EQ(FindTkgMnem(list, 7), QStringLiteral("B"));
    EXPECT_EQ(FindTkgMnem(list, 3), QStringLiteral("A"));
    EXPECT_EQ(FindTkgMnem(list, 9), QString());
}

} // namespace
} // namespace traxel::test
