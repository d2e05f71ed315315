#pragma once

#include "common/ChartScene.h"
#include "statistics/Forecast.h"

namespace traxel {

struct SceneSize {
    double width = 900;
    double height = 500;
};
constexpr SceneSize chartPictureSize{};

// The history chart of one group: its daily offered peaks as points, the trend continued
// to the last horizon (or the exhaustion date beyond it) with its 95 % band, a horizontal
// line at the load the installed circuits carry at the normal loss, and a marker at the
// exhaustion date. The overview window draws it in its group panel, traxel-cli into PNG
// and SVG files.
ChartScene forecastChartScene(const GroupForecast& group, const ForecastOptions& options,
                              SceneSize size = chartPictureSize);

} // namespace traxel
