#pragma once

// Report and mnemonic files built in code for tests.
//
// A report is described as a tree (ReportPlan: jobs -> recording periods -> output
// periods -> outgoing and incoming entries) and laid into 2048-byte blocks as the
// exchange does; ReportLayout says how records are split across blocks (earlier splits,
// fresh blocks before given records, a short last block, a tail). Malformed files are
// put together from reportRecords()/recordBytes()/rawBlock() by hand.
//
//   using namespace traxel;
//   TkgEntry entry;               // (GCC 12 warns about designated initializers that
//   entry.ObjID = 17;             //  leave members out, so fill the structs by member)
//   entry.AVLB = 30;
//   entry.OCC = 3.99;
//   OutputPeriodPlan output{{8, 0}, {8, 15}, {entry}, {entry}}; // start, end, og, inc
//   RecPeriodPlan period{{2026, 12, 1}, {0, 0}, {24, 0}, {output}};
//   ReportPlan plan;
//   plan.jobs.push_back(JobPlan{7, {2026, 12, 1}, "MSK", {period}});
//   test::writeReport(dir.filePath("r.mea"), plan);
//   test::writeMnemonicFile(dir.filePath("160.s12"),
//                           {{17, "MSK-PUSH-01", {}}, {18, "МСК-01", {}}});
//   M_ORJ_List model = test::decodeReport(buildReport(plan));
//   EXPECT_TRUE(test::modelMatches(model, plan));

#include "report/Model.h"
#include "report/ReportWriter.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace traxel::test {

// Writes `bytes` to `path` (creating or replacing the file); fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes);

// A report file from a tree description.
void writeReport(const QString& path, const ReportPlan& plan, const ReportLayout& layout = {});
// A report file from records in file order (other record types, odd lengths, ...).
void writeReport(const QString& path, const std::vector<RawRecord>& records,
                 const ReportLayout& layout = {});

// A mnemonic file with one table 3726 holding `entries` in this order.
void writeMnemonicFile(const QString& path, const std::vector<MnemonicEntry>& entries);
// Any directory: several tables, 3726 listed twice or not at all, a wrong count, a cut-off.
void writeMnemonicFile(const QString& path, const MnemonicFilePlan& plan);

// Reads report bytes with ReadReportFile (silent progress); errors propagate.
M_ORJ_List decodeReport(const QByteArray& bytes);
// Reads mnemonic bytes with ReadTkgMnemTable; errors propagate.
M_Tkg_Mnem_List decodeMnemonics(const QByteArray& bytes);

// The float the reader makes of a traffic value written by encodeTraffic(value).
float storedTraffic(double value);

// Whether `model` is exactly what reading `plan` must give: jobs, periods and objects
// merged by their keys in first-met order, every entry one value block, 24:00 read as
// 23:59, traffic values as storedTraffic(), MSTID zero bytes as blanks. The message
// names the first difference.
::testing::AssertionResult modelMatches(const M_ORJ_List& model, const ReportPlan& plan);

// A small realistic report for tests that need "some report": exchange "MSK", job 12 of
// 2026-12-01, two daily recording periods (2026-12-01 and 2026-12-02, 00:00-24:00), each
// with four 15-minute output periods from 08:00; trunk groups 101 and 102 outgoing,
// 201 incoming, 301 bothway (in both lists). Counters differ for every entry.
ReportPlan sampleReportPlan();
// Names of the sample's trunk groups: 101 "MSK-PUSH-01", 102 "MSK-PUSH-02",
// 201 "МСК-ВХ-01" (Cyrillic), 301 "MSK-BW-01".
std::vector<MnemonicEntry> sampleMnemonics();
// One job of exchange "MSK" with one output period of `trunkGroups` outgoing groups
// (ids 1, 2, ...), and names for the first `named` of them.
ReportPlan manyGroupsPlan(int trunkGroups);
std::vector<MnemonicEntry> firstNames(int named);

} // namespace traxel::test
