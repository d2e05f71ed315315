// The work of each table operation, counted in the engine's virtual machine steps, must
// not grow with the table: a table four times as large costs the same.

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "store/sqlite/SqliteEngine.h"

#include <sqlite3.h>

namespace traxel::test {
namespace {

constexpr int objectsPerPeriod = 100;
constexpr int slotsPerObject = 100;

TDateTime slotTime(int slot) {
    return encodeTime(slot * 14 / 60, slot * 14 % 60);
}

// `periods` recording periods of counters, with the engine alone.
void fill(TDataModule1& dm, int periods) {
    sqlite3* db = sqliteHandle(dm.database());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO OGData (RecPrdIdx,ObjIdx,StrOutTime,AVLB) VALUES (?,?,?,1)",
                       -1, &stmt, nullptr);
    for (int period = 1; period <= periods; ++period)
        for (int object = 1; object <= objectsPerPeriod; ++object)
            for (int slot = 0; slot < slotsPerObject; ++slot) {
                const QByteArray time = toStoredTime(slotTime(slot)).toLatin1();
                sqlite3_bind_int(stmt, 1, period);
                sqlite3_bind_int(stmt, 2, object);
                sqlite3_bind_text(stmt, 3, time.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Engine steps of every statement of the connection while `operation` runs.
long long stepsOf(TDataModule1& dm, const std::function<void(Table&)>& operation) {
    sqlite3* db = sqliteHandle(dm.database());
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
    operation(dm.tblOGData);
    long long steps = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        steps += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 0);
    return steps;
}

void selectTrunkGroup(Table& t) {
    t.setFilter(QStringLiteral("(RecPrdIdx=2) and (ObjIdx=7)"));
    t.setFiltered(true);
}

const QStringList dataKey{QStringLiteral("RecPrdIdx"), QStringLiteral("ObjIdx"),
                          QStringLiteral("StrOutTime")};

TEST(ScaleTest, OperationsDoNotReadTheWholeTable) {
    struct Case {
        const char* what;
        std::function<void(Table&)> run;
    };
    const std::vector<Case> cases{
        {"open", [](Table& t) { t.open(); }},
        {"locate a stored row",
         [](Table& t) {
             t.locate(dataKey, {2, 50, slotTime(40)});
         }},
        {"locate a missing row",
         [](Table& t) {
             t.locate(dataKey, {2, 50, encodeTime(23, 59)});
         }},
        {"next and prior",
         [](Table& t) {
             for (int i = 0; i < 20; ++i)
                 t.next();
             t.moveBy(-10);
             t.moveBy(300);
         }},
        {"last", [](Table& t) { t.last(); }},
        {"append and post",
         [](Table& t) {
             for (int object = 101; object <= 110; ++object)
                 addRow(t, {{"RecPrdIdx", 2}, {"ObjIdx", object}, {"StrOutTime", slotTime(0)}});
         }},
        {"walk a selection with its record numbers and count",
         [](Table& t) {
             selectTrunkGroup(t);
             for (t.first(); !t.eof(); t.next())
                 t.recNo();
             t.recordCount();
             t.moveBy(-50);
             t.recNo();
         }},
        {"delete a selection",
         [](Table& t) {
             selectTrunkGroup(t);
             while (!t.eof())
                 t.deleteRecord();
         }},
    };
    std::vector<long long> small, large;
    for (const int periods : {3, 12}) {
        QTemporaryDir dir;
        TDataModule1 dm(dir.filePath(QStringLiteral("scale.sqlite")));
        fill(dm, periods);
        std::vector<long long>& steps = periods == 3 ? small : large;
        for (const Case& c : cases)
            steps.push_back(stepsOf(dm, c.run));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_LE(large[i], small[i] + small[i] / 10 + 20)
            << small[i] << " steps with 30000 rows, " << large[i] << " with 120000";
    }
}

} // namespace
} // namespace traxel::test
