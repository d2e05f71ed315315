#pragma once

#include "graphs/GraphContent.h"
#include "graphs/GraphSelection.h"

#include <QString>

namespace traxel {

// Draws the active series of `selection` as the graph window's chart does, into a PNG or
// a PDF file (by the name's extension) of `width` × `height` pixels, without a window on
// screen. The value axis is fixed at the value range of the active series, as the window
// starts every chart. The file is
// written through an OutputFile: replaced only when complete, a target that is no regular
// file refused. Throws EFileWriteError.
void writeChartFile(const GraphContent& content, const GraphSelection& selection,
                    const QString& fileName, int width = 1000, int height = 600);

} // namespace traxel
