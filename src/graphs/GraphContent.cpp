#include "graphs/GraphContent.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace traxel {

const QStringList& paramCaptions() {
    static const QStringList captions{QStringLiteral("Доступно СЛ"),
                                      QStringLiteral("Занятость на 1 СЛ"),
                                      QStringLiteral("Разг.занятость на 1 СЛ"),
                                      QStringLiteral("Занятий"),
                                      QStringLiteral("Ответов"),
                                      QStringLiteral("Проключений"),
                                      QStringLiteral("Попыток"),
                                      QStringLiteral("Отказов"),
                                      QStringLiteral("Альт.маршрутов")};
    return captions;
}

namespace {

// The value of parameter p of counters of either width, or of a report's block (an
// incoming block has the first five parameters only).
template <class Counters> double valueOf(const Counters& c, int p) {
    if constexpr (!requires { c.THRSW; }) {
        if (p >= incParamCount)
            return 0;
    }
    switch (static_cast<GraphParameter>(p)) {
    case GraphParameter::Available:
        return static_cast<double>(c.AVLB);
    case GraphParameter::Occupancy:
        return c.AVLB > 0 ? c.OCC / static_cast<double>(c.AVLB) : 0.0;
    case GraphParameter::ConversationTraffic:
        return c.AVLB > 0 ? c.COCC / static_cast<double>(c.AVLB) : 0.0;
    case GraphParameter::Seizures:
        return static_cast<double>(c.SEIZ);
    case GraphParameter::Answers:
        return static_cast<double>(c.ANSW);
    default:
        break;
    }
    if constexpr (requires { c.THRSW; }) {
        switch (static_cast<GraphParameter>(p)) {
        case GraphParameter::ThroughSwitched:
            return static_cast<double>(c.THRSW);
        case GraphParameter::CallAttempts:
            return static_cast<double>(c.CALLATT);
        case GraphParameter::Congestion:
            return static_cast<double>(c.CONG);
        case GraphParameter::AlternativeRoutes:
            return static_cast<double>(c.OFFDATG);
        default:
            break;
        }
    }
    return 0;
}

} // namespace

double paramValue(const GraphCounters& c, int p) {
    return valueOf(c, p);
}

WindowsColour nextSeriesColour(M_My_Palette& palette) {
    // Colours that readers with a colour vision deficiency still tell apart, each dark or
    // strong enough to show on the window's light grey: blue, vermilion, bluish green,
    // reddish purple, orange, sky blue and black (no yellow, no white).
    static constexpr std::array<WindowsColour, 7> table{0xB27200, 0x005ED5, 0x739E00, 0xA779CC,
                                                        0x009FE6, 0xE9B456, 0x000000};
    constexpr int size = static_cast<int>(table.size());
    const int next = palette.ColourIndex + 1;
    palette.ColourIndex = next >= 0 && next < size ? next : 0;
    return table[static_cast<std::size_t>(palette.ColourIndex)];
}

int GraphContent::seriesIndex(int i, int p) const {
    return incoming(i) ? ogParamCount * OgTkgCount + incParamCount * (i - OgTkgCount) + p
                       : ogParamCount * i + p;
}

int GraphContent::seriesCount() const {
    return ogParamCount * OgTkgCount + incParamCount * (entryCount() - OgTkgCount);
}

int GraphContent::seriesEntry(int s) const {
    const int og = ogParamCount * OgTkgCount;
    return s < og ? s / ogParamCount : OgTkgCount + (s - og) / incParamCount;
}

int GraphContent::seriesParam(int s) const {
    const int og = ogParamCount * OgTkgCount;
    return s < og ? s % ogParamCount : (s - og) % incParamCount;
}

int GraphContent::addEntry(const QString& text, bool isIncoming, M_My_Palette& palette) {
    GraphEntry entry;
    entry.text = text;
    entry.incoming = isIncoming;
    entries.push_back(std::move(entry));
    if (!isIncoming)
        OgTkgCount = entryCount();
    const int n = isIncoming ? incParamCount : ogParamCount;
    for (int p = 0; p < n; ++p)
        colours.push_back(nextSeriesColour(palette));
    return entryCount() - 1;
}

namespace {

// Marks a packed row whose counters are kept whole in GraphEntry::wide.
constexpr std::int32_t widePacked = std::numeric_limits<std::int32_t>::min();

bool fitsPacked(std::int64_t value) {
    return value == static_cast<std::int32_t>(value);
}

} // namespace

