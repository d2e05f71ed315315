// Reading a stored job on a PostgreSQL server, against one prepared SELECT of the same rows
// through libpq (PQprepare once, PQexecPrepared, the text results read into plain arrays):
//   (a) the chart of one entry as traxel-cli chart loads it: the job's layout over every
//       date and GraphContent::loadSeries of the first entry's "Занятость (Эрл)", against
//       the SELECT of that entry's rows;
//   (b) the busy-hour exports (every day, the whole period, bothway; all trunk groups and
//       parameters, the workbook model without its file) and dimensioning (as traxel-cli
//       dimension makes its JSON), each against the SELECT of the analysed rows of the span:
//       one execution per recording period of each counter table.
// Goals: each ratio <= 2. Each figure is the best of three runs.
//
// bench_server_read postgresql://... [TRUNK_GROUPS, default 100] [DAYS, default 7]
//                   [PAIRED, default 10]
// An empty database is given a generated job of that size first; a database that holds a
// job already (of an earlier run) is read as it is, so that a large job is stored once.

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "graphs/GraphLoad.h"
#include "statistics/BothwayExport.h"
#include "statistics/Dimensioning.h"
#include "statistics/Exports.h"
#include "statistics/StatisticsLists.h"
#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"
#include "store/DatabaseLocation.h"
#include "store/TrunkGroupEntries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace traxel;
using namespace traxel::bench;

namespace {

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

// "HH:MM:SS" as a fraction of a day.
double dayFraction(const char* t) {
    return ((t[0] - '0') * 10 + (t[1] - '0')) / 24.0 + ((t[3] - '0') * 10 + (t[4] - '0')) / 1440.0;
}

// A session of its own and one prepared statement, executed with integer parameters.
class BareSelect {
public:
    BareSelect(const std::string& uri, const std::string& sql, int parameters)
        : conn_(PQconnectdb(uri.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_));
        PGresult* prepared = PQprepare(conn_, "bare", sql.c_str(), parameters, nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(prepared);
        PQclear(prepared);
        if (!ok)
            throw std::runtime_error(sql + ": " + error);
    }
    ~BareSelect() { PQfinish(conn_); }
    BareSelect(const BareSelect&) = delete;
    BareSelect& operator=(const BareSelect&) = delete;

