#pragma once

#include "statistics/WorkbookPlace.h"

namespace traxel {

// Opens a workbook in the program the desktop opens .xlsx files with, started on its
// own; false when the desktop has no such program.
class DesktopWorkbookViewer : public WorkbookViewer {
public:
    bool open(const QString& path) override;
};

} // namespace traxel
