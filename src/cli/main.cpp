#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "common/FileNames.h"
#include "common/OutputFile.h"
#include "common/ProgramEnvironment.h"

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
        {"forecast", "a trunk group's history across the jobs of an exchange, and when it runs out",
         runForecast},
        {"overview", "the state of a job's network: every group by verdict, JSON or a page",
         runOverview},
        {"heatmap", "the heat map of one trunk group's use over the days of a span", runHeatmap},
        {"check", "check a database: its structure, unique keys and marks", runCheck},
        {"copy", "copy every row of a database into an empty one", runCopy},
    };
    return table;
}

namespace {

QString usageText() {
    QString text = QStringLiteral("Usage: traxel-cli COMMAND [ARGS]\n"
                                  "       traxel-cli help [COMMAND]\n"
                                  "       traxel-cli --version\n\nCommands:\n");
    for (const Command& command : commands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(8),
                         QString::fromLatin1(command.summary));
    text += QStringLiteral(
        "\n'traxel-cli help COMMAND' or 'traxel-cli COMMAND --help' tells more.\n"
        "\n"
        "Exit status of every command: 0 done, 1 failed (a clear message on stderr; what was\n"
        "stored or written stays), 2 bad usage, 3 done in part (a cut report stored as far\n"
        "as its records are whole).");
    return text;
}

const Command* commandNamed(const QString& name) {
    for (const Command& command : commands())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// Qt's own notes (a missing XDG_RUNTIME_DIR, a font cache) are no news to a script: only
// the tool's messages reach stderr.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg)
        std::fprintf(stderr, "traxel-cli: %s\n", message.toLocal8Bit().constData());
}

// Output lost to a full disk or a closed pipe must not pass for a success.
int afterOutputWritten(int exitCode) {
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    if (flushed && std::ferror(stdout) == 0)
        return exitCode;
    // The reason of the write that failed first: errno is another call's by now.
    const int reason = outputErrorNumber() != 0 ? outputErrorNumber() : flushError;
    printErr(QStringLiteral("traxel-cli: вывод не записан: ") + fileWriteReason(reason));
    return exitCode == 0 ? 1 : exitCode;
}

} // namespace

} // namespace traxel::cli

int main(int argc, char** argv) {
    using namespace traxel::cli;
    qInstallMessageHandler(quietQt);
    traxel::settleHomeFolder(); // without one, the program's own database is refused
#ifdef TRAXEL_CLI_CHARTS
    // The charts are drawn by the window's own routine, which needs the toolkit of the
    // windows, though never a display.
    const bool drawsCharts =
        argc > 1 && (std::strcmp(argv[1], "chart") == 0 || std::strcmp(argv[1], "forecast") == 0);
    if (drawsCharts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        drawsCharts ? std::make_unique<QApplication>(argc, argv)
                    : std::make_unique<QCoreApplication>(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // As the bytes were given: a file name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << traxel::pathFromBytes(QByteArray(argv[i]));
    if (args.isEmpty()) {
        printErr(usageText());
        return 2;
    }
    if (args.front() == u"--help" || args.front() == u"-h" ||
        (args.front() == u"help" && args.size() == 1)) {
        printOut(usageText());
        return afterOutputWritten(0);
    }
    if (args.front() == u"--version" && args.size() == 1) {
        printOut(QStringLiteral("traxel-cli ") + traxel::programVersionNumber());
        return afterOutputWritten(0);
    }
    // "help COMMAND" is "COMMAND --help".
    if (args.front() == u"help" && args.size() == 2 && commandNamed(args[1])) {
        args = QStringList{args[1], QStringLiteral("--help")};
    } else if (args.front() == u"help") {
        printErr(QStringLiteral("traxel-cli: неизвестная команда '%1' (см. traxel-cli --help)")
                     .arg(args.mid(1).join(u' ')));
        return 2;
    }
    const QString name = args.takeFirst();
    if (const Command* command = commandNamed(name))
        return afterOutputWritten(command->run(args));
    printErr(
        QStringLiteral("traxel-cli: неизвестная команда '%1' (см. traxel-cli --help)").arg(name));
    return 2;
}
