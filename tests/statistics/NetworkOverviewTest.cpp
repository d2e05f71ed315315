#include "statistics/NetworkOverview.h"

#include "CounterDatabase.h"
#include "common/OutputFile.h"
#include "statistics/HeatMap.h"
#include "statistics/OverviewPage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace traxel {
namespace {

using test::counters;
using test::dec;

// Hourly rows of an object in `period` for the hours `occ` gives a value (nothing: no row).
void hourly(test::CounterDatabase& db, int period, int object, bool incoming,
            const std::function<std::optional<double>(int hour)>& occ, int avlb = 30) {
    for (int hour = 0; hour < 24; ++hour)
        if (const auto value = occ(hour)) {
            CounterRow row = counters(hour, 0, 60, *value);
            row.AVLB = avlb;
            incoming ? db.inc(period, object, row) : db.og(period, object, row);
        }
}

ExportRequest wholeJob(int measIdx, int to) {
    ExportRequest r;
    r.measIdx = measIdx;
    r.toPeriod = to;
    return r;
}

QStringList namesInOrder(const NetworkOverview& overview) {
    QStringList names;
    for (const OverviewRow& row : overview.rows)
        names << overview.group(row).name;
    return names;
}

// Four groups of one day: what they lack orders the short ones, the saturated lead.
TEST(NetworkOverview, GroupsByVerdictWithTheirCountsAndFigures) {
    test::CounterDatabase db;
    const int job = db.job(8, dec(1));
    const int period = db.period(job, dec(1));
    const struct {
        const char* name;
        double occ;
    } groups[] = {{"FITS", 19}, {"SHORT3", 22}, {"FULL", 30}, {"SHORT12", 26}, {"IDLE", 0.5}};
    int id = 400;
    for (const auto& g : groups) {
        const int object = db.namedObject(job, id++, false, g.name, 0);
        hourly(db, period, object, false, [&](int hour) { return hour == 10 ? g.occ : 1.0; });
    }
    const int unmeasured = db.namedObject(job, id++, false, "EMPTY", 0);
    (void)unmeasured;
    const NetworkOverview overview = networkOverview(db.dm(), wholeJob(job, 0));
    EXPECT_EQ(namesInOrder(overview).join(u' '),
              QStringLiteral("FULL(OG) SHORT12(OG) SHORT3(OG) FITS(OG) IDLE(OG) EMPTY(OG)"));
    EXPECT_EQ(overview.count(Verdict::Saturated), 1);
    EXPECT_EQ(overview.count(Verdict::Under), 2);
    EXPECT_EQ(overview.count(Verdict::Fits), 1);
    EXPECT_EQ(overview.count(Verdict::Over), 1);
    EXPECT_EQ(overview.count(Verdict::NoData), 1);
    EXPECT_TRUE(overview.note.isEmpty());

    const OverviewRow& short12 = overview.rows[1];
    EXPECT_EQ(short12.shortfall, 12); // 42 needed on 30
    // The TCBH of one day is its peak hour: 26 E on 30 circuits.
    EXPECT_DOUBLE_EQ(*short12.utilisation, 26.0 / 30);
    const OverviewRow& empty = overview.rows[5];
    EXPECT_FALSE(empty.utilisation);
    EXPECT_FALSE(empty.shortfall);

    // The table as the window copies it and the page shows it.
    EXPECT_EQ(overviewTableText(overview, {1, 5}).toStdString(),
              QStringLiteral("Транкгруппа\tНаправление\tЛиний\tЛиний по\tНагрузка в ЧНН, Эрл\t"
                             "Использование в ЧНН, %\tПоступающая нормальная, Эрл\t"
                             "Поступающая высокая, Эрл\tНужно линий\tНе хватает\tОценка\t"
                             "Потери в ЧНН (CONG/CALLATT), %\tЗамечания\tУчтено дней\t"
                             "Рост в год\tЛиний не хватит\n"
                             "SHORT12(OG)\tИсх.\t30\tAVLB\t26\t86.67\t29.92\t29.92\t42\t12\t"
                             "не хватает\t10\tменьше 30 учтённых дней: оценка\t1\t\t"
                             "мало данных\n"
                             "EMPTY(OG)\tИсх.\t\t\t\t\t\t\t\t\tнет данных\t\t"
                             "меньше 30 учтённых дней: оценка; есть неучтённые дни\t0\t\t"
                             "мало данных\n")
                  .toStdString());
    // Cells sort by their numbers, the verdict by its place.
    EXPECT_EQ(overviewCell(overview, overview.rows[0], OverviewColumn::Verdict).number, 0);
    EXPECT_EQ(overviewCell(overview, empty, OverviewColumn::Verdict).number, 4);
    EXPECT_FALSE(overviewCell(overview, empty, OverviewColumn::Trunks).number);
}

// Two jobs of one exchange, twelve days each, two months apart, every group on 30
// circuits: those that fit list the soonest to run out first, then one that does not
// grow, then one the earlier job lacks (too few days for a trend).
TEST(NetworkOverview, GrowthAndExhaustionOverTheJobsOfTheExchange) {
    test::CounterDatabase db;
    const struct {
        const char* name;
        double start; // the peak hour's load on the first day
        double perDay;
        bool inFirst;
    } groups[] = {{"FLAT", 18, 0, true},
                  {"SLOW", 16, 0.03, true},
                  {"FAST", 16, 0.04, true},
                  {"NEW", 18, 0, false}};
    int job = 0;
    for (const int offset : {0, 60}) {
        job = db.job(offset == 0 ? 1 : 2, dec(1) + offset);
        std::vector<int> periods;
        for (int day = offset; day < offset + 12; ++day)
            periods.push_back(db.period(job, dec(1) + day));
        int id = 700;
        for (const auto& g : groups) {
            // The names belong to the exchange: stored with the first job.
            const int object =
                offset == 0 ? db.namedObject(job, id, false, g.name, 0) : db.object(job, id, false);
            ++id;
            if (offset == 0 && !g.inFirst)
                continue;
            for (int d = 0; d < 12; ++d) {
                const double peak = g.start + g.perDay * (offset + d);
                hourly(db, periods[static_cast<std::size_t>(d)], object, false,
                       [&](int hour) { return hour == 10 ? peak : 1.0; });
            }
        }
    }
    const NetworkOverview overview = networkOverview(db.dm(), wholeJob(job, 11));
    ASSERT_EQ(overview.count(Verdict::Fits), 4);
    EXPECT_EQ(namesInOrder(overview).join(u' '),
              QStringLiteral("FAST(OG) SLOW(OG) FLAT(OG) NEW(OG)"));
    const struct {
        const char* growth;
        const char* exhaustion;
    } cells[] = {
        // About 0.04 and 0.03 E a day carried (a little more offered); on 30 circuits with
        // the spare they run out past some 20 E.
        {"15.01 Эрл", "17.03.2027"},
        {"11.18 Эрл", "22.04.2027"},
        {"0 Эрл", "не в пределах прогноза"},
        {"", "мало данных"},
    };
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const OverviewRow& row = overview.rows[r];
        EXPECT_EQ(overviewCell(overview, row, OverviewColumn::GrowthPerYear).text,
                  QString::fromUtf8(cells[r].growth));
        EXPECT_EQ(overviewCell(overview, row, OverviewColumn::Exhaustion).text,
                  QString::fromUtf8(cells[r].exhaustion));
    }
    // The exhaustion sorts by its date, the groups that do not run out after every date,
    // those without a trend after them; the growth by its share of the load.
    const auto key = [&](std::size_t r, OverviewColumn column) {
        return overviewCell(overview, overview.rows[r], column).number.value_or(-1e300);
    };
    EXPECT_LT(key(0, OverviewColumn::Exhaustion), key(1, OverviewColumn::Exhaustion));
    EXPECT_LT(key(1, OverviewColumn::Exhaustion), key(2, OverviewColumn::Exhaustion));
    EXPECT_LT(key(2, OverviewColumn::Exhaustion), key(3, OverviewColumn::Exhaustion));
    EXPECT_GT(key(0, OverviewColumn::GrowthPerYear), key(1, OverviewColumn::GrowthPerYear));
    EXPECT_FALSE(overviewCell(overview, overview.rows[3], OverviewColumn::GrowthPerYear).number);

