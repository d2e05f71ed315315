#include "support/ReportFixture.h"

#include "common/Cp1251.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "report/MnemonicFile.h"
#include "report/ReportReader.h"

#include <QBuffer>
#include <QFile>
#include <memory>

namespace traxel::test {

namespace {

TDateTime expectedDate(const RawDate& d) {
    return encodeDate(d.year, d.month, d.day);
}

TDateTime expectedTime(const RawTime& t, bool isEnd) {
    return isEnd && t.hour == 24 ? encodeTime(23, 59) : encodeTime(t.hour, t.minute);
}

float expectedTraffic(const TkgEntry& entry, bool cocc) {
    const std::optional<RawTraffic>& raw = cocc ? entry.rawCOCC : entry.rawOCC;
    if (raw) {
        ADD_FAILURE() << "modelMatches does not work out raw traffic codes";
        return 0;
    }
    return storedTraffic(cocc ? entry.COCC : entry.OCC);
}

// First-match search by linear scan, as the reader's contract states it.
template <class List, class Pred> auto* firstMatch(List& list, Pred pred) {
    for (auto& item : list)
        if (pred(item))
            return &item;
    return static_cast<std::remove_reference_t<decltype(*list.begin())>*>(nullptr);
}

struct ExpectedObject {
    std::int32_t id;
    std::vector<M_OG_Value_Block> og;   // outgoing objects
    std::vector<M_INC_Value_Block> inc; // incoming objects
};

struct ExpectedPeriod {
    TDateTime date, start, end;
    std::vector<ExpectedObject> og, inc;
};

struct ExpectedJob {
    std::int32_t seq;
    TDateTime date;
    QString mstid;
    std::vector<ExpectedPeriod> periods;
};

std::vector<ExpectedJob> expectedModel(const ReportPlan& plan) {
    std::vector<ExpectedJob> jobs;
    for (const JobPlan& job : plan.jobs) {
        const TDateTime jobDate = expectedDate(job.date);
        ExpectedJob* j = firstMatch(
            jobs, [&](const ExpectedJob& x) { return x.seq == job.SeqNbr && x.date == jobDate; });
        if (!j) {
            QByteArray id = job.MSTID.left(3);
            id.append(3 - id.size(), '\0');
            id.replace('\0', ' ');
            jobs.push_back({job.SeqNbr, jobDate, fromCp1251(id), {}});
            j = &jobs.back();
        }
        for (const RecPeriodPlan& period : job.periods) {
            const TDateTime d = expectedDate(period.date);
            const TDateTime s = expectedTime(period.start, false);
            const TDateTime e = expectedTime(period.end, true);
            ExpectedPeriod* p = firstMatch(j->periods, [&](const ExpectedPeriod& x) {
                return x.date == d && x.start == s && x.end == e;
            });
            if (!p) {
                j->periods.push_back({d, s, e, {}, {}});
                p = &j->periods.back();
            }
            for (const OutputPeriodPlan& output : period.outputs) {
                M_Value_Block times;
                times.StrOutTime = expectedTime(output.start, false);
                times.EndOutTime = expectedTime(output.end, true);
                for (const bool outgoing : {true, false}) {
                    auto& objects = outgoing ? p->og : p->inc;
                    for (const TkgEntry& entry : outgoing ? output.og : output.inc) {
                        ExpectedObject* o = firstMatch(
                            objects, [&](const ExpectedObject& x) { return x.id == entry.ObjID; });
                        if (!o) {
                            objects.push_back({entry.ObjID, {}, {}});
                            o = &objects.back();
                        }
                        if (outgoing) {
                            M_OG_Value_Block b;
                            static_cast<M_Value_Block&>(b) = times;
                            b.AVLB = entry.AVLB;
                            b.OCC = expectedTraffic(entry, false);
                            b.COCC = expectedTraffic(entry, true);
                            b.SEIZ = static_cast<std::int32_t>(entry.SEIZ);
                            b.ANSW = static_cast<std::int32_t>(entry.ANSW);
                            b.THRSW = static_cast<std::int32_t>(entry.THRSW);
                            b.CALLATT = static_cast<std::int32_t>(entry.CALLATT);
                            b.CONG = static_cast<std::int32_t>(entry.CONG);
                            b.OFFDATG = static_cast<std::int32_t>(entry.OFFDATG);
                            o->og.push_back(b);
                        } else {
                            M_INC_Value_Block b;
                            static_cast<M_Value_Block&>(b) = times;
                            b.AVLB = entry.AVLB;
                            b.OCC = expectedTraffic(entry, false);
                            b.COCC = expectedTraffic(entry, true);
                            b.SEIZ = static_cast<std::int32_t>(entry.SEIZ);
                            b.ANSW = static_cast<std::int32_t>(entry.ANSW);
                            o->inc.push_back(b);
                        }
                    }
                }
            }
        }
    }
    return jobs;
}

QString blockDifference(const M_Value_Block& a, const M_Value_Block& b) {
    if (a.StrOutTime != b.StrOutTime || a.EndOutTime != b.EndOutTime)
        return QStringLiteral("output period %1-%2, expected %3-%4")
            .arg(toHourMinute(a.StrOutTime), toHourMinute(a.EndOutTime), toHourMinute(b.StrOutTime),
                 toHourMinute(b.EndOutTime));
    return {};
}

#define TRAXEL_FIELD(name)                                                                         \
    if (got.name != want.name)                                                                     \
        return QStringLiteral(#name " is %1, expected %2").arg(got.name).arg(want.name);

QString difference(const M_OG_Value_Block& got, const M_OG_Value_Block& want) {
    if (QString d = blockDifference(got, want); !d.isEmpty())
        return d;
    TRAXEL_FIELD(AVLB)
    TRAXEL_FIELD(OCC)
    TRAXEL_FIELD(COCC)
    TRAXEL_FIELD(SEIZ)
    TRAXEL_FIELD(ANSW)
    TRAXEL_FIELD(THRSW)
    TRAXEL_FIELD(CALLATT)
    TRAXEL_FIELD(CONG)
    TRAXEL_FIELD(OFFDATG)
    return {};
}

QString difference(const M_INC_Value_Block& got, const M_INC_Value_Block& want) {
    if (QString d = blockDifference(got, want); !d.isEmpty())
        return d;
    TRAXEL_FIELD(AVLB)
    TRAXEL_FIELD(OCC)
    TRAXEL_FIELD(COCC)
    TRAXEL_FIELD(SEIZ)
    TRAXEL_FIELD(ANSW)
    return {};
}

#undef TRAXEL_FIELD

template <class Block>
QString objectsDifference(const M_Object_List<Block>& got, const std::vector<ExpectedObject>& want,
                          std::vector<Block> ExpectedObject::*blocks, const QString& where) {
    if (got.size() != want.size())
        return where + QStringLiteral(": %1 objects, expected %2").arg(got.size()).arg(want.size());
    for (std::size_t o = 0; o < want.size(); ++o) {
        const QString at = where + QStringLiteral(" object %1").arg(o);
        if (got[o].ObjID != want[o].id)
            return at + QStringLiteral(": ObjID %1, expected %2").arg(got[o].ObjID).arg(want[o].id);
        const auto& gotBlocks = got[o].ValueBlocks;
        const auto& wantBlocks = want[o].*blocks;
        if (gotBlocks.size() != wantBlocks.size())
            return at + QStringLiteral(": %1 value blocks, expected %2")
                            .arg(gotBlocks.size())
                            .arg(wantBlocks.size());
        for (std::size_t b = 0; b < wantBlocks.size(); ++b)
            if (QString d = difference(gotBlocks[b], wantBlocks[b]); !d.isEmpty())
                return at + QStringLiteral(" block %1: ").arg(b) + d;
    }
    return {};
}

} // namespace

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": "
                      << file.errorString().toStdString();
}

void writeReport(const QString& path, const ReportPlan& plan, const ReportLayout& layout) {
    writeFile(path, buildReport(plan, layout));
}

void writeReport(const QString& path, const std::vector<RawRecord>& records,
                 const ReportLayout& layout) {
    writeFile(path, layoutReport(records, layout));
}

void writeMnemonicFile(const QString& path, const std::vector<MnemonicEntry>& entries) {
    writeFile(path, buildMnemonicFile(entries));
}

void writeMnemonicFile(const QString& path, const MnemonicFilePlan& plan) {
    writeFile(path, buildMnemonicFile(plan));
}

M_ORJ_List decodeReport(const QByteArray& bytes) {
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    RecordBuffer buffer(reportBlockSize);
    M_ORJ_List model;
    SilentProgress progress;
    ReadReportFile(device, buffer, model, progress);
    return model;
}

M_Tkg_Mnem_List decodeMnemonics(const QByteArray& bytes) {
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    M_Tkg_Mnem_List list;
    SilentProgress progress;
    ReadTkgMnemTable(device, list, progress);
    return list;
}

float storedTraffic(double value) {
    const RawTraffic raw = encodeTraffic(value);
    const int tens = raw.lo >> 4 == 0xA ? 0 : raw.lo >> 4;
    const int units = (raw.lo & 0xF) == 0xA ? 0 : raw.lo & 0xF;
    return static_cast<float>(raw.whole + (tens * 10 + units) * 0.01);
}

::testing::AssertionResult modelMatches(const M_ORJ_List& model, const ReportPlan& plan) {
    const std::vector<ExpectedJob> want = expectedModel(plan);
    auto fail = [](const QString& text) {
        return ::testing::AssertionFailure() << text.toStdString();
    };
    if (model.size() != want.size())
        return fail(QStringLiteral("%1 jobs, expected %2").arg(model.size()).arg(want.size()));
    for (std::size_t j = 0; j < want.size(); ++j) {
        const M_ORJ& job = model[j];
        const ExpectedJob& w = want[j];
        const QString at = QStringLiteral("job %1").arg(j);
        if (job.SeqNbr != w.seq || job.Date != w.date || job.MSTID != w.mstid)
            return fail(at + QStringLiteral(": SeqNbr %1 date %2 MSTID '%3', expected %4 %5 '%6'")
                                 .arg(job.SeqNbr)
                                 .arg(toStoredDate(job.Date), job.MSTID)
                                 .arg(w.seq)
                                 .arg(toStoredDate(w.date), w.mstid));
        if (job.RecPeriods.size() != w.periods.size())
            return fail(at + QStringLiteral(": %1 recording periods, expected %2")
                                 .arg(job.RecPeriods.size())
                                 .arg(w.periods.size()));
        for (std::size_t p = 0; p < w.periods.size(); ++p) {
            const M_Record_Period& period = job.RecPeriods[p];
            const ExpectedPeriod& wp = w.periods[p];
            const QString pat = at + QStringLiteral(" period %1").arg(p);
            if (period.RecDate != wp.date || period.StartRecTime != wp.start ||
                period.EndRecTime != wp.end)
                return fail(pat + QStringLiteral(": %1 %2-%3, expected %4 %5-%6")
                                      .arg(toStoredDate(period.RecDate),
                                           toHourMinute(period.StartRecTime),
                                           toHourMinute(period.EndRecTime), toStoredDate(wp.date),
                                           toHourMinute(wp.start), toHourMinute(wp.end)));
            if (QString d = objectsDifference(period.OGObjects, wp.og, &ExpectedObject::og,
                                              pat + QStringLiteral(" OG"));
                !d.isEmpty())
                return fail(d);
            if (QString d = objectsDifference(period.INCObjects, wp.inc, &ExpectedObject::inc,
                                              pat + QStringLiteral(" INC"));
                !d.isEmpty())
                return fail(d);
        }
    }
    return ::testing::AssertionSuccess();
}

ReportPlan sampleReportPlan() {
    ReportPlan plan;
    JobPlan job{12, {2026, 12, 1}, "MSK", {}};
    std::uint32_t n = 1;
    for (const std::uint8_t day : {std::uint8_t{1}, std::uint8_t{2}}) {
        RecPeriodPlan period{{2026, 12, day}, {0, 0}, {24, 0}, {}};
        for (int q = 0; q < 4; ++q) {
            const int from = 8 * 60 + 15 * q, to = from + 15;
            OutputPeriodPlan output{
                {static_cast<std::uint8_t>(from / 60), static_cast<std::uint8_t>(from % 60)},
                {static_cast<std::uint8_t>(to / 60), static_cast<std::uint8_t>(to % 60)},
                {},
                {}};
            auto entry = [&](std::uint16_t id, bool outgoing) {
                const std::uint32_t k = n++;
                TkgEntry e;
                e.ObjID = id;
                e.AVLB = static_cast<std::uint16_t>(30 + id % 7);
                e.OCC = 10 + k * 0.37;
                e.COCC = 8 + k * 0.29;
                e.SEIZ = 100 + k;
                e.ANSW = 80 + k;
                if (outgoing) {
                    e.THRSW = 90 + k;
                    e.CALLATT = 120 + k;
                    e.CONG = k % 5;
                    e.OFFDATG = k % 3;
                }
                return e;
            };
            output.og = {entry(101, true), entry(102, true), entry(301, true)};
            output.inc = {entry(201, false), entry(301, false)};
            period.outputs.push_back(output);
        }
        job.periods.push_back(period);
    }
    plan.jobs.push_back(job);
    return plan;
}

std::vector<MnemonicEntry> sampleMnemonics() {
    return {{101, QStringLiteral("MSK-PUSH-01"), {}},
            {102, QStringLiteral("MSK-PUSH-02"), {}},
            {201, QStringLiteral("МСК-ВХ-01"), {}},
            {301, QStringLiteral("MSK-BW-01"), {}}};
}

ReportPlan manyGroupsPlan(int trunkGroups) {
    OutputPeriodPlan output{{8, 0}, {8, 15}, {}, {}};
    for (int id = 1; id <= trunkGroups; ++id) {
        TkgEntry entry;
        entry.ObjID = static_cast<std::uint16_t>(id);
        entry.AVLB = 30;
        entry.SEIZ = static_cast<std::uint32_t>(id);
        output.og.push_back(entry);
    }
    JobPlan job;
    job.SeqNbr = 100;
    job.date = {2026, 12, 1};
    job.periods.push_back({{2026, 12, 1}, {8, 0}, {9, 0}, {output}});
    ReportPlan plan;
    plan.jobs.push_back(job);
    return plan;
}

std::vector<MnemonicEntry> firstNames(int named) {
    std::vector<MnemonicEntry> names;
    for (int id = 1; id <= named; ++id)
        names.push_back({static_cast<std::uint16_t>(id), QStringLiteral("ТГ-%1").arg(id), {}});
    return names;
}

} // namespace traxel::test
