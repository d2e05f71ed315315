#include "statistics/BusyHourExport.h"

#include "common/TextForms.h"
#include "statistics/BusyHour.h"
#include "statistics/BusyHourCells.h"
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
        int column = firstParameterColumn;
        for (const int parameter : parameters_) {
            if (section == Section::Incoming && !busyHourParameterIncoming(parameter))
                continue;
            writeBusyHourParameter(sheet_, row_, column++, parameter, source,
                                   BusyHourFlavour::Directional);
        }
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

private:
    enum class Section { None, Outgoing, Incoming };

    void begin(Section section) {
        finish();
        if (section == Section::Incoming)
            row_ += 3;
        const int header = section == Section::Incoming ? row_ - 1 : firstHeaderRow;
        sheet_.rows(header)
            .setBold()
            .setHorizontalAlignment(xlCenter)
            .setVerticalAlignment(xlCenter)
            .setWrapText();
        sheet_.setCell(header, nameColumn,
                       section == Section::Incoming ? QStringLiteral("Входящее направление")
                                                    : QStringLiteral("Исходящее направление"));
        sheet_.columns(nameColumn).setColumnWidth(nameColumnWidth);
        lastColumn_ = nameColumn;
        for (const int parameter : parameters_) {
            if (section == Section::Incoming && !busyHourParameterIncoming(parameter))
                continue;
            ++lastColumn_;
            sheet_.setCell(header, lastColumn_, busyHourParameterText(parameter));
            sheet_.columns(lastColumn_).setColumnWidth(busyHourParameterWidth(parameter));
        }
        sheet_.range(header, nameColumn, header, lastColumn_)
            .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlNone);
        section_ = section;
        firstRow_ = row_;
    }

    Worksheet& sheet_;
    std::span<const int> parameters_;
    Section section_ = Section::None;
    int row_ = firstHeaderRow + 1;
    int firstRow_ = 0;
    int lastColumn_ = nameColumn;
};

// One reader per direction, kept for the whole run.
struct Readers {
    CounterRowReader outgoing;
    CounterRowReader incoming;
    explicit Readers(Database& database) : outgoing(database, false), incoming(database, true) {}
    CounterRowReader& of(const TrunkGroupEntry& entry) {
        return entry.incoming ? incoming : outgoing;
    }
};

// What both modes take from the request, checked and in list order.
struct BusyHourRun {
    std::vector<RecordingPeriod> span;
    std::vector<TrunkGroupEntry> entries; // outgoing ticked entries first, then incoming
    std::vector<int> parameters;
    AnalysedParameter analysed = AnalysedParameter::Occupancy;

    BusyHourRun(TDataModule1& dataModule, const ExportRequest& request, ExportKind kind) {
        const std::vector<RecordingPeriod> periods =
            jobRecordingPeriods(dataModule, request.measIdx);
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
        Readers readers(dataModule.database());
        const ReadSnapshot snapshot(dataModule.database());
        Workbook& book = outcome.workbook;
        std::vector<CounterRow> rows;
        const int days = static_cast<int>(run.span.size());
        for (int k = 0; k < days; ++k) {
            report(progress, k, days);
            if (k >= book.sheetCount())
                book.addSheet();
            Worksheet& sheet = book.sheet(k + 1);
            sheet.setLandscape();
            const RecordingPeriod& day = run.span[static_cast<std::size_t>(k)];
            outcome.generateSheet(k + 1, everyDaySheetRoutine, [&] {
                const QString date = shortDateText(day.recDate);
                sheet.setName(date);
                writeTitle(sheet, request.caption + QStringLiteral(" за ") + date +
                                      QStringLiteral(" c ") + longTimeText(day.startRecTime) +
                                      QStringLiteral(" по ") + longTimeText(day.endRecTime));
                SectionWriter sections(sheet, run.parameters);
                for (const TrunkGroupEntry& entry : run.entries) {
                    rows.clear();
                    readers.of(entry).read(day.recPrdIdx, entry.objIdx, rows);
                    const std::optional<int> busy = busyHourOfDay(rows, run.analysed);
                    sections.add(entry, {entry.trunksCfgd, day.recDate,
                                         busy ? &rows[static_cast<std::size_t>(*busy)] : nullptr});
                }
                sections.finish();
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
        const int count = static_cast<int>(run.entries.size());
        outcome.generateSheet(1, wholePeriodSheetRoutine, [&] {
            writeTitle(sheet, request.caption + QStringLiteral(" за ") +
                                  periodFromText(run.span.front()) + QStringLiteral(" - ") +
                                  periodToText(run.span.back()));
            std::vector<int> recPrdIdxs;
            for (const RecordingPeriod& period : run.span)
                recPrdIdxs.push_back(period.recPrdIdx);
            Readers readers(dataModule.database());
            const ReadSnapshot snapshot(dataModule.database());
            SectionWriter sections(sheet, run.parameters);
            for (int i = 0; i < count; ++i) {
                report(progress, i, count);
                const TrunkGroupEntry& entry = run.entries[static_cast<std::size_t>(i)];
                const DayRows rows = readDayRows(readers.of(entry), entry.objIdx, recPrdIdxs);
                const BusyHourPosition busy = busyHourOfPeriod(rows, run.analysed);
                // No value above 0 with an empty first day: the first day, without a row.
                const std::span<const CounterRow> day = rows.day(busy.day);
                const auto position = static_cast<std::size_t>(busy.position);
                sections.add(entry, {entry.trunksCfgd,
                                     run.span[static_cast<std::size_t>(busy.day)].recDate,
                                     position < day.size() ? &day[position] : nullptr});
            }
            sections.finish();
        });
        report(progress, count, count);
    });
    return outcome;
}

} // namespace traxel