    // Over a part of the job the forecast still reads every job whole.
    const NetworkOverview part = networkOverview(db.dm(), wholeJob(job, 5));
    EXPECT_EQ(overviewCell(part, part.rows[0], OverviewColumn::Exhaustion).text,
              QStringLiteral("17.03.2027"));
}

TEST(NetworkOverview, ANoteWhereNothingCanBeTold) {
    test::CounterDatabase db;
    const int bare = db.job(1, dec(1));
    EXPECT_EQ(networkOverview(db.dm(), wholeJob(bare, 0)).note,
              QStringLiteral("У задания нет ни одного периода записи: показывать нечего."));
    const int noGroups = db.job(2, dec(1));
    db.period(noGroups, dec(1));
    EXPECT_EQ(networkOverview(db.dm(), wholeJob(noGroups, 0)).note,
              QStringLiteral("У задания нет ни одной транкгруппы: показывать нечего."));
    // Half a day stored: no day counts, every group is without data.
    const int half = db.job(3, dec(1));
    const int period = db.period(half, dec(1));
    const int object = db.namedObject(half, 7, false, "HALF", 0);
    hourly(db, period, object, false,
           [](int hour) { return hour < 12 ? std::optional<double>(3) : std::nullopt; });
    const NetworkOverview overview = networkOverview(db.dm(), wholeJob(half, 0));
    EXPECT_EQ(overview.note, QStringLiteral("Ни у одной транкгруппы нет ни одних учтённых суток "
                                            "за этот период: оценок нет."));
    ASSERT_EQ(overview.rows.size(), 1u);
    EXPECT_EQ(overview.count(Verdict::NoData), 1);
    // A span the dimensioning refuses is an error still.
    EXPECT_THROW(networkOverview(db.dm(), wholeJob(half, 3)), EExportRequestError);
}

