// Cost of the table layer against the bare engine on a large counter table:
//   (a) a prepared INSERT loop of new rows in one transaction, engine API only;
//   (b) the same rows stored as saving a report does: locate by the key (missing), then
//       append, thirteen field values and post, through Table in a WriteTransaction;
//   (c) locate of existing rows by the key through Table;
//   (d) a prepared point SELECT of the same rows, engine API only;
//   (e) the engine work of (b) without the table layer: a prepared point SELECT by the key
//       (missing), then the prepared INSERT;
//   (f) the same rows stored as saving a report stores them now: the stored starts of each
//       trunk group and period read once (StoredOutputPeriods), then each missing row's
//       thirteen values checked and bound by position through the engine's row writer
//       (TableRowWriter).
// Goals: b/a <= 2, c/d <= 2, f/a <= 2. b/e is what the table layer itself adds.
//
// bench_store [folder] [rows in the table, default 5000000] [rounds, default 200000]

#include "BenchSupport.h"
#include "common/DateTime.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/StoredOutputPeriods.h"
#include "store/TableRowWriter.h"
#include "store/sqlite/SqliteEngine.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>

using namespace traxel;

namespace {

using namespace traxel::bench;

// One hundred output periods of a day, 14 minutes apart.
constexpr int periodsPerObject = 100;
constexpr int objectsPerPeriod = 1000;

struct Key {
    int recPrdIdx;
    int objIdx;
    int slot; // output period
};

Key keyOf(long long row, int firstRecPrdIdx) {
    const int slot = static_cast<int>(row % periodsPerObject);
    const long long rest = row / periodsPerObject;
    return {firstRecPrdIdx + static_cast<int>(rest / objectsPerPeriod),
            1 + static_cast<int>(rest % objectsPerPeriod), slot};
}

TDateTime startOf(int slot) {
    return encodeTime(slot * 14 / 60, slot * 14 % 60);
}

std::string storedTime(int slot) {
    return toStoredTime(startOf(slot)).toStdString();
}

const char* insertSql =
    "INSERT INTO OGData (RecPrdIdx,ObjIdx,StrOutTime,EndOutTime,AVLB,OCC,COCC,SEIZ,ANSW,"
    "THRSW,CALLATT,CONG,OFFDATG) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";

const char* pointSelectSql =
    "SELECT RecPrdIdx,ObjIdx,StrOutTime,EndOutTime,AVLB,OCC,COCC,SEIZ,ANSW,THRSW,CALLATT,CONG,"
    "OFFDATG,rowid FROM OGData WHERE RecPrdIdx=? AND ObjIdx=? AND StrOutTime=?";

// Inserts `rows` rows from key `firstRecPrdIdx` on with the engine alone, in one
// transaction; with `lookFirst`, each after a point SELECT by its key.
void rawInsert(sqlite3* db, long long rows, int firstRecPrdIdx, bool lookFirst = false) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, insertSql, -1, &stmt, nullptr), db, "prepare insert");
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, pointSelectSql, -1, &select, nullptr), db, "prepare select");
    std::vector<std::string> times;
    for (int slot = 0; slot <= periodsPerObject; ++slot)
        times.push_back(storedTime(slot));
    exec(db, "BEGIN IMMEDIATE");
    for (long long row = 0; row < rows; ++row) {
        const Key k = keyOf(row, firstRecPrdIdx);
        sqlite3_bind_int(stmt, 1, k.recPrdIdx);
        sqlite3_bind_int(stmt, 2, k.objIdx);
        const std::string& start = times[static_cast<std::size_t>(k.slot)];
        const std::string& end = times[static_cast<std::size_t>(k.slot + 1)];
        if (lookFirst) {
            sqlite3_bind_int(select, 1, k.recPrdIdx);
            sqlite3_bind_int(select, 2, k.objIdx);
            sqlite3_bind_text(select, 3, start.data(), static_cast<int>(start.size()),
                              SQLITE_STATIC);
            const int found = sqlite3_step(select);
            sqlite3_reset(select);
            if (found == SQLITE_ROW)
                continue;
        }
        sqlite3_bind_text(stmt, 3, start.data(), static_cast<int>(start.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, end.data(), static_cast<int>(end.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 5, 30);
        sqlite3_bind_double(stmt, 6, 12.5);
        sqlite3_bind_double(stmt, 7, 10.25);
        for (int p = 8; p <= 13; ++p)
            sqlite3_bind_int(stmt, p, p * 3);
        check(sqlite3_step(stmt), db, "insert");
        sqlite3_reset(stmt);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(stmt);
    sqlite3_finalize(select);
}

void tableInsert(TDataModule1& dm, long long rows, int firstRecPrdIdx) {
    Table& t = dm.tblOGData;
    const QString* const counters[] = {&col::SEIZ,    &col::ANSW, &col::THRSW,
                                       &col::CALLATT, &col::CONG, &col::OFFDATG};
    const WriteTransaction transaction(dm.database(), OnError::KeepWritten);
    for (long long row = 0; row < rows; ++row) {
        const Key k = keyOf(row, firstRecPrdIdx);
        const TDateTime start = startOf(k.slot);
        if (t.locate(key::Data, {k.recPrdIdx, k.objIdx, start}))
            continue;
        t.append();
        t.setFieldValue(col::RecPrdIdx, k.recPrdIdx);
        t.setFieldValue(col::ObjIdx, k.objIdx);
        t.setFieldValue(col::StrOutTime, start);
        t.setFieldValue(col::EndOutTime, startOf(k.slot + 1));
        t.setFieldValue(col::AVLB, 30);
        t.setFieldValue(col::OCC, 12.5);
        t.setFieldValue(col::COCC, 10.25);
        int p = 8;
        for (const QString* counter : counters)
            t.setFieldValue(*counter, 3 * p++);
        t.post();
    }
}

void writerInsert(TDataModule1& dm, long long rows, int firstRecPrdIdx) {
    Database& db = dm.database();
    const WriteTransaction transaction(db, OnError::KeepWritten);
    StoredOutputPeriods stored(db, tbl::OGData);
    TableRowWriter writer(db, *findTableDef(tbl::OGData),
                          {col::RecPrdIdx, col::ObjIdx, col::StrOutTime, col::EndOutTime, col::AVLB,
                           col::OCC, col::COCC, col::SEIZ, col::ANSW, col::THRSW, col::CALLATT,
                           col::CONG, col::OFFDATG});
    Key group{-1, -1, 0};
    for (long long row = 0; row < rows; ++row) {
        const Key k = keyOf(row, firstRecPrdIdx);
        if (k.recPrdIdx != group.recPrdIdx || k.objIdx != group.objIdx) {
            group = k;
            stored.read(k.recPrdIdx, k.objIdx);
        }
        const TDateTime start = startOf(k.slot);
        if (!stored.takeIfMissing(start))
            continue;
        writer.setInteger(0, k.recPrdIdx);
        writer.setInteger(1, k.objIdx);
        writer.setTime(2, start);
        writer.setTime(3, startOf(k.slot + 1));
        writer.setInteger(4, 30);
        writer.setReal(5, 12.5);
        writer.setReal(6, 10.25);
        for (int p = 8; p <= 13; ++p)
            writer.setInteger(p - 1, 3 * p);
        writer.addRow();
    }
    writer.flush();
}

std::vector<Key> randomKeys(long long tableRows, long long count) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<long long> pick(0, tableRows - 1);
    std::vector<Key> keys;
    for (long long i = 0; i < count; ++i)
        keys.push_back(keyOf(pick(random), 1));
    return keys;
}

long long rawSelect(sqlite3* db, const std::vector<Key>& keys) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, pointSelectSql, -1, &stmt, nullptr), db, "prepare select");
    std::vector<std::string> times;
    for (int slot = 0; slot < periodsPerObject; ++slot)
        times.push_back(storedTime(slot));
    long long found = 0;
    for (const Key& k : keys) {
        sqlite3_bind_int(stmt, 1, k.recPrdIdx);
        sqlite3_bind_int(stmt, 2, k.objIdx);
        // As the table layer does: the time of day turned into its stored text.
        const std::string start = toStoredTime(startOf(k.slot)).toStdString();
        sqlite3_bind_text(stmt, 3, start.data(), static_cast<int>(start.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            found += sqlite3_column_int(stmt, 4);
            found += static_cast<long long>(sqlite3_column_double(stmt, 5));
            found += sqlite3_column_bytes(stmt, 3);
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return found;
}

long long tableLocate(TDataModule1& dm, const std::vector<Key>& keys) {
    Table& t = dm.tblOGData;
    long long found = 0;
    for (const Key& k : keys) {
        if (t.locate(key::Data, {k.recPrdIdx, k.objIdx, startOf(k.slot)}))
            ++found;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const long long tableRows = argc > 2 ? std::atoll(argv[2]) : 5000000;
    const long long rounds = argc > 3 ? std::atoll(argv[3]) : 200000;
    const QString path = QDir(folder).filePath(QStringLiteral("bench_store.sqlite"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));

    std::printf("table of %lld OGData rows, %lld rounds, file %s\n", tableRows, rounds,
                qPrintable(path));
    {
        TDataModule1 dm(path);
        const Clock::time_point start = Clock::now();
        rawInsert(sqliteHandle(dm.database()), tableRows, 1);
        std::printf("built in %.1f s\n", secondsSince(start));
    }

    TDataModule1 dm(path);
    sqlite3* db = sqliteHandle(dm.database());
    Clock::time_point start = Clock::now();
    dm.tblOGData.open();
    const double openSeconds = secondsSince(start);

    // Keys above every stored one, so that both loops add rows at the end of the index.
    // The loops take turns in chunks, so that a change in the machine's load meanwhile
    // weighs on both alike.
    constexpr int chunks = 4;
    const long long chunkRows = rounds / chunks;
    const int firstNew = keyOf(tableRows, 1).recPrdIdx + 10;
    const int recPrdPerChunk =
        static_cast<int>(chunkRows / (periodsPerObject * objectsPerPeriod)) + 1;
    double a = 0, b = 0, e = 0, f = 0;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        start = Clock::now();
        rawInsert(db, chunkRows, firstNew + 4 * chunk * recPrdPerChunk);
        a += secondsSince(start);
        start = Clock::now();
        tableInsert(dm, chunkRows, firstNew + (4 * chunk + 1) * recPrdPerChunk);
        b += secondsSince(start);
        start = Clock::now();
        rawInsert(db, chunkRows, firstNew + (4 * chunk + 2) * recPrdPerChunk, true);
        e += secondsSince(start);
        start = Clock::now();
        writerInsert(dm, chunkRows, firstNew + (4 * chunk + 3) * recPrdPerChunk);
        f += secondsSince(start);
    }

    const std::vector<Key> keys = randomKeys(tableRows, rounds);
    double c = 0, d = 0;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const std::vector<Key> part(keys.begin() + chunk * chunkRows,
                                    keys.begin() + (chunk + 1) * chunkRows);
        start = Clock::now();
        const long long rawFound = rawSelect(db, part);
        d += secondsSince(start);
        start = Clock::now();
        const long long located = tableLocate(dm, part);
        c += secondsSince(start);
        if (located != chunkRows || rawFound == 0) {
            std::fprintf(stderr, "located %lld of %lld\n", located, chunkRows);
            return 1;
        }
    }

    const double perRow = 1e6 / static_cast<double>(chunks * chunkRows);
    std::printf("(a) bare prepared INSERT      %.2f us/row\n", a * perRow);
    std::printf("(b) locate+append+13+post     %.2f us/row   b/a = %.2f  (goal <= 2)\n", b * perRow,
                b / a);
    std::printf("(e) bare SELECT + INSERT      %.2f us/row   b/e = %.2f  (the layer's own cost)\n",
                e * perRow, b / e);
    std::printf("(f) by position, as a save      %.2f us/row   f/a = %.2f  (goal <= 2)\n",
                f * perRow, f / a);
    std::printf("(d) bare prepared point SELECT %.2f us/row\n", d * perRow);
    std::printf("(c) locate of an existing row %.2f us/row   c/d = %.2f  (goal <= 2)\n", c * perRow,
                c / d);
    std::printf("open of the table: %.2f ms = %.1f point SELECTs\n", openSeconds * 1e3,
                openSeconds / (d / static_cast<double>(chunks * chunkRows)));
    return 0;
}
