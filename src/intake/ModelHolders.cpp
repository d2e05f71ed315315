#include "intake/ModelHolders.h"

namespace traxel {

std::unique_ptr<RecordBuffer> ReportRecordBuffer;
std::unique_ptr<M_ORJ_List> ORJList;
std::unique_ptr<M_Tkg_Mnem_List> TkgMnemList;
std::unique_ptr<M_My_Palette> SeriesColourIndex;

ReportModelScope::ReportModelScope() {
    ReportRecordBuffer = std::make_unique<RecordBuffer>(reportBlockSize);
    ORJList = std::make_unique<M_ORJ_List>();
    TkgMnemList = std::make_unique<M_Tkg_Mnem_List>();
    SeriesColourIndex = std::make_unique<M_My_Palette>(-1);
}

ReportModelScope::~ReportModelScope() {
    ReportRecordBuffer.reset();
    ORJList.reset();
    TkgMnemList.reset();
    SeriesColourIndex.reset();
}

} // namespace traxel
