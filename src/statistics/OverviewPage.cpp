#include "statistics/OverviewPage.h"

#include "common/TextForms.h"
#include "statistics/ErlangB.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <QStringList>
#include <algorithm>

namespace traxel {

QString overviewSubject(TDataModule1& dataModule, const ExportRequest& request) {
    QStringList parts;
    if (const std::optional<StoredJob> job = dataModule.catalogue().job(request.measIdx)) {
        const QString exchange = dataModule.catalogue().exchangeName(job->MSTID);
        parts << (exchange.isEmpty()
                      ? QStringLiteral("MSTID %1").arg(job->MSTID)
                      : QStringLiteral("АТС %1 (MSTID %2)").arg(exchange, job->MSTID));
        parts << QStringLiteral("задание %1 от %2").arg(job->seqNbr).arg(shortDateText(job->date));
    }
    const std::vector<StoredRecordingPeriod> periods =
        dataModule.catalogue().recordingPeriods(request.measIdx);
    const auto size = static_cast<int>(periods.size());
    if (request.fromPeriod >= 0 && request.toPeriod < size &&
        request.fromPeriod <= request.toPeriod)
        parts << QStringLiteral("период %1 - %2")
                     .arg(periodFromText(periods[static_cast<std::size_t>(request.fromPeriod)]),
                          periodToText(periods[static_cast<std::size_t>(request.toPeriod)]));
    return parts.join(QStringLiteral(", "));
}

namespace {

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString cssColour(std::uint32_t colour) {
    return QStringLiteral("#%1").arg(colour, 6, 16, QChar(u'0'));
}

// A number as an attribute the script sorts by: the C locale's form, exact enough.
QString sortKey(double value) {
    return QString::number(value, 'g', 12);
}

bool numericColumn(OverviewColumn column) {
    return column != OverviewColumn::Name && column != OverviewColumn::Direction &&
           column != OverviewColumn::TrunksSource && column != OverviewColumn::Flags;
}

const char* const pageStyle = R"(
body{font-family:sans-serif;font-size:14px;margin:1em;color:#111;background:#fff}
h1{font-size:1.4em;margin:0 0 .3em}
h2{font-size:1.15em;margin:.2em 0}
h3{font-size:1em;margin:.6em 0 .2em}
table{border-collapse:collapse}
th,td{border:1px solid #999;padding:2px 5px;vertical-align:top}
th{background:#eee;text-align:center}
td.n{text-align:right;white-space:nowrap}
#groups th[data-column]{cursor:pointer}
#groups th[aria-sort=ascending]::after{content:" \25B2"}
#groups th[aria-sort=descending]::after{content:" \25BC"}
.note{font-weight:bold;padding:.4em;border:1px solid #999;background:#f6f6f6}
.controls{margin:.6em 0}
.controls label{margin-right:1em}
section.group{border-top:2px solid #999;margin-top:1em;padding-top:.4em;content-visibility:auto;contain-intrinsic-size:auto 560px}
.charts{display:flex;flex-wrap:wrap;gap:1em}
@media print{
 @page{size:A4;margin:12mm}
 body{margin:0;font-size:10pt}
 .controls,.back{display:none}
 tr{break-inside:avoid}
 section.group{break-inside:avoid;content-visibility:visible}
 thead{display:table-header-group}
}
)";

// Sorts by a clicked heading (again: the other way), filters by verdict and by the name as
// it is typed. Without scripts the table shows as it was written.
const char* const pageScript = R"(
(function(){
var table=document.getElementById('groups');
if(!table)return;
var body=table.tBodies[0];
var rows=Array.prototype.slice.call(body.rows);
var controls=document.getElementById('controls');
controls.hidden=false;
var verdict=document.getElementById('verdict');
var search=document.getElementById('search');
var shown=document.getElementById('shown');
function filter(){
 var v=verdict.value,s=search.value.trim().toLowerCase(),n=0;
 rows.forEach(function(r){
  var ok=(!v||r.getAttribute('data-verdict')===v)&&(!s||r.cells[0].textContent.toLowerCase().indexOf(s)>=0);
  r.hidden=!ok;if(ok)n++;
 });
 shown.textContent=n;
}
verdict.addEventListener('change',filter);
search.addEventListener('input',filter);
var heads=table.tHead.rows[0].cells;
function sortBy(c){
 var th=heads[c],asc=th.getAttribute('aria-sort')!=='ascending',num=th.getAttribute('data-type')==='number';
 for(var i=0;i<heads.length;i++)heads[i].removeAttribute('aria-sort');
 th.setAttribute('aria-sort',asc?'ascending':'descending');
 var keyed=rows.map(function(r,i){
  var cell=r.cells[c],k=cell.getAttribute('data-sort');
  if(k===null)k=num?null:cell.textContent;
  else if(num)k=parseFloat(k);
  if(k==='')k=null;
  return {r:r,k:k,i:i};
 });
 keyed.sort(function(a,b){
  if(a.k===null||b.k===null)return a.k===b.k?a.i-b.i:(a.k===null?1:-1);
  var d=num?a.k-b.k:a.k.localeCompare(b.k,'ru');
  if(!asc)d=-d;
  return d||a.i-b.i;
 });
 keyed.forEach(function(x){body.appendChild(x.r);});
 rows=keyed.map(function(x){return x.r;});
}
for(var i=0;i<heads.length;i++)(function(c){
 var th=heads[c];
 th.tabIndex=0;
 th.addEventListener('click',function(){sortBy(c);});
 th.addEventListener('keydown',function(e){if(e.key==='Enter'||e.key===' '){e.preventDefault();sortBy(c);}});
})(i);
filter();
})();
)";

void writeCounts(QString& html, const NetworkOverview& overview) {
    html += QStringLiteral("<table class=\"counts\" id=\"counts\"><tr>");
    for (const Verdict verdict : overviewVerdicts)
        html += QStringLiteral("<th style=\"background:%1\">%2</th>")
                    .arg(cssColour(verdictColour(verdict)), escaped(verdictText(verdict)));
    html += QStringLiteral("<th>всего</th></tr><tr>");
    for (const Verdict verdict : overviewVerdicts)
        html += QStringLiteral("<td class=\"n\" data-verdict=\"%1\">%2</td>")
                    .arg(verdictKey(verdict))
                    .arg(overview.count(verdict));
    html += QStringLiteral("<td class=\"n\">%1</td></tr></table>\n").arg(overview.rows.size());
}

void writeControls(QString& html, const NetworkOverview& overview) {
    html += QStringLiteral("<div class=\"controls\" id=\"controls\" hidden><label>Оценка: "
                           "<select id=\"verdict\"><option value=\"\">все</option>");
    for (const Verdict verdict : overviewVerdicts)
        html += QStringLiteral("<option value=\"%1\">%2</option>")
                    .arg(verdictKey(verdict), escaped(verdictText(verdict)));
    html += QStringLiteral("</select></label><label>Поиск: <input id=\"search\" type=\"search\" "
                           "autocomplete=\"off\"></label>Показано: <span id=\"shown\">%1</span>"
                           "</div>\n")
                .arg(overview.rows.size());
}

void writeTable(QString& html, const NetworkOverview& overview) {
    html += QStringLiteral("<table id=\"groups\"><thead><tr>");
    for (int c = 0; c < overviewColumnCount; ++c) {
        const auto column = static_cast<OverviewColumn>(c);
        html += QStringLiteral("<th data-column=\"%1\" data-type=\"%2\">%3</th>")
                    .arg(c)
                    .arg(numericColumn(column) ? QStringLiteral("number") : QStringLiteral("text"),
                         escaped(overviewHeading(column)));
    }
    html += QStringLiteral("</tr></thead><tbody>\n");
    for (std::size_t r = 0; r < overview.rows.size(); ++r) {
        const OverviewRow& row = overview.rows[r];
        const Verdict verdict = overview.group(row).verdict;
        html += QStringLiteral("<tr data-verdict=\"%1\" style=\"background:%2\">")
                    .arg(verdictKey(verdict), cssColour(verdictColour(verdict)));
        for (int c = 0; c < overviewColumnCount; ++c) {
            const auto column = static_cast<OverviewColumn>(c);
            const OverviewCell cell = overviewCell(overview, row, column);
            if (column == OverviewColumn::Name) {
                html += QStringLiteral("<td><a href=\"#g%1\">%2</a></td>")
                            .arg(r)
                            .arg(escaped(cell.text));
                continue;
            }
            html +=
                numericColumn(column) ? QStringLiteral("<td class=\"n\"") : QStringLiteral("<td");
            if (cell.number)
                html += QStringLiteral(" data-sort=\"%1\"").arg(sortKey(*cell.number));
            html += QStringLiteral(">%1</td>").arg(escaped(cell.text));
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody></table>\n");
}

void writeGroup(QString& html, const NetworkOverview& overview, std::size_t r, const HeatMap* map) {
    const DimensionedGroup& group = overview.group(overview.rows[r]);
    html +=
        QStringLiteral("<section class=\"group\" id=\"g%1\"><h2>%2</h2><p>%3: %4. %5: %6.")
            .arg(QString::number(r), escaped(group.name), overviewHeading(OverviewColumn::Verdict),
                 escaped(verdictText(group.verdict)), overviewHeading(OverviewColumn::CountedDays),
                 QString::number(group.countedDays()));
    if (!group.periodMinutes)
        html += QStringLiteral(" За этот период не сохранено ни одного периода вывода.");
    html += QStringLiteral("</p><div class=\"charts\"><div><h3>Дневные пики, Эрл</h3>");
    html +=
        dailyPeaksSvg(group, overview.dimensioning.days, overview.dimensioning.options.gosNormal);
    html += QStringLiteral("</div><div><h3>Использование по периодам (OCC / AVLB)</h3>");
    if (map)
        html += heatMapSvg(*map, false);
    html += QStringLiteral("</div></div><h3>Замечания</h3>");
    if (group.flags.empty()) {
        html += QStringLiteral("<p>нет</p>");
    } else {
        html += QStringLiteral("<ul>");
        for (const DimensioningFlag flag : group.flags)
            html += QStringLiteral("<li>%1</li>").arg(escaped(flagText(flag)));
        html += QStringLiteral("</ul>");
    }
    html += QStringLiteral("<p class=\"back\"><a href=\"#groups\">к таблице</a></p></section>\n");
}

} // namespace

QString dailyPeaksSvg(const DimensionedGroup& group, const std::vector<TDateTime>& dates,
                      double gosNormal) {
    constexpr int left = 40;
    constexpr int top = 8;
    constexpr int plotHeight = 160;
    const int count = std::max(static_cast<int>(dates.size()), 1);
    const int step = std::max(12, 240 / count); // short spans get wider days
    const int plotWidth = count * step;
    const int width = left + plotWidth + 10;
    const int height = top + plotHeight + 34;
    std::optional<double> capacity;
    if (group.trunks && *group.trunks > 0)
        capacity = carriedTraffic(trafficCapacity(*group.trunks, gosNormal), *group.trunks);
    double greatest = capacity.value_or(0);
    for (const DailyPeak& peak : group.dailyPeaks)
        greatest = std::max(greatest, peak.hour.erlangs);
    if (greatest <= 0)
        greatest = 1;
    greatest *= 1.1;
    const auto yOf = [&](double erlangs) { return top + plotHeight * (1 - erlangs / greatest); };
    const auto xOf = [&](TDateTime date) {
        const auto at = std::lower_bound(dates.begin(), dates.end(), date) - dates.begin();
        return left + static_cast<double>(at) * step + step / 2.0;
    };
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%2\" viewBox=\"0 0 %1 %2\" font-family=\"sans-serif\" "
                                 "font-size=\"10\" class=\"peaks\"><title>%3</title>")
                      .arg(width)
                      .arg(height)
                      .arg(escaped(QStringLiteral("Дневные пики: ") + group.name));
    // The days left out, in grey behind the plot.
    for (std::size_t d = 0; d < group.days.size() && d < dates.size(); ++d)
        if (!group.days[d].counted)
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                  "fill=\"#e4e4e4\"/>")
                       .arg(left + static_cast<int>(d) * step)
                       .arg(top)
                       .arg(step)
                       .arg(plotHeight);
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                          "stroke=\"#555\"/>")
               .arg(left)
               .arg(top)
               .arg(plotWidth)
               .arg(plotHeight);
    for (const double share : {0.0, 0.5, 1.0}) {
        const double value = greatest / 1.1 * share;
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                   .arg(left - 3)
                   .arg(yOf(value) + 3, 0, 'f', 1)
                   .arg(escaped(numberText(value)));
    }
    if (capacity)
        svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" stroke=\"#b2182b\" "
                              "stroke-width=\"1.5\" stroke-dasharray=\"6 3\" class=\"capacity\"/>")
                   .arg(left)
                   .arg(left + plotWidth)
                   .arg(yOf(*capacity), 0, 'f', 1);
    if (!group.dailyPeaks.empty()) {
        QString points;
        for (const DailyPeak& peak : group.dailyPeaks)
            points += QStringLiteral("%1,%2 ")
                          .arg(xOf(peak.date), 0, 'f', 1)
                          .arg(yOf(peak.hour.erlangs), 0, 'f', 1);
        svg += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"#2166ac\" "
                              "stroke-width=\"1.5\"/>")
                   .arg(points.trimmed());
        for (const DailyPeak& peak : group.dailyPeaks)
            svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2.5\" fill=\"#2166ac\"/>")
                       .arg(xOf(peak.date), 0, 'f', 1)
                       .arg(yOf(peak.hour.erlangs), 0, 'f', 1);
    }
    for (std::size_t d = 0; d < dates.size(); d += 7) {
        const CalendarDate day = decodeDate(dates[d]);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3.%4</text>")
                   .arg(left + static_cast<int>(d) * step)
                   .arg(top + plotHeight + 12)
                   .arg(day.day, 2, 10, QChar(u'0'))
                   .arg(day.month, 2, 10, QChar(u'0'));
    }
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"#2166ac\">— пик дня</text>")
               .arg(left)
               .arg(top + plotHeight + 28);
    if (capacity)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"#b2182b\">- - линии при %3 потерь"
                              "</text>")
                   .arg(left + 70)
                   .arg(top + plotHeight + 28)
                   .arg(escaped(numberText(gosNormal * 100) + QStringLiteral(" %")));
    svg += QStringLiteral("</svg>");
    return svg;
}

