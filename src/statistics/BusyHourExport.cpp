#include "statistics/BusyHourExport.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "common/TextForms.h"
#include "statistics/BusyHourCells.h"
#include "statistics/Workbook.h"
#include "store/DataModule.h"

namespace traxel {

namespace {

constexpr int titleRow = 2;
constexpr int titleColumn = 3;
constexpr int firstHeaderRow = 4;
constexpr int nameColumn = 2;
constexpr int firstParameterColumn = 3;
constexpr int nameColumnWidth = 13;

QString perDayFailureText() {
    return QStringLiteral("Процедура void __fastcall TfrmSTable::BHForEDToTable( void )");
}

QString overPeriodFailureText() {
    return QStringLiteral("Процедура void __fastcall TfrmSTable::BHForPrdToTable( void )");
}

QString exceptionCaption() {
    return QStringLiteral("Исключение");
}

void writeTitle(Worksheet& sheet, const QString& title) {
    sheet.setText(titleRow, titleColumn, title);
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
        sheet_.setText(row_, nameColumn, entry.name);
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
        sheet_.setText(header, nameColumn,
                       section == Section::Incoming ? QStringLiteral("Входящее направление")
                                                    : QStringLiteral("Исходящее направление"));
        sheet_.columns(nameColumn).setColumnWidth(nameColumnWidth);
        lastColumn_ = nameColumn;
        for (const int parameter : parameters_) {
            if (section == Section::Incoming && !busyHourParameterIncoming(parameter))
                continue;
            ++lastColumn_;
            sheet_.setText(header, lastColumn_, busyHourParameterText(parameter));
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

// The ticked entries as the sheet lists them: outgoing ones in list order, then incoming
// ones in list order.
std::vector<const TrunkGroupEntry*> sectionOrder(const std::vector<TrunkGroupEntry>& entries) {
    std::vector<const TrunkGroupEntry*> ordered;
    for (const bool incoming : {false, true})
        for (const TrunkGroupEntry& entry : entries)
            if (entry.incoming == incoming)
                ordered.push_back(&entry);
    return ordered;
}

// One reader per direction, kept for the whole run.
struct Readers {
    CounterRowReader outgoing;
    CounterRowReader incoming;
    explicit Readers(Database& database) : outgoing(database, false), incoming(database, true) {}
    CounterRowReader& of(const TrunkGroupEntry& entry) {
        return entry.incoming ? incoming : outgoing;
    }
};

Worksheet& sheetAt(Workbook& book, int position) {
    while (book.sheetCount() < position)
        book.addSheet();
    Worksheet& sheet = book.sheet(position);
    sheet.setLandscape();
    return sheet;
}

} // namespace

void writeBusyHourPerDay(Workbook& book, TDataModule1& dataModule,
                         const BusyHourSelection& selection, Prompts& prompts, Progress& progress,
                         ExportFaults& faults) {
    const std::vector<const TrunkGroupEntry*> ordered = sectionOrder(selection.trunkGroups);
    Readers readers(dataModule.database());
    const ReadSnapshot snapshot(dataModule.database());
    std::vector<CounterRow> rows;
    progress.setRange(static_cast<int>(selection.periods.size()));
    progress.setPosition(0);
    for (std::size_t i = 0; i < selection.periods.size(); ++i) {
        const SpanPeriod& day = selection.periods[i];
        Worksheet& sheet = sheetAt(book, static_cast<int>(i) + 1);
        try {
            const QString date = shortDateText(day.recDate);
            sheet.setName(date);
            writeTitle(sheet, selection.caption + QStringLiteral(" за ") + date +
                                  QStringLiteral(" c ") + longTimeText(day.startRecTime) +
                                  QStringLiteral(" по ") + longTimeText(day.endRecTime));
            SectionWriter sections(sheet, selection.parameters);
            for (const TrunkGroupEntry* entry : ordered) {
                rows.clear();
                readers.of(*entry).read(day.recPrdIdx, entry->objIdx, rows);
                const std::optional<int> busy = busyHourOfDay(rows, selection.analysed);
                sections.add(*entry, {entry->trunksCfgd, day.recDate,
                                      busy ? &rows[static_cast<std::size_t>(*busy)] : nullptr});
            }
            sections.finish();
        } catch (const std::exception&) {
            prompts.message(perDayFailureText(), exceptionCaption(), MessageIcon::None);
            faults.incompleteSheets << sheet.name();
        }
        progress.step();
    }
}

void writeBusyHourOverPeriod(Workbook& book, TDataModule1& dataModule,
                             const BusyHourSelection& selection, const QString& fromText,
                             const QString& toText, Prompts& prompts, Progress& progress,
                             ExportFaults& faults) {
    Worksheet& sheet = sheetAt(book, 1);
    progress.setRange(static_cast<int>(selection.trunkGroups.size()));
    progress.setPosition(0);
    try {
        writeTitle(sheet, selection.caption + QStringLiteral(" за ") + fromText +
                              QStringLiteral(" - ") + toText);
        std::vector<int> recPrdIdxs;
        for (const SpanPeriod& period : selection.periods)
            recPrdIdxs.push_back(period.recPrdIdx);
        Readers readers(dataModule.database());
        const ReadSnapshot snapshot(dataModule.database());
        SectionWriter sections(sheet, selection.parameters);
        for (const TrunkGroupEntry* entry : sectionOrder(selection.trunkGroups)) {
            const DayRows rows = readDayRows(readers.of(*entry), entry->objIdx, recPrdIdxs);
            const BusyHourPosition busy = busyHourOfPeriod(rows, selection.analysed);
            const std::span<const CounterRow> day =
                rows.days() > 0 ? rows.day(busy.day) : std::span<const CounterRow>();
            const TDateTime date =
                selection.periods.empty()
                    ? 0
                    : selection.periods[static_cast<std::size_t>(busy.day)].recDate;
            sections.add(*entry, {entry->trunksCfgd, date,
                                  static_cast<std::size_t>(busy.position) < day.size()
                                      ? &day[static_cast<std::size_t>(busy.position)]
                                      : nullptr});
            progress.step();
        }
        sections.finish();
    } catch (const std::exception&) {
        prompts.message(overPeriodFailureText(), exceptionCaption(), MessageIcon::None);
        faults.incompleteSheets << sheet.name();
    }
}

} // namespace traxel
