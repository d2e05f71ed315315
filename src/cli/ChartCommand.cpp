// traxel-cli chart: the content of the graph window for a stored job or a report, with
// the chosen series active, written as a picture, a PDF page or JSON.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "cli/JsonText.h"
#include "cli/OpenReportQuietly.h"
#include "cli/StatisticsOptions.h"
#include "common/Errors.h"
#include "common/OutputFile.h"
#include "common/Progress.h"
#include "graphs/GraphLoad.h"
#include "graphs/GraphSelection.h"
#include "statistics/ExportRequest.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"

#include <memory>

#ifdef TRAXEL_CLI_CHARTS
#include "graphs/gui/ChartFile.h"
#endif

namespace traxel::cli {

namespace {

const char* const chartUsage =
    "Usage: traxel-cli chart [--db DATABASE] [--wait SECONDS] --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                        [--from I] [--to J]\n"
    "                        [--tkgs I,J,...] [--params P,Q,...] --out "
    "FILE.png|FILE.pdf|FILE.json\n"
    "       traxel-cli chart --report FILE [--db DATABASE] [--tkgs ...] [--params ...] --out FILE\n"
    "\n"
    "Builds the content of the graph window for a stored job over the recording dates at\n"
    "positions I to J of its date lists (default 0 and 0), or for a report file (names\n"
    "from the database or \"160.s12\" beside the report), makes the chosen series active\n"
    "as the window does and writes the chart without a display. The chart goes into a new\n"
    "file in the folder of FILE, renamed over it when complete; a FILE that is a link, a\n"
    "folder or a device is refused.\n"
    "\n" TRAXEL_CLI_DATABASE_OPTIONS_HELP "  --job SEQ[@YYYY-MM-DD][/MSTID]\n"
    "                 the first job with that number in table order, or the one of that\n"
    "                 date, of exchange MSTID\n"
    "  --from, --to   positions in the job's date lists, from 0, --from not after --to\n"
    "  --report FILE  a report file instead of a stored job\n"
    "  --tkgs LIST    positions of trunk group entries, outgoing first (default 0)\n"
    "  --params LIST  parameter numbers 0-8 (default 1, \"Занятость на 1 СЛ\")\n"
    "                 several entries take one parameter, several parameters one entry\n"
    "  --out FILE     .png or .pdf: the chart; .json: {\"OgTkgCount\": N, \"entries\": [...],\n"
    "                 \"series\": [{\"index\", \"entry\", \"param\", \"title\", \"colour\": "
    "\"#RRGGBB\",\n"
    "                 \"points\": [[\"YYYY-MM-DD HH:MM\", y], ...]}]} with the active series\n"
    "                 only, in index order, coloured as by a fresh colour counter\n"
    "  --help         this text\n"
    "\n"
    "Exit status: 0 done, 1 an error (a job, position or file that does not exist),\n"
    "2 bad usage.\n";

const QString commandName = QStringLiteral("chart");

// The series the window's modes make active for these entries and parameters: several
// entries with one parameter (mode C), one entry with several parameters (mode A), or one
// of each (mode B). Positions that do not exist give an error text.
QString activate(GraphSelection& s, const std::vector<int>& tkgs, const std::vector<int>& params) {
    const GraphContent& c = s.content();
    for (int i : tkgs)
        if (i < 0 || i >= c.entryCount())
            return QStringLiteral("нет транкгруппы с позицией %1").arg(i);
    for (int p : params)
        if (p < 0 || p >= ogParamCount)
            return QStringLiteral("нет параметра %1").arg(p);
    std::fill(s.active.begin(), s.active.end(), false);
    for (int i : tkgs)
        for (int p : params)
            if (c.hasSeries(i, p))
                s.active[static_cast<std::size_t>(c.seriesIndex(i, p))] = true;
    if (tkgs.size() > 1) {
        s.titles = TitleMode::Tkgs;
        s.chartTitle = params.empty() ? QString() : paramCaptions()[params.front()];
    } else {
        s.titles = TitleMode::Params;
        s.chartTitle = tkgs.empty() ? QString() : c.entries[static_cast<std::size_t>(tkgs[0])].text;
    }
    return QString();
}

QString colourText(WindowsColour c) {
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QChar(u'0'))
        .arg((c >> 8) & 0xFF, 2, 16, QChar(u'0'))
        .arg((c >> 16) & 0xFF, 2, 16, QChar(u'0'))
        .toUpper();
}

// The chart's content as JSON, handed to the file in pieces as it is made.
void writeChartJson(const GraphSelection& s, const QString& fileName) {
    const GraphContent& c = s.content();
    OutputFile file(fileName);
    JsonText json([&file](std::string_view piece) { file.write(piece.data(), piece.size()); });
    json.beginObject().key("OgTkgCount").value(std::int64_t{c.OgTkgCount});
    json.key("entries").beginArray();
    for (const GraphEntry& e : c.entries)
        json.value(e.text);
    json.endArray().key("series").beginArray();
    for (int series : s.activeSeries()) {
        json.beginObject();
        json.key("index").value(std::int64_t{series});
        json.key("entry").value(std::int64_t{c.seriesEntry(series)});
        json.key("param").value(std::int64_t{c.seriesParam(series)});
        json.key("title").value(seriesTitle(c, series, s.titles));
        json.key("colour").value(colourText(c.colours[static_cast<std::size_t>(series)]));
        json.key("points").beginArray();
        for (const GraphPoint& p : c.points(series)) {
            json.beginArray();
            json.value(toStoredDate(p.x) + QChar(u' ') + toHourMinute(p.x));
            json.value(p.y);
            json.endArray();
        }
        json.endArray().endObject();
    }
    json.endArray().endObject();
    json.finish();
    file.commit();
}

// The stored job's content over the dates at positions `from` to `to`; an error text
// when the job or a position does not exist, or the span is the wrong way round.
QString loadJob(TDataModule1& dm, const JobChoice& job, const CommandLine& line, long long from,
                long long to, GraphContent& content, M_My_Palette& palette) {
    const std::vector<StoredJob> jobs = dm.catalogue().jobs();
    const StoredJob* chosen = findJob(jobs, job);
    if (!chosen)
        return QStringLiteral("нет сохранённого задания %1").arg(line.value(QStringLiteral("job")));
    const int measIdx = chosen->measIdx;
    const std::vector<GraphPeriod> periods = dm.catalogue().recordingPeriods(measIdx);
    if (from > to)
        return wrongPeriodText;
    const auto size = static_cast<long long>(periods.size());
    if (from >= size || to >= size)
        return QStringLiteral("нет даты записи с позицией %1").arg(from >= size ? from : to);
    content = loadStoredJobContent(dm, measIdx, periods, from, to, palette);
    return QString();
}

} // namespace

