#include "statistics/OverviewPage.h"

#include "common/TextForms.h"
#include "statistics/ErlangB.h"
#include "statistics/ForecastChart.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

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

// The columns whose cells are words, set left as text is.
bool wordsColumn(OverviewColumn column) {
    return column == OverviewColumn::Name || column == OverviewColumn::Direction ||
           column == OverviewColumn::TrunksSource || column == OverviewColumn::Verdict ||
           column == OverviewColumn::Flags;
}

// The columns whose texts do not read as their numbers: the cells say what they sort by.
bool keyedColumn(OverviewColumn column) {
    return wordsColumn(column) || column == OverviewColumn::GrowthPerYear ||
           column == OverviewColumn::Exhaustion;
}

QString wordsColumnsStyle() {
    QStringList selectors;
    for (int c = 0; c < overviewColumnCount; ++c)
        if (wordsColumn(static_cast<OverviewColumn>(c)))
            selectors << QStringLiteral("#groups td:nth-child(%1)").arg(c + 1);
    return selectors.join(u',') + QStringLiteral("{text-align:left;white-space:normal}\n");
}

// An SVG picture as a data address: its attributes in single quotes (a double one would
// take three characters), escaped so that it holds no quote, ampersand or "#"; angle
// brackets stay where the address is an attribute, and are escaped for a style sheet.
QByteArray svgAddress(const QString& svg, bool inStyle) {
    QString quoted = svg;
    quoted.replace(QChar(u'"'), QChar(u'\''));
    QByteArray kept(" =:/;,+'()!*-._~@$?[]");
    if (!inStyle)
        kept += "<>";
    return QByteArray("data:image/svg+xml,") + quoted.toUtf8().toPercentEncoding(kept);
}

// An image of the page, drawn only when scrolled to.
QString svgImage(const QString& svg, const QString& alt, const char* kind) {
    return QStringLiteral("<img class=\"%1\" loading=\"lazy\" alt=\"%2\" src=\"%3\">")
        .arg(QString::fromLatin1(kind), escaped(alt), QString::fromLatin1(svgAddress(svg, false)));
}

// Where the daily peaks chart lies: the value labels at the left, the dates under it.
struct PeaksGeometry {
    static constexpr int left = 36;
    static constexpr int top = 8;
    static constexpr int plotHeight = 150;
    static constexpr int bottom = 16;
    int count = 1;
    int step = 8;
    int plotWidth = 8;

    explicit PeaksGeometry(std::size_t dates)
        : count(std::max(static_cast<int>(dates), 1)), step(std::max(8, 240 / count)),
          plotWidth(count * step) {}
    int width() const { return left + plotWidth + 8; }
    int height() const { return top + plotHeight + bottom; }
};

QString svgStart(int width, int height) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "font-family=\"sans-serif\" font-size=\"10\">")
        .arg(width)
        .arg(height);
}

// What every daily peaks chart of the page has: the frame, 0 and the dates (the first and
// every seventh).
QString peaksAxesSvg(const std::vector<TDateTime>& dates) {
    const PeaksGeometry g(dates.size());
    QString svg = svgStart(g.width(), g.height()) +
                  QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                 "fill=\"none\" stroke=\"#555\"/>"
                                 "<text x=\"%5\" y=\"%6\" text-anchor=\"end\">0</text>")
                      .arg(g.left - 0.5)
                      .arg(g.top - 0.5)
                      .arg(g.plotWidth + 1)
                      .arg(g.plotHeight + 1)
                      .arg(g.left - 3)
                      .arg(g.top + g.plotHeight + 3);
    for (std::size_t d = 0; d < dates.size(); d += 7) {
        const CalendarDate day = decodeDate(dates[d]);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3.%4</text>")
                   .arg(g.left + static_cast<int>(d) * g.step)
                   .arg(g.top + g.plotHeight + 12)
                   .arg(day.day, 2, 10, QChar(u'0'))
                   .arg(day.month, 2, 10, QChar(u'0'));
    }
    return svg + QStringLiteral("</svg>");
}