GraphCounters GraphEntry::countersAt(std::uint32_t row) const {
    const PackedCounters& c = counters[row];
    if (c.AVLB == widePacked) {
        const auto kept = std::lower_bound(wide.begin(), wide.end(), row,
                                           [](const std::pair<std::uint32_t, GraphCounters>& w,
                                              std::uint32_t r) { return w.first < r; });
        if (kept != wide.end() && kept->first == row)
            return kept->second;
    }
    return {c.AVLB, c.OCC, c.COCC, c.SEIZ, c.ANSW, c.THRSW, c.CALLATT, c.CONG, c.OFFDATG};
}

std::uint32_t GraphContent::addOutputPeriod(int i, const GraphCounters& counters) {
    GraphEntry& entry = entries[static_cast<std::size_t>(i)];
    const auto row = static_cast<std::uint32_t>(entry.counters.size());
    const GraphCounters& c = counters;
    // Tested all at once (no early exit): almost every row fits.
    const bool fits = fitsPacked(c.AVLB) & fitsPacked(c.SEIZ) & fitsPacked(c.ANSW) &
                      fitsPacked(c.THRSW) & fitsPacked(c.CALLATT) & fitsPacked(c.CONG) &
                      fitsPacked(c.OFFDATG) & (c.AVLB != widePacked);
    if (!fits) {
        entry.counters.push_back({widePacked, c.OCC, c.COCC, 0, 0, 0, 0, 0, 0});
        entry.wide.emplace_back(row, counters);
        return row;
    }
    entry.counters.push_back(
        {static_cast<std::int32_t>(c.AVLB), c.OCC, c.COCC, static_cast<std::int32_t>(c.SEIZ),
         static_cast<std::int32_t>(c.ANSW), static_cast<std::int32_t>(c.THRSW),
         static_cast<std::int32_t>(c.CALLATT), static_cast<std::int32_t>(c.CONG),
         static_cast<std::int32_t>(c.OFFDATG)});
    return row;
}

void GraphContent::addPoint(int i, double x, std::uint32_t row) {
    GraphEntry& entry = entries[static_cast<std::size_t>(i)];
    entry.x.push_back(x);
    entry.sample.push_back(row);
}

namespace {

template <class Block>
void addRun(std::vector<BlockRun<Block>>& runs, TDateTime date, const Block* blocks,
            std::size_t count) {
    if (count == 0)
        return;
    const std::uint32_t first = runs.empty() ? 0 : runs.back().firstPoint + runs.back().count + 1;
    runs.push_back({date, blocks, static_cast<std::uint32_t>(count), first});
}

template <class Block> std::size_t runPoints(const std::vector<BlockRun<Block>>& runs) {
    return runs.empty() ? 0 : runs.back().firstPoint + runs.back().count + 1;
}

// Point j of a run: the start of the first block, then the end of each.
template <class Block>
std::pair<double, const Block*> runPoint(const BlockRun<Block>& run, std::uint32_t j) {
    if (j == 0)
        return {run.date + run.blocks[0].StrOutTime, run.blocks};
    const Block* block = run.blocks + (j - 1);
    return {run.date + block->EndOutTime, block};
}

// Point `at` of the entry's runs (found by bisection: the points are rarely out of order).
template <class Block>
std::pair<double, const Block*> runPointAt(const std::vector<BlockRun<Block>>& runs,
                                           std::uint32_t at) {
    const auto next = std::upper_bound(
        runs.begin(), runs.end(), at,
        [](std::uint32_t point, const BlockRun<Block>& run) { return point < run.firstPoint; });
    const BlockRun<Block>& run = *(next - 1);
    return runPoint(run, at - run.firstPoint);
}

// Calls f(x, block) for every point of the runs in the order they were added.
template <class Block, class F>
void forEachRunPoint(const std::vector<BlockRun<Block>>& runs, F&& f) {
    for (const BlockRun<Block>& run : runs)
        for (std::uint32_t j = 0; j <= run.count; ++j) {
            const auto [x, block] = runPoint(run, j);
            f(x, *block);
        }
}

} // namespace

std::size_t GraphEntry::pointCount() const {
    return x.size() + runPoints(ogRuns) + runPoints(incRuns);
}

