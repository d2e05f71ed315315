#pragma once

// A generated report stored in a database, shared by the benchmark programs.

#include "BenchSupport.h"
#include "common/Progress.h"
#include "intake/SaveReport.h"
#include "report/ReportGenerator.h"
#include "report/ReportReader.h"
#include "report/ReportWriter.h"
#include "statistics/ExportRequest.h"
#include "store/DataModule.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace traxel::bench {

// The report `options` generate as traxel-cli gen writes it and the tool reads it back;
// its names go to `names`.
inline M_ORJ_List generatedModel(const ReportGeneratorOptions& options, M_Tkg_Mnem_List& names) {
    const GeneratedReport generated = generateReport(options);
    for (const MnemonicEntry& entry : generated.names)
        names.push_back({entry.id, entry.name});
    QByteArray bytes = buildReport(generated.report);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    M_ORJ_List model;
    RecordBuffer buffer(reportBlockSize);
    SilentProgress progress;
    ReadReportFile(file, buffer, model, progress);
    return model;
}

// The job of the report `options` generate, read and stored as traxel-cli gen and import
// make it.
inline void storeGeneratedJob(TDataModule1& dm, const ReportGeneratorOptions& options) {
    M_Tkg_Mnem_List names;
    const M_ORJ_List model = generatedModel(options, names);
    SilentProgress progress;
    SaveReportToDatabase(dm, model, names, progress);
}

// The job of `trunkGroups` trunk groups over `days` days, `paired` of them with a partner of
// the other direction under one name, stored; its time printed.
inline void storePairedJob(TDataModule1& dm, int trunkGroups, int days, int paired) {
    const auto start = Clock::now();
    ReportGeneratorOptions options;
    options.trunkGroups = trunkGroups;
    options.days = days;
    options.pairedGroups = paired;
    storeGeneratedJob(dm, options);
    std::printf("job of %d trunk groups (%d paired) over %d days stored in %.1f s\n", trunkGroups,
                paired, days, secondsSince(start));
}

// The database a benchmark runs on and the folder for its output files. With a `given`
// file that exists, its stored job is used as it is (a year is made once with traxel-cli
// gen and import, outside the benchmark); a `given` file that does not exist, or none, gets
// the paired job stored first (without one, in a new folder removed at the end).
struct BenchDatabase {
    QTemporaryDir dir;
    QString path;

    BenchDatabase(const QString& given, int trunkGroups, int days, int paired)
        : path(given.isEmpty() ? dir.filePath(QStringLiteral("traxel.sqlite")) : given) {
        const bool stored = !given.isEmpty() && QFileInfo::exists(given);
        if (stored) {
            std::printf("the job stored in %s\n", path.toUtf8().constData());
            return;
        }
        TDataModule1 dm(path);
        storePairedJob(dm, trunkGroups, days, paired);
    }
    QString outputPath(const QString& name) const { return dir.filePath(name); }
};

// The export of every trunk group and parameter of a job over its recording periods 0 to
// `lastPeriod`, under the caption of the busy-hour export.
inline ExportRequest everything(int measIdx, int lastPeriod, int trunkGroups, int parameters) {
    ExportRequest request;
    request.measIdx = measIdx;
    request.fromPeriod = 0;
    request.toPeriod = lastPeriod;
    for (int i = 0; i < trunkGroups; ++i)
        request.trunkGroups.push_back(i);
    for (int p = 0; p < parameters; ++p)
        request.parameters.push_back(p);
    request.caption = QStringLiteral("Период наибольшей нагрузки");
    return request;
}

} // namespace traxel::bench
