// Cost of the job's trunk group entries on a large job against listing its rows alone:
//   (a) jobTrunkGroupEntries in the order of the index "ObjectId";
//   (b) the baseline: the job's Objects rows walked through Table in the same order with
//       their names, as a window that lists rows without directions does;
//   (c) for comparison, the job's rows with incoming counters found by a scan of the
//       counter keys of the job's recording periods (SELECT DISTINCT), engine API only.
// Goal: a/b small (the direction check must not walk counter rows). c/b shows what a walk
// of the counters would cost.
//
// bench_entries [folder] [trunk groups, default 1000] [recording periods, default 28]
//               [output periods per recording period, default 96]

#include "BenchSupport.h"
#include "common/DateTime.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/TrunkGroupEntries.h"
#include "store/sqlite/SqliteEngine.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace traxel;

namespace {

using namespace traxel::bench;

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    return stmt;
}

void step(sqlite3* db, sqlite3_stmt* stmt, const char* what) {
    check(sqlite3_step(stmt), db, what);
    sqlite3_reset(stmt);
}

// Trunk group i: outgoing rows mostly, every tenth an incoming row, every twentieth an
// outgoing row with incoming data as well.
bool rowIncoming(int i) {
    return i % 10 == 3;
}
bool hasOutgoing(int i) {
    return !rowIncoming(i);
}
bool hasIncoming(int i) {
    return rowIncoming(i) || i % 20 == 7;
}

