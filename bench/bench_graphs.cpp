// The graph window on a large job: 1000 trunk groups in both directions over 28 days of
// 96 output periods (bench_graphs [trunk-groups] [days] [database file]; a file that
// exists is charted as it is, one that does not is made first, week by week, and kept: a
// year of 1000 trunk groups is about 4 GB, so give it a place under /tmp).
//   (a) "Показать" with one entry active, and a tick of a further entry, each against
//       one prepared SELECT through the raw C API that reads that entry's rows into
//       plain arrays (goal <= 2x); the content's bytes against those arrays' bytes plus
//       the entries list (goal <= 2x);
//   (b) a redraw after a tick and after a zoom click with 20 active series against a bare
//       QCustomPlot replot of the same points (goal <= 1.5x);
//   (c) file mode on the week report of bench_read: building the content against reading
//       and decoding the report (goal <= 1x).

#include "BenchReport.h"
#include "BenchSupport.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "graphs/GraphLoad.h"
#include "graphs/gui/FrmGraphOut.h"
#include "intake/SaveReport.h"
#include "report/ReportReader.h"
#include "store/DataModule.h"
#include "store/TrunkGroupEntries.h"
#include "ui/Cursors.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <qcustomplot.h>

using namespace traxel;
using namespace traxel::bench;

namespace {

M_ORJ_List readModel(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    RecordBuffer buffer(reportBlockSize);
    M_ORJ_List model;
    SilentProgress progress;
    ReadReportFile(file, buffer, model, progress);
    return model;
}

// The rows of one entry as plain arrays: 4 bytes a counter, 8 a time or a traffic value.
struct PlainRows {
    std::vector<double> strOutTime, endOutTime, occ, cocc;
    std::vector<int> avlb, seiz, answ, thrsw, callatt, cong, offdatg;
    std::size_t bytes() const { return strOutTime.size() * (8 * 4 + 4 * 3) + thrsw.size() * 4 * 4; }
};

double toTime(const unsigned char* t) {
    return ((t[0] - '0') * 10 + (t[1] - '0')) / 24.0 + ((t[3] - '0') * 10 + (t[4] - '0')) / 1440.0;
}

// Every row of the entry of Objects row `objIdx` in job `measIdx`, in time order.
PlainRows readEntry(sqlite3* db, int measIdx, int objIdx, bool incoming) {
    const char* sql =
        incoming ? "SELECT StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW FROM INCData "
                   "WHERE ObjIdx = ?1 AND RecPrdIdx IN (SELECT RecPrdIdx FROM RecPrd WHERE "
                   "MeasIdx = ?2) ORDER BY RecPrdIdx, StrOutTime"
                 : "SELECT StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW, THRSW, CALLATT, "
                   "CONG, OFFDATG FROM OGData WHERE ObjIdx = ?1 AND RecPrdIdx IN (SELECT "
                   "RecPrdIdx FROM RecPrd WHERE MeasIdx = ?2) ORDER BY RecPrdIdx, StrOutTime";
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
    sqlite3_bind_int(stmt, 1, objIdx);
    sqlite3_bind_int(stmt, 2, measIdx);
    PlainRows rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows.strOutTime.push_back(toTime(sqlite3_column_text(stmt, 0)));
        rows.endOutTime.push_back(toTime(sqlite3_column_text(stmt, 1)));
        rows.avlb.push_back(sqlite3_column_int(stmt, 2));
        rows.occ.push_back(sqlite3_column_double(stmt, 3));
        rows.cocc.push_back(sqlite3_column_double(stmt, 4));
        rows.seiz.push_back(sqlite3_column_int(stmt, 5));
        rows.answ.push_back(sqlite3_column_int(stmt, 6));
        if (!incoming) {
            rows.thrsw.push_back(sqlite3_column_int(stmt, 7));
            rows.callatt.push_back(sqlite3_column_int(stmt, 8));
            rows.cong.push_back(sqlite3_column_int(stmt, 9));
            rows.offdatg.push_back(sqlite3_column_int(stmt, 10));
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The Objects row of outgoing entry `position`: the rows give outgoing entries in the
// order of their ids, an incoming row one too when it has outgoing data.
int outgoingObjIdx(sqlite3* db, int measIdx, int position) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT ObjIdx FROM Objects WHERE MeasIdx = ?1 AND (OgOrInc = 0 OR "
                             "ObjIdx IN (SELECT ObjIdx FROM BothDirections)) ORDER BY ObjID, "
                             "ObjIdx LIMIT 1 OFFSET ?2",
                             -1, &stmt, nullptr),
          db, "prepare");
    sqlite3_bind_int(stmt, 1, measIdx);
    sqlite3_bind_int(stmt, 2, position);
    const int objIdx = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return objIdx;
}

// The job of `trunkGroups` trunk groups over `days` days in `dbPath`, stored a week at a
// time so that a year is never held in memory whole.
void storeJob(TDataModule1& dm, const QString& folder, int trunkGroups, int days) {
    const auto start = Clock::now();
    const QString file = QDir(folder).filePath(QStringLiteral("days.mea"));
    for (int first = 0; first < days; first += 7) {
        writeRepeatedDays(file, trunkGroups, std::min(7, days - first), first);
        const M_ORJ_List model = readModel(file);
        SilentProgress progress;
        SaveReportToDatabase(dm, model, {}, progress);
    }
    QFile::remove(file);
    std::printf("job of %d trunk groups over %d days stored in %.1f s\n", trunkGroups, days,
                secondsSince(start));
}

class NoPrompts : public Prompts {
public:
    MessageAnswer message(const QString& text, const QString&, MessageIcon,
                          MessageButtons) override {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return MessageAnswer::Ok;
    }
    std::optional<QString> openFile(const OpenFileRequest&) override { return std::nullopt; }
    void showHelp(int) override {}
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int trunkGroups = args.size() > 1 ? args[1].toInt() : 1000;
    const int days = args.size() > 2 ? args[2].toInt() : 28;
    QTemporaryDir dir;
    // The window keeps its place among the settings of this run only, never the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    // The stored job.
    const QString dbPath =
        args.size() > 3 ? args[3] : dir.filePath(QStringLiteral("traxel.sqlite"));
    const bool stored = QFileInfo::exists(dbPath);
    TDataModule1 dm(dbPath);
    if (!stored)
        storeJob(dm, QFileInfo(dbPath).absolutePath(), trunkGroups, days);
    const int measIdx = dm.catalogue().jobs().front().measIdx;
    const std::vector<GraphPeriod> periods = dm.catalogue().recordingPeriods(measIdx);

