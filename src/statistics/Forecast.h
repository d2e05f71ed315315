#pragma once

#include "common/DateTime.h"
#include "statistics/Dimensioning.h"
#include "statistics/ExportRequest.h"
#include "store/Catalogue.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace traxel {

class TDataModule1;

// A trunk group's history across the jobs of its exchange: the daily offered peaks that
// dimensioning finds in each job, one series over the dates, a trend fitted to it by least
// squares, and from the trend the loads, the circuits needed and the day the installed
// circuits run out.

enum class TrendModel { Linear, Exponential };
enum class ModelChoice { Auto, Linear, Exponential };
QString modelKey(TrendModel model);  // "linear", "exponential"
QString modelText(TrendModel model); // "линейная", "экспоненциальная"

struct ForecastOptions {
    DimensioningOptions dimensioning;
    ModelChoice model = ModelChoice::Auto;
    std::vector<int> horizonMonths{6, 12, 24}; // forecasts this many months after the last day
    int maxMonths = 36;                        // how far the exhaustion date is looked for
};

// A day of a history: its date and the offered traffic of its peak hour.
struct HistoryDay {
    TDateTime date = 0;
    double offered = 0;
    friend bool operator==(const HistoryDay&, const HistoryDay&) = default;
};

// A trend fitted by least squares: y(t) = a + b (t - origin), where y is A for the linear
// model and ln A for the exponential one (t in days).
struct TrendFit {
    TrendModel model = TrendModel::Linear;
    double origin = 0; // the mean date of the days fitted
    double a = 0;
    double b = 0;
    int n = 0;           // the days fitted
    double sxx = 0;      // the sum of (t - origin)^2 over them
    double fitRse = 0;   // the residual standard error on the scale fitted (the band's)
    double rse = 0;      // the residual standard error on the A scale, over every day
    double quantile = 0; // Student's t of 97.5 % with n - 2 degrees of freedom

    double at(TDateTime t) const; // A(t)
    // The 95 % prediction band of A(t): the fit's prediction interval on its own scale.
    std::pair<double, double> band(TDateTime t) const;
    // b 365.25 E a year for the linear model, e^(b 365.25) - 1 (a share) for the exponential.
    double growthPerYear() const;
};

// The fit of `days` (at least three of them, two dates apart) by `model`; the exponential
// model fits the days with A > 0 alone. Nothing when too few days are left to fit.
std::optional<TrendFit> fitTrend(const std::vector<HistoryDay>& days, TrendModel model);
// The model chosen: Auto takes the one with the smaller RSE, the linear one on a tie.
std::optional<TrendFit> chooseTrend(const std::vector<HistoryDay>& days, ModelChoice choice);

// The p-quantile of Student's t distribution with `degrees` degrees of freedom (p in (0, 1)).
double studentQuantile(double p, int degrees);

// A fit needs this many days spanning this many days at least.
constexpr int fewestForecastDays = 20;
constexpr int shortestForecastSpan = 56;

enum class ForecastStatus { Ok, FewData, Saturated };
QString statusKey(ForecastStatus status); // "ok", "few_data", "saturated"
QString statusText(ForecastStatus status); // "в норме", "мало данных", "перегружена"

// What a forecast is to be read with, in a word each.
enum class ForecastFlag {
    SaturatedDays, // days left out because their offered traffic cannot be told
    OneJob,        // all the history comes from one job
    Gap,           // more than two months without a measured day
    Appeared,      // not in the earliest job of the exchange
    Disappeared,   // not in the latest job: the forecast is of a group no longer measured
    TrunksChanged, // the installed circuits differ between jobs (the latest are used)
    Falling,       // the trend falls
};
QString forecastFlagKey(ForecastFlag flag);  // "saturated_days", ...
QString forecastFlagText(ForecastFlag flag); // its words in the workbook

// What a history of more than this many days without a measured day is flagged with.
constexpr int longestGap = 62;

// A trunk group in every job of an exchange: an entry by its id and direction, a bothway
// group by its two ids as the bothway list pairs them.
struct ForecastGroupKey {
    bool bothway = false;
    bool incoming = false; // of an entry
    int objId = 0;         // an entry's id, or the bothway group's outgoing id
    int incObjId = 0;      // the bothway group's incoming id
    friend auto operator<=>(const ForecastGroupKey&, const ForecastGroupKey&) = default;
};

struct HorizonForecast {
    int months = 0;
    TDateTime date = 0;
    double dailyPeak = 0; // A(T)
    double bandLow = 0;
    double bandHigh = 0;
    double offeredNormal = 0;
    double offeredHigh = 0;
    int trunksNeeded = 0;
};

