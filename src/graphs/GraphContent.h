#pragma once

#include "common/DateTime.h"
#include "graphs/SeriesPalette.h"
#include "report/Model.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace traxel {

// The nine parameters of a chart series, in the order of the parameter lists (and of
// paramCaptions()), each named by the counter it is made of. Outgoing trunk groups have all
// of them, incoming ones the first five.
enum class GraphParameter : int {
    Available,           // AVLB
    Occupancy,           // OCC / AVLB, the traffic per available trunk
    ConversationTraffic, // COCC / AVLB, the same of conversations
    Seizures,            // SEIZ
    Answers,             // ANSW
    ThroughSwitched,     // THRSW
    CallAttempts,        // CALLATT
    Congestion,          // CONG
    AlternativeRoutes,   // OFFDATG
};
constexpr int ogParamCount = 9;
constexpr int incParamCount = 5;
constexpr int parameterIndex(GraphParameter p) {
    return static_cast<int>(p);
}
const QStringList& paramCaptions();
// Whether parameter p is a share per available trunk (a value of 0 … 1, where the others
// count trunks or calls).
constexpr bool perCircuitParameter(int p) {
    return p == parameterIndex(GraphParameter::Occupancy) ||
           p == parameterIndex(GraphParameter::ConversationTraffic);
}

// Counters of one output period as the tables hold them, 64 bits wide (incoming trunk
// groups leave the last four at 0).
struct GraphCounters {
    std::int64_t AVLB = 0;
    double OCC = 0;
    double COCC = 0;
    std::int64_t SEIZ = 0;
    std::int64_t ANSW = 0;
    std::int64_t THRSW = 0;
    std::int64_t CALLATT = 0;
    std::int64_t CONG = 0;
    std::int64_t OFFDATG = 0;
};

// Value of parameter p: the counter, or OCC or COCC per available trunk (0 when AVLB <= 0).
double paramValue(const GraphCounters& counters, int p);

// The counters of an output period as an entry keeps them: in 32 bits, which every
// exchange's counter fits; a row with a counter beyond them is kept whole beside.
struct PackedCounters {
    std::int32_t AVLB = 0;
    double OCC = 0;
    double COCC = 0;
    std::int32_t SEIZ = 0;
    std::int32_t ANSW = 0;
    std::int32_t THRSW = 0;
    std::int32_t CALLATT = 0;
    std::int32_t CONG = 0;
    std::int32_t OFFDATG = 0;
};

// A colour as the palette table gives it: 0x00BBGGRR.
using WindowsColour = std::uint32_t;
// The colour of the next new series; moves the counter on (a cycle of seven colours).
WindowsColour nextSeriesColour(M_My_Palette& palette);

struct GraphPoint {
    double x = 0; // date-time
    double y = 0;
    friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

// The output periods of one object in one recording period of a report, read where the
// report holds them: count + 1 points, the start of the first block and the end of each.
template <class Block> struct BlockRun {
    TDateTime date = 0;
    const Block* blocks = nullptr;
    std::uint32_t count = 0;
    std::uint32_t firstPoint = 0; // position of its first point among the entry's points
};

// Every parameter, a bit each.
constexpr std::uint32_t allGraphParams = (1u << ogParamCount) - 1;

// One trunk group entry of the chart with its output periods: one time axis shared by its
// parameters. Stored counters are kept in their own widths; a report's counters are read
// where the report holds them.
struct GraphEntry {
    QString text;
    bool incoming = false;
    // False while the points are still to be read (GraphContent::loadSeries).
    bool loaded = true;
    // Once loaded: the parameters whose counters were read, a bit each (bit p for
    // parameter p); the others read 0.
    std::uint32_t loadedParams = allGraphParams;
    std::vector<double> x;                // the points' times, in the order they were added
    std::vector<std::uint32_t> sample;    // counter row of each point
    std::vector<PackedCounters> counters; // one row per output period
    // The rows with a counter beyond 32 bits, by ascending row; their packed row is marked.
    std::vector<std::pair<std::uint32_t, GraphCounters>> wide;
    // Instead of `x`, `sample` and `counters`: the report's blocks, in the order added.
    std::vector<BlockRun<M_OG_Value_Block>> ogRuns;
    std::vector<BlockRun<M_INC_Value_Block>> incRuns;
    std::vector<std::uint32_t> order; // point positions by ascending x (stable)

