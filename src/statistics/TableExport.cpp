#include "statistics/TableExport.h"

#include "common/TextForms.h"
#include "statistics/SheetLayout.h"
#include "statistics/StatisticsLists.h"
#include "store/CounterRows.h"
#include "store/DataModule.h"

#include <algorithm>

namespace traxel {

const QString ogTableRoutine =
    QStringLiteral("Процедура void __fastcall TfrmSTable::DbToTableGenerateTableForOgTkg( void )");
const QString incTableRoutine =
    QStringLiteral("Процедура void __fastcall TfrmSTable::DbToTableGenerateTableForIncTkg( void )");
const QString tableRunRoutine = QStringLiteral(
    "Процедура void __fastcall TfrmSTable::btnDbToTableCreateTableClick(TObject *Sender))");

namespace {

// Column widths of the parameters, in list order.
constexpr double parameterWidths[] = {10, 9, 10, 10, 8, 8, 8, 8, 9, 8, 8};
// An incoming group has the parameters up to "% Ответов" only.
constexpr int lastIncomingParameter = static_cast<int>(TableParameter::AnswerPercent);

struct SheetInput {
    const StoredRecordingPeriod& period;
    const TrunkGroupEntry& entry;
    const std::vector<int>& parameters; // exported, in list order
    const QString& caption;
};

void writeValue(Worksheet& sheet, int row, int column, int parameter, const CounterRow& counters,
                const TrunkGroupEntry& entry) {
    const auto count = [](std::int64_t value) { return QString::number(value); };
    switch (static_cast<TableParameter>(parameter)) {
    case TableParameter::TrunksConfigured:
        sheet.setNumber(row, column, entry.trunksCfgd);
        break;
    case TableParameter::TrunksAvailable:
        sheet.setCell(row, column, count(counters.AVLB));
        break;
    case TableParameter::Traffic:
        sheet.setCell(row, column, numberText(counters.OCC));
        break;
    case TableParameter::ConversationTraffic:
        sheet.setCell(row, column, numberText(counters.COCC));
        break;
    case TableParameter::Seizures:
        sheet.setCell(row, column, count(counters.SEIZ));
        break;
    case TableParameter::Answers:
        sheet.setCell(row, column, count(counters.ANSW));
        break;
    case TableParameter::AnswerPercent:
        sheet.setCell(row, column,
                      counters.SEIZ > 0 ? numberText(static_cast<double>(counters.ANSW) * 100.0 /
                                                     static_cast<double>(counters.SEIZ))
                                        : QStringLiteral(" - "));
        break;
    case TableParameter::ThroughSwitched:
        sheet.setCell(row, column, count(counters.THRSW));
        break;
    case TableParameter::CallAttempts:
        sheet.setCell(row, column, count(counters.CALLATT));
        break;
    case TableParameter::Congestion:
        sheet.setCell(row, column, count(counters.CONG));
        break;
    case TableParameter::Overflow:
        sheet.setCell(row, column, count(counters.OFFDATG));
        break;
    }
}

// The header row, and the two time columns that name each row.
constexpr SheetHeadings tableHeadings{6, 6, 3};

// One sheet: title, trunk group line, headers and a row per stored output period.
void generateTable(Worksheet& sheet, CounterRowReader& data, const SheetInput& in) {
    const QString date = shortDateText(in.period.recDate);
    const QString title = in.caption + QStringLiteral(" за ") + date + QStringLiteral(" c ") +
                          longTimeText(in.period.startRecTime) + QStringLiteral(" по ") +
                          longTimeText(in.period.endRecTime);
    sheet.setName(date); // two periods of one date: the second keeps its own name
    sheet.setCell(2, 3, title);
    sheet.range(QStringLiteral("C2"), QStringLiteral("C2")).setBold().setFontSize(12);
    sheet.setCell(4, 4, QStringLiteral("Транкгруппа: ") + trunkGroupText(in.entry));
    sheet.range(QStringLiteral("D4"), QStringLiteral("D4")).setBold().setFontSize(12);
    sheet.rows(6)
        .setBold()
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter)
        .setWrapText();
    sheet.setCell(6, 2, QStringLiteral("с..."));
    sheet.setCell(6, 3, QStringLiteral("по..."));
    // A Russian spreadsheet shows this format as "ч:мм".
    sheet.columns(2, 3).setColumnWidth(6).setNumberFormat(QStringLiteral("h:mm"));
    const QStringList& names = tableParameterNames();
    const int count = static_cast<int>(in.parameters.size());
    for (int n = 0; n < count; ++n) {
        const int parameter = in.parameters[static_cast<std::size_t>(n)];
        sheet.setCell(6, 4 + n, names[parameter]);
        sheet.columns(4 + n).setColumnWidth(parameterWidths[parameter]);
    }
    const QString last = columnLetters(3 + count);
    sheet.range(QStringLiteral("B6"), last + QStringLiteral("6"))
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlNone);

    int row = 7;
    data.readObjectPeriod(in.period.recPrdIdx, in.entry.objIdx, [&](const CounterRow& counters) {
        sheet.setCell(row, 2, longTimeText(counters.StrOutTime));
        sheet.setCell(row, 3, longTimeText(counters.EndOutTime));
        for (int n = 0; n < count; ++n)
            writeValue(sheet, row, 4 + n, in.parameters[static_cast<std::size_t>(n)], counters,
                       in.entry);
        ++row;
    });
    // Without rows the frame runs from B7 up to row 6, as the range of its two corners.
    sheet.range(QStringLiteral("B7"), last + QString::number(row - 1))
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlThin)
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter);
}

} // namespace

ExportOutcome exportTrunkGroupTable(TDataModule1& dataModule, const ExportRequest& request,
                                    const ExportProgress& progress) {
    const std::vector<StoredRecordingPeriod> periods =
        dataModule.catalogue().recordingPeriods(request.measIdx);
    const std::vector<TrunkGroupEntry> entries = statisticsTrunkGroups(dataModule, request.measIdx);
    if (const auto fault =
            checkExportRequest(ExportKind::Table, request, static_cast<int>(periods.size()),
                               static_cast<int>(entries.size())))
        throw EExportRequestError(fault->text);

    ExportOutcome outcome;
    outcome.run(tableRunRoutine, [&] {
        const TrunkGroupEntry& entry =
            entries[static_cast<std::size_t>(request.trunkGroups.front())];
        std::vector<int> parameters = request.parameters;
        std::sort(parameters.begin(), parameters.end());
        parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());
        if (entry.incoming)
            std::erase_if(parameters, [](int p) { return p > lastIncomingParameter; });
        CounterRowReader data(dataModule.database(), entry.incoming);

        Workbook& book = outcome.workbook;
        const int n = request.toPeriod - request.fromPeriod + 1;
        for (int k = 0; k < n; ++k) {
            if (progress)
                progress(loadingStatusText, k, n);
            if (k >= book.sheetCount())
                book.addSheet();
            Worksheet& sheet = book.sheet(k + 1);
            sheet.setLandscape();
            const StoredRecordingPeriod& period =
                periods[static_cast<std::size_t>(request.fromPeriod + k)];
            outcome.generateSheet(k + 1, entry.incoming ? incTableRoutine : ogTableRoutine, [&] {
                generateTable(sheet, data, {period, entry, parameters, request.caption});
            });
            layOutExportSheet(sheet, tableHeadings);
        }
        if (progress)
            progress(loadingStatusText, n, n);
    });
    return outcome;
}

} // namespace traxel
