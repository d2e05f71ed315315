#include "statistics/BusyHourExport.h"

#include "common/TextForms.h"
#include "statistics/BusyHour.h"
#include "statistics/BusyHourCells.h"
#include "statistics/SheetLayout.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <algorithm>
#include <span>

namespace traxel {

const QString everyDaySheetRoutine =
    QStringLiteral("Процедура void __fastcall TfrmSTable::BHForEDToTable( void )");
const QString wholePeriodSheetRoutine =
    QStringLiteral("Процедура void __fastcall TfrmSTable::BHForPrdToTable( void )");
const QString busyHourRunRoutine =
    QStringLiteral("Процедура void __fastcall TfrmSTable::btnBHForEDClick(TObject *Sender)");

namespace {

constexpr int firstHeaderRow = 4;
constexpr int nameColumn = 2;
constexpr int firstParameterColumn = 3;
constexpr int nameColumnWidth = 13;

void writeTitle(Worksheet& sheet, const QString& title) {
    sheet.setCell(2, 3, title);
    sheet.range(QStringLiteral("C2"), QStringLiteral("C2")).setBold().setFontSize(12);
}

// The two sections of a busy-hour sheet, written row by row: outgoing rows first from
// row 5 under their header in row 4, then incoming rows under a header three rows below
// the last outgoing row (row 7 when there is no outgoing section). A section's header is
// written before its first row and its frame after its last.
class SectionWriter {
public:
    SectionWriter(Worksheet& sheet, std::span<const int> parameters)
        : sheet_(sheet), parameters_(parameters) {}

    void add(const TrunkGroupEntry& entry, const BusyHourSource& source) {
        const Section section = entry.incoming ? Section::Incoming : Section::Outgoing;
        if (section != section_)
            begin(section);
        sheet_.setCell(row_, nameColumn, entry.name);
        for (std::size_t i = 0; i < parameters_.size(); ++i)
            if (columns_[i])
                writeBusyHourParameter(sheet_, row_, columns_[i], parameters_[i], source,
                                       BusyHourFlavour::Directional);
        ++row_;
    }

    // Frames the open section.
    void finish() {
        if (section_ == Section::None)
            return;
        sheet_.range(firstRow_, nameColumn, row_ - 1, lastColumn_)
            .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlThin)
            .setHorizontalAlignment(xlCenter)
            .setVerticalAlignment(xlCenter);
        section_ = Section::None;
    }

    // Frames the open section and lays the sheet out: the name column as wide as the
    // longest name, and the first section's header as the sheet's headings, repeated on
    // every printed page and kept on screen. The incoming rows stand under the outgoing
    // header's columns, so that it heads them too.
    void finishSheet() {
        finish();
        sheet_.fitColumnToTexts(nameColumn, firstHeaderRow + 1, row_ - 1, nameColumnWidth);
        const int headingRow = outgoingWritten_ ? firstHeaderRow : incomingHeader_;
        layOutExportSheet(sheet_, {headingRow, headingRow, nameColumn});
    }

private:
    enum class Section { None, Outgoing, Incoming };

    void begin(Section section) {
        finish();
        if (section == Section::Incoming)
            row_ += 3;
        const int header = section == Section::Incoming ? row_ - 1 : firstHeaderRow;
        if (section == Section::Incoming)
            incomingHeader_ = header;
        else
            outgoingWritten_ = true;
        sheet_.rows(header)
            .setBold()
            .setHorizontalAlignment(xlCenter)
            .setVerticalAlignment(xlCenter)
            .setWrapText();
        sheet_.setCell(header, nameColumn,
                       section == Section::Incoming ? QStringLiteral("Входящее направление")
                                                    : QStringLiteral("Исходящее направление"));
        sheet_.columns(nameColumn).setColumnWidth(nameColumnWidth);
        section_ = section;
        placeColumns();
        for (std::size_t i = 0; i < parameters_.size(); ++i)
            if (columns_[i]) {
                sheet_.setCell(header, columns_[i], busyHourParameterText(parameters_[i]));
                sheet_.columns(columns_[i]).setColumnWidth(busyHourParameterWidth(parameters_[i]));
            }
        sheet_.range(header, nameColumn, header, lastColumn_)
            .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlNone);
        firstRow_ = row_;
    }

    // The column of each parameter in the open section (0: none) and its last column. The
    // outgoing section has every parameter; an incoming section alone only those incoming
    // groups have, side by side; one under an outgoing section keeps the outgoing
    // columns, those of the parameters incoming groups lack left empty.
    void placeColumns() {
        const bool alone = section_ == Section::Incoming && !outgoingWritten_;
        columns_.assign(parameters_.size(), 0);
        int column = nameColumn;
        for (std::size_t i = 0; i < parameters_.size(); ++i) {
            const bool has =
                section_ == Section::Outgoing || busyHourParameterIncoming(parameters_[i]);
            if (!has && alone)
                continue;
            ++column;
            if (has)
                columns_[i] = column;
        }
        lastColumn_ = column;
    }