void GraphContent::addBlocks(int i, TDateTime date, const M_OG_Value_Block* blocks,
                             std::size_t count) {
    addRun(entries[static_cast<std::size_t>(i)].ogRuns, date, blocks, count);
}

void GraphContent::addBlocks(int i, TDateTime date, const M_INC_Value_Block* blocks,
                             std::size_t count) {
    addRun(entries[static_cast<std::size_t>(i)].incRuns, date, blocks, count);
}

void GraphContent::reserve(int i, std::size_t rows, std::size_t starts) {
    GraphEntry& entry = entries[static_cast<std::size_t>(i)];
    entry.counters.reserve(entry.counters.size() + rows);
    entry.x.reserve(entry.x.size() + rows + starts);
    entry.sample.reserve(entry.sample.size() + rows + starts);
}

namespace {
// The times of the entry's points in the order they were added.
std::vector<double> timesAsAdded(const GraphEntry& entry) {
    if (entry.ogRuns.empty() && entry.incRuns.empty())
        return entry.x;
    std::vector<double> times;
    times.reserve(entry.pointCount());
    const auto add = [&](double x, const auto&) { times.push_back(x); };
    forEachRunPoint(entry.ogRuns, add);
    forEachRunPoint(entry.incRuns, add);
    return times;
}

template <class Block> bool runsInOrder(const std::vector<BlockRun<Block>>& runs) {
    bool sorted = true;
    double last = -std::numeric_limits<double>::infinity();
    forEachRunPoint(runs, [&](double x, const Block&) {
        sorted = sorted && !(x < last);
        last = x;
    });
    return sorted;
}
} // namespace

void GraphContent::finishEntry(int i) {
    GraphEntry& entry = entries[static_cast<std::size_t>(i)];
    entry.order.clear();
    const bool sorted = std::is_sorted(entry.x.begin(), entry.x.end()) &&
                        runsInOrder(entry.ogRuns) && runsInOrder(entry.incRuns);
    if (sorted)
        return; // the usual case: no permutation needed
    const std::vector<double> times = timesAsAdded(entry);
    entry.order.resize(times.size());
    std::iota(entry.order.begin(), entry.order.end(), 0u);
    std::stable_sort(entry.order.begin(), entry.order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return times[a] < times[b]; });
}

void GraphContent::finish() {
    for (int i = 0; i < entryCount(); ++i)
        finishEntry(i);
}

void GraphContent::unloadEntry(int i) {
    GraphEntry& entry = entries[static_cast<std::size_t>(i)];
    GraphEntry empty;
    empty.text = std::move(entry.text);
    empty.incoming = entry.incoming;
    empty.loaded = false;
    entry = std::move(empty);
}

std::uint32_t EntryPointSource::addPoints(GraphContent& content, const std::vector<int>& entries,
                                          std::uint32_t) {
    for (const int i : entries) {
        addPoints(content, i);
        content.finishEntry(i);
        content.entries[static_cast<std::size_t>(i)].loaded = true;
    }
    return allGraphParams;
}

void GraphContent::loadSeries(const std::vector<int>& series) {
    loadSeries(series, Counters::All);
}

void GraphContent::loadSeries(const std::vector<int>& series, Counters counters) {
    if (!pointSource)
        return;
    // The parameters wanted of each entry that does not have them read.
    std::vector<std::uint32_t> wanted(entries.size(), 0);
    for (int s : series) {
        if (s < 0 || s >= seriesCount())
            continue;
        const int i = seriesEntry(s);
        const GraphEntry& entry = entries[static_cast<std::size_t>(i)];
        const std::uint32_t param = 1u << seriesParam(s);
        if (!entry.loaded || (entry.loadedParams & param) == 0)
            wanted[static_cast<std::size_t>(i)] |=
                counters == Counters::All ? allGraphParams : param;
    }
    // Entries of one direction wanting the same parameters are read together.
    std::vector<std::pair<std::uint32_t, std::vector<int>>> groups;
    for (int i = 0; i < entryCount(); ++i) {
        std::uint32_t params = wanted[static_cast<std::size_t>(i)];
        if (params == 0)
            continue;
        GraphEntry& entry = entries[static_cast<std::size_t>(i)];
        if (entry.loaded) {
            // Read again with the parameters it had.
            params |= entry.loadedParams;
            unloadEntry(i);
        }
        const std::uint32_t key = params | (incoming(i) ? 1u << 31 : 0u);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == key; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {key, {}});
        group->second.push_back(i);
    }
    for (const auto& [key, group] : groups) {
        const std::uint32_t params = key & allGraphParams;
        try {
            const std::uint32_t read = pointSource->addPoints(*this, group, params);
            for (const int i : group) {
                GraphEntry& entry = entries[static_cast<std::size_t>(i)];
                if (!entry.loaded) {
                    finishEntry(i);
                    entry.loaded = true;
                }
                entry.loadedParams = read;
            }
        } catch (...) {
            // The entries read before the failure stay.
            for (const int i : group)
                if (!entries[static_cast<std::size_t>(i)].loaded)
                    unloadEntry(i);
            throw;
        }
    }
}

