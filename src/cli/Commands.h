#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace traxel::cli {

// One subcommand of traxel-cli: `run` gets the arguments after the command's name and
// returns the exit code (0 done, 1 a file could not be read or written, 2 bad usage).
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

int runDump(const QStringList& args);
int runNames(const QStringList& args);
int runGen(const QStringList& args);
int runImport(const QStringList& args);
int runChart(const QStringList& args);
int runDelete(const QStringList& args);
int runJobs(const QStringList& args);
int runExport(const QStringList& args);
int runDimension(const QStringList& args);
int runForecast(const QStringList& args);
int runOverview(const QStringList& args);
int runHeatmap(const QStringList& args);
int runCheck(const QStringList& args);
int runCopy(const QStringList& args);

// Every command, in the order `traxel-cli --help` lists them.
const std::vector<Command>& commands();

} // namespace traxel::cli
