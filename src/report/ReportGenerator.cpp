#include "report/ReportGenerator.h"

#include "common/DateTime.h"
#include "common/Errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace traxel {

namespace {

constexpr int firstTrunkGroupId = 1000;
constexpr int minutesPerDay = 24 * 60;

// Exchange pairs that name the routes; the Cyrillic ones are written in Windows-1251.
constexpr std::array<const char16_t*, 8> routeNames = {u"MSK-PUSH", u"MSK-TVER", u"SPB-KIRO",
                                                       u"МСК-ЛЕН",  u"NSK-CENT", u"МСК-ВХОД",
                                                       u"EKB-SEVR", u"ТВР-ЮГ"};

// Share of the trunks busy at `minute` of the day: a night floor, a morning peak near
// 10:00 and a slightly lower evening peak near 19:00.
double dailyLoad(double minute) {
    const auto peak = [minute](double centre, double width) {
        const double d = (minute - centre) / width;
        return std::exp(-d * d);
    };
    return 0.05 + 0.75 * peak(10 * 60, 110) + 0.6 * peak(19 * 60, 130);
}

class Noise {
public:
    explicit Noise(std::uint32_t seed) : engine_(seed) {}
    // Uniform in [low, high), the same on every platform (no library distributions).
    double between(double low, double high) {
        return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0);
    }

private:
    std::mt19937 engine_;
};

struct GroupProfile {
    std::uint16_t id;
    std::uint16_t trunks;
    double share;       // how busy this group gets at the peak
    double holdSeconds; // mean holding time of a call
    bool outgoing;
    bool incoming;
};

void check(bool ok, const QString& what) {
    if (!ok)
        throw AppError(QStringLiteral("Неверный параметр генератора: ") + what);
}

RawTime minuteOfDay(int minute) {
    return {static_cast<std::uint8_t>(minute / 60), static_cast<std::uint8_t>(minute % 60)};
}

// The part of a bothway group's traffic that goes out, 0.4 to 0.6 by its id: the two
// directions share the group's circuits, so together they carry what one group would.
double bothwayOutgoingShare(std::uint16_t id) {
    return 0.4 + 0.05 * (id % 5);
}

TkgEntry entryFor(const GroupProfile& group, double load, int minutes, Noise& noise) {
    TkgEntry e;
    e.ObjID = group.id;
    e.AVLB = group.trunks;
    const double occupancy =
        std::min<double>(group.trunks, group.trunks * group.share * load * noise.between(0.9, 1.1));
    e.OCC = std::round(occupancy * 100) / 100;
    e.COCC = std::round(occupancy * noise.between(0.72, 0.86) * 100) / 100;
    const double seizures = occupancy * minutes * 60 / group.holdSeconds;
    e.SEIZ = static_cast<std::uint32_t>(std::lround(seizures));
    e.ANSW = static_cast<std::uint32_t>(std::lround(seizures * noise.between(0.6, 0.75)));
    const double overload = std::max(0.0, occupancy / group.trunks - 0.85);
    e.CONG = static_cast<std::uint32_t>(std::lround(seizures * overload * noise.between(0.5, 1.5)));
    e.THRSW = static_cast<std::uint32_t>(std::lround(seizures * noise.between(0.93, 0.98)));
    e.CALLATT = e.SEIZ + e.CONG;
    e.OFFDATG = e.CONG / 2;
    return e;
}

} // namespace