int runChart(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args,
        databaseOptionNames() + QStringList{QStringLiteral("job"), QStringLiteral("from"),
                                            QStringLiteral("to"), QStringLiteral("tkgs"),
                                            QStringLiteral("params"), QStringLiteral("out"),
                                            QStringLiteral("report")},
        chartUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент ") + line->positional.front());
    const bool fileMode = line->has(QStringLiteral("report"));
    if (fileMode == line->has(QStringLiteral("job")))
        return usageFailure(commandName, QStringLiteral("нужен --job или --report"));
    if (fileMode && (line->has(QStringLiteral("from")) || line->has(QStringLiteral("to"))))
        return usageFailure(commandName, QStringLiteral("--from и --to задаются вместе с --job"));
    const QString out = line->value(QStringLiteral("out"));
    const bool json = out.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
    if (!json && !out.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        !out.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return usageFailure(commandName,
                            QStringLiteral("--out требует файла .png, .pdf или .json"));
    std::optional<JobChoice> job;
    QString error;
    const auto from = integerOption(*line, QStringLiteral("from"), 0, 0, 1 << 30, error);
    const auto to = integerOption(*line, QStringLiteral("to"), 0, 0, 1 << 30, error);
    if (!from || !to)
        return usageFailure(commandName, error);
    if (!fileMode) {
        job = parseJobChoice(line->value(QStringLiteral("job")), error);
        if (!job)
            return usageFailure(commandName, error);
    }
    // Parameters 0 to 8; entries by position, "all" once the content is known.
    const QString tkgsText = line->has(QStringLiteral("tkgs"))
                                 ? line->value(QStringLiteral("tkgs")).trimmed()
                                 : QStringLiteral("0");
    const QString paramsText = line->has(QStringLiteral("params"))
                                   ? line->value(QStringLiteral("params")).trimmed()
                                   : QStringLiteral("1");
    const bool allTkgs = tkgsText == u"all";
    std::optional<std::vector<int>> tkgs = positionListOption(tkgsText, 0, error);
    const std::optional<std::vector<int>> params =
        positionListOption(paramsText, ogParamCount, error);
    if (!tkgs || !params)
        return usageFailure(commandName, error);
    if ((allTkgs || tkgs->size() > 1) && params->size() > 1)
        return usageFailure(commandName,
                            QStringLiteral("к нескольким транкгруппам — один параметр, к "
                                           "нескольким параметрам — одна транкгруппа"));

    // Reading only: the file is never created or changed; a report needs none.
    const std::unique_ptr<TDataModule1> dm =
        openDatabaseOption(commandName, *line, OpenMode::ReadOnly, exitCode, fileMode);
    if (!dm)
        return exitCode;
    M_My_Palette palette;
    // The content of a report reads the counters where the report holds them.
    std::optional<OpenedReport> report;
    GraphContent content;
    try {
        if (fileMode) {
            report.emplace(line->value(QStringLiteral("report")));
            const std::unique_ptr<Progress> progress = makeProgress();
            if (!openReportQuietly(commandName, *dm, *report, *progress))
                return 1;
            content = loadGraphContent(report->ORJList, report->TkgMnemList, palette);
        } else {
            const QString notThere = loadJob(*dm, *job, *line, *from, *to, content, palette);
            if (!notThere.isEmpty())
                return failure(commandName, notThere);
        }
    } catch (const std::exception& loadError) {
        return failure(commandName, errorBoxText(loadError));
    }
    if (allTkgs)
        tkgs = positionListOption(tkgsText, content.entryCount(), error);
    GraphSelection selection(content);
    const QString notThere = activate(selection, *tkgs, *params);
    if (!notThere.isEmpty())
        return failure(commandName, notThere);
    try {
        // Drawn once: only the counters of the active series are read.
        content.loadSeries(selection.activeSeries(), GraphContent::Counters::OfTheSeries);
    } catch (const std::exception& loadError) {
        return failure(commandName, errorBoxText(loadError));
    }

    try {
        if (json) {
            writeChartJson(selection, out);
        } else {
#ifdef TRAXEL_CLI_CHARTS
            writeChartFile(content, selection, out);
#else
            return failure(commandName,
                           QStringLiteral("эта сборка не рисует графики: используйте .json"));
#endif
        }
    } catch (const EFileWriteError& fault) {
        return failure(commandName, fault.message());
    }
    printOut(QStringLiteral("wrote %1: %2 entries, %3 active series")
                 .arg(out)
                 .arg(content.entryCount())
                 .arg(selection.activeSeries().size()));
    return 0;
}

} // namespace traxel::cli
