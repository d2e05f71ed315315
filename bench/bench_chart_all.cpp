// `traxel-cli chart --tkgs all` to JSON on a large stored job: every entry's occupancy over
// every date, against the sqlite3 shell printing the shown counter's rows (entry, time and
// value of every row of both counter tables over the same recording periods) into a file.
// Goal: <= 2x. Each figure is the best of three runs of the program.
//
//   bench_chart_all [trunk-groups, default 1000] [days, default 28] [database file]
// A database file that exists is charted as it is; one that does not is made first with
// traxel-cli gen and import, and kept.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace traxel::bench;

namespace {

// Runs `program` with `args` to its end; false when it fails.
bool run(const QString& program, const QStringList& args, const QString& input = QString()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!input.isEmpty()) {
        process.write(input.toUtf8());
        process.closeWriteChannel();
    }
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int trunkGroups = args.size() > 1 ? args[1].toInt() : 1000;
    const int days = args.size() > 2 ? args[2].toInt() : 28;
    const QString cli = QStringLiteral(TRAXEL_CLI);
    QTemporaryDir dir;
    const QString db = args.size() > 3 ? args[3] : dir.filePath(QStringLiteral("traxel.sqlite"));
    if (!QFileInfo::exists(db)) {
        const QString report = dir.filePath(QStringLiteral("gen"));
        if (!run(cli,
                 {QStringLiteral("gen"), QStringLiteral("--out"), report, QStringLiteral("--tkgs"),
                  QString::number(trunkGroups), QStringLiteral("--days"), QString::number(days)}) ||
            !run(cli, {QStringLiteral("import"), QStringLiteral("--db"), db,
                       report + QStringLiteral("/report.mea")}))
            return 1;
    }
    // The job, and the position of its last date.
    const auto ask = [&](const char* sql) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {db, QString::fromUtf8(sql)});
        shell.waitForFinished(-1);
        return shell.readAllStandardOutput().trimmed().toInt();
    };
    const int job = ask("SELECT SeqNbr FROM Meas ORDER BY MeasIdx LIMIT 1");
    const int periods = ask("SELECT COUNT(*) FROM RecPrd");
    std::printf("job: %d recording periods, %s\n", periods, qPrintable(db));

    const QString json = dir.filePath(QStringLiteral("chart.json"));
    const QStringList chart{
        QStringLiteral("chart"),  QStringLiteral("--db"),  db,
        QStringLiteral("--job"),  QString::number(job),    QStringLiteral("--from"),
        QStringLiteral("0"),      QStringLiteral("--to"),  QString::number(periods - 1),
        QStringLiteral("--tkgs"), QStringLiteral("all"),   QStringLiteral("--params"),
        QStringLiteral("1"),      QStringLiteral("--out"), json};
    const QString text = dir.filePath(QStringLiteral("rows.txt"));
    const QString select =
        QStringLiteral(
            ".output %1\n"
            "SELECT ObjIdx, StrOutTime, OCC FROM OGData ORDER BY RecPrdIdx, ObjIdx, StrOutTime;\n"
            "SELECT ObjIdx, StrOutTime, OCC FROM INCData ORDER BY RecPrdIdx, ObjIdx, StrOutTime;\n")
            .arg(text);
    const QStringList shell{QStringLiteral("-readonly"), db};
    run(cli, chart); // warm the page cache
    const double bare = best(3, [&] { run(QStringLiteral("sqlite3"), shell, select); });
    bool ok = true;
    const double charted = best(3, [&] { ok = run(cli, chart) && ok; });
    std::printf("(a) sqlite3 shell printing the rows: %.3f s (%.1f MB of text)\n", bare,
                static_cast<double>(QFileInfo(text).size()) / 1e6);
    std::printf("(b) chart --tkgs all to JSON:        %.3f s (%.1f MB)%s\n", charted,
                static_cast<double>(QFileInfo(json).size()) / 1e6, ok ? "" : " FAILED");
    std::printf("b/a = %.2f (goal <= 2)\n", charted / bare);
    return ok ? 0 : 1;
}
