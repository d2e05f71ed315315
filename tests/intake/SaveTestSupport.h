#pragma once

#include "report/Model.h"
#include "store/DataModule.h"

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace traxel::test {

// A fresh database file in a folder of its own, removed with the object.
class TempDatabase {
public:
    TempDatabase();
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    TDataModule1& dm() { return *dm_; }
    // Closes the data module, so that another connection may change the file, and opens
    // it again after.
    void closeModule() { dm_.reset(); }
    void reopenModule();

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<TDataModule1> dm_;
};

// Every row of every table of the seven, as another program reading the file sees it:
// table name -> rows in key order, each row its values joined by '|' (NULL as "∅").
using TableDump = std::map<std::string, std::vector<std::string>>;
TableDump dumpTables(const QString& databasePath);
// Rows of one table, by the raw library.
std::vector<std::string> dumpTable(const QString& databasePath, const std::string& table);
// Rows of any query, by the raw library.
std::vector<std::string> queryRaw(const QString& databasePath, const std::string& sql);
double queryDouble(const QString& databasePath, const std::string& sql);
// Runs statements on the file through the raw library; fails the test on an error.
void execRaw(const QString& databasePath, const std::string& sql);

// Builds models in a few lines. Counters are made from the trunk group id and the
// output period so that each row differs from every other.
class ModelBuilder {
public:
    explicit ModelBuilder(M_ORJ_List& list) : list_(list) {}
    ModelBuilder& job(int seqNbr, TDateTime date, const QString& mstid);
    // A recording period of the last job.
    ModelBuilder& period(TDateTime recDate, TDateTime start, TDateTime end);
    // `count` output periods of `minutes` each from `firstHour`:00 for a trunk group of
    // the last period; `seizBase` moves the counters so that two reports can differ.
    ModelBuilder& og(int objId, int firstHour, int count, int minutes = 15, int seizBase = 0);
    ModelBuilder& inc(int objId, int firstHour, int count, int minutes = 15, int seizBase = 0);

private:
    M_ORJ_List& list_;
    M_ORJ* job_ = nullptr;
    M_Record_Period* period_ = nullptr;
};

TDateTime day(int d); // a date in December 2026
TDateTime hm(int hour, int minute = 0);

} // namespace traxel::test
