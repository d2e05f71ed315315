#pragma once

#include "graphs/SeriesPalette.h"
#include "report/Model.h"
#include "report/ReportReader.h"

#include <memory>

namespace traxel {

// The model of the report that the what-next dialog offers. The open action creates all
// of them before it opens the file and releases them when it ends, so they are empty
// pointers at any other time. The graph action in database mode creates its own
// SeriesColourIndex around the graph window.
extern std::unique_ptr<RecordBuffer> ReportRecordBuffer;
extern std::unique_ptr<M_ORJ_List> ORJList;
extern std::unique_ptr<M_Tkg_Mnem_List> TkgMnemList;
extern std::unique_ptr<M_My_Palette> SeriesColourIndex;

// Creates the open action's holders anew and releases them when it goes out of scope,
// whichever way the action ends.
class ReportModelScope {
public:
    ReportModelScope();
    ~ReportModelScope();
    ReportModelScope(const ReportModelScope&) = delete;
    ReportModelScope& operator=(const ReportModelScope&) = delete;
};

} // namespace traxel