QByteArray overviewPage(const NetworkOverview& overview, const std::vector<HeatMap>& maps,
                        const QString& subject, const QString& madeAt) {
    QString html;
    html.reserve(static_cast<qsizetype>(overview.rows.size()) * 6000 + 20000);
    const QString title = QStringLiteral("Состояние сети: ") + subject;
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>%1</title><style>%2</style></head><body>\n")
            .arg(escaped(title), QString::fromUtf8(pageStyle));
    html += QStringLiteral("<h1>Состояние сети</h1><p class=\"subject\">%1</p>"
                           "<p class=\"options\">%2</p><p class=\"made\">Составлено %3</p>\n")
                .arg(escaped(subject), escaped(overviewOptionsText(overview.dimensioning.options)),
                     escaped(madeAt));
    if (!overview.note.isEmpty())
        html +=
            QStringLiteral("<p class=\"note\" id=\"note\">%1</p>\n").arg(escaped(overview.note));
    writeCounts(html, overview);
    writeControls(html, overview);
    writeTable(html, overview);
    for (std::size_t r = 0; r < overview.rows.size(); ++r)
        writeGroup(html, overview, r, r < maps.size() ? &maps[r] : nullptr);
    html +=
        QStringLiteral("<script>%1</script>\n</body></html>\n").arg(QString::fromUtf8(pageScript));
    return html.toUtf8();
}

} // namespace traxel