    Worksheet& sheet_;
    std::span<const int> parameters_;
    Section section_ = Section::None;
    int row_ = firstHeaderRow + 1;
    int firstRow_ = 0;
    std::vector<int> columns_;
    int lastColumn_ = nameColumn;
    bool outgoingWritten_ = false;
    int incomingHeader_ = 0;
};

// The analysed values of one recording period of both directions, read as the run needs
// them (a direction none of its entries has is not read), and the rows the searches chose.
class SpanReader {
public:
    SpanReader(Database& database, const std::vector<TrunkGroupEntry>& entries,
               AnalysedParameter analysed)
        : outgoingReader_(database, false), incomingReader_(database, true), snapshot_(database),
          analysed_(analysed) {
        std::vector<int> kept[2];
        for (const TrunkGroupEntry& entry : entries) {
            (entry.incoming ? incomingNeeded_ : outgoingNeeded_) = true;
            kept[entry.incoming ? 1 : 0].push_back(entry.objIdx);
        }
        outgoing_.keepOnly(std::move(kept[0]));
        incoming_.keepOnly(std::move(kept[1]));
    }
    void read(const StoredRecordingPeriod& period) {
        if (outgoingNeeded_)
            outgoing_.read(outgoingReader_, period.recPrdIdx, analysed_);
        if (incomingNeeded_)
            incoming_.read(incomingReader_, period.recPrdIdx, analysed_);
    }
    std::span<const AnalysedValue> of(const TrunkGroupEntry& entry) const {
        return (entry.incoming ? incoming_ : outgoing_).of(entry.objIdx);
    }
    // The counters of the value chosen for each entry, an empty row where none is.
    std::vector<CounterRow> rows(const std::vector<TrunkGroupEntry>& entries,
                                 const std::vector<std::optional<AnalysedValue>>& chosen) {
        std::vector<ChosenRow> wanted;
        for (std::size_t e = 0; e < entries.size(); ++e)
            if (chosen[e])
                wanted.push_back({entries[e].incoming, chosen[e]->row});
        const std::vector<CounterRow> read =
            readChosenRows(outgoingReader_, incomingReader_, wanted);
        std::vector<CounterRow> rows(entries.size());
        for (std::size_t e = 0, k = 0; e < entries.size(); ++e)
            if (chosen[e])
                rows[e] = read[k++];
        return rows;
    }

private:
    CounterRowReader outgoingReader_;
    CounterRowReader incomingReader_;
    const ReadSnapshot snapshot_;
    AnalysedParameter analysed_;
    bool outgoingNeeded_ = false;
    bool incomingNeeded_ = false;
    PeriodValues outgoing_;
    PeriodValues incoming_;
};

// What both modes take from the request, checked and in list order.
struct BusyHourRun {
    std::vector<StoredRecordingPeriod> span;
    std::vector<TrunkGroupEntry> entries; // outgoing ticked entries first, then incoming
    std::vector<int> parameters;
    AnalysedParameter analysed = AnalysedParameter::Occupancy;

    BusyHourRun(TDataModule1& dataModule, const ExportRequest& request, ExportKind kind) {
        const std::vector<StoredRecordingPeriod> periods =
            dataModule.catalogue().recordingPeriods(request.measIdx);
        const std::vector<TrunkGroupEntry> all = statisticsTrunkGroups(dataModule, request.measIdx);
        if (const auto fault = checkExportRequest(kind, request, static_cast<int>(periods.size()),
                                                  static_cast<int>(all.size())))
            throw EExportRequestError(fault->text);
        span.assign(periods.begin() + request.fromPeriod, periods.begin() + request.toPeriod + 1);
        const std::vector<int> ticked = inListOrder(request.trunkGroups);
        for (const bool incoming : {false, true})
            for (const int position : ticked)
                if (all[static_cast<std::size_t>(position)].incoming == incoming)
                    entries.push_back(all[static_cast<std::size_t>(position)]);
        parameters = inListOrder(request.parameters);
        analysed = static_cast<AnalysedParameter>(request.analysedParameter);
    }
};

void report(const ExportProgress& progress, int position, int maximum) {
    if (progress)
        progress(loadingStatusText, position, maximum);
}

} // namespace

