#pragma once

#include "common/DateTime.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"
#include "support/TestServer.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace traxel::test {

// A database built row by row through the tables, so that counters can hold any value a
// file may hold (doubles that are not exact in 32 bits, AVLB 0, negative values, ...): a
// file, or a database on the test server.
class CounterDatabase {
public:
    explicit CounterDatabase(TestEngine engine = TestEngine::Sqlite);
    TDataModule1& dm() { return *dm_; }
    const QString& path() const { return path_; }

    int job(int seqNbr, TDateTime date, const QString& mstid = QStringLiteral("MSK"));
    int period(int measIdx, TDateTime recDate, TDateTime start = 0, TDateTime end = -1);
    int object(int measIdx, int objId, bool incoming);
    // An object with its names row (none when `name` is null); returns its ObjIdx.
    int namedObject(int measIdx, int objId, bool incoming, const char* name, int trunksCfgd);
    void name(int tkgId, const QString& mnemonic, int trunksCfgd,
              const QString& mstid = QStringLiteral("MSK"));
    void exchange(const QString& mstid, const QString& name);
    // One output period of an outgoing (OGData) or incoming (INCData) object.
    void og(int recPrdIdx, int objIdx, const CounterRow& row);
    void inc(int recPrdIdx, int objIdx, const CounterRow& row);

    // Replaces INCData by a view that the counter reads fail on (it has no row ids, and
    // an OCC above 100 overflows), while the queries of the job's entries still read it.
    // A file's alone.
    void breakIncomingReads();

private:
    void counters(Table& table, int recPrdIdx, int objIdx, const CounterRow& row, bool all);
    QTemporaryDir dir_;
    QString path_;
    TestDatabaseLocation location_;
    std::unique_ptr<TDataModule1> dm_;
};

// A row of counters for output period hour:minute .. +minutes, with `occ` as OCC and COCC
// as half of it, other counters from `base`.
CounterRow counters(int hour, int minute, int minutes, double occ, int base = 1);

TDateTime dec(int day); // a date in December 2026

} // namespace traxel::test