int fill(sqlite3* db, int objects, int periods, int outputPeriods) {
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* job = prepare(db, "INSERT INTO Meas (SeqNbr,Date,MSTID) VALUES (1,?,'MSK')");
    const std::string jobDate = toStoredDate(encodeDate(2024, 3, 1)).toStdString();
    sqlite3_bind_text(job, 1, jobDate.c_str(), -1, SQLITE_TRANSIENT);
    step(db, job, "job");
    sqlite3_finalize(job);
    const int measIdx = 1;
    sqlite3_stmt* period = prepare(
        db, "INSERT INTO RecPrd (MeasIdx,RecDate,StartRecTime,EndRecTime) VALUES (?,?,?,?)");
    sqlite3_stmt* object =
        prepare(db, "INSERT INTO Objects (MeasIdx,ObjID,OgOrInc) VALUES (?,?,?)");
    sqlite3_stmt* name =
        prepare(db, "INSERT INTO TKGMNEM (MSTID,TkgID,TkgMnem,TrunksCfgd) VALUES ('MSK',?,?,30)");
    const char* counterSql[] = {
        "INSERT INTO OGData (RecPrdIdx,ObjIdx,StrOutTime,EndOutTime,AVLB) VALUES (?,?,?,?,30)",
        "INSERT INTO INCData (RecPrdIdx,ObjIdx,StrOutTime,EndOutTime,AVLB) VALUES (?,?,?,?,30)"};
    sqlite3_stmt* counters[] = {prepare(db, counterSql[0]), prepare(db, counterSql[1])};
    std::vector<std::string> times;
    for (int s = 0; s <= outputPeriods; ++s)
        times.push_back(toStoredTime(encodeTime(s * 15 / 60 % 24, s * 15 % 60)).toStdString());
    const std::string start = toStoredTime(encodeTime(0, 0)).toStdString();
    const std::string end = toStoredTime(encodeTime(23, 59)).toStdString();
    for (int p = 0; p < periods; ++p) {
        const std::string date = toStoredDate(encodeDate(2024, 3, 1) + p).toStdString();
        sqlite3_bind_int(period, 1, measIdx);
        sqlite3_bind_text(period, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(period, 3, start.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(period, 4, end.c_str(), -1, SQLITE_TRANSIENT);
        step(db, period, "period");
    }
    for (int i = 0; i < objects; ++i) {
        sqlite3_bind_int(object, 1, measIdx);
        sqlite3_bind_int(object, 2, objects - i); // ids against the key order
        sqlite3_bind_int(object, 3, rowIncoming(i) ? 1 : 0);
        step(db, object, "object");
        const std::string text = "TG" + std::to_string(objects - i);
        sqlite3_bind_int(name, 1, objects - i);
        sqlite3_bind_text(name, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        step(db, name, "name");
    }
    for (int p = 1; p <= periods; ++p) {
        for (int i = 0; i < objects; ++i) {
            for (int direction = 0; direction < 2; ++direction) {
                if (!(direction == 0 ? hasOutgoing(i) : hasIncoming(i)))
                    continue;
                sqlite3_stmt* stmt = counters[direction];
                for (int s = 0; s < outputPeriods; ++s) {
                    sqlite3_bind_int(stmt, 1, p);
                    sqlite3_bind_int(stmt, 2, i + 1);
                    const std::string& from = times[static_cast<std::size_t>(s)];
                    const std::string& to = times[static_cast<std::size_t>(s + 1)];
                    sqlite3_bind_text(stmt, 3, from.data(), static_cast<int>(from.size()),
                                      SQLITE_STATIC);
                    sqlite3_bind_text(stmt, 4, to.data(), static_cast<int>(to.size()),
                                      SQLITE_STATIC);
                    step(db, stmt, "counters");
                }
            }
        }
    }
    for (sqlite3_stmt* stmt : {period, object, name, counters[0], counters[1]})
        sqlite3_finalize(stmt);
    exec(db, "COMMIT");
    return measIdx;
}

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const int objects = argument(argc, argv, 2, 1000);
    const int periods = argument(argc, argv, 3, 28);
    const int outputPeriods = argument(argc, argv, 4, 96);

    TDataModule1 dm(folder + QStringLiteral("/bench_entries.sqlite"));
    const auto filling = Clock::now();
    const int measIdx = fill(sqliteHandle(dm.database()), objects, periods, outputPeriods);
    // Filled past the table objects: the rows with both directions are marked afterwards.
    dm.database().marks().rebuild();
    std::printf("filled %d trunk groups x %d periods x %d output periods in %.1f s\n", objects,
                periods, outputPeriods, secondsSince(filling));
    dm.tblObjects.addIndex(idx::ObjectId, idx::ObjectIdFields);
    const QString& index = idx::ObjectId;

    // Warm the page cache and the prepared statements alike for every contender.
    jobTrunkGroupEntries(dm, measIdx, index, TrunkGroupEntryOrder::DirectionsApart);

    constexpr int rounds = 5;
    auto t = Clock::now();
    std::size_t entries = 0;
    for (int r = 0; r < rounds; ++r)
        entries =
            jobTrunkGroupEntries(dm, measIdx, index, TrunkGroupEntryOrder::DirectionsApart).size();
    const double a = secondsSince(t) / rounds;

    // The table walk reads the names through TKGMNEM filtered to the job's exchange.
    Table& names = dm.tblTKGMnem;
    names.setFilter(FilterCondition::byExchange(dm.catalogue().job(measIdx)->MSTID));
    names.setFiltered(true);
    names.open();
    dm.tblObjects.open();

    t = Clock::now();
    int rows = 0;
    for (int r = 0; r < rounds; ++r) {
        Table& o = dm.tblObjects;
        o.setIndexName(index);
        o.setFilter(FilterCondition::byJob(measIdx));
        o.setFiltered(true);
        rows = 0;
        for (o.first(); !o.eof(); o.next()) {
            rows += o.asInteger(col::ObjID) > 0 ? 1 : 0;
            (void)o.asString(col::TKGMnem);
            (void)o.asBoolean(col::OgOrInc);
        }
    }
    const double b = secondsSince(t) / rounds;

    sqlite3* db = sqliteHandle(dm.database());
    sqlite3_stmt* scan = prepare(db, "SELECT DISTINCT d.ObjIdx FROM RecPrd r JOIN INCData d ON "
                                     "d.RecPrdIdx=r.RecPrdIdx WHERE r.MeasIdx=?");
    sqlite3_step(scan); // warm
    sqlite3_reset(scan);
    t = Clock::now();
    int found = 0;
    for (int r = 0; r < rounds; ++r) {
        sqlite3_bind_int(scan, 1, measIdx);
        found = 0;
        while (sqlite3_step(scan) == SQLITE_ROW)
            ++found;
        sqlite3_reset(scan);
    }
    const double c = secondsSince(t) / rounds;
    sqlite3_finalize(scan);

    std::printf("(a) entries:        %8.2f ms (%zu entries)\n", a * 1000, entries);
    std::printf("(b) rows listed:    %8.2f ms (%d rows)\n", b * 1000, rows);
    std::printf("(c) counter scan:   %8.2f ms (%d rows with incoming counters)\n", c * 1000, found);
    std::printf("a/b = %.2f   c/b = %.2f\n", a / b, c / b);
    return 0;
}
