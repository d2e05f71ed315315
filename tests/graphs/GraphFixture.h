#pragma once

// Reports in memory built in code for the chart tests, and a database holding them.

#include "graphs/GraphContent.h"
#include "report/Model.h"

#include <QTemporaryDir>
#include <memory>

namespace traxel {
class TDataModule1;
}

namespace traxel::test {

// A builder of a model: jobs, recording periods and one output period per call.
class ModelBuilder {
public:
    M_ORJ& job(int seqNbr, int day = 1);
    M_Record_Period& period(M_ORJ& job, int day, int startHour = 0);
    // An output period hh1:mm1 … hh2:mm2 of trunk group `id` with `value` in every counter
    // (AVLB `avlb`, OCC = value × avlb so that parameter 1 shows `value`).
    void og(M_Record_Period& period, int id, int h1, int m1, int h2, int m2, int value,
            int avlb = 10);
    void inc(M_Record_Period& period, int id, int h1, int m1, int h2, int m2, int value,
             int avlb = 10);

    M_ORJ_List model;
};

// The example of two jobs with three outgoing and two incoming trunk groups each.
M_ORJ_List twoJobs();

// A database file of its own holding `model` with `names` (exchange "MSK").
class GraphDatabase {
public:
    GraphDatabase(const M_ORJ_List& model, const M_Tkg_Mnem_List& names = {});
    ~GraphDatabase();
    TDataModule1& dm() { return *dm_; }
    int measIdx(int row = 0);
    QString path() const { return dir_.filePath(QStringLiteral("traxel.sqlite")); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
};

inline TDateTime at(int day, int hour, int minute) {
    return encodeDate(2026, 12, day) + encodeTime(hour, minute);
}

} // namespace traxel::test