// Two days of hourly rows; the second lacks 03:00 to 06:00 (so it is left out) and has an
// hour without circuits; a bothway group sums both sides where both are stored.
TEST(HeatMap, UtilisationPerOutputPeriodWithItsGaps) {
    test::CounterDatabase db;
    const int job = db.job(5, dec(1));
    const int og = db.namedObject(job, 11, false, "P", 0);
    const int inc = db.namedObject(job, 12, true, "P", 0);
    for (int d = 1; d <= 2; ++d) {
        const int period = db.period(job, dec(d));
        hourly(db, period, og, false, [d](int hour) -> std::optional<double> {
            if (d == 2 && hour >= 3 && hour < 6)
                return std::nullopt;
            return hour == 9 ? 24.0 : 6.0;
        });
        hourly(
            db, period, inc, true,
            [d](int hour) -> std::optional<double> {
                return d == 1 && hour == 9 ? std::nullopt : std::optional<double>(3.0);
            },
            20);
    }
    const NetworkOverview overview = networkOverview(db.dm(), wholeJob(job, 1));
    std::vector<const DimensionedGroup*> groups;
    for (const OverviewRow& row : overview.rows)
        groups.push_back(&overview.group(row));
    const std::vector<HeatMap> maps = readHeatMaps(db.dm(), job, overview.dimensioning, groups);
    const auto mapOf = [&](const QString& name) -> const HeatMap& {
        for (const HeatMap& map : maps)
            if (map.name == name)
                return map;
        ADD_FAILURE() << name.toStdString();
        return maps.front();
    };
    const HeatMap& out = mapOf(QStringLiteral("P(OG)"));
    EXPECT_EQ(out.dates, (std::vector<TDateTime>{dec(1), dec(2)}));
    EXPECT_EQ(out.periodMinutes, 60);
    ASSERT_EQ(out.rowCount(), 24);
    EXPECT_NEAR(*out.value(0, 0), 0.2, 1e-6);
    EXPECT_NEAR(*out.value(9, 0), 0.8, 1e-6);
    EXPECT_NEAR(*out.value(9, 1), 0.8, 1e-6);
    for (int hour = 3; hour < 6; ++hour)
        EXPECT_FALSE(out.value(hour, 1)) << hour;
    EXPECT_TRUE(out.value(6, 1));
    EXPECT_EQ(out.tcbhRow, 9);
    EXPECT_EQ(out.leftOut, (std::vector<bool>{false, true}));
    EXPECT_EQ(out.rowStart(9), 9 * 60);

    const HeatMap& both = mapOf(QStringLiteral("P(BW)"));
    EXPECT_NEAR(*both.value(0, 0), 9.0 / 30, 1e-6); // 6 + 3 over the greater AVLB
    EXPECT_FALSE(both.value(9, 0));                 // its incoming side is not stored
    EXPECT_FALSE(both.value(4, 1));                 // nor its outgoing one
    EXPECT_NEAR(*both.value(9, 1), 27.0 / 30, 1e-6);
}