    NoPrompts prompts;
    HintRouter hints;
    CursorShapes cursors;
    TfrmGraphOut w(dm, prompts, hints, cursors);
    M_My_Palette palette;
    w.setDatabaseSource(palette);
    w.show();
    w.FormActivate();
    w.cbDateTo->setCurrentIndex(w.cbDateTo->count() - 1);
    QApplication::processEvents();

    // (a) "Показать" over every date with entry 0 active, then a tick of entry `next`
    // (mode C), against reading the same entries' rows.
    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(dbPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
          "open");
    const double show = best(3, [&] { w.btnShowGraphClick(); });
    // The same without the window: the layout and the points of entry 0.
    const double core = best(3, [&] {
        M_My_Palette fresh;
        GraphContent layout = loadStoredJobContent(
            dm, measIdx, periods, 0, static_cast<long long>(periods.size()) - 1, fresh);
        layout.loadSeries({layout.seriesIndex(0, 1)});
    });
    const GraphContent& content = w.content();
    const int entries = content.entryCount();
    const int next = std::min(content.OgTkgCount - 1, 1);
    double tickNext = 1e300;
    std::size_t contentBytes = 0;
    for (int run = 0; run < 3; ++run) {
        // "Показать" keeps the ticks: entry 0 alone again before it.
        w.cklbTkgList->item(next)->setCheckState(Qt::Unchecked);
        w.btnShowGraphClick();
        const auto start = Clock::now();
        w.cklbTkgList->item(next)->setCheckState(Qt::Checked);
        tickNext = std::min(tickNext, secondsSince(start));
        contentBytes = content.bytes();
    }
    const auto plainOf = [&](int i, double& seconds) {
        const int objIdx = outgoingObjIdx(raw, measIdx, i);
        PlainRows rows;
        seconds = best(3, [&] { rows = readEntry(raw, measIdx, objIdx, false); });
        if (rows.strOutTime.size() != content.entries[static_cast<std::size_t>(i)].counters.size())
            std::printf("entry %d: the SELECT read other rows than the chart\n", i);
        return rows;
    };
    double selectFirst = 0, selectNext = 0;
    const PlainRows first = plainOf(0, selectFirst);
    const PlainRows second = plainOf(next, selectNext);
    sqlite3_close(raw);
    std::size_t entryListBytes = 0;
    for (const GraphEntry& entry : content.entries)
        entryListBytes +=
            sizeof(TrunkGroupEntry) + static_cast<std::size_t>(entry.text.size()) * sizeof(QChar);
    const std::size_t plainBytes = first.bytes() + second.bytes() + entryListBytes;
    std::printf("job: %d days, %d entries, %zu rows an entry, %d series\n",
                static_cast<int>(periods.size()), entries, first.strOutTime.size(),
                content.seriesCount());
    std::printf("(a) \"Показать\" with one entry %.1f ms, SELECT of its rows into arrays %.1f ms: "
                "%.2f x (goal <= 2)\n",
                show * 1e3, selectFirst * 1e3, show / selectFirst);
    std::printf("    of which the layout and the entry's points %.1f ms: %.2f x\n", core * 1e3,
                core / selectFirst);
    std::printf("    tick of a further entry %.1f ms, SELECT of its rows %.1f ms: %.2f x (goal <= "
                "2)\n",
                tickNext * 1e3, selectNext * 1e3, tickNext / selectNext);
    std::printf("    content %.2f MB, arrays of the two entries and the entries list %.2f MB: "
                "%.2f x (goal <= 2)\n",
                static_cast<double>(contentBytes) / 1e6, static_cast<double>(plainBytes) / 1e6,
                static_cast<double>(contentBytes) / static_cast<double>(plainBytes));

