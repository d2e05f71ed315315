#include "maintenance/MaintenanceFixture.h"

#include "intake/SaveReport.h"
#include "support/ReportFixture.h"

namespace traxel::test {

JobPlan oneOutputJob(std::uint16_t seqNbr, RawDate date, const QByteArray& mstid,
                     std::uint16_t ogId, std::uint16_t incId, std::vector<RawTime> starts) {
    JobPlan job{seqNbr, date, mstid, {}};
    RecPeriodPlan period{date, {0, 0}, {24, 0}, {}};
    for (const RawTime& start : starts) {
        OutputPeriodPlan output{
            start, {start.hour, static_cast<std::uint8_t>(start.minute + 15)}, {}, {}};
        TkgEntry og;
        og.ObjID = ogId;
        og.AVLB = 10;
        og.SEIZ = 5;
        output.og.push_back(og);
        if (incId != 0) {
            TkgEntry inc;
            inc.ObjID = incId;
            inc.AVLB = 12;
            inc.SEIZ = 7;
            output.inc.push_back(inc);
        }
        period.outputs.push_back(output);
    }
    job.periods.push_back(period);
    return job;
}

namespace {

M_Tkg_Mnem_List namesOf(const std::vector<MnemonicEntry>& entries) {
    M_Tkg_Mnem_List names;
    for (const MnemonicEntry& e : entries)
        names.push_back({e.id, e.name});
    return names;
}

} // namespace

void MaintenanceFixture::SetUp() {
    storeMaintenanceJobs(dm());
}

void storeMaintenanceJobs(TDataModule1& dm) {
    ReportPlan msk = sampleReportPlan();
    msk.jobs.push_back(oneOutputJob(13, {2026, 12, 3}, "MSK", 101, 0, {{9, 0}, {9, 15}}));
    ReportPlan xyz;
    xyz.jobs.push_back(oneOutputJob(14, {2026, 12, 5}, "XYZ", 501, 601, {{10, 0}}));
    SilentProgress silent;
    SaveReportToDatabase(dm, decodeReport(buildReport(msk)), namesOf(sampleMnemonics()), silent);
    SaveReportToDatabase(
        dm, decodeReport(buildReport(xyz)),
        namesOf({{501, QStringLiteral("XYZ-OUT"), {}}, {601, QStringLiteral("XYZ-IN"), {}}}),
        silent);
}

std::vector<std::string> MaintenanceFixture::rows(const std::string& table) {
    return dumpTable(db_.path(), table);
}

std::size_t MaintenanceFixture::countWhere(const std::string& table, const std::string& condition) {
    return static_cast<std::size_t>(
        queryDouble(db_.path(), "SELECT count(*) FROM \"" + table + "\" WHERE " + condition));
}

int MaintenanceFixture::measIdx(int seqNbr) {
    return static_cast<int>(
        queryDouble(db_.path(), "SELECT MeasIdx FROM Meas WHERE SeqNbr=" + std::to_string(seqNbr)));
}

int MaintenanceFixture::recPrdIdx(int measIdx, const std::string& recDate) {
    return static_cast<int>(queryDouble(
        db_.path(), "SELECT RecPrdIdx FROM RecPrd WHERE MeasIdx=" + std::to_string(measIdx) +
                        " AND RecDate='" + recDate + "'"));
}

} // namespace traxel::test