TEST(HeatMap, ScaleAndPictures) {
    // The scale's ends and middle, and the grey it never takes.
    EXPECT_EQ(heatColour(0), 0x440154u);
    EXPECT_EQ(heatColour(1), 0xfde725u);
    EXPECT_EQ(heatColour(7), 0xfde725u);
    EXPECT_EQ(heatColour(-1), 0x440154u);
    EXPECT_NE(heatColour(0.5), heatMissingColour);
    HeatMap map;
    map.name = QStringLiteral("<b>&\"");
    map.dates = {dec(1), dec(2)};
    map.periodMinutes = 360;
    map.cells = {0.1f, NAN, 0.5f, 1.0f, 0.0f, 0.2f, 0.9f, 0.3f};
    map.tcbhRow = 2;
    map.leftOut = {false, true};
    const QString svg = heatMapSvg(map, HeatMapSvgUse::File);
    EXPECT_TRUE(svg.startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<title>Использование по периодам: &lt;b&gt;&amp;&quot;"
                                            "</title>")));
    EXPECT_FALSE(svg.contains(QStringLiteral("<b>")));
    EXPECT_EQ(svg.count(QStringLiteral("class=\"left-out\"")), 1);
    EXPECT_EQ(svg.count(QStringLiteral("class=\"tcbh\"")), 1);
    for (const char* label : {"00:00", "06:00", "12:00", "18:00", "01.12", "0 %", "100 %", "ЧНН"})
        EXPECT_TRUE(svg.contains(QString::fromUtf8(label))) << label;
    const QByteArray png = heatMapPng(map);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_TRUE(png.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)));
}

} // namespace
} // namespace traxel

