#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "common/Errors.h"
#include "common/OutputFile.h"
#include "report/ReportGenerator.h"

#include <QDir>

namespace traxel::cli {

namespace {

const char* const genHelp =
    "Usage: traxel-cli gen --out DIR [--tkgs N] [--days N] [--period-minutes M] [--jobs N]\n"
    "                      [--paired K] [--seed S]\n"
    "\n"
    "Writes a synthetic measuring report DIR/report.mea and its mnemonic file DIR/160.s12:\n"
    "N trunk groups (default 20; a third outgoing, a third incoming, a third bothway) with\n"
    "a daily traffic curve, one recording period per day for N days (default 1), output\n"
    "periods of M minutes (default 15), N jobs sharing the trunk groups (default 1). The\n"
    "same seed (default 1) gives the same files. --paired K adds K trunk groups written as\n"
    "an outgoing and an incoming id sharing one name (default 0).";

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
                      QStringLiteral("seed"), QStringLiteral("paired")},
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
    if (!tkgs || !days || !minutes || !jobs || !seed || !paired)
        return usageFailure(command, error);
    if (*jobs > *tkgs)
        return usageFailure(command, QStringLiteral("--jobs не может быть больше --tkgs"));
    options.trunkGroups = static_cast<int>(*tkgs);
    options.days = static_cast<int>(*days);
    options.periodMinutes = static_cast<int>(*minutes);
    options.jobs = static_cast<int>(*jobs);
    options.seed = static_cast<std::uint32_t>(*seed);
    options.pairedGroups = static_cast<int>(*paired);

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
