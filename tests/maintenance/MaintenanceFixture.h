#pragma once

#include "intake/SaveTestSupport.h"
#include "report/ReportWriter.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace traxel::test {

// A stored database of three jobs:
//   job 12 of 2026-12-01, "MSK": the sample report (recording periods 2026-12-01 and
//     2026-12-02, four output periods from 8:00 each; 101, 102 outgoing, 201 incoming,
//     301 outgoing with incoming counters too), 40 counter rows;
//   job 13 of 2026-12-03, "MSK": one recording period, output periods 9:00 and 9:15 of 101;
//   job 14 of 2026-12-05, "XYZ": one recording period, one output period 10:00 of 501
//     outgoing and 601 incoming.
// Names: the sample's for MSK, 501 "XYZ-OUT" and 601 "XYZ-IN" for XYZ.
void storeMaintenanceJobs(TDataModule1& dm);

// A database file holding the jobs of storeMaintenanceJobs.
class MaintenanceFixture : public ::testing::Test {
protected:
    void SetUp() override;

    TDataModule1& dm() { return db_.dm(); }
    const QString& dbPath() const { return db_.path(); }
    // Rows of a table as another program reads them.
    std::vector<std::string> rows(const std::string& table);
    std::size_t count(const std::string& table) { return rows(table).size(); }
    std::size_t countWhere(const std::string& table, const std::string& condition);
    int measIdx(int seqNbr);
    int recPrdIdx(int measIdx, const std::string& recDate);

    TempDatabase db_;
    ScriptedPrompts prompts_;
    RecordingProgress progress_;
};

JobPlan oneOutputJob(std::uint16_t seqNbr, RawDate date, const QByteArray& mstid,
                     std::uint16_t ogId, std::uint16_t incId, std::vector<RawTime> starts);

} // namespace traxel::test
