#include "statistics/Exports.h"

#include "statistics/BothwayExport.h"
#include "statistics/BusyHourExport.h"
#include "statistics/DimensioningExport.h"
#include "statistics/TableExport.h"

namespace traxel {

namespace {

// The bothway list of the job, as the window lists it.
ExportOutcome exportBothwayOfJob(TDataModule1& dataModule, const ExportRequest& request,
                                 const ExportProgress& progress) {
    return exportBothwayBusyHour(
        dataModule, request, bothwayTrunkGroups(statisticsTrunkGroups(dataModule, request.measIdx)),
        progress);
}

} // namespace

Exporter exporterOf(ExportKind kind) {
    switch (kind) {
    case ExportKind::Table:
        return exportTrunkGroupTable;
    case ExportKind::BusyHourEveryDay:
        return exportBusyHourEveryDay;
    case ExportKind::BusyHourWholePeriod:
        return exportBusyHourWholePeriod;
    case ExportKind::Bothway:
        return exportBothwayOfJob;
    case ExportKind::Dimensioning:
        return [](TDataModule1& dataModule, const ExportRequest& request,
                  const ExportProgress& progress) {
            return exportDimensioning(dataModule, request, progress);
        };
    }
    return {};
}

} // namespace traxel
