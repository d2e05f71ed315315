#include "statistics/Exports.h"

#include "statistics/TableExport.h"

namespace traxel {

Exporter exporterOf(ExportKind kind) {
    switch (kind) {
    case ExportKind::Table:
        return exportTrunkGroupTable;
    case ExportKind::BusyHourEveryDay:
    case ExportKind::BusyHourWholePeriod:
    case ExportKind::Bothway:
        // The busy-hour exports come here.
        return {};
    }
    return {};
}

} // namespace traxel
