#include "graphs/GraphLoad.h"

#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"
#include "store/TrunkGroupEntries.h"

#include <unordered_map>

namespace traxel {

namespace {

QString memoryEntryText(const M_Tkg_Mnem_List& names, std::int32_t id, bool incoming) {
    if (names.empty())
        return QString::number(id) + QChar(u' ') + directionMark(incoming);
    return FindTkgMnem(names, id) + directionMark(incoming);
}

GraphCounters countersOf(const CounterRow& r) {
    return {r.AVLB, r.OCC, r.COCC, r.SEIZ, r.ANSW, r.THRSW, r.CALLATT, r.CONG, r.OFFDATG};
}
// A report's counters are 32 bits wide.
PackedCounters countersOf(const M_OG_Value_Block& b) {
    return {b.AVLB, b.OCC, b.COCC, b.SEIZ, b.ANSW, b.THRSW, b.CALLATT, b.CONG, b.OFFDATG};
}
PackedCounters countersOf(const M_INC_Value_Block& b) {
    PackedCounters c;
    c.AVLB = b.AVLB;
    c.OCC = b.OCC;
    c.COCC = b.COCC;
    c.SEIZ = b.SEIZ;
    c.ANSW = b.ANSW;
    return c;
}

// Adds one output period of entry i: its start as well when it is the first output
// period of the trunk group in its recording period.
template <class Counters>
void addOutputPeriod(GraphContent& content, int i, TDateTime date, TDateTime start, TDateTime end,
                     bool first, const Counters& counters) {
    const std::uint32_t row = content.addOutputPeriod(i, counters);
    if (first)
        content.addPoint(i, date + start, row);
    content.addPoint(i, date + end, row);
    if (content.timeStep == 0)
        content.timeStep = end - start;
}

template <class Objects> const Objects& objectsOf(const M_Record_Period& period);
template <> const M_OG_Object_List& objectsOf(const M_Record_Period& period) {
    return period.OGObjects;
}
template <> const M_INC_Object_List& objectsOf(const M_Record_Period& period) {
    return period.INCObjects;
}

// Entries of one direction for every job, in job order; returns for each job the entry
// of each trunk group id.
template <class Objects>
std::vector<std::unordered_map<std::int32_t, int>>
addMemoryEntries(GraphContent& content, const M_ORJ_List& jobs, const M_Tkg_Mnem_List& names,
                 bool incoming, M_My_Palette& palette) {
    std::vector<std::unordered_map<std::int32_t, int>> byJob;
    for (const M_ORJ& job : jobs) {
        const M_Record_Period* widest = nullptr;
        for (const M_Record_Period& period : job.RecPeriods) {
            if (!widest || objectsOf<Objects>(period).size() > objectsOf<Objects>(*widest).size())
                widest = &period;
        }
        auto& entries = byJob.emplace_back();
        if (!widest)
            continue;
        for (const auto& object : objectsOf<Objects>(*widest))
            entries.emplace(object.ObjID,
                            content.addEntry(memoryEntryText(names, object.ObjID, incoming),
                                             incoming, palette));
    }
    return byJob;
}

template <class Objects>
void addMemoryPoints(GraphContent& content, const M_ORJ_List& jobs,
                     const std::vector<std::unordered_map<std::int32_t, int>>& byJob) {
    // The entry of every object in walk order, found once; then room for every entry's
    // output periods, so that the lists never grow by copying.
    std::vector<int> entryOfObject;
    std::vector<std::size_t> rows(content.entries.size(), 0);
    std::vector<std::size_t> starts(content.entries.size(), 0);
    std::size_t j = 0;
    for (const M_ORJ& job : jobs) {
        const auto& entries = byJob[j++];
        for (const M_Record_Period& period : job.RecPeriods) {
            for (const auto& object : objectsOf<Objects>(period)) {
                const auto found = entries.find(object.ObjID);
                const int i = found == entries.end() ? -1 : found->second;
                entryOfObject.push_back(i);
                if (i >= 0 && !object.ValueBlocks.empty()) {
                    rows[static_cast<std::size_t>(i)] += object.ValueBlocks.size();
                    ++starts[static_cast<std::size_t>(i)];
                }
            }
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        content.reserve(static_cast<int>(i), rows[i], starts[i]);
    std::size_t at = 0;
    for (const M_ORJ& job : jobs) {
        for (const M_Record_Period& period : job.RecPeriods) {
            for (const auto& object : objectsOf<Objects>(period)) {
                const int i = entryOfObject[at++];
                if (i < 0)
                    continue; // a trunk group without an entry is not drawn
                bool first = true;
                for (const auto& block : object.ValueBlocks) {
                    addOutputPeriod(content, i, period.RecDate, block.StrOutTime, block.EndOutTime,
                                    first, countersOf(block));
                    first = false;
                }
            }
        }
    }
}

} // namespace

GraphContent loadGraphContent(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                              M_My_Palette& palette) {
    GraphContent content;
    const auto og =
        addMemoryEntries<M_OG_Object_List>(content, ORJList, TkgMnemList, false, palette);
    const auto inc =
        addMemoryEntries<M_INC_Object_List>(content, ORJList, TkgMnemList, true, palette);
    addMemoryPoints<M_OG_Object_List>(content, ORJList, og);
    addMemoryPoints<M_INC_Object_List>(content, ORJList, inc);
    content.finish();
    return content;
}

GraphContent loadGraphContent(TDataModule1& dataModule, int measIdx,
                              const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                              M_My_Palette& palette) {
    GraphContent content;
    const std::vector<TrunkGroupEntry> entries = jobTrunkGroupEntries(
        dataModule, measIdx, idx::ObjectId, TrunkGroupEntryOrder::DirectionsApart);
    // Entry of each Objects row, per direction.
    std::unordered_map<int, int> entryOf[2];
    for (const TrunkGroupEntry& entry : entries) {
        const int i = content.addEntry(chartEntryText(entry), entry.incoming, palette);
        entryOf[entry.incoming ? 1 : 0].emplace(entry.objIdx, i);
    }

    std::size_t at = 0;
    while (at < periods.size() && periods[at].recDate != from)
        ++at;
    const std::size_t firstLoaded = at;
    std::size_t end = at;
    while (end < periods.size() && periods[end].recDate <= to)
        ++end;
    for (; at < end; ++at) {
        if (at == firstLoaded + 1) {
            // Every recording period of a job mostly holds as many output periods as the
            // first one: room for them all, so that the lists never grow by copying.
            const std::size_t left = end - at;
            for (int i = 0; i < content.entryCount(); ++i) {
                const std::size_t rows =
                    content.entries[static_cast<std::size_t>(i)].counters.size();
                if (rows > 0)
                    content.reserve(i, rows * left, left);
            }
        }
        const GraphPeriod& period = periods[at];
        for (int direction = 0; direction < 2; ++direction) {
            const auto& map = entryOf[direction];
            if (map.empty())
                continue;
            int lastObject = 0;
            int lastEntry = -1;
            bool known = false;
            CounterRowReader reader(dataModule.database(), direction == 1);
            reader.readPeriod(period.recPrdIdx, [&](int objIdx, const CounterRow& row) {
                const bool first = !known || objIdx != lastObject;
                if (first) {
                    lastObject = objIdx;
                    known = true;
                    const auto found = map.find(objIdx);
                    lastEntry = found == map.end() ? -1 : found->second;
                }
                if (lastEntry >= 0)
                    addOutputPeriod(content, lastEntry, period.recDate, row.StrOutTime,
                                    row.EndOutTime, first, countersOf(row));
            });
        }
    }
    content.finish();
    return content;
}

GraphContent loadStoredJobContent(TDataModule1& dataModule, int measIdx,
                                  const std::vector<GraphPeriod>& periods, long long fromPosition,
                                  long long toPosition, M_My_Palette& palette) {
    const auto size = static_cast<long long>(periods.size());
    const bool dated =
        fromPosition >= 0 && toPosition >= 0 && fromPosition < size && toPosition < size;
    if (!dated)
        return loadGraphContent(dataModule, measIdx, {}, 0, 0, palette);
    return loadGraphContent(dataModule, measIdx, periods,
                            periods[static_cast<std::size_t>(fromPosition)].recDate,
                            periods[static_cast<std::size_t>(toPosition)].recDate, palette);
}

} // namespace traxel