// The style of the pictures' frames: the labels every chart of a kind shares lie behind it
// as one picture.
QString pictureStyle(const std::vector<TDateTime>& dates) {
    // One call for every value: an address holds "%" followed by digits.
    return QStringLiteral("img.peaks,img.map,img.history{vertical-align:top;margin-right:1em;"
                          "background-repeat:no-repeat}"
                          "img.peaks{background-image:url(\"%1\")}img.map{padding:0 0 %2px %3px;"
                          "background-image:url(\"%4\")}\n")
        .arg(QString::fromLatin1(svgAddress(peaksAxesSvg(dates), true)), QString::number(18),
             QString::number(heatMapAxesLeft()),
             QString::fromLatin1(svgAddress(heatMapAxesSvg(dates), true)));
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
h2{font-size:1.1em;margin:.2em 0}
table{border-collapse:collapse}
th,td{border:1px solid #999;padding:2px 5px;vertical-align:top}
th{background:#eee;text-align:center}
#groups td{text-align:right;white-space:nowrap}
tr[data-verdict=saturated],tr[data-verdict=under],th.saturated,th.under{background:#ffc7ce}
tr[data-verdict=over],th.over{background:#fff2ab}
#groups th[data-column]{cursor:pointer}
#groups th[aria-sort=ascending]::after{content:" \25B2"}
#groups th[aria-sort=descending]::after{content:" \25BC"}
.note{font-weight:bold;padding:.4em;border:1px solid #999;background:#f6f6f6}
.controls{margin:.6em 0}
.controls label{margin-right:1em}
.key{display:flex;gap:1em;align-items:flex-start;font-size:.9em;max-width:60em}
section{border-top:2px solid #999;margin-top:1em;padding-top:.3em;content-visibility:auto;contain-intrinsic-size:auto 300px}
section p{margin:.2em 0}
@media print{
 @page{size:A4;margin:12mm}
 body{margin:0;font-size:10pt}
 .controls{display:none}
 tr{break-inside:avoid}
 section{break-inside:avoid;content-visibility:visible}
 thead{display:table-header-group}
}
)";

// Sorts by a clicked heading (again: the other way), filters by verdict and by the name as
// it is typed. Without scripts the table shows as it was written.
const char* const pageScript = R"(
(function(){
var source=document.getElementById('detail-source'),placed=false;
function placeDetails(){
 if(placed||!source)return;
 placed=true;
 var t=document.createElement('template');
 t.innerHTML=source.textContent;
 source.parentNode.replaceChild(t.content,source);
}
window.addEventListener('load',function(){setTimeout(function(){
 placeDetails();
 var target=location.hash&&document.getElementById(location.hash.slice(1));
 if(target)target.scrollIntoView();
},0);});
window.addEventListener('beforeprint',placeDetails);
document.addEventListener('click',function(e){if(e.target.closest&&e.target.closest('a'))placeDetails();},true);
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
  if(k===null)k=num?cell.textContent.replace(/\s/g,'').replace(',','.'):cell.textContent;
  if(k==='')k=null;
  else if(num)k=parseFloat(k);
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
})();
)";

void writeCounts(QString& html, const NetworkOverview& overview) {
    html += QStringLiteral("<table class=\"counts\" id=\"counts\"><tr>");
    for (const Verdict verdict : overviewVerdicts)
        html += QStringLiteral("<th class=\"%1\">%2</th>")
                    .arg(verdictKey(verdict).replace(u' ', u'-'), escaped(verdictText(verdict)));
    html += QStringLiteral("<th>всего</th></tr><tr>");
    for (const Verdict verdict : overviewVerdicts)
        html += QStringLiteral("<td data-verdict=\"%1\">%2</td>")
                    .arg(verdictKey(verdict))
                    .arg(overview.count(verdict));
    html += QStringLiteral("<td>%1</td></tr></table>\n").arg(overview.rows.size());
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
        html += QStringLiteral("<tr data-verdict=\"%1\">").arg(verdictKey(verdict));
        for (int c = 0; c < overviewColumnCount; ++c) {
            const auto column = static_cast<OverviewColumn>(c);
            const OverviewCell cell = overviewCell(overview, row, column);
            if (column == OverviewColumn::Name) {
                html += QStringLiteral("<td><a href=\"#g%1\">%2</a></td>")
                            .arg(r)
                            .arg(escaped(cell.text));
                continue;
            }
            html += QStringLiteral("<td");
            // A number sorts by its text; words that sort by a number say it.
            if (cell.number && keyedColumn(column))
                html += QStringLiteral(" data-sort=\"%1\"").arg(sortKey(*cell.number));
            html += QStringLiteral(">%1</td>").arg(escaped(cell.text));
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody></table>\n");
}

// The history charts of the page: small, a row of pictures fits a screen.
constexpr SceneSize historyChartSize{600, 300};

// The points of a line that its shape needs at a tolerance of a fraction of a pixel, by
// halving (a straight trend keeps its two ends, a curved band a few dozen points).
void keepShape(const std::vector<ScenePoint>& points, std::size_t from, std::size_t to,
               std::vector<bool>& kept) {
    constexpr double tolerance = 0.3; // pixels
    const double dx = points[to].x - points[from].x;
    const double dy = points[to].y - points[from].y;
    const double length = std::hypot(dx, dy);
    double farthest = 0;
    std::size_t at = from;
    for (std::size_t k = from + 1; k < to; ++k) {
        const double ex = points[k].x - points[from].x;
        const double ey = points[k].y - points[from].y;
        const double distance =
            length > 0 ? std::abs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
        if (distance > farthest) {
            farthest = distance;
            at = k;
        }
    }
    if (farthest <= tolerance)
        return;
    kept[at] = true;
    keepShape(points, from, at, kept);
    keepShape(points, at, to, kept);
}

// A scene with its lines thinned to the points they need: the page holds a chart per
// group, and the trend and its band are sampled finely for large pictures.
ChartScene thinned(ChartScene scene) {
    for (SceneItem& item : scene.items) {
        auto* path = std::get_if<ScenePath>(&item);
        if (!path || path->points.size() < 3)
            continue;
        std::vector<bool> kept(path->points.size(), false);
        kept.front() = kept.back() = true;
        keepShape(path->points, 0, path->points.size() - 1, kept);
        std::vector<ScenePoint> points;
        for (std::size_t k = 0; k < kept.size(); ++k)
            if (kept[k])
                points.push_back(path->points[k]);
        path->points = std::move(points);
    }
    return scene;
}

// What the history charts of one page may take: past it, the groups listed later (the
// table's order puts those that need action first) go without, so that the page of a
// large network stays small enough to open.
constexpr qsizetype historyChartsBudget = 600'000; // characters

// The history charts a page has drawn, and those it has left out.
struct HistoryCharts {
    qsizetype left = historyChartsBudget;
    int drawn = 0;
    int leftOut = 0;
};

void writeGroup(QString& html, const NetworkOverview& overview, std::size_t r, const HeatMap* map,
                HistoryCharts& history) {
    const DimensionedGroup& group = overview.group(overview.rows[r]);
    html +=
        QStringLiteral("<section id=\"g%1\"><h2>%2</h2><p>%3: %4. %5: %6.")
            .arg(QString::number(r), escaped(group.name), overviewHeading(OverviewColumn::Verdict),
                 escaped(verdictText(group.verdict)), overviewHeading(OverviewColumn::CountedDays),
                 QString::number(group.countedDays()));
    if (!group.periodMinutes)
        html += QStringLiteral(" За этот период не сохранено ни одного периода вывода.");
    html += QStringLiteral(" %1: %2.</p>")
                .arg(overviewHeading(OverviewColumn::Flags),
                     group.flags.empty() ? QStringLiteral("нет") : escaped(overviewRemarks(group)));
    html += svgImage(
        dailyPeaksSvg(group, overview.dimensioning.days, overview.dimensioning.options.gosNormal),
        QStringLiteral("Пики: ") + group.name, "peaks");
    if (map)
        html += svgImage(heatMapSvg(*map, HeatMapSvgUse::Page),
                         QStringLiteral("Карта: ") + group.name, "map");
    // A history of one job is the span the peaks chart already shows.
    if (const GroupForecast* forecast = overview.groupForecast(overview.rows[r]);
        forecast && forecast->jobs > 1) {
        if (history.left > 0) {
            const QString image =
                svgImage(QString::fromUtf8(svgText(thinned(forecastChartScene(
                             *forecast, overview.forecast.options, historyChartSize)))),
                         QStringLiteral("История: ") + group.name, "history");
            history.left -= image.size();
            ++history.drawn;
            html += image;
        } else {
            ++history.leftOut;
        }
    }
    html += QStringLiteral("</section>\n");
}

// What the pictures of every group show, once for all of them.
void writeKey(QString& html, double gosNormal, const HistoryCharts& history) {
    html += QStringLiteral("<div class=\"key\">") + heatMapLegendSvg() +
            QStringLiteral("<p>Под таблицей для каждой транкгруппы: дневные пики за период "
                           "(синяя линия, Эрл; серым — неучтённые сутки) и красным пунктиром "
                           "нагрузка, которую установленные линии обслуживают при потерях %1; "
                           "карта использования OCC / AVLB по периодам вывода: столбец — сутки, "
                           "строка — период, 00:00 сверху, цвет по шкале слева, серый — нет "
                           "данных, рамкой — ЧНН, крестом над столбцом — неучтённые сутки; "
                           "если транкгруппа есть в нескольких заданиях станции — её история: "
                           "дневные пики всех заданий, тренд с 95 % полосой до горизонта "
                           "прогноза и дата, когда линий перестанет хватать.%2</p>"
                           "</div>\n")
                .arg(escaped(numberText(gosNormal * 100) + QStringLiteral(" %")),
                     history.leftOut == 0
                         ? QString()
                         : QStringLiteral(" Историю страница показывает для первых %1 из %2 "
                                          "транкгрупп, у которых она есть, в порядке таблицы, "
                                          "иначе страница слишком велика; историю каждой "
                                          "показывают окно «Состояние сети» и traxel-cli "
                                          "forecast.")
                               .arg(history.drawn)
                               .arg(history.drawn + history.leftOut));
}

} // namespace

QString dailyPeaksSvg(const DimensionedGroup& group, const std::vector<TDateTime>& dates,
                      double gosNormal) {
    const PeaksGeometry g(dates.size());
    std::optional<double> capacity;
    if (group.trunks && *group.trunks > 0)
        capacity = carriedTraffic(trafficCapacity(*group.trunks, gosNormal), *group.trunks);
    double greatest = capacity.value_or(0);
    for (const DailyPeak& peak : group.dailyPeaks)
        greatest = std::max(greatest, peak.hour.erlangs);
    if (greatest <= 0)
        greatest = 1;
    const double scaleTop = greatest * 1.1;
    const auto yOf = [&](double erlangs) {
        return static_cast<int>(std::lround(g.top + g.plotHeight * (1 - erlangs / scaleTop)));
    };
    const auto xOf = [&](TDateTime date) {
        const auto at = std::lower_bound(dates.begin(), dates.end(), date) - dates.begin();
        return g.left + static_cast<int>(at) * g.step + g.step / 2;
    };
    QString svg = svgStart(g.width(), g.height());
    // The days left out, in grey behind the plot.
    for (std::size_t d = 0; d < group.days.size() && d < dates.size(); ++d)
        if (!group.days[d].counted)
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                  "fill=\"#ddd\" fill-opacity=\".7\"/>")
                       .arg(g.left + static_cast<int>(d) * g.step)
                       .arg(g.top)
                       .arg(g.step)
                       .arg(g.plotHeight);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
               .arg(g.left - 3)
               .arg(yOf(greatest) + 3)
               .arg(escaped(numberText(greatest)));
    if (capacity)
        svg += QStringLiteral("<path d=\"M%1 %2h%3\" stroke=\"#b2182b\" stroke-width=\"1.5\" "
                              "stroke-dasharray=\"6 3\"/>")
                   .arg(g.left)
                   .arg(yOf(*capacity))
                   .arg(g.plotWidth);
    if (!group.dailyPeaks.empty()) {
        QString points;
        for (const DailyPeak& peak : group.dailyPeaks)
            points += QStringLiteral("%1,%2 ").arg(xOf(peak.date)).arg(yOf(peak.hour.erlangs));
        svg += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"#2166ac\" "
                              "stroke-width=\"1.5\"/>")
                   .arg(points.trimmed());
    }
    return svg + QStringLiteral("</svg>");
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
            .arg(escaped(title), QString::fromUtf8(pageStyle) + wordsColumnsStyle() +
                                     pictureStyle(overview.dimensioning.days));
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
    // The groups' sections: read as they are where scripts are off; with scripts the
    // browser only skims them while it opens the page, and the script puts them in place
    // once the table shows. The key above them tells which have their history.
    QString details;
    details.reserve(static_cast<qsizetype>(overview.rows.size()) * 5000);
    HistoryCharts history;
    for (std::size_t r = 0; r < overview.rows.size(); ++r)
        writeGroup(details, overview, r, r < maps.size() ? &maps[r] : nullptr, history);
    if (!overview.rows.empty())
        writeKey(html, overview.dimensioning.options.gosNormal, history);
    html += QStringLiteral("<div id=\"details\"><noscript id=\"detail-source\">\n");
    html += details;
    html += QStringLiteral("</noscript></div>\n");
    html +=
        QStringLiteral("<script>%1</script>\n</body></html>\n").arg(QString::fromUtf8(pageScript));
    return html.toUtf8();
}

} // namespace traxel
