#pragma once

#include "statistics/Forecast.h"
#include "statistics/Workbook.h"

#include <QString>

namespace traxel {

// A group's direction as the forecast lists it: "OG", "INC" or "BW".
QString forecastDirectionKey(const ForecastGroupKey& key);

// The exhaustion date as the forecast tells it: "YYYY-MM-DD", "now", or empty for none.
QString exhaustionKey(const Exhaustion& exhaustion);
// The exhaustion date in words: the date, "уже сейчас" or "не в пределах прогноза".
QString exhaustionText(const Exhaustion& exhaustion);
// The growth a year in words: "1,5 Эрл" for the linear model, "12 %" for the exponential.
QString growthText(const TrendFit& fit);

// The forecast of an exchange as a workbook: the sheet "Прогноз" with a row per group (its
// growth, exhaustion date and, per horizon, the loads and the circuits needed), and the
// sheet "История" with the days each group's trend was fitted to.
Workbook forecastWorkbook(const ExchangeForecast& forecast);

} // namespace traxel
