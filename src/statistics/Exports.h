#pragma once

#include "statistics/ExportRequest.h"

#include <functional>

namespace traxel {

class TDataModule1;

// One export: the request and a progress callback in, the workbook model out.
using Exporter = std::function<ExportOutcome(TDataModule1& dataModule, const ExportRequest& request,
                                             const ExportProgress& progress)>;

// The export of each kind, as the window's buttons and traxel-cli run it; empty for a
// kind not built yet.
Exporter exporterOf(ExportKind kind);

} // namespace traxel
