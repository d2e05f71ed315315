#include "GraphFixture.h"

#include "intake/SaveReport.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "support/RecordingProgress.h"

namespace traxel::test {

M_ORJ& ModelBuilder::job(int seqNbr, int day) {
    auto job = std::make_unique<M_ORJ>();
    job->SeqNbr = seqNbr;
    job->Date = encodeDate(2026, 12, day);
    job->MSTID = QStringLiteral("MSK");
    const M_ORJ_Key key{job->SeqNbr, job->Date};
    return model.add(key, std::move(job));
}

M_Record_Period& ModelBuilder::period(M_ORJ& job, int day, int startHour) {
    auto period = std::make_unique<M_Record_Period>();
    period->RecDate = encodeDate(2026, 12, day);
    period->StartRecTime = encodeTime(startHour, 0);
    period->EndRecTime = encodeTime(23, 59);
    const M_Record_Period_Key key{period->RecDate, period->StartRecTime, period->EndRecTime};
    return job.RecPeriods.add(key, std::move(period));
}

namespace {
// An output period with `value` in every counter and OCC = COCC = value x avlb.
template <class Block> Block block(int h1, int m1, int h2, int m2, int value, int avlb) {
    Block b;
    b.StrOutTime = encodeTime(h1, m1);
    b.EndOutTime = encodeTime(h2, m2);
    b.AVLB = avlb;
    b.OCC = b.COCC = static_cast<float>(value * avlb);
    b.SEIZ = b.ANSW = value;
    return b;
}
} // namespace

void ModelBuilder::og(M_Record_Period& period, int id, int h1, int m1, int h2, int m2, int value,
                      int avlb) {
    auto b = block<M_OG_Value_Block>(h1, m1, h2, m2, value, avlb);
    b.THRSW = b.CALLATT = b.CONG = b.OFFDATG = value;
    period.OGObjects.findOrAdd(id).ValueBlocks.push_back(b);
}

void ModelBuilder::inc(M_Record_Period& period, int id, int h1, int m1, int h2, int m2, int value,
                       int avlb) {
    period.INCObjects.findOrAdd(id).ValueBlocks.push_back(
        block<M_INC_Value_Block>(h1, m1, h2, m2, value, avlb));
}

M_ORJ_List twoJobs() {
    ModelBuilder b;
    for (int j = 0; j < 2; ++j) {
        M_ORJ& job = b.job(j + 1, j + 1);
        M_Record_Period& period = b.period(job, j + 1);
        for (int k = 0; k < 3; ++k)
            b.og(period, 100 * (j + 1) + k, 8, 0, 8, 15, 10 * j + k + 1);
        for (int k = 0; k < 2; ++k)
            b.inc(period, 100 * (j + 1) + 50 + k, 8, 0, 8, 15, 10 * j + k + 1);
    }
    return std::move(b.model);
}

GraphDatabase::GraphDatabase(const M_ORJ_List& model, const M_Tkg_Mnem_List& names) {
    dm_ = std::make_unique<TDataModule1>(path());
    RecordingProgress progress;
    SaveReportToDatabase(*dm_, model, names, progress);
}

GraphDatabase::~GraphDatabase() = default;

int GraphDatabase::measIdx(int row) {
    Table& meas = dm_->tblMeas;
    if (!meas.active())
        meas.open();
    meas.first();
    meas.moveBy(row);
    return meas.asInteger(col::MeasIdx);
}

} // namespace traxel::test
