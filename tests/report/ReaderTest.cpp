#include "ReportFiles.h"
#include "common/Errors.h"
#include "report/ReportGenerator.h"
#include "report/ReportReader.h"
#include "support/RecordingProgress.h"
#include "support/ReportFixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace traxel::test {
namespace {

struct ReadResult {
    M_ORJ_List model;
    RecordBuffer buffer = RecordBuffer(reportBlockSize);
    RecordingProgress progress;
};

void readInto(ReadResult& result, const QByteArray& bytes) {
    QBuffer device;
    device.setData(bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    ReadReportFile(device, result.buffer, result.model, result.progress);
}

// The ids of the outgoing objects of the first period of the first job.
std::vector<int> ogIds(const M_ORJ_List& model) {
    std::vector<int> ids;
    if (model.empty() || model.front().RecPeriods.empty())
        return ids;
    for (const auto& object : model.front().RecPeriods.front().OGObjects)
        ids.push_back(object.ObjID);
    return ids;
}

// The same report read back whatever way its records are laid into blocks.
TEST(ReportReader, ReadsTheSameModelWhateverTheBlockLayout) {
    ReportPlan plan = sampleReportPlan();
    plan.maxEntriesPerRecord = 2;
    const auto layout = [](int maxData, bool split, std::set<int> fresh, QByteArray tail) {
        ReportLayout l;
        l.maxDataPerBlock = maxData;
        l.splitBodies = split;
        l.newBlockBefore = std::move(fresh);
        l.tail = std::move(tail);
        return l;
    };
    const struct {
        const char* name;
        ReportLayout layout;
    } cases[] = {
        {"blocks filled up", {}},
        {"short blocks, many continuations", layout(150, true, {}, {})},
        {"tiny blocks", layout(80, true, {}, {})},
        {"records never split", layout(300, false, {}, {})},
        {"fresh blocks", layout(2042, true, {1, 2, 5, 9}, {})},
        {"tail after the last block", layout(2042, true, {}, QByteArray(700, '\x55'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = buildReport(plan, c.layout);
        EXPECT_TRUE(modelMatches(decodeReport(bytes), plan));
    }
}

TEST(ReportReader, LargeReportFromDisk) {
    ReportPlan plan;
    JobPlan job{3, {2026, 11, 30}, "ABC", {}};
    for (std::uint8_t day = 1; day <= 3; ++day) {
        RecPeriodPlan period{{2026, 12, day}, {0, 0}, {24, 0}, {}};
        for (int q = 0; q < 96; ++q) {
            OutputPeriodPlan output{
                {static_cast<std::uint8_t>(q / 4), static_cast<std::uint8_t>(q % 4 * 15)},
                {static_cast<std::uint8_t>((q + 1) / 4),
                 static_cast<std::uint8_t>((q + 1) % 4 * 15)},
                {},
                {}};
            for (std::uint16_t id = 1; id <= 40; ++id) {
                TkgEntry entry;
                entry.ObjID = id;
                entry.AVLB = 30;
                entry.OCC = q + id * 0.01;
                entry.SEIZ = id * 1000u;
                if (id % 3 != 1)
                    output.og.push_back(entry);
                if (id % 3 != 2)
                    output.inc.push_back(entry);
            }
            period.outputs.push_back(output);
        }
        job.periods.push_back(period);
    }
    plan.jobs.push_back(job);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.mea"));
    writeReport(path, plan);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RecordBuffer buffer(reportBlockSize);
    M_ORJ_List model;
    RecordingProgress progress;
    ReadReportFile(file, buffer, model, progress);
    EXPECT_TRUE(modelMatches(model, plan));
    EXPECT_EQ(progress.range(), file.size() / reportBlockSize);
    EXPECT_EQ(progress.maxPosition(), progress.range());
}

// Recording periods of megabytes of blocks each (the later ones laid out for as many as
// the first), and one recording period that goes on over several days, so that its lists
// outgrow the output periods its times hold.
TEST(ReportReader, LargeRecordingPeriodsReadBackAsWritten) {
    struct Case {
        const char* name;
        int trunkGroups;
        int days;
        bool oneRecordingPeriod;
    };
    for (const Case& c : {Case{"a day a period", 300, 3, false}, Case{"one period", 30, 3, true}}) {
        SCOPED_TRACE(c.name);
        ReportGeneratorOptions options;
        options.trunkGroups = c.trunkGroups;
        options.days = c.days;
        options.everyGroupBothway = true;
        options.oneRecordingPeriod = c.oneRecordingPeriod;
        const ReportPlan plan = generateReport(options).report;
        EXPECT_TRUE(modelMatches(decodeReport(buildReport(plan)), plan));
    }
}

// A report whose records of several recording periods are taken in turn, each record's
// period named like the one before but for one field (the job, the date or the end): day
// 1, its morning, day 2; day 2 and day 1 of the other job.
struct PeriodsInTurn {
    ReportPlan plan;
    QByteArray bytes;
};

PeriodsInTurn periodsInTurn() {
    ReportPlan plan = sampleReportPlan();
    JobPlan other = plan.jobs[0];
    other.SeqNbr = 13;
    std::swap(other.periods[0], other.periods[1]);
    plan.jobs.push_back(other);
    RecPeriodPlan morning = plan.jobs[0].periods[0];
    morning.end = {12, 0};
    plan.jobs[0].periods.insert(plan.jobs[0].periods.begin() + 1, morning);

    std::vector<QByteArray> names;
    std::vector<std::vector<RawRecord>> byPeriod;
    for (const RawRecord& record : reportRecords(plan)) {
        const QByteArray name = record.body.mid(8, 14);
        const auto at = std::find(names.begin(), names.end(), name);
        if (at == names.end()) {
            names.push_back(name);
            byPeriod.emplace_back();
        }
        byPeriod[static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                          names.begin())]
            .push_back(record);
    }
    EXPECT_EQ(byPeriod.size(), 5u);
    std::vector<RawRecord> inTurn;
    for (std::size_t k = 0; inTurn.size() < reportRecords(plan).size(); ++k)
        for (const auto& records : byPeriod)
            if (k < records.size())
                inTurn.push_back(records[k]);
    return {plan, layoutReport(inTurn, {})};
}

// Records of periods taken in turn still go each into their own period.
TEST(ReportReader, RecordsOfPeriodsTakenInTurnGoToTheirOwnPeriods) {
    const PeriodsInTurn report = periodsInTurn();
    EXPECT_TRUE(modelMatches(decodeReport(report.bytes), report.plan));
}

template <class Block>
void copyObjects(const M_Object_List<Block>& from, M_Object_List<Block>& to) {
    for (const auto& object : from)
        for (const Block& block : object.ValueBlocks)
            to.findOrAdd(object.ObjID).ValueBlocks.push_back(block);
}

// Read period by period, each period is handed over once, whole, in the order of the
// model, however its records are spread over the file, and released after; the survey
// leaves the periods without trunk groups.
TEST(ReportPeriodReader, HandsOverEachPeriodWholeInTheOrderOfTheModel) {
    const PeriodsInTurn report = periodsInTurn();
    QBuffer device;
    device.setData(report.bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    RecordBuffer buffer(reportBlockSize);
    RecordingProgress progress;
    M_ORJ_List model;
    ReportPeriodReader reader(device, buffer);
    EXPECT_EQ(reader.survey(model, progress), 0);
    std::vector<const M_Record_Period*> modelOrder;
    for (const M_ORJ& job : model)
        for (const M_Record_Period& period : job.RecPeriods) {
            EXPECT_EQ(period.valueBlockCount(), 0u);
            modelOrder.push_back(&period);
        }
    ASSERT_EQ(modelOrder.size(), 5u);
    EXPECT_EQ(reader.valueBlockCount(model[0]), 3u * 4u * 5u);
    EXPECT_EQ(reader.valueBlockCount(model[1]), 2u * 4u * 5u);

    // What is handed over, gathered into a model of its own.
    M_ORJ_List handed;
    std::vector<const M_Record_Period*> handedOrder;
    reader.decode([&](const M_ORJ& job, const M_Record_Period& period) {
        handedOrder.push_back(&period);
        M_ORJ* copy = handed.find({job.SeqNbr, job.Date});
        if (!copy) {
            auto made = std::make_unique<M_ORJ>();
            made->SeqNbr = job.SeqNbr;
            made->Date = job.Date;
            made->MSTID = job.MSTID;
            copy = &handed.add({job.SeqNbr, job.Date}, std::move(made));
        }
        auto periodCopy = std::make_unique<M_Record_Period>();
        periodCopy->RecDate = period.RecDate;
        periodCopy->StartRecTime = period.StartRecTime;
        periodCopy->EndRecTime = period.EndRecTime;
        copyObjects(period.OGObjects, periodCopy->OGObjects);
        copyObjects(period.INCObjects, periodCopy->INCObjects);
        copy->RecPeriods.add({period.RecDate, period.StartRecTime, period.EndRecTime},
                             std::move(periodCopy));
    });
    EXPECT_EQ(handedOrder, modelOrder);
    EXPECT_TRUE(modelMatches(handed, report.plan));
    for (const M_ORJ& job : model)
        for (const M_Record_Period& period : job.RecPeriods)
            EXPECT_TRUE(period.OGObjects.empty() && period.INCObjects.empty());
}

TEST(ReportReader, FilesTooShortForABlock) {
    for (int size = 0; size < 2048; size = size < 8 ? size + 1 : size * 2 + 1) {
        SCOPED_TRACE(size);
        QByteArray bytes = rawBlock(filler(40), {}, size);
        ReadResult result;
        if (size < 6) {
            EXPECT_THROW(readInto(result, bytes), EReadError);
            continue;
        }
        readInto(result, bytes);
        EXPECT_TRUE(result.model.empty());
        EXPECT_EQ(result.progress.range(), 0);
    }
}

TEST(ReportReader, RecordEndingAtTheDataEndMovesToTheNextBlock) {
    // Block 0's data is one record that fills it exactly; block 1 starts with a record.
    const QByteArray first = filler(300);
    const QByteArray bytes = block({first}) + block({tkgRecordBytes(tkgRecord({17, 18}))});
    ReadResult result;
    readInto(result, bytes);
    EXPECT_EQ(ogIds(result.model), (std::vector<int>{17, 18}));
}

TEST(ReportReader, RecordSplitAcrossABlockBoundaryIsRejoined) {
    const QByteArray split = tkgRecordBytes(tkgRecord({21, 22, 23}));
    const QByteArray after = tkgRecordBytes(tkgRecord({24}));
    for (const int firstPart : {4, 5, 40, 41, static_cast<int>(split.size()) - 1}) {
        SCOPED_TRACE(firstPart);
        const QByteArray bytes = block({filler(100), split.left(firstPart)}) +
                                 block({fragment(split.mid(firstPart)), after});
        ReadResult result;
        readInto(result, bytes);
        EXPECT_EQ(ogIds(result.model), (std::vector<int>{21, 22, 23, 24}));
        const auto& object = result.model.front().RecPeriods.front().OGObjects[2];
        EXPECT_EQ(object.ValueBlocks.at(0).SEIZ, 230);
    }
}

TEST(ReportReader, FragmentFillingItsBlockIsFollowedByTheNextBlock) {
    // Block 1 holds nothing but the end of the split record; block 2 goes on with more.
    const QByteArray split = tkgRecordBytes(tkgRecord({31, 32}));
    const QByteArray bytes = block({split.left(50)}) + block({fragment(split.mid(50))}) +
                             block({tkgRecordBytes(tkgRecord({33}))}) +
                             block({tkgRecordBytes(tkgRecord({34}))});
    ReadResult result;
    readInto(result, bytes);
    EXPECT_EQ(ogIds(result.model), (std::vector<int>{31, 32, 33, 34}));
}

TEST(ReportReader, ContinuationIsReadFromTheIncompleteTail) {
    const QByteArray split = tkgRecordBytes(tkgRecord({41, 42}));
    QByteArray bytes = block({split.left(60)}) + block({fragment(split.mid(60))});
    bytes.truncate(2048 + 6 + 2 + split.size() - 60);
    ReadResult result;
    readInto(result, bytes);
    EXPECT_EQ(ogIds(result.model), (std::vector<int>{41, 42}));
    EXPECT_EQ(result.progress.range(), 1);
}

TEST(ReportReader, NothingPastTheLastBlockOrItsDataIsRead) {
    // Block 0 says its data is the first record only; the bytes behind it and the tail
    // would fail if they were read as records.
    const QByteArray first = tkgRecordBytes(tkgRecord({51}));
    QByteArray bytes = block({first, filler(4)}, static_cast<std::uint16_t>(first.size()));
    bytes += block({filler(2)});
    bytes.truncate(2048 + 100);
    ReadResult result;
    readInto(result, bytes);
    EXPECT_EQ(ogIds(result.model), (std::vector<int>{51}));
}

TEST(ReportReader, BufferIsReplacedOnlyByLongerBodies) {
    const struct {
        std::vector<int> bodies;
        std::size_t bufferSize;
        bool sameBuffer;
    } cases[] = {
        {{100, 2000, 2048}, 2048, true},
        {{3000}, 3000, false},
        {{3000, 2500}, 2500, false},
        {{3000, 2500, 2000}, 2500, false},
    };
    for (const auto& c : cases) {
        std::vector<RawRecord> records;
        for (const int body : c.bodies)
            records.push_back({7404, QByteArray(body, 'b'), {}});
        ReadResult result;
        const unsigned char* before = result.buffer.data();
        readInto(result, layoutReport(records));
        EXPECT_EQ(result.buffer.size(), c.bufferSize);
        if (c.sameBuffer) { // a replaced buffer may come back at the old address
            EXPECT_EQ(result.buffer.data(), before);
        }
    }
}

TEST(ReportReader, OtherRecordTypesLeaveTheModelAlone) {
    const ReportPlan plan = sampleReportPlan();
    std::vector<RawRecord> records;
    for (const RawRecord& record : reportRecords(plan)) {
        records.push_back({7404, QByteArray(33, '\0'), {}});
        records.push_back(record);
        records.push_back({7402, encodeTkgRecordBody(tkgRecord({999})), {}});
    }
    EXPECT_TRUE(modelMatches(decodeReport(layoutReport(records)), plan));
}

TEST(ReportReader, DrivesTheProgressWindow) {
    // Record A ends in block 0, B fills block 0, C is split into block 2, D follows it.
    const QByteArray c = tkgRecordBytes(tkgRecord({3}));
    const QByteArray bytes = block({filler(50), filler(60)}) + block({filler(20), c.left(30)}) +
                             block({fragment(c.mid(30)), filler(10)});
    ReadResult result;
    readInto(result, bytes);
    using E = RecordingProgress::Event;
    std::vector<std::pair<E::Kind, int>> seen;
    for (const E& e : result.progress.events())
        seen.emplace_back(e.kind, e.value);
    const std::vector<std::pair<E::Kind, int>> expected = {
        {E::Range, 3},    {E::Position, 0}, {E::Text, 0},     {E::Show, 0},    {E::Position, 1},
        {E::Position, 2}, {E::Position, 2}, {E::Position, 3}, {E::Position, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(result.progress.texts(),
              QStringList{QStringLiteral("Обрабатывается файл измерений...")});
    EXPECT_TRUE(result.progress.shown());
}

// A report cut off inside a block: the whole blocks are read, the rest is counted.
TEST(ReportReader, TellsHowManyTrailingBytesWereNotRead) {
    const QByteArray whole =
        block({tkgRecordBytes(tkgRecord({1}))}) + block({tkgRecordBytes(tkgRecord({2}))});
    for (const int cut : {0, 1, 2047}) {
        SCOPED_TRACE(cut);
        QBuffer device;
        device.setData(whole.left(whole.size() - cut));
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ReadResult result;
        const qint64 unread = ReadReportFile(device, result.buffer, result.model, result.progress);
        EXPECT_EQ(unread, cut == 0 ? 0 : reportBlockSize - cut);
        const std::vector<int> expected = cut == 0 ? std::vector<int>{1, 2} : std::vector<int>{1};
        EXPECT_EQ(ogIds(result.model), expected);
    }
}

// A report cut off where the last whole block's record goes on: the records before it are
// read, and so is that one when its continuation made it into the file.
TEST(ReportReader, ACutInAContinuedRecordReadsTheWholeRecords) {
    const QByteArray first = tkgRecordBytes(tkgRecord({1}));
    const QByteArray rec = tkgRecordBytes(tkgRecord({2, 3}));
    const QByteArray whole =
        block({first, rec.left(40)}) + block({fragment(rec.mid(40)), filler(10)});
    const qint64 recordStart = 6 + first.size();
    const qint64 continuationEnd = 2048 + 6 + 2 + (rec.size() - 40);
    const struct {
        const char* name;
        qint64 size;
        qint64 unread;
        std::vector<int> ids;
    } cases[] = {
        {"at the block's end", 2048, 2048 - recordStart, {1}},
        {"in the next block's header", 2048 + 5, 2048 + 5 - recordStart, {1}},
        {"in the continuation", continuationEnd - 1, continuationEnd - 1 - recordStart, {1}},
        {"after the continuation", continuationEnd + 3, 3, {1, 2, 3}},
        {"none", whole.size(), 0, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer device;
        device.setData(whole.left(c.size));
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ReadResult result;
        EXPECT_EQ(ReadReportFile(device, result.buffer, result.model, result.progress), c.unread);
        EXPECT_EQ(ogIds(result.model), c.ids);
    }
}

TEST(ReportReader, RecordLengthOfFourOrLess) {
    for (const std::uint16_t length : {std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{4}}) {
        QByteArray bad = filler(10);
        bad[0] = static_cast<char>(length);
        ReadResult result;
        try {
            readInto(result, block({tkgRecordBytes(tkgRecord({1})), bad, filler(10)}));
            ADD_FAILURE() << "no error for length " << length;
        } catch (const ERecordLengthError& error) {
            EXPECT_EQ(
                error.message(),
                QStringLiteral("Такого быть не может nRepLength <=4. TfrmMain::miFileNewClick. \n"
                               "            Обратитесь к разработчику"));
            EXPECT_EQ(ERecordLengthError::caption(), QStringLiteral("Фигня какая-то !!!!"));
        }
        EXPECT_EQ(ogIds(result.model), std::vector<int>{1}); // what came before stays
    }
}

TEST(ReportReader, MalformedFilesAreRefused) {
    const QByteArray rec = tkgRecordBytes(tkgRecord({1, 2}));
    QByteArray wrongFragment = fragment(rec.mid(40));
    wrongFragment[0] = static_cast<char>(wrongFragment[0] + 1);
    const QByteArray longRecord = recordBytes({7404, QByteArray(4100, 'x'), {}});
    const struct {
        const char* name;
        QByteArray bytes;
        const char* textPart; // empty: EReadError
    } cases[] = {
        {"fragment of the wrong length", block({rec.left(40)}) + block({wrongFragment}),
         "продолжение записи (смещение 6) в блоке 1"},
        {"fragment beyond its block's data",
         block({rec.left(40)}) + block({fragment(rec.mid(40))}, 10),
         "длина данных блока 1 равна 10 байт, продолжение записи (смещение 6)"},
        {"body longer than two blocks",
         block({longRecord.left(2042)}) + block({fragment(longRecord.mid(2042, 2040))}),
         "не помещается в два блока"},
        {"fewer than 4 stray bytes", block({rec, QByteArray(3, '\0')}) + block({rec}),
         "осталось 3 байт"},
        {"data length beyond the block", block({rec}, 2043), "длина данных блока 0"},
    };
    for (const auto& c : cases)
        for (const bool byPeriod : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(byPeriod ? "surveyed" : "read whole");
            ReadResult result;
            try {
                if (byPeriod) {
                    QBuffer device;
                    device.setData(c.bytes);
                    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
                    ReportPeriodReader(device, result.buffer).survey(result.model, result.progress);
                } else {
                    readInto(result, c.bytes);
                }
                ADD_FAILURE() << "no error";
            } catch (const EReadError& error) {
                EXPECT_STREQ(c.textPart, "") << error.message().toStdString();
                EXPECT_EQ(error.message(), QStringLiteral("Ощибка чтения из файла"));
            } catch (const EReportFormatError& error) {
                EXPECT_NE(std::string(c.textPart), "");
                EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.textPart)))
                    << error.message().toStdString();
            }
        }
}

} // namespace
} // namespace traxel::test
