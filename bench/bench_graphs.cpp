// The graph window on a large job: 1000 trunk groups in both directions over 28 days of
// 96 output periods (bench_graphs [trunk-groups] [days]).
//   (a) the database load into the chart's content against one prepared SELECT through
//       the raw C API that reads the same rows into plain arrays (goal <= 2x), and the
//       content's bytes against those arrays' bytes (goal <= 2x);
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
#include "ui/Cursors.h"
#include "ui/Hints.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <qcustomplot.h>

using namespace traxel;
using namespace traxel::bench;

namespace {

template <class F> double best(int runs, F f) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        b = std::min(b, secondsSince(start));
    }
    return b;
}

M_ORJ_List readModel(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    RecordBuffer buffer(reportBlockSize);
    M_ORJ_List model;
    SilentProgress progress;
    ReadReportFile(file, buffer, model, progress);
    return model;
}

// The rows of the job's recording periods as plain arrays: 4 bytes a counter or key,
// 8 a time or a traffic value.
struct PlainRows {
    std::vector<int> recPrdIdx, objIdx;
    std::vector<double> strOutTime, endOutTime, occ, cocc;
    std::vector<int> avlb, seiz, answ, thrsw, callatt, cong, offdatg;
    std::size_t bytes() const {
        return recPrdIdx.size() * (4 * 2 + 8 * 4 + 4 * 3) + thrsw.size() * 4 * 4;
    }
};

double toTime(const unsigned char* t) {
    return ((t[0] - '0') * 10 + (t[1] - '0')) / 24.0 + ((t[3] - '0') * 10 + (t[4] - '0')) / 1440.0;
}

void readPlain(sqlite3* db, int measIdx, bool incoming, PlainRows& rows) {
    const char* sql =
        incoming
            ? "SELECT RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW "
              "FROM INCData WHERE RecPrdIdx IN (SELECT RecPrdIdx FROM RecPrd WHERE MeasIdx = ?) "
              "ORDER BY RecPrdIdx, ObjIdx, StrOutTime"
            : "SELECT RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW, "
              "THRSW, CALLATT, CONG, OFFDATG FROM OGData WHERE RecPrdIdx IN (SELECT "
              "RecPrdIdx FROM RecPrd WHERE MeasIdx = ?) ORDER BY RecPrdIdx, ObjIdx, StrOutTime";
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
    sqlite3_bind_int(stmt, 1, measIdx);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows.recPrdIdx.push_back(sqlite3_column_int(stmt, 0));
        rows.objIdx.push_back(sqlite3_column_int(stmt, 1));
        rows.strOutTime.push_back(toTime(sqlite3_column_text(stmt, 2)));
        rows.endOutTime.push_back(toTime(sqlite3_column_text(stmt, 3)));
        rows.avlb.push_back(sqlite3_column_int(stmt, 4));
        rows.occ.push_back(sqlite3_column_double(stmt, 5));
        rows.cocc.push_back(sqlite3_column_double(stmt, 6));
        rows.seiz.push_back(sqlite3_column_int(stmt, 7));
        rows.answ.push_back(sqlite3_column_int(stmt, 8));
        if (!incoming) {
            rows.thrsw.push_back(sqlite3_column_int(stmt, 9));
            rows.callatt.push_back(sqlite3_column_int(stmt, 10));
            rows.cong.push_back(sqlite3_column_int(stmt, 11));
            rows.offdatg.push_back(sqlite3_column_int(stmt, 12));
        }
    }
    sqlite3_finalize(stmt);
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

    // The stored job.
    const QString monthFile = dir.filePath(QStringLiteral("month.mea"));
    writeRepeatedDays(monthFile, trunkGroups, days);
    const QString dbPath = dir.filePath(QStringLiteral("traxel.sqlite"));
    TDataModule1 dm(dbPath);
    {
        const M_ORJ_List model = readModel(monthFile);
        SilentProgress progress;
        SaveReportToDatabase(dm, model, {}, progress);
    }
    const int measIdx = dm.catalogue().jobs().front().measIdx;
    const std::vector<GraphPeriod> periods = dm.catalogue().recordingPeriods(measIdx);

    // (a) the database load.
    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(dbPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
          "open");
    std::size_t plainBytes = 0, plainRows = 0;
    const double select = best(3, [&] {
        PlainRows rows;
        readPlain(raw, measIdx, false, rows);
        readPlain(raw, measIdx, true, rows);
        plainBytes = rows.bytes();
        plainRows = rows.recPrdIdx.size();
    });
    sqlite3_close(raw);
    std::size_t contentBytes = 0;
    int series = 0;
    const double load = best(3, [&] {
        M_My_Palette palette;
        const GraphContent content = loadGraphContent(dm, measIdx, periods, periods.front().recDate,
                                                      periods.back().recDate, palette);
        contentBytes = content.bytes();
        series = content.seriesCount();
    });
    std::printf("job: %d trunk groups, %d days, %zu counter rows, %d series\n", trunkGroups, days,
                plainRows, series);
    std::printf("(a) database load %.3f s, raw SELECT into arrays %.3f s: %.2f x (goal <= 2)\n",
                load, select, load / select);
    std::printf("    content %.1f MB, arrays %.1f MB: %.2f x (goal <= 2)\n",
                static_cast<double>(contentBytes) / 1e6, static_cast<double>(plainBytes) / 1e6,
                static_cast<double>(contentBytes) / static_cast<double>(plainBytes));

    // (b) the window with 20 active series of the job (mode C, "Занятость (Эрл)").
    NoPrompts prompts;
    HintRouter hints;
    CursorShapes cursors;
    TfrmGraphOut w(dm, prompts, hints, cursors);
    M_My_Palette palette;
    w.setDatabaseSource(palette);
    w.show();
    w.FormActivate();
    w.cbDateTo->setCurrentIndex(w.cbDateTo->count() - 1);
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
        to->setLineStyle(QCPGraph::lsStepLeft);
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
        const GraphContent content = loadGraphContent(week, {}, p);
    });
    std::printf("(c) week report: content %.3f s, read and decode %.3f s: %.2f x (goal <= 1)\n",
                build, read, build / read);
    return 0;
}