std::vector<int> inListOrder(std::vector<int> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

ExportOutcome exportBusyHourEveryDay(TDataModule1& dataModule, const ExportRequest& request,
                                     const ExportProgress& progress) {
    const BusyHourRun run(dataModule, request, ExportKind::BusyHourEveryDay);
    ExportOutcome outcome;
    outcome.run(busyHourRunRoutine, [&] {
        SpanReader reader(dataModule.database(), run.entries, run.analysed);
        Workbook& book = outcome.workbook;
        const int days = static_cast<int>(run.span.size());
        for (int k = 0; k < days; ++k) {
            report(progress, k, days);
            if (k >= book.sheetCount())
                book.addSheet();
            Worksheet& sheet = book.sheet(k + 1);
            sheet.setLandscape();
            const StoredRecordingPeriod& day = run.span[static_cast<std::size_t>(k)];
            outcome.generateSheet(k + 1, everyDaySheetRoutine, [&] {
                const QString date = shortDateText(day.recDate);
                sheet.setName(date);
                writeTitle(sheet, request.caption + QStringLiteral(" за ") + date +
                                      QStringLiteral(" c ") + longTimeText(day.startRecTime) +
                                      QStringLiteral(" по ") + longTimeText(day.endRecTime));
                reader.read(day);
                std::vector<std::optional<AnalysedValue>> busy;
                for (const TrunkGroupEntry& entry : run.entries) {
                    const std::span<const AnalysedValue> values = reader.of(entry);
                    const std::optional<int> hour = busyHourOfDay(values);
                    busy.push_back(hour ? std::optional(values[static_cast<std::size_t>(*hour)])
                                        : std::nullopt);
                }
                const std::vector<CounterRow> rows = reader.rows(run.entries, busy);
                SectionWriter sections(sheet, run.parameters);
                for (std::size_t e = 0; e < run.entries.size(); ++e)
                    sections.add(run.entries[e], {run.entries[e].trunksCfgd, day.recDate,
                                                  busy[e] ? &rows[e] : nullptr});
                sections.finishSheet();
            });
        }
        report(progress, days, days);
    });
    return outcome;
}

ExportOutcome exportBusyHourWholePeriod(TDataModule1& dataModule, const ExportRequest& request,
                                        const ExportProgress& progress) {
    const BusyHourRun run(dataModule, request, ExportKind::BusyHourWholePeriod);
    ExportOutcome outcome;
    outcome.run(busyHourRunRoutine, [&] {
        Worksheet& sheet = outcome.workbook.sheet(1);
        sheet.setLandscape();
        outcome.generateSheet(1, wholePeriodSheetRoutine, [&] {
            writeTitle(sheet, request.caption + QStringLiteral(" за ") +
                                  periodFromText(run.span.front()) + QStringLiteral(" - ") +
                                  periodToText(run.span.back()));
            // The search of every entry runs day by day, the maximum carried across days;
            // the candidate starts as the first output period of the first day.
            struct Pick {
                BusyHourSearch search = BusyHourSearch::ofDayOrPeriod();
                std::optional<AnalysedValue> value;
                int day = 0;
            };
            std::vector<Pick> picks(run.entries.size());
            SpanReader reader(dataModule.database(), run.entries, run.analysed);
            const int days = static_cast<int>(run.span.size());
            for (int d = 0; d < days; ++d) {
                report(progress, d, days);
                reader.read(run.span[static_cast<std::size_t>(d)]);
                for (std::size_t e = 0; e < run.entries.size(); ++e) {
                    const std::span<const AnalysedValue> values = reader.of(run.entries[e]);
                    Pick& pick = picks[e];
                    for (std::size_t i = 0; i < values.size(); ++i) {
                        const bool first = d == 0 && i == 0;
                        if (pick.search.offer(values[i].value, {d, static_cast<int>(i)}) || first) {
                            pick.value = values[i];
                            pick.day = d;
                        }
                    }
                }
            }
            report(progress, days, days);
            std::vector<std::optional<AnalysedValue>> chosen;
            for (const Pick& pick : picks)
                chosen.push_back(pick.value);
            const std::vector<CounterRow> rows = reader.rows(run.entries, chosen);
            SectionWriter sections(sheet, run.parameters);
            for (std::size_t e = 0; e < run.entries.size(); ++e) {
                const Pick& pick = picks[e];
                const TrunkGroupEntry& entry = run.entries[e];
                // No value above 0 with an empty first day: the first day, without a row.
                sections.add(entry, {entry.trunksCfgd,
                                     run.span[static_cast<std::size_t>(pick.day)].recDate,
                                     pick.value ? &rows[e] : nullptr});
            }
            sections.finishSheet();
        });
    });
    return outcome;
}

} // namespace traxel
