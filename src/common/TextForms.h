#pragma once

#include "common/DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace traxel {

// The texts every window and workbook shows for dates, times and numbers, so that all of
// them agree. The short date is always "dd.MM.yyyy", whatever the system's settings.

// "dd.MM.yyyy".
QString shortDateText(TDateTime value);
// "H:mm:ss": hours without a leading zero and no time zone (8:00:00, 23:59:00).
QString longTimeText(TDateTime value);
QString longTimeText(int hour, int minute, int second);

// A date in the system's own short date format; only the build time text uses it.
QString systemShortDateText(const QDate& date);

// `value` taken to 15 significant decimal digits, then rounded half away from zero to
// `decimals` places; returned as plain decimal digits with '.' ("-2.68", "3", "0.1").
// Trailing zeros and a trailing point are dropped; a result of zero is "0", never "-0".
// An infinity is "∞" or "-∞", a NaN "не число".
QString roundedDecimalText(double value, int decimals);

// The pattern "0.##": at most two decimals, no trailing zeros, with the decimal
// separator of `locale` (the user's own unless a caller says otherwise).
QString numberText(double value, const QLocale& locale = QLocale());

} // namespace traxel