enum class ExhaustionKind { None, Now, Date };
struct Exhaustion {
    ExhaustionKind kind = ExhaustionKind::None;
    TDateTime date = 0; // the first day the needed circuits exceed the installed
};

// One day of a job as dimensioning found it, for the history.
struct JobDay {
    TDateTime date = 0;
    std::optional<double> offered; // nothing when saturated
};

// A group as one job holds it.
struct GroupInJob {
    int measIdx = 0;        // the later stored, the greater
    TDateTime lastDate = 0; // of the job's span, which job is the latest
    QString name;
    std::optional<int> trunks;
    std::vector<JobDay> days; // the job's counted days
};

struct GroupForecast {
    ForecastGroupKey key;
    QString name;
    ForecastStatus status = ForecastStatus::FewData;
    std::vector<HistoryDay> history; // the days in the fit, by date
    int saturatedDays = 0;
    int jobs = 0; // the jobs that hold the group
    std::optional<TrendFit> fit;
    std::optional<int> trunks;           // installed, from the latest job
    std::optional<double> offeredNormal; // over the latest 365 days of history
    std::optional<double> offeredHigh;
    std::vector<HorizonForecast> horizons;
    std::optional<Exhaustion> exhaustion; // with a fit
    std::vector<ForecastFlag> flags;

    bool flagged(ForecastFlag flag) const;
};

// The history of a group from the jobs that hold it (in any order): a date that two jobs
// both hold is taken once, from the job stored last; saturated days are left out and
// counted. Then the fit, the forecast at each horizon and the exhaustion date. `inFirst`
// and `inLast` tell whether the earliest and the latest job of the exchange hold the group.
GroupForecast forecastGroup(const ForecastGroupKey& key, std::vector<GroupInJob> jobs, bool inFirst,
                            bool inLast, const ForecastOptions& options);

// The forecast from a fitted history alone: the loads of the latest 365 days, the
// horizons, the exhaustion date. `group.history`, `group.fit` and `group.trunks` are set.
void forecastFromFit(GroupForecast& group, const ForecastOptions& options);

// The forecast of an exchange.
struct ExchangeForecast {
    QString MSTID;
    ForecastOptions options;
    std::vector<StoredJob> jobs;        // the jobs the history is read from, by date
    std::vector<GroupForecast> groups;  // entries, outgoing before incoming, by id
    std::vector<GroupForecast> bothway; // by the two ids
};

// The jobs of exchange `MSTID` in the catalogue, by date then as stored. `seqNbrs` keeps
// those of these numbers (every job when empty). Throws AppError "нет заданий станции …"
// when there is none, or a number that no job of it has.
std::vector<StoredJob> exchangeJobs(TDataModule1& dataModule, const QString& MSTID,
                                    const std::vector<long long>& seqNbrs = {});

// Dimensions each job of `jobs` over its whole span and forecasts every group they hold.
// A job without recording periods or trunk groups adds nothing. Throws
// EExportRequestError for options dimensioning refuses; errors of the store propagate.
// `known`, when given, is the dimensioning of job `knownMeasIdx` over its whole span with
// these options, already made: that job is not dimensioned again.
ExchangeForecast forecastExchange(TDataModule1& dataModule, const QString& MSTID,
                                  const std::vector<StoredJob>& jobs,
                                  const ForecastOptions& options,
                                  const ExportProgress& progress = {},
                                  const Dimensioning* known = nullptr, int knownMeasIdx = 0);

// What a list of the groups shows of their forecasts: the growth and the exhaustion date,
// for the overview of an exchange's groups to sort by.
struct ForecastRow {
    ForecastGroupKey key;
    QString name;
    ForecastStatus status = ForecastStatus::FewData;
    std::optional<TrendModel> model;
    std::optional<double> growthPerYear; // E a year (linear) or a share (exponential)
    std::optional<Exhaustion> exhaustion;
    std::optional<int> trunks;
};
std::vector<ForecastRow> forecastRows(const ExchangeForecast& forecast);
// The default order of such a list: among the groups that fit today, the soonest
// exhaustion first, then those that do not run out within the horizon; then the groups
// short already, then those without a trend (saturated, then few data).
bool exhaustsSooner(const ForecastRow& a, const ForecastRow& b);
// The forecast rows of every group of the exchange's jobs, with the default options but
// for the dimensioning targets given.
std::vector<ForecastRow> exchangeForecastRows(TDataModule1& dataModule, const QString& MSTID,
                                              const DimensioningOptions& dimensioning);

} // namespace traxel
