#pragma once

#include "common/DateTime.h"
#include "store/DataModule.h"
#include "support/TestServer.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace traxel::test {

// The counters of one output period; an incoming row keeps the first five.
struct Counters {
    int AVLB = 30;
    double OCC = 2.5;
    double COCC = 1.25;
    int SEIZ = 10;
    int ANSW = 7;
    int THRSW = 6;
    int CALLATT = 12;
    int CONG = 1;
    int OFFDATG = 2;
};

// A database in a folder of its own or on the test server, built row by row through the
// tables, with a folder for the workbooks a test writes.
class StatisticsDatabase {
public:
    explicit StatisticsDatabase(TestEngine engine = TestEngine::Sqlite);
    TDataModule1& dm() { return *dm_; }
    QString databasePath() const { return dir_.filePath(QStringLiteral("traxel.sqlite")); }
    QString workbookFolder() const { return dir_.filePath(QStringLiteral("books")); }

    int job(int seqNbr, TDateTime date, const QString& MSTID = QStringLiteral("MSK"));
    int period(int measIdx, TDateTime recDate, TDateTime start = encodeTime(0, 0),
               TDateTime end = encodeTime(23, 59));
    int object(int measIdx, int objId, bool incoming);
    void name(int tkgId, const QString& mnemonic, int trunksCfgd,
              const QString& MSTID = QStringLiteral("MSK"));
    void exchange(const QString& MSTID, const QString& name);
    // One output period from hour:minute, `minutes` long.
    void counters(bool incoming, int recPrdIdx, int objIdx, int hour, int minute, int minutes,
                  const Counters& values = {});
    // Every table closed and unfiltered, as the windows find them.
    void closeTables();

private:
    QTemporaryDir dir_;
    TestDatabaseLocation location_;
    std::unique_ptr<TDataModule1> dm_;
};

// A date of December 2026.
TDateTime dec(int day);

} // namespace traxel::test