    // Calls row(result, i) for every row of the statement run with `values`.
    void run(const std::vector<int>& values, const std::function<void(PGresult*, int)>& row) {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
        for (int v : values)
            texts.push_back(std::to_string(v));
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
        PGresult* result = PQexecPrepared(conn_, "bare", static_cast<int>(pointers.size()),
                                          pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            const std::string error = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(error);
        }
        const int rows = PQntuples(result);
        for (int i = 0; i < rows; ++i)
            row(result, i);
        PQclear(result);
    }

private:
    PGconn* conn_;
};

int integerAt(PGresult* r, int row, int column) {
    return static_cast<int>(std::strtol(PQgetvalue(r, row, column), nullptr, 10));
}
double realAt(PGresult* r, int row, int column) {
    return std::strtod(PQgetvalue(r, row, column), nullptr);
}

// The rows of one outgoing entry as plain arrays.
struct EntryArrays {
    std::vector<double> strOutTime, endOutTime, occ, cocc;
    std::vector<int> avlb, seiz, answ, thrsw, callatt, cong, offdatg;
};

// Every row of Objects row `objIdx` of job `measIdx`, in time order, by one execution.
std::size_t selectEntry(BareSelect& select, int measIdx, int objIdx) {
    EntryArrays a;
    select.run({objIdx, measIdx}, [&](PGresult* r, int i) {
        a.strOutTime.push_back(dayFraction(PQgetvalue(r, i, 0)));
        a.endOutTime.push_back(dayFraction(PQgetvalue(r, i, 1)));
        a.avlb.push_back(integerAt(r, i, 2));
        a.occ.push_back(realAt(r, i, 3));
        a.cocc.push_back(realAt(r, i, 4));
        a.seiz.push_back(integerAt(r, i, 5));
        a.answ.push_back(integerAt(r, i, 6));
        a.thrsw.push_back(integerAt(r, i, 7));
        a.callatt.push_back(integerAt(r, i, 8));
        a.cong.push_back(integerAt(r, i, 9));
        a.offdatg.push_back(integerAt(r, i, 10));
    });
    return a.strOutTime.size();
}

// The analysed rows of the span: object, start minute, trunks and erlangs, by one
// execution per recording period of each counter table. Rows read.
long long selectSpan(BareSelect& outgoing, BareSelect& incoming,
                     const std::vector<StoredRecordingPeriod>& periods) {
    std::vector<int> objIdx, startMinute, trunks;
    std::vector<double> erlangs;
    for (BareSelect* table : {&outgoing, &incoming})
        for (const StoredRecordingPeriod& period : periods)
            table->run({period.recPrdIdx}, [&](PGresult* r, int i) {
                const char* t = PQgetvalue(r, i, 1);
                objIdx.push_back(integerAt(r, i, 0));
                startMinute.push_back(((t[0] - '0') * 10 + (t[1] - '0')) * 60 + (t[3] - '0') * 10 +
                                      (t[4] - '0'));
                trunks.push_back(integerAt(r, i, 2));
                erlangs.push_back(realAt(r, i, 3));
            });
    return static_cast<long long>(objIdx.size());
}

std::string spanSql(const char* table) {
    return std::string("SELECT \"ObjIdx\", \"StrOutTime\", \"AVLB\", \"OCC\" FROM \"") + table +
           "\" WHERE \"RecPrdIdx\" = $1 ORDER BY \"RecPrdIdx\", \"ObjIdx\", \"StrOutTime\"";
}

void printRatio(const char* what, double seconds, double baseline) {
    std::printf("%-34s %8.1f ms, SELECT %8.1f ms: %.2f x (goal <= 2)\n", what, seconds * 1e3,
                baseline * 1e3, seconds / baseline);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !isServerLocation(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "usage: bench_server_read postgresql://... [TRUNK_GROUPS] [DAYS] "
                             "[PAIRED]\n");
        return 2;
    }
    const std::string uri = argv[1];
    const int trunkGroups = argument(argc, argv, 2, 100);
    const int days = argument(argc, argv, 3, 7);
    const int paired = argument(argc, argv, 4, 10);
    try {
        TDataModule1 dm(QString::fromStdString(uri));
        if (dm.catalogue().jobs().empty())
            storePairedJob(dm, trunkGroups, days, paired);
        const int measIdx = dm.catalogue().jobs().front().measIdx;
        const std::vector<StoredRecordingPeriod> periods = dm.catalogue().recordingPeriods(measIdx);
        const auto periodCount = static_cast<long long>(periods.size());

        // (a) the chart of the first entry, an outgoing one.
        std::size_t chartPoints = 0;
        const double chart = best(3, [&] {
            M_My_Palette palette;
            GraphContent content =
                loadStoredJobContent(dm, measIdx, periods, 0, periodCount - 1, palette);
            content.loadSeries({content.seriesIndex(0, 1)});
            chartPoints = content.entries.front().counters.size();
        });
        // Its two parts: the layout (the entries and the time step), the entry's points.
        const double layout = best(3, [&] {
            M_My_Palette palette;
            loadStoredJobContent(dm, measIdx, periods, 0, periodCount - 1, palette);
        });
        const std::vector<TrunkGroupEntry> chartEntries =
            jobTrunkGroupEntries(dm, measIdx, idx::ObjectId, TrunkGroupEntryOrder::DirectionsApart);
        BareSelect entrySelect(
            uri,
            "SELECT \"StrOutTime\", \"EndOutTime\", \"AVLB\", \"OCC\", \"COCC\", \"SEIZ\", "
            "\"ANSW\", \"THRSW\", \"CALLATT\", \"CONG\", \"OFFDATG\" FROM \"OGData\" WHERE "
            "\"ObjIdx\" = $1 AND \"RecPrdIdx\" IN (SELECT \"RecPrdIdx\" FROM \"RecPrd\" "
            "WHERE \"MeasIdx\" = $2) ORDER BY \"RecPrdIdx\", \"StrOutTime\"",
            2);
        std::size_t entryRows = 0;
        const double entry = best(
            3, [&] { entryRows = selectEntry(entrySelect, measIdx, chartEntries.front().objIdx); });
        std::printf("job: %lld days, %zu entries; the chart's entry %zu rows, the SELECT %zu\n",
                    periodCount, chartEntries.size(), chartPoints, entryRows);
        printRatio("(a) chart of one entry", chart, entry);
        // The chart also reads the rows its entries list is made of: the job's trunk group
        // rows and the exchange's names, each one more SELECT of the baseline.
        BareSelect objectsSelect(uri,
                                 "SELECT \"ObjIdx\", \"ObjID\", \"OgOrInc\" FROM \"Objects\" "
                                 "WHERE \"MeasIdx\" = $1 ORDER BY \"MeasIdx\", \"ObjID\"",
                                 1);
        BareSelect namesSelect(uri,
                               "SELECT \"TkgID\", \"TkgMnem\", \"TrunksCfgd\" FROM \"TKGMNEM\" "
                               "WHERE \"MSTID\" = (SELECT \"MSTID\" FROM \"Meas\" WHERE "
                               "\"MeasIdx\" = $1) ORDER BY \"MSTID\", \"TkgID\"",
                               1);
        const double everyRow = best(3, [&] {
            std::vector<int> objIdx, objId, incoming, tkgId, trunks;
            std::vector<std::string> names;
            objectsSelect.run({measIdx}, [&](PGresult* r, int i) {
                objIdx.push_back(integerAt(r, i, 0));
                objId.push_back(integerAt(r, i, 1));
                incoming.push_back(PQgetvalue(r, i, 2)[0] == 't' ? 1 : integerAt(r, i, 2));
            });
            namesSelect.run({measIdx}, [&](PGresult* r, int i) {
                tkgId.push_back(integerAt(r, i, 0));
                names.emplace_back(PQgetvalue(r, i, 1));
                trunks.push_back(integerAt(r, i, 2));
            });
            selectEntry(entrySelect, measIdx, chartEntries.front().objIdx);
        });
        printRatio("    against every row it reads", chart, everyRow);
        printRatio("    of which the layout", layout, entry);
        // The time step is taken from the first row of the first period: one seek of a
        // row, not the period's rows.
        std::vector<int> outgoingObjects;
        for (const TrunkGroupEntry& e : chartEntries)
            if (!e.incoming)
                outgoingObjects.push_back(e.objIdx);
        std::sort(outgoingObjects.begin(), outgoingObjects.end());
        const double periodTimes = best(3, [&] {
            const ReadSnapshot snapshot(dm.database());
            CounterRowReader(dm.database(), false)
                .readFirstTimes(periods.front().recPrdIdx, outgoingObjects);
        });
        printRatio("    the time step's one row", periodTimes, entry);

        // (b) the exports and dimensioning against the span's rows.
        BareSelect outgoing(uri, spanSql("OGData"), 1);
        BareSelect incoming(uri, spanSql("INCData"), 1);
        long long spanRows = 0;
        const double span = best(3, [&] { spanRows = selectSpan(outgoing, incoming, periods); });
        std::printf("the span's analysed rows: %lld\n", spanRows);
        const std::vector<TrunkGroupEntry> entries = statisticsTrunkGroups(dm, measIdx);
        const MTkgList bothway = bothwayTrunkGroups(entries);
        const auto entryCount = static_cast<int>(entries.size());
        const auto periodsInt = static_cast<int>(periodCount);
        struct Export {
            const char* name;
            ExportKind kind;
            int trunkGroups;
            int parameters;
        };
        for (const Export& e :
             {Export{"(b) busy hour, every day", ExportKind::BusyHourEveryDay, entryCount, 15},
              Export{"(b) busy hour, whole period", ExportKind::BusyHourWholePeriod, entryCount,
                     15},
              Export{"(b) bothway busy hour", ExportKind::Bothway, static_cast<int>(bothway.size()),
                     16}}) {
            const ExportRequest request =
                everything(measIdx, periodsInt - 1, e.trunkGroups, e.parameters);
            if (const auto fault = checkExportRequest(e.kind, request, periodsInt, e.trunkGroups))
                throw std::runtime_error(fault->text.toStdString());
            bool complete = true;
            const double made =
                best(3, [&] { complete = exporterOf(e.kind)(dm, request, {}).complete(); });
            if (!complete)
                std::printf("%s: the export did not complete\n", e.name);
            printRatio(e.name, made, span);
        }
        ExportRequest dimensioning = everything(measIdx, periodsInt - 1, entryCount, 0);
        const double dimensioned = best(3, [&] { dimensionJob(dm, dimensioning); });
        printRatio("(b) dimensioning", dimensioned, span);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
