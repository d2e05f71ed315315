#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <memory>
#ifdef TRAXEL_CLI_CHARTS
#include <QApplication>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace traxel::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"dump", "print a report file's trunk group data as JSON", runDump},
        {"names", "print the trunk group names of a mnemonic file as JSON", runNames},
        {"gen", "write a synthetic report and its mnemonic file", runGen},
        {"import", "store a report in the database", runImport},
        {"chart", "draw the graph window's chart of a job or a report", runChart},
        {"delete", "delete a stored job, recording period or output period", runDelete},
        {"jobs", "print the stored jobs and their statistics lists as JSON", runJobs},
        {"export", "write a statistics workbook of a stored job", runExport},
        {"dimension", "the circuits each trunk group of a job needs, by Erlang B", runDimension},
        {"overview", "the state of a job's network: every group by verdict, JSON or a page",
         runOverview},
        {"heatmap", "the heat map of one trunk group's use over the days of a span", runHeatmap},
        {"check", "check a database: its structure, unique keys and marks", runCheck},
        {"copy", "copy every row of a database into an empty one", runCopy},
    };
    return table;
}

namespace {

void printUsage() {
    QString text = QStringLiteral("Usage: traxel-cli COMMAND [ARGS]\n\nCommands:\n");
    for (const Command& command : commands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(8),
                         QString::fromLatin1(command.summary));
    text += QStringLiteral("\n'traxel-cli COMMAND --help' tells more.");
    printOut(text);
}

// Output lost to a full disk or a closed pipe must not pass for a success.
int afterOutputWritten(int exitCode) {
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (written)
        return exitCode;
    printErr(QStringLiteral("traxel-cli: cannot write the output: ") +
             QString::fromLocal8Bit(std::strerror(errno)));
    return exitCode == 0 ? 1 : exitCode;
}

} // namespace

} // namespace traxel::cli

int main(int argc, char** argv) {
    using namespace traxel::cli;
#ifdef TRAXEL_CLI_CHARTS
    // The charts are drawn by the window's own routine, which needs the toolkit of the
    // windows, though never a display.
    const bool drawsCharts = argc > 1 && std::strcmp(argv[1], "chart") == 0;
    if (drawsCharts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        drawsCharts ? std::make_unique<QApplication>(argc, argv)
                    : std::make_unique<QCoreApplication>(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty() || args.front() == u"--help" || args.front() == u"-h") {
        printUsage();
        return afterOutputWritten(args.isEmpty() ? 2 : 0);
    }
    const QString name = args.takeFirst();
    for (const Command& command : commands())
        if (name == QLatin1String(command.name))
            return afterOutputWritten(command.run(args));
    printErr(QStringLiteral("traxel-cli: unknown command '%1' (see traxel-cli --help)").arg(name));
    return 2;
}
