#pragma once

#include "common/DateTime.h"
#include "store/CounterRows.h"

#include <QString>
#include <optional>

namespace traxel {

class Worksheet;

// The parameters of the busy-hour sheets, by their position in the parameter lists.
enum class BusyHourParameter {
    TrunksConfigured,
    TrunksAvailable,
    BusyHour,
    Weekday,
    Date,
    Traffic,
    ConversationTraffic,
    Utilisation,
    CallAttempts,
    Seizures,
    Answers,
    LossPercent,
    ThroughSwitched,
    Congestion,
    Overflow,
    CoefficientSum, // the bothway list's "Kвх+Kисх"
};
constexpr int busyHourParameterCount = 15; // positions 0 to 14
constexpr int coefficientSumParameter = static_cast<int>(BusyHourParameter::CoefficientSum);

// The item text of a position (also the header of its column); 0 to 15.
QString busyHourParameterText(int position);
// The width of its column in characters.
int busyHourParameterWidth(int position);
// Whether an incoming trunk group has the parameter (positions 0 to 7, 9 and 10).
bool busyHourParameterIncoming(int position);

// "ЧНН" of an output period: its start and end as long times, each cut to hours and
// minutes ("9:00-10:00", "23:00-23:59"); "-" when there is no output period.
QString busyHourText(const CounterRow* period);
// Weekday name of a date, Sunday first: "Воскр.", "Пон.", ...
QString weekdayText(TDateTime date);

// What a busy-hour row is made of: the trunk group, the busy day and the busy output
// period (none: every counter reads 0).
struct BusyHourSource {
    int trunksCfgd = 0;
    TDateTime day = 0;
    const CounterRow* period = nullptr;
};

// How the two exports differ in a few cells.
enum class BusyHourFlavour {
    // Busy hour per day or over the period: "Дата" typed as text, "Коэф. исп. кан." left
    // empty when AVLB is not above 0.
    Directional,
    // Bothway groups: "Дата" a date value, "Коэф. исп. кан." " - " when AVLB is below 1
    // and otherwise the coefficient as a 32-bit float.
    Bothway,
};

// Writes the value of parameter `position` (0 to 14) into cell (row, column). Numbers go
// in as numbers; "0.##" values, "ЧНН", weekday and date as typed input.
void writeBusyHourParameter(Worksheet& sheet, int row, int column, int position,
                            const BusyHourSource& source, BusyHourFlavour flavour);

// The channel utilisation coefficient of a bothway block: OCC / AVLB as a 32-bit float,
// nothing when AVLB is below 1 or there is no block.
std::optional<float> utilisationCoefficient(const CounterRow* period);

} // namespace traxel