    std::size_t pointCount() const;

    // The counters of output period `row`.
    GraphCounters countersAt(std::uint32_t row) const;
};

class GraphContent;

// Where the points of a content's entries come from when they are read on demand.
class EntryPointSource {
public:
    virtual ~EntryPointSource() = default;
    // Adds every point of entry i to `content` (an entry without points yet); errors of
    // the store propagate.
    virtual void addPoints(GraphContent& content, int i) = 0;
    // Adds the points of each of `entries` (entries without points yet), reading at least
    // the counters of the parameters in `params` (a bit each); returns the parameters it
    // read. Unless a source reads many entries at once, each is read alone, whole.
    virtual std::uint32_t addPoints(GraphContent& content, const std::vector<int>& entries,
                                    std::uint32_t params);
};

// The chart's content: trunk group entries, outgoing ones first, and their series. Series
// s of entry i and parameter p: s = 9 i + p for an outgoing entry, 9 OgTkgCount +
// 5 (i - OgTkgCount) + p for an incoming one.
class GraphContent {
public:
    int OgTkgCount = 0;
    std::vector<GraphEntry> entries;
    std::vector<WindowsColour> colours; // one per series, in series order
    // Length of the first output period of the content (days); 0 when there is none.
    double timeStep = 0;
    // Reads the points of entries that are not loaded; none when every entry is.
    std::unique_ptr<EntryPointSource> pointSource;

    int entryCount() const { return static_cast<int>(entries.size()); }
    bool incoming(int i) const { return i >= OgTkgCount; }
    int paramCount(int i) const { return incoming(i) ? incParamCount : ogParamCount; }
    bool hasSeries(int i, int p) const {
        return i >= 0 && i < entryCount() && p >= 0 && p < paramCount(i);
    }
    int seriesIndex(int i, int p) const;
    int seriesCount() const;
    // Entry and parameter of series s.
    int seriesEntry(int s) const;
    int seriesParam(int s) const;

    // Adds an entry with its series (and their colours); returns its index. Outgoing
    // entries must all come before the incoming ones.
    int addEntry(const QString& text, bool incoming, M_My_Palette& palette);
    // Adds a point of entry i at time x with the counters of output period `row`
    // (returned by addOutputPeriod).
    std::uint32_t addOutputPeriod(int i, const GraphCounters& counters);
    void addPoint(int i, double x, std::uint32_t row);
    // The points of `count` output periods of a report in entry i, from `blocks` of a
    // recording period dated `date`, read where the report holds them: the report must
    // outlive the content. Entry i holds no other kind of point.
    void addBlocks(int i, TDateTime date, const M_OG_Value_Block* blocks, std::size_t count);
    void addBlocks(int i, TDateTime date, const M_INC_Value_Block* blocks, std::size_t count);
    // Room for `rows` more output periods of entry i and their points, `starts` of them
    // the first of their trunk group in a recording period.
    void reserve(int i, std::size_t rows, std::size_t starts);
    // Sorts every entry's points by time, equal times kept in the order they came.
    void finish();
    // The same for entry i alone.
    void finishEntry(int i);
    // Reads the points of every entry of `series` that is not loaded yet, from
    // `pointSource`: a series' points are read when it first becomes active and kept. An
    // entry whose read fails stays without points and is read again next time.
    void loadSeries(const std::vector<int>& series);
    // Which counters loadSeries reads of an entry: all of them (a series of the entry
    // shown later needs no read), or those of the series asked for alone (for a chart made
    // once; a series of another parameter shown later reads the entry again).
    enum class Counters { All, OfTheSeries };
    void loadSeries(const std::vector<int>& series, Counters counters);
    // Drops the points of entry i: it is as before they were read.
    void unloadEntry(int i);

    // The points of series s in ascending time (none while its entry is not loaded).
    std::vector<GraphPoint> points(int s) const;
    std::size_t pointCount(int s) const;
    double maxValue(int s) const; // 0 for a series without points
    struct Extent {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool empty = true;
    };
    Extent extent(int s) const;

    // Bytes held (for measurements).
    std::size_t bytes() const;
};

// Series titles: the parameter captions, or every series of an entry under its text.
enum class TitleMode { Params, Tkgs };
QString seriesTitle(const GraphContent& content, int s, TitleMode mode);

} // namespace traxel
