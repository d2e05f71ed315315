#include "graphs/GraphLoad.h"

#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/TrunkGroupEntries.h"

#include <algorithm>
#include <unordered_map>

namespace traxel {

namespace {

QString memoryEntryText(const M_Tkg_Mnem_List& names, std::int32_t id, bool incoming) {
    if (names.empty())
        return QString::number(id) + QChar(u' ') + directionMark(incoming);
    // A group the names leave out shows its id, as the database's lists do.
    const QString name = FindTkgMnem(names, id);
    return (name.isEmpty() ? QString::number(id) : name) + directionMark(incoming);
}

GraphCounters countersOf(const CounterRow& r) {
    return {r.AVLB, r.OCC, r.COCC, r.SEIZ, r.ANSW, r.THRSW, r.CALLATT, r.CONG, r.OFFDATG};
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

// Every object's output periods go to its entry where the report holds them.
template <class Objects>
void addMemoryPoints(GraphContent& content, const M_ORJ_List& jobs,
                     const std::vector<std::unordered_map<std::int32_t, int>>& byJob) {
    std::size_t j = 0;
    for (const M_ORJ& job : jobs) {
        const auto& entries = byJob[j++];
        for (const M_Record_Period& period : job.RecPeriods) {
            for (const auto& object : objectsOf<Objects>(period)) {
                const auto found = entries.find(object.ObjID);
                if (found == entries.end() || object.ValueBlocks.empty())
                    continue; // a trunk group without an entry is not drawn
                content.addBlocks(found->second, period.RecDate, object.ValueBlocks.data(),
                                  object.ValueBlocks.size());
                if (content.timeStep == 0)
                    content.timeStep =
                        object.ValueBlocks[0].EndOutTime - object.ValueBlocks[0].StrOutTime;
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

namespace {

// A recording period of the span charted: its rows are read entry by entry.
struct SpanPeriod {
    int recPrdIdx = 0;
    TDateTime recDate = 0;
};

// The recording periods from the first one dated `from` while the date is not after `to`.
std::vector<SpanPeriod> spanOf(const std::vector<GraphPeriod>& periods, TDateTime from,
                               TDateTime to) {
    std::size_t at = 0;
    while (at < periods.size() && periods[at].recDate != from)
        ++at;
    std::vector<SpanPeriod> span;
    for (; at < periods.size() && periods[at].recDate <= to; ++at)
        span.push_back({periods[at].recPrdIdx, periods[at].recDate});
    return span;
}

// The points of a stored job's entries, read when a series of the entry first becomes
// active: one range of the counter table's key per recording period of the span.
class StoredEntryPoints : public EntryPointSource {
public:
    StoredEntryPoints(Database& database, std::vector<SpanPeriod> span,
                      std::vector<int> objIdxOfEntry)
        : database_(database), span_(std::move(span)), objIdx_(std::move(objIdxOfEntry)) {}

    void addPoints(GraphContent& content, int i) override {
        CounterRowReader reader(database_, content.incoming(i));
        const ReadSnapshot snapshot(database_);
        const int objIdx = objIdx_[static_cast<std::size_t>(i)];
        const GraphEntry& entry = content.entries[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < span_.size(); ++k) {
            const SpanPeriod& period = span_[k];
            bool first = true;
            reader.readObjectPeriod(period.recPrdIdx, objIdx, [&](const CounterRow& row) {
                const std::uint32_t at = content.addOutputPeriod(i, countersOf(row));
                if (first)
                    content.addPoint(i, period.recDate + row.StrOutTime, at);
                content.addPoint(i, period.recDate + row.EndOutTime, at);
                first = false;
            });
            // Every recording period of a job mostly holds as many output periods as the
            // first one: room for them all, so that the lists never grow by copying.
            if (k == 0 && !entry.counters.empty()) {
                const std::size_t left = span_.size() - 1;
                content.reserve(i, entry.counters.size() * left, left);
            }
        }
    }

    // Many entries of one direction are read a recording period at a time, one statement
    // for the rows of all of them, with only the counters the parameters need; a few are
    // read alone.
    std::uint32_t addPoints(GraphContent& content, const std::vector<int>& entries,
                            std::uint32_t params) override {
        const bool incoming = content.incoming(entries.front());
        const int ofDirection =
            incoming ? content.entryCount() - content.OgTkgCount : content.OgTkgCount;
        if (entries.size() * 4 < static_cast<std::size_t>(ofDirection))
            return EntryPointSource::addPoints(content, entries, params);
        // The entries of each Objects row.
        std::unordered_map<int, std::vector<int>> entriesOf;
        for (const int i : entries)
            entriesOf[objIdx_[static_cast<std::size_t>(i)]].push_back(i);
        const CounterSet counters = countersOfParams(params);
        try {
            readTogether(content, entries, entriesOf, incoming, counters);
        } catch (const std::exception&) {
            // Each alone, so that those that can be read are, and the error is the first
            // entry's that cannot.
            for (const int i : entries)
                content.unloadEntry(i);
            return EntryPointSource::addPoints(content, entries, params);
        }
        return paramsOfCounters(counters);
    }

private:
    void readTogether(GraphContent& content, const std::vector<int>& entries,
                      const std::unordered_map<int, std::vector<int>>& entriesOf, bool incoming,
                      CounterSet counters) {
        CounterRowReader reader(database_, incoming);
        const ReadSnapshot snapshot(database_);
        for (std::size_t k = 0; k < span_.size(); ++k) {
            const SpanPeriod& period = span_[k];
            int object = 0;
            const std::vector<int>* objectEntries = nullptr;
            bool first = true;
            reader.readPeriod(period.recPrdIdx, counters, [&](int objIdx, const CounterRow& row) {
                if (!objectEntries || objIdx != object) {
                    object = objIdx;
                    const auto found = entriesOf.find(objIdx);
                    objectEntries = found == entriesOf.end() ? &none_ : &found->second;
                    first = true;
                }
                for (const int i : *objectEntries) {
                    const std::uint32_t at = content.addOutputPeriod(i, countersOf(row));
                    if (first)
                        content.addPoint(i, period.recDate + row.StrOutTime, at);
                    content.addPoint(i, period.recDate + row.EndOutTime, at);
                }
                first = false;
            });
            if (k == 0)
                for (const int i : entries) {
                    const GraphEntry& entry = content.entries[static_cast<std::size_t>(i)];
                    const std::size_t left = span_.size() - 1;
                    if (!entry.counters.empty())
                        content.reserve(i, entry.counters.size() * left, left);
                }
        }
    }

    // The counters the values of these parameters are made of (OCC and COCC per trunk need
    // AVLB), and the parameters those counters give.
    static CounterSet countersOfParams(std::uint32_t params) {
        CounterSet counters = 0;
        for (int p = 0; p < ogParamCount; ++p)
            if (params & (1u << p))
                counters |= counterSets[p];
        return counters;
    }
    static std::uint32_t paramsOfCounters(CounterSet counters) {
        std::uint32_t params = 0;
        for (int p = 0; p < ogParamCount; ++p)
            if ((counterSets[p] & ~counters) == 0)
                params |= 1u << p;
        return params;
    }
    static constexpr CounterSet counterSets[ogParamCount] = {counterBit::AVLB,
                                                             counterBit::OCC | counterBit::AVLB,
                                                             counterBit::COCC | counterBit::AVLB,
                                                             counterBit::SEIZ,
                                                             counterBit::ANSW,
                                                             counterBit::THRSW,
                                                             counterBit::CALLATT,
                                                             counterBit::CONG,
                                                             counterBit::OFFDATG};
    static_assert(static_cast<int>(GraphParameter::Occupancy) == 1 &&
                  static_cast<int>(GraphParameter::AlternativeRoutes) == 8);

    const std::vector<int> none_;
    Database& database_;
    const std::vector<SpanPeriod> span_;
    const std::vector<int> objIdx_; // the Objects row of each entry
};

// The length of the first output period of the span: of the first row of an entry's
// object, outgoing before incoming, in a recording period's key order; 0 when none.
double firstTimeStep(Database& database, const std::vector<SpanPeriod>& span,
                     const std::vector<TrunkGroupEntry>& entries) {
    std::vector<int> objects[2];
    for (const TrunkGroupEntry& entry : entries)
        objects[entry.incoming ? 1 : 0].push_back(entry.objIdx);
    for (std::vector<int>& direction : objects) {
        std::sort(direction.begin(), direction.end());
        direction.erase(std::unique(direction.begin(), direction.end()), direction.end());
    }
    CounterRowReader readers[] = {CounterRowReader(database, false),
                                  CounterRowReader(database, true)};
    for (const SpanPeriod& period : span)
        for (int direction = 0; direction < 2; ++direction)
            if (!objects[direction].empty())
                if (const auto first =
                        readers[direction].readFirstTimes(period.recPrdIdx, objects[direction]))
                    return first->EndOutTime - first->StrOutTime;
    return 0;
}

} // namespace

GraphContent loadGraphLayout(TDataModule1& dataModule, int measIdx,
                             const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                             M_My_Palette& palette) {
    GraphContent content;
    const std::vector<TrunkGroupEntry> entries = jobTrunkGroupEntries(
        dataModule, measIdx, idx::ObjectId, TrunkGroupEntryOrder::DirectionsApart);
    std::vector<int> objIdxOfEntry;
    objIdxOfEntry.reserve(entries.size());
    for (const TrunkGroupEntry& entry : entries) {
        content.addEntry(chartEntryText(entry), entry.incoming, palette);
        objIdxOfEntry.push_back(entry.objIdx);
    }
    std::vector<SpanPeriod> span = spanOf(periods, from, to);
    if (span.empty())
        return content; // every entry without points
    Database& database = dataModule.database();
    {
        const ReadSnapshot snapshot(database);
        content.timeStep = firstTimeStep(database, span, entries);
    }
    for (GraphEntry& entry : content.entries)
        entry.loaded = false;
    content.pointSource =
        std::make_unique<StoredEntryPoints>(database, std::move(span), std::move(objIdxOfEntry));
    return content;
}

GraphContent loadGraphContent(TDataModule1& dataModule, int measIdx,
                              const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                              M_My_Palette& palette) {
    GraphContent content = loadGraphLayout(dataModule, measIdx, periods, from, to, palette);
    std::vector<int> everyEntry;
    for (int i = 0; i < content.entryCount(); ++i)
        everyEntry.push_back(content.seriesIndex(i, 0));
    content.loadSeries(everyEntry);
    return content;
}

GraphContent loadStoredJobContent(TDataModule1& dataModule, int measIdx,
                                  const std::vector<GraphPeriod>& periods, long long fromPosition,
                                  long long toPosition, M_My_Palette& palette) {
    const auto size = static_cast<long long>(periods.size());
    const bool dated =
        fromPosition >= 0 && toPosition >= 0 && fromPosition < size && toPosition < size;
    if (!dated)
        return loadGraphLayout(dataModule, measIdx, {}, 0, 0, palette);
    return loadGraphLayout(dataModule, measIdx, periods,
                           periods[static_cast<std::size_t>(fromPosition)].recDate,
                           periods[static_cast<std::size_t>(toPosition)].recDate, palette);
}

} // namespace traxel