namespace {
// Calls f(x, block) for every point of the runs in ascending time.
template <class Block, class F>
void forEachRunPointInOrder(const GraphEntry& entry, const std::vector<BlockRun<Block>>& runs,
                            F&& f) {
    if (entry.order.empty()) {
        forEachRunPoint(runs, f);
        return;
    }
    for (std::uint32_t at : entry.order) {
        const auto [x, block] = runPointAt(runs, at);
        f(x, *block);
    }
}

// Calls f(x, y) for every point of parameter p in ascending time.
template <class F> void forEachPoint(const GraphEntry& entry, int p, F&& f) {
    const auto ofBlock = [&](double x, const auto& block) { f(x, valueOf(block, p)); };
    if (!entry.ogRuns.empty()) {
        forEachRunPointInOrder(entry, entry.ogRuns, ofBlock);
        return;
    }
    if (!entry.incRuns.empty()) {
        forEachRunPointInOrder(entry, entry.incRuns, ofBlock);
        return;
    }
    const std::size_t n = entry.x.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = entry.order.empty() ? k : entry.order[k];
        const std::uint32_t row = entry.sample[at];
        const PackedCounters& c = entry.counters[row];
        f(entry.x[at], c.AVLB == widePacked ? paramValue(entry.countersAt(row), p) : valueOf(c, p));
    }
}
} // namespace

std::vector<GraphPoint> GraphContent::points(int s) const {
    std::vector<GraphPoint> result;
    if (s < 0 || s >= seriesCount())
        return result;
    const GraphEntry& entry = entries[static_cast<std::size_t>(seriesEntry(s))];
    const int p = seriesParam(s);
    result.reserve(entry.pointCount());
    forEachPoint(entry, p, [&](double x, double y) { result.push_back({x, y}); });
    return result;
}

std::size_t GraphContent::pointCount(int s) const {
    if (s < 0 || s >= seriesCount())
        return 0;
    return entries[static_cast<std::size_t>(seriesEntry(s))].pointCount();
}

GraphContent::Extent GraphContent::extent(int s) const {
    Extent e;
    if (s < 0 || s >= seriesCount())
        return e;
    const GraphEntry& entry = entries[static_cast<std::size_t>(seriesEntry(s))];
    const int p = seriesParam(s);
    forEachPoint(entry, p, [&](double x, double y) {
        if (e.empty) {
            e = {x, x, y, y, false};
            return;
        }
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
    });
    return e;
}

double GraphContent::maxValue(int s) const {
    const Extent e = extent(s);
    return e.empty ? 0 : e.maxY;
}

std::size_t GraphContent::bytes() const {
    std::size_t total =
        entries.capacity() * sizeof(GraphEntry) + colours.capacity() * sizeof(WindowsColour);
    for (const GraphEntry& e : entries) {
        total += e.x.capacity() * sizeof(double) + e.sample.capacity() * sizeof(std::uint32_t) +
                 e.counters.capacity() * sizeof(PackedCounters) +
                 e.wide.capacity() * sizeof(e.wide.front()) +
                 e.ogRuns.capacity() * sizeof(e.ogRuns.front()) +
                 e.incRuns.capacity() * sizeof(e.incRuns.front()) +
                 e.order.capacity() * sizeof(std::uint32_t) +
                 static_cast<std::size_t>(e.text.capacity()) * sizeof(QChar);
    }
    return total;
}

QString seriesTitle(const GraphContent& content, int s, TitleMode mode) {
    if (mode == TitleMode::Tkgs)
        return content.entries[static_cast<std::size_t>(content.seriesEntry(s))].text;
    return paramCaptions()[content.seriesParam(s)];
}

} // namespace traxel
