#include "cli/DimensioningCli.h"

#include "cli/StatisticsOptions.h"
#include "common/DateTime.h"
#include "store/DataModule.h"

#include <algorithm>

namespace traxel::cli {

QStringList dimensioningOptionNames() {
    return {QStringLiteral("gos-normal"), QStringLiteral("gos-high"), QStringLiteral("spare"),
            QStringLiteral("min-coverage")};
}

std::optional<DimensioningOptions> dimensioningOptions(const CommandLine& line, QString& error) {
    DimensioningOptions options;
    const struct {
        const char* name;
        double* value;
    } fields[] = {{"gos-normal", &options.gosNormal},
                  {"gos-high", &options.gosHigh},
                  {"spare", &options.spare},
                  {"min-coverage", &options.minCoverage}};
    for (const auto& field : fields) {
        const std::optional<double> value =
            numberOption(line, QString::fromLatin1(field.name), *field.value, error);
        if (!value)
            return std::nullopt;
        *field.value = *value;
    }
    return options;
}

std::optional<ExportRequest> dimensioningRequest(TDataModule1& dataModule, const CommandLine& line,
                                                 const JobSpanOptions& span,
                                                 const DimensioningOptions& options) {
    std::optional<ExportRequest> request = spanRequest(dataModule, span);
    if (!request)
        return std::nullopt;
    request->dimensioning = options;
    const int periods =
        static_cast<int>(dataModule.catalogue().recordingPeriods(request->measIdx).size());
    if (!line.has(QStringLiteral("to"))) // the whole job unless told
        request->toPeriod = std::max(periods - 1, request->fromPeriod);
    return request;
}

QByteArray hourMinuteText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'))
        .toLatin1();
}

namespace {

void optionalNumber(JsonText& json, const char* key, const std::optional<double>& value,
                    bool nullWhenMissing) {
    if (value)
        json.key(key).value(*value);
    else if (nullWhenMissing)
        json.key(key).rawValue("null");
}

const char* boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

void writeDimensioningOptions(JsonText& json, const Dimensioning& dimensioning) {
    const DimensioningOptions& options = dimensioning.options;
    json.key("options").beginObject();
    json.key("gos_normal").value(options.gosNormal);
    json.key("gos_high").value(options.gosHigh);
    json.key("spare").value(options.spare);
    json.key("min_coverage").value(options.minCoverage);
    json.key("from").value(std::int64_t{dimensioning.fromPeriod});
    json.key("to").value(std::int64_t{dimensioning.toPeriod});
    json.endObject();
}

void writeDimensionedGroup(JsonText& json, const DimensionedGroup& group, bool markBothway) {
    json.beginObject();
    json.key(group.bothway ? "position" : "entry").value(std::int64_t{group.position});
    json.key("name").value(group.name);
    if (!group.bothway)
        json.key("direction").plainValue(group.incoming ? "INC" : "OG");
    else if (markBothway)
        json.key("direction").plainValue("BW");
    writeGroupFigures(json, group);
    json.endObject();
}

void writeGroupFigures(JsonText& json, const DimensionedGroup& group) {
    const bool saturated = group.verdict == Verdict::Saturated;
    if (group.periodMinutes)
        json.key("period_minutes").value(std::int64_t{*group.periodMinutes});
    json.key("days").beginArray();
    for (const MeasuredDay& day : group.days) {
        json.beginObject();
        json.key("date").plainValue(toStoredDate(day.date).toStdString());
        json.key("coverage").value(day.coverage);
        json.key("counted").rawValue(boolText(day.counted));
        if (!day.counted)
            json.key("reason").plainValue(day.reason == DayExclusion::PeriodLength ? "period_length"
                                                                                   : "coverage");
        json.endObject();
    }
    json.endArray();
    json.key("daily_peaks").beginArray();
    for (const DailyPeak& peak : group.dailyPeaks) {
        json.beginObject();
        json.key("date").plainValue(toStoredDate(peak.date).toStdString());
        json.key("start").plainValue(hourMinuteText(peak.hour.start).toStdString());
        json.key("erlangs").value(peak.hour.erlangs);
        json.key("circuits").value(std::int64_t{peak.hour.circuits});
        optionalNumber(json, "offered", peak.offered, true);
        json.key("saturated").rawValue(boolText(peak.saturated));
        json.endObject();
    }
    json.endArray();
    if (group.tcbh) {
        json.key("tcbh").beginObject();
        json.key("start").plainValue(hourMinuteText(group.tcbh->start).toStdString());
        json.key("erlangs").value(group.tcbh->erlangs);
        json.endObject();
    }
    optionalNumber(json, "adph", group.adph, false);
    optionalNumber(json, "normal", group.normal, false);
    optionalNumber(json, "high", group.high, false);
    if (group.trunks) {
        json.key("trunks").value(std::int64_t{*group.trunks});
        json.key("trunks_source")
            .plainValue(group.trunksSource == TrunksSource::Configured ? "configured"
                                                                       : "available");
    }
    optionalNumber(json, "offered_normal", group.offeredNormal, saturated);
    optionalNumber(json, "offered_high", group.offeredHigh, saturated);
    if (group.trunksNeeded)
        json.key("trunks_needed").value(std::int64_t{*group.trunksNeeded});
    else if (saturated)
        json.key("trunks_needed").rawValue("null");
    json.key("verdict").value(verdictKey(group.verdict));
    if (group.measured) {
        json.key("measured").beginObject();
        optionalNumber(json, "congestion", group.measured->congestion, true);
        optionalNumber(json, "overflow", group.measured->overflow, true);
        optionalNumber(json, "predicted_loss", group.measured->predictedLoss, true);
        json.endObject();
    }
    json.key("flags").beginArray();
    for (const DimensioningFlag flag : group.flags)
        json.value(flagKey(flag));
    json.endArray();
}

} // namespace traxel::cli