std::vector<MnemonicEntry> generateReport(const ReportGeneratorOptions& options,
                                          const std::function<void(const JobPlan&)>& take) {
    check(options.trunkGroups >= 1 && options.trunkGroups <= 65535 - firstTrunkGroupId,
          QStringLiteral("число транкгрупп %1").arg(options.trunkGroups));
    check(options.pairedGroups >= 0 &&
              options.pairedGroups <= (65535 - firstTrunkGroupId - options.trunkGroups) / 2,
          QStringLiteral("число пар транкгрупп %1").arg(options.pairedGroups));
    check(options.days >= 1 && options.days <= 3660,
          QStringLiteral("число суток %1").arg(options.days));
    check(options.periodMinutes >= 1 && options.periodMinutes <= minutesPerDay,
          QStringLiteral("длина периода %1 мин").arg(options.periodMinutes));
    check(options.jobs >= 1 && options.jobs <= std::min(options.trunkGroups, 65535),
          QStringLiteral("число заданий %1").arg(options.jobs));
    check(options.firstSeqNbr >= 0 && options.firstSeqNbr + options.jobs - 1 <= 65535,
          QStringLiteral("номер задания %1").arg(options.firstSeqNbr));
    check(std::isfinite(options.growthPercent) && options.growthPercent > -100 &&
              options.growthPercent <= 1000,
          QStringLiteral("рост %1 %").arg(options.growthPercent));
    check(isValidDate(options.firstDay.year, options.firstDay.month, options.firstDay.day),
          QStringLiteral("первый день %1-%2-%3")
              .arg(options.firstDay.year)
              .arg(options.firstDay.month)
              .arg(options.firstDay.day));

    Noise noise(options.seed);
    std::vector<MnemonicEntry> names;
    std::vector<GroupProfile> groups;
    for (int k = 0; k < options.trunkGroups; ++k) {
        GroupProfile g;
        g.id = static_cast<std::uint16_t>(firstTrunkGroupId + k);
        g.trunks = static_cast<std::uint16_t>(30 * (1 + static_cast<int>(noise.between(0, 8))));
        g.share = noise.between(0.45, 0.95);
        g.holdSeconds = noise.between(90, 200);
        const int kind = options.everyGroupBothway ? 2 : k % 3;
        g.outgoing = kind != 1;
        g.incoming = kind != 0;
        groups.push_back(g);
        const auto& route = routeNames[static_cast<std::size_t>(k) % routeNames.size()];
        names.push_back({g.id,
                         QString::fromUtf16(route) +
                             QStringLiteral("-%1").arg(k / static_cast<int>(routeNames.size()) + 1,
                                                       2, 10, QChar(u'0')),
                         {}});
    }

    // A pair deals out to the jobs as one group: both its ids go to the same job.
    std::vector<std::array<GroupProfile, 2>> pairs;
    for (int p = 0; p < options.pairedGroups; ++p) {
        GroupProfile g;
        g.id = static_cast<std::uint16_t>(firstTrunkGroupId + options.trunkGroups + 2 * p);
        g.trunks = static_cast<std::uint16_t>(30 * (1 + static_cast<int>(noise.between(0, 8))));
        g.share = noise.between(0.45, 0.95);
        g.holdSeconds = noise.between(90, 200);
        g.outgoing = true;
        g.incoming = false;
        GroupProfile twin = g;
        twin.id = static_cast<std::uint16_t>(g.id + 1);
        twin.outgoing = false;
        twin.incoming = true;
        pairs.push_back({g, twin});
        const auto& route = routeNames[static_cast<std::size_t>(p) % routeNames.size()];
        const QString name =
            QString::fromUtf16(route) + QStringLiteral("-P%1").arg(p + 1, 2, 10, QChar(u'0'));
        names.push_back({g.id, name, {}});
        names.push_back({twin.id, name, {}});
    }

    // Day d's date: count from the first day through the months.
    const auto dayDate = [&](int d) {
        static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        RawDate date = options.firstDay;
        for (int i = 0; i < d; ++i) {
            const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
            const int length = monthDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
            if (++date.day > length) {
                date.day = 1;
                if (++date.month > 12) {
                    date.month = 1;
                    ++date.year;
                }
            }
        }
        return date;
    };

    // The traffic of day d grows from 2026-01-01 on by the growth a year.
    const TDateTime growthOrigin = encodeDate(2026, 1, 1);
    const TDateTime firstDay =
        encodeDate(options.firstDay.year, options.firstDay.month, options.firstDay.day);
    const double yearlyFactor = 1 + options.growthPercent / 100;
    const auto growth = [&](int d) {
        if (options.growthPercent == 0)
            return 1.0;
        return std::pow(yearlyFactor, (firstDay + d - growthOrigin) / 365.25);
    };

    for (int j = 0; j < options.jobs; ++j) {
        for (int d = 0; d < options.days; ++d) {
            const double grown = growth(d);
            JobPlan piece;
            piece.SeqNbr = static_cast<std::uint16_t>(options.firstSeqNbr + j);
            piece.date = options.firstDay;
            piece.MSTID = options.MSTID;
            piece.periods.push_back(
                {dayDate(options.oneRecordingPeriod ? 0 : d), {0, 0}, {24, 0}, {}});
            RecPeriodPlan& period = piece.periods.back();
            for (int start = 0; start < minutesPerDay; start += options.periodMinutes) {
                const int end = std::min(minutesPerDay, start + options.periodMinutes);
                OutputPeriodPlan output{minuteOfDay(start), minuteOfDay(end), {}, {}};
                const double load = dailyLoad((start + end) / 2.0) * grown;
                for (std::size_t k = static_cast<std::size_t>(j); k < groups.size();
                     k += static_cast<std::size_t>(options.jobs)) {
                    const GroupProfile& g = groups[k];
                    const bool bothway = g.outgoing && g.incoming;
                    const double outgoingShare = bothway ? bothwayOutgoingShare(g.id) : 1;
                    if (g.outgoing)
                        output.og.push_back(entryFor(g, load * outgoingShare, end - start, noise));
                    if (g.incoming)
                        output.inc.push_back(entryFor(g, load * (bothway ? 1 - outgoingShare : 0.9),
                                                      end - start, noise));
                }
                for (std::size_t p = static_cast<std::size_t>(j); p < pairs.size();
                     p += static_cast<std::size_t>(options.jobs)) {
                    const double outgoingShare = bothwayOutgoingShare(pairs[p][0].id);
                    output.og.push_back(
                        entryFor(pairs[p][0], load * outgoingShare, end - start, noise));
                    output.inc.push_back(
                        entryFor(pairs[p][1], load * (1 - outgoingShare), end - start, noise));
                }
                period.outputs.push_back(std::move(output));
            }
            take(piece);
        }
    }
    return names;
}

GeneratedReport generateReport(const ReportGeneratorOptions& options) {
    GeneratedReport out;
    out.names = generateReport(options, [&](const JobPlan& piece) {
        const bool sameJob =
            !out.report.jobs.empty() && out.report.jobs.back().SeqNbr == piece.SeqNbr;
        if (!sameJob) {
            out.report.jobs.push_back(piece);
            return;
        }
        JobPlan& job = out.report.jobs.back();
        if (options.oneRecordingPeriod) {
            auto& outputs = job.periods.back().outputs;
            const auto& more = piece.periods.front().outputs;
            outputs.insert(outputs.end(), more.begin(), more.end());
        } else {
            job.periods.push_back(piece.periods.front());
        }
    });
    return out;
}

} // namespace traxel
