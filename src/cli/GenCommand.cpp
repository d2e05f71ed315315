#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/OutputFile.h"
#include "report/ReportGenerator.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace traxel::cli {

namespace {

const char* const genHelp =
    "Usage: traxel-cli gen --out DIR [--tkgs N] [--days N] [--period-minutes M] [--jobs N]\n"
    "                      [--paired K] [--seed S] [--seq N] [--date YYYY-MM-DD]\n"
    "                      [--exchange MSTID] [--growth P]\n"
    "\n"
    "Writes a synthetic measuring report DIR/report.mea and its mnemonic file DIR/160.s12:\n"
    "N trunk groups (default 20; a third outgoing, a third incoming, a third bothway) with\n"
    "a daily traffic curve, one recording period per day for N days (default 1), output\n"
    "periods of M minutes (default 15), N jobs sharing the trunk groups (default 1). The\n"
    "same seed (default 1) gives the same files. --paired K adds K trunk groups written as\n"
    "an outgoing and an incoming id sharing one name (default 0). The jobs are numbered\n"
    "from --seq (default 100), on exchange --exchange (three characters, default MSK), their\n"
    "first day --date (default 2026-12-01). --growth P multiplies the traffic of each day by\n"
    "(1 + P/100)^((day - 2026-01-01) / 365.25) (default 0), so that reports generated for\n"
    "later dates carry more: a series of them months apart makes a history.";

// Writes the report as it is made, a day at a time, so that a long one is never held whole.
void writeReport(const QString& path, const ReportGeneratorOptions& options,
                 std::vector<MnemonicEntry>& names) {
    OutputFile file(path);
    ReportBlockWriter writer;
    names = generateReport(options, [&](const JobPlan& piece) {
        ReportPlan plan;
        plan.jobs.push_back(piece);
        for (const RawRecord& record : reportRecords(plan))
            writer.add(record);
        file.write(writer.takeFinishedBlocks());
    });
    file.write(writer.finish());
    file.commit();
}

} // namespace

int runGen(const QStringList& args) {
    const QString command = QStringLiteral("gen");
    int exitCode = 0;
    const std::optional<CommandLine> line =
        parseCommand(command, args,
                     {QStringLiteral("out"), QStringLiteral("tkgs"), QStringLiteral("days"),
                      QStringLiteral("period-minutes"), QStringLiteral("jobs"),
                      QStringLiteral("seed"), QStringLiteral("paired"), QStringLiteral("seq"),
                      QStringLiteral("date"), QStringLiteral("exchange"), QStringLiteral("growth")},
                     genHelp, exitCode);
    if (!line)
        return exitCode;
    QString error;
    if (!line->positional.isEmpty())
        return usageFailure(command,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    if (!line->has(QStringLiteral("out")) || line->value(QStringLiteral("out")).isEmpty())
        return usageFailure(command, QStringLiteral("не задан --out ПАПКА"));

    ReportGeneratorOptions options;
    const auto tkgs = integerOption(*line, QStringLiteral("tkgs"), 20, 1, 64535, error);
    const auto days = integerOption(*line, QStringLiteral("days"), 1, 1, 3660, error);
    const auto minutes = integerOption(*line, QStringLiteral("period-minutes"), 15, 1, 1440, error);
    const auto jobs = integerOption(*line, QStringLiteral("jobs"), 1, 1, 64535, error);
    const auto seed = integerOption(*line, QStringLiteral("seed"), 1, 0, 4294967295LL, error);
    const auto paired = integerOption(*line, QStringLiteral("paired"), 0, 0, 32000, error);
    const auto seq = integerOption(*line, QStringLiteral("seq"), 100, 0, 65535, error);
    if (!tkgs || !days || !minutes || !jobs || !seed || !paired || !seq)
        return usageFailure(command, error);
    if (line->has(QStringLiteral("date"))) {
        const QString text = line->value(QStringLiteral("date"));
        const std::optional<TDateTime> date = parseStoredDate(text);
        if (!date)
            return usageFailure(command,
                                QStringLiteral("--date takes YYYY-MM-DD, not '%1'").arg(text));
        const CalendarDate day = decodeDate(*date);
        if (day.year < 1900 || day.year > 2999)
            return usageFailure(command, QStringLiteral("--date takes a year from 1900 to 2999"));
        options.firstDay = {static_cast<std::uint16_t>(day.year),
                            static_cast<std::uint8_t>(day.month),
                            static_cast<std::uint8_t>(day.day)};
    }
    if (line->has(QStringLiteral("exchange"))) {
        const QString mstid = line->value(QStringLiteral("exchange"));
        const bool plain =
            mstid.size() == 3 && std::all_of(mstid.begin(), mstid.end(), [](QChar c) {
                return c.unicode() > 32 && c.unicode() < 127;
            });
        if (!plain)
            return usageFailure(
                command, QStringLiteral("--exchange takes three Latin letters or digits, not '%1'")
                             .arg(mstid));
        options.MSTID = mstid.toLatin1();
    }
    if (line->has(QStringLiteral("growth"))) {
        bool ok = false;
        const double growth = line->value(QStringLiteral("growth")).toDouble(&ok);
        if (!ok || !std::isfinite(growth) || growth <= -100 || growth > 1000)
            return usageFailure(command,
                                QStringLiteral("--growth takes percent a year above -100 and up to "
                                               "1000, not '%1'")
                                    .arg(line->value(QStringLiteral("growth"))));
        options.growthPercent = growth;
    }
    if (*seq + *jobs - 1 > 65535)
        return usageFailure(command, QStringLiteral("--seq and --jobs number jobs beyond 65535"));
    if (*jobs > *tkgs)
        return usageFailure(command, QStringLiteral("--jobs не может быть больше --tkgs"));
    options.trunkGroups = static_cast<int>(*tkgs);
    options.days = static_cast<int>(*days);
    options.periodMinutes = static_cast<int>(*minutes);
    options.jobs = static_cast<int>(*jobs);
    options.seed = static_cast<std::uint32_t>(*seed);
    options.pairedGroups = static_cast<int>(*paired);
    options.firstSeqNbr = static_cast<int>(*seq);

    const QString dir = line->value(QStringLiteral("out"));
    if (!QDir().mkpath(dir))
        return failure(command, dir + QStringLiteral(": не удаётся создать папку"));
    try {
        const QString report = QDir(dir).filePath(QStringLiteral("report.mea"));
        const QString names = QDir(dir).filePath(QStringLiteral("160.s12"));
        std::vector<MnemonicEntry> table;
        writeReport(report, options, table);
        writeWholeFile(names, buildMnemonicFile(table));
        printOut(report);
        printOut(names);
    } catch (const AppError& fault) {
        return failure(command, fault.message());
    } catch (const std::exception& fault) {
        return failure(command, QString::fromUtf8(fault.what()));
    }
    return 0;
}

} // namespace traxel::cli