    // (b) the window with 20 active series of the job (mode C, "Занятость (Эрл)").
    w.btnShowGraphClick();
    for (int i = 1; i < 20; ++i)
        w.cklbTkgList->item(i)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    const double tick = best(5,
                             [&] {
                                 w.cklbTkgList->item(19)->setCheckState(Qt::Unchecked);
                                 w.cklbTkgList->item(19)->setCheckState(Qt::Checked);
                             }) /
                        2;
    const AxisRange shown = w.chart().valueShown();
    const double zoom = best(5, [&] {
        w.Chart1MouseDown(Qt::LeftButton, false, w.chart().plotRect().left - 5,
                          (w.chart().plotRect().top + w.chart().plotRect().bottom) / 2);
        w.chart().valueLimits = shown;
    });
    // The same points in a bare chart of the same size.
    QCustomPlot bare;
    bare.resize(w.Chart1->size());
    int points = 0;
    for (int s : w.selection()->activeSeries()) {
        QCPGraph* from = w.chart().graphOf(s);
        QCPGraph* to = bare.addGraph();
        to->setData(from->data());
        to->setLineStyle(QCPGraph::lsStepRight);
        points += from->dataCount();
    }
    bare.xAxis->setRange(w.Chart1->xAxis->range());
    bare.yAxis->setRange(w.Chart1->yAxis->range());
    bare.show();
    const double replot = best(5, [&] { bare.replot(); });
    std::printf("(b) %zu active series, %d points: tick %.1f ms, zoom %.1f ms, bare replot %.1f "
                "ms: %.2f x and %.2f x (goal <= 1.5)\n",
                w.selection()->activeSeries().size(), points, tick * 1e3, zoom * 1e3, replot * 1e3,
                tick / replot, zoom / replot);
    w.done(0);

    // (c) file mode on the week report.
    const QString weekFile = dir.filePath(QStringLiteral("week.mea"));
    writeRepeatedDays(weekFile, trunkGroups, 7);
    M_ORJ_List week;
    const double read = best(3, [&] { week = readModel(weekFile); });
    const double build = best(3, [&] {
        M_My_Palette p;
        const GraphContent weekContent = loadGraphContent(week, {}, p);
    });
    std::printf("(c) week report: content %.3f s, read and decode %.3f s: %.2f x (goal <= 1)\n",
                build, read, build / read);
    return 0;
}
