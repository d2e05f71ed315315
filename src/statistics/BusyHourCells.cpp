#include "statistics/BusyHourCells.h"

#include "common/TextForms.h"
#include "statistics/StatisticsLists.h"
#include "statistics/Workbook.h"

#include <QDate>
#include <array>

namespace traxel {

namespace {

// Column widths of the parameters by position, and whether an incoming trunk group has
// each; the last is "Kвх+Kисх".
constexpr std::array<int, 16> parameterWidths = {10, 9, 10, 7, 10, 10, 10, 6,
                                                 9,  9, 8,  7, 8,  8,  7,  10};
constexpr std::array<bool, 15> parameterIncoming = {
    true, true, true, true, true, true, true, true, false, true, true, false, false, false, false};

// Hours and minutes of a long time text: "9:00:00" -> "9:00", "10:00:00" -> "10:00".
QString hoursAndMinutes(const QString& longTime) {
    return longTime.left(longTime.size() == 7 ? 4 : 5);
}

} // namespace

QString busyHourParameterText(int position) {
    return bothwayParameterNames()[position];
}

int busyHourParameterWidth(int position) {
    return parameterWidths[static_cast<std::size_t>(position)];
}

bool busyHourParameterIncoming(int position) {
    return position < busyHourParameterCount &&
           parameterIncoming[static_cast<std::size_t>(position)];
}

QString busyHourText(const CounterRow* period) {
    if (!period)
        return QStringLiteral("-");
    return hoursAndMinutes(longTimeText(period->StrOutTime)) + QChar(u'-') +
           hoursAndMinutes(longTimeText(period->EndOutTime));
}

QString weekdayText(TDateTime date) {
    static const std::array<const char16_t*, 7> names = {u"Воскр.", u"Пон.",  u"Вт.", u"Ср.",
                                                         u"Четв.",  u"Пятн.", u"Суб."};
    const CalendarDate d = decodeDate(date);
    const int dayOfWeek = QDate(d.year, d.month, d.day).dayOfWeek(); // Monday 1 .. Sunday 7
    return QString::fromUtf16(names[static_cast<std::size_t>(dayOfWeek % 7)]);
}

std::optional<float> utilisationCoefficient(const CounterRow* period) {
    if (!period || period->AVLB < 1)
        return std::nullopt;
    const float occ = static_cast<float>(period->OCC);
    return static_cast<float>(static_cast<double>(occ) / static_cast<double>(period->AVLB));
}

void writeBusyHourParameter(Worksheet& sheet, int row, int column, int position,
                            const BusyHourSource& source, BusyHourFlavour flavour) {
    static const CounterRow none{};
    const CounterRow& p = source.period ? *source.period : none;
    const auto number = [&](double value) { sheet.setNumber(row, column, value); };
    const auto typed = [&](const QString& text) { sheet.setCell(row, column, text); };
    switch (static_cast<BusyHourParameter>(position)) {
    case BusyHourParameter::TrunksConfigured:
        return number(source.trunksCfgd);
    case BusyHourParameter::TrunksAvailable:
        return number(static_cast<double>(p.AVLB));
    case BusyHourParameter::BusyHour:
        return typed(busyHourText(source.period));
    case BusyHourParameter::Weekday:
        return typed(weekdayText(source.day));
    case BusyHourParameter::Date:
        if (flavour == BusyHourFlavour::Bothway)
            return sheet.setDate(row, column, source.day);
        return typed(shortDateText(source.day));
    case BusyHourParameter::Traffic:
        return typed(numberText(p.OCC));
    case BusyHourParameter::ConversationTraffic:
        return typed(numberText(p.COCC));
    case BusyHourParameter::Utilisation:
        if (flavour == BusyHourFlavour::Bothway) {
            const std::optional<float> k = utilisationCoefficient(source.period);
            return typed(k ? numberText(*k) : QStringLiteral(" - "));
        }
        if (p.AVLB > 0)
            typed(numberText(p.OCC / static_cast<double>(p.AVLB)));
        return;
    case BusyHourParameter::CallAttempts:
        return number(static_cast<double>(p.CALLATT));
    case BusyHourParameter::Seizures:
        return number(static_cast<double>(p.SEIZ));
    case BusyHourParameter::Answers:
        return number(static_cast<double>(p.ANSW));
    case BusyHourParameter::LossPercent:
        // the difference in integers, then the share in floating point; a negative share
        // (more seizures than attempts) is shown as it comes out
        if (p.CALLATT < 1)
            return typed(QStringLiteral(" - "));
        return typed(numberText(static_cast<double>(static_cast<long long>(p.CALLATT) - p.SEIZ) *
                                100.0 / static_cast<double>(p.CALLATT)));
    case BusyHourParameter::ThroughSwitched:
        return number(static_cast<double>(p.THRSW));
    case BusyHourParameter::Congestion:
        return number(static_cast<double>(p.CONG));
    case BusyHourParameter::Overflow:
        return number(static_cast<double>(p.OFFDATG));
    default:
        return;
    }
}

} // namespace traxel