namespace traxel {
namespace {

// Names that would run or break the page if they were not escaped (at most 16 characters
// as the names table holds them).
const char* const hostileNames[] = {"<svg/onload=p()>", "</table><b>&\"'", "<script>p=1//"};

class OverviewPage : public ::testing::Test {
protected:
    void SetUp() override {
        job_ = db_.job(8, dec(1));
        db_.exchange(QStringLiteral("MSK"), QStringLiteral("<i>Центр</i>"));
        const int period = db_.period(job_, dec(1));
        const struct {
            const char* name;
            double occ;
        } groups[] = {{hostileNames[0], 26}, {hostileNames[1], 22}, {hostileNames[2], 19},
                      {"KIROV-1", 5},        {"kirov-2", 0.5},      {"FULL", 30}};
        int id = 500;
        for (const auto& g : groups) {
            const int object = db_.namedObject(job_, id++, false, g.name, 0);
            hourly(db_, period, object, false, [&](int hour) { return hour == 10 ? g.occ : 1.0; });
        }
        db_.namedObject(job_, id, false, "EMPTY", 0);
        // An earlier job of the exchange, 24 days from 80 days before, its loads rising to
        // those of the job: a history of each group but EMPTY, and trends to run out by.
        const int earlier = db_.job(7, dec(1) - 80);
        std::vector<int> objects;
        for (int objId = 500; objId < id; ++objId)
            objects.push_back(db_.object(earlier, objId, false));
        for (int k = 0; k < 24; ++k) {
            const int day = db_.period(earlier, dec(1) - 80 + k);
            for (std::size_t g = 0; g < objects.size(); ++g) {
                const double peak = groups[g].occ * (0.5 + 0.5 * k / 80);
                hourly(db_, day, objects[g], false,
                       [&](int hour) { return hour == 10 ? peak : 1.0; });
            }
        }
        ExportRequest request = wholeJob(job_, 0);
        overview_ = networkOverview(db_.dm(), request);
        std::vector<const DimensionedGroup*> groupsOfRows;
        for (const OverviewRow& row : overview_.rows)
            groupsOfRows.push_back(&overview_.group(row));
        const std::vector<HeatMap> maps =
            readHeatMaps(db_.dm(), job_, overview_.dimensioning, groupsOfRows);
        page_ = overviewPage(overview_, maps, overviewSubject(db_.dm(), request),
                             QStringLiteral("05.01.2027 2:23:27"));
    }
    test::CounterDatabase db_;
    int job_ = 0;
    NetworkOverview overview_;
    QByteArray page_;
};

TEST_F(OverviewPage, EverythingInOneFileAndEveryTextEscaped) {
    const QString html = QString::fromUtf8(page_);
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<p class=\"subject\">АТС &lt;i&gt;Центр&lt;/i&gt; (MSTID MSK), задание 8 от 01.12.2026, "
        "период 01.12.2026  0:00:00 - 01.12.2026  23:59:00</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Составлено 05.01.2027 2:23:27")));
    EXPECT_TRUE(html.contains(QStringLiteral("\">&lt;/table&gt;&lt;b&gt;&amp;&quot;'(OG)</a>")));
    for (const char* name : hostileNames)
        EXPECT_FALSE(html.contains(QString::fromUtf8(name))) << name;
    // Nothing is fetched: no address outside the page but the SVG namespace.
    EXPECT_EQ(html.count(QStringLiteral("http")),
              html.count(QStringLiteral("http://www.w3.org/2000/svg")));
    for (const char* outside : {"@import", "<link", "src=\"//", "url(\"//"})
        EXPECT_FALSE(html.contains(QString::fromUtf8(outside))) << outside;
    // The counts per verdict head the table; a section per row.
    EXPECT_TRUE(html.contains(QStringLiteral("<td data-verdict=\"under\">2</td>")));
    EXPECT_EQ(html.count(QStringLiteral("<section id=\"g")), 7);
    // A history chart for each group the two jobs hold.
    EXPECT_EQ(html.count(QStringLiteral("<img class=\"history\"")), 6);
    EXPECT_TRUE(html.contains(QStringLiteral("<th data-column=\"15\" data-type=\"number\">"
                                             "Линий не хватит</th>")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("За этот период не сохранено ни одного периода вывода.")));
}

// A job without periods gives a page that says so, never an empty one.
TEST(OverviewPageOfNothing, SaysWhy) {
    test::CounterDatabase db;
    const int job = db.job(4, dec(1));
    const NetworkOverview overview = networkOverview(db.dm(), wholeJob(job, 0));
    const QString html = QString::fromUtf8(overviewPage(overview, {}, QStringLiteral("x"), {}));
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"note\" id=\"note\">У задания нет ни "
                                             "одного периода записи: показывать нечего.</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td data-verdict=\"under\">0</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<table id=\"groups\">")));
}

TEST_F(OverviewPage, InARealBrowser) {
    if (!QFile::exists(QStringLiteral("/usr/bin/chromedriver")))
        GTEST_SKIP() << "no chromium-driver: scripts/setup installs it";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.html"));
    writeWholeFile(path, page_);
    QJsonArray names;
    int under = 0;
    for (const OverviewRow& row : overview_.rows) {
        names.append(overview_.group(row).name);
        under += overview_.group(row).verdict == Verdict::Under;
    }
    ASSERT_EQ(under, 2);
    const QJsonObject facts{{QStringLiteral("names"), names},
                            {QStringLiteral("under"), under},
                            {QStringLiteral("histories"), 6},
                            {QStringLiteral("search"), QStringLiteral("KIRO")}};
    QProcess browser;
    browser.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(TRAXEL_PAGE_BROWSER_SCRIPT), path,
                   QString::fromUtf8(QJsonDocument(facts).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(browser.waitForFinished(180000));
    EXPECT_EQ(browser.exitCode(), 0) << browser.readAllStandardOutput().toStdString()
                                     << browser.readAllStandardError().toStdString();
}

} // namespace
} // namespace traxel
