#include "statistics/BothwayExport.h"

#include "common/TextForms.h"
#include "statistics/BusyHour.h"
#include "statistics/BusyHourCells.h"
#include "statistics/BusyHourExport.h"
#include "statistics/SheetLayout.h"
#include "store/DataModule.h"

#include <algorithm>
#include <unordered_map>

namespace traxel {

const QString bothwayRunRoutine = QStringLiteral(
    "Процедура void __fastcall TfrmSTable::btnBHSCreateTableClick(TObject *Sender).\n"
    "  Жду Вашего письма. \n"
    "Veltran.");

namespace {

constexpr int headerRow = 6;
constexpr int firstDataRow = 7;
constexpr int nameColumn = 2;
constexpr int nameColumnWidth = 18;
constexpr int sumColumnWidth = 10;

// Parameters of a direction's component: 5 to 14 of an outgoing block, 5, 6, 7, 9 and 10
// of an incoming one.
bool componentParameter(int parameter, bool incoming) {
    return parameter >= static_cast<int>(BusyHourParameter::Traffic) &&
           parameter < busyHourParameterCount &&
           (!incoming || busyHourParameterIncoming(parameter));
}

bool coefficientSumTicked(const std::vector<int>& parameters) {
    return std::find(parameters.begin(), parameters.end(), coefficientSumParameter) !=
           parameters.end();
}

// What differs between the three sheets.
struct SheetPlan {
    const char16_t* name;
    const char16_t* titleSuffix;
    const char16_t* footnote;
    bool analysedIncoming; // the direction of block A; C is the other one
    bool sums;             // the two sum columns and "Кисх+Квх" always
};

const SheetPlan sheetPlans[3] = {
    {u"Исх.", u"(исходящее направление*)",
     u"*) - рассчет ЧНН ведется по максимальной исходящей составляющей занятости", false, false},
    {u"Вх.", u"(входящее направление*)",
     u"*) - рассчет ЧНН ведется по максимальной входящей составляющей занятости", true, false},
    {u"Двунапр.", u"(только двунаправленные)",
     u"*) - рассчет ЧНН ведется по максимальной сумме занятостей входящей и исходящей", true, true},
};

QString componentCaption(bool incoming) {
    return incoming ? QStringLiteral("Входящая составляющая")
                    : QStringLiteral("Исходящая составляющая");
}

// One column of a sheet.
struct Column {
    enum Kind { Common, First, Second, OccupancySum, ConversationSum, CoefficientSum } kind;
    int parameter = -1;
};

std::vector<Column> sheetColumns(const SheetPlan& plan, const std::vector<int>& parameters) {
    std::vector<Column> columns;
    // The parameters before the traffic are the trunk group's own, common to both
    // components.
    for (const int p : parameters)
        if (p < static_cast<int>(BusyHourParameter::Traffic))
            columns.push_back({Column::Common, p});
    bool firstGroup = false;
    for (const int p : parameters)
        if (componentParameter(p, plan.analysedIncoming)) {
            columns.push_back({Column::First, p});
            firstGroup = true;
        }
    if (firstGroup)
        for (const int p : parameters)
            if (componentParameter(p, !plan.analysedIncoming))
                columns.push_back({Column::Second, p});
    if (plan.sums) {
        columns.push_back({Column::OccupancySum});
        columns.push_back({Column::ConversationSum});
    }
    const bool coefficientTicked = coefficientSumTicked(parameters);
    if (plan.sums || coefficientTicked)
        columns.push_back({Column::CoefficientSum});
    return columns;
}

QString headerText(const Column& column) {
    switch (column.kind) {
    case Column::OccupancySum:
        return QStringLiteral("Занятость вх+исх");
    case Column::ConversationSum:
        return QStringLiteral("Разг. занятость вх+исх");
    case Column::CoefficientSum:
        return QStringLiteral("Кисх+Квх"); // Cyrillic К twice
    default:
        return busyHourParameterText(column.parameter);
    }
}

int columnWidth(const Column& column) {
    return column.kind == Column::Common || column.kind == Column::First ||
                   column.kind == Column::Second
               ? busyHourParameterWidth(column.parameter)
               : sumColumnWidth;
}

// The busy hour of one entry on one sheet: its day, the analysed block A and, when the
// day's list of the other direction reaches its position, the companion block C.
struct BothwayRow {
    const MTkg* entry = nullptr;
    int position = 0; // in the bothway list
    TDateTime day = 0;
    CounterRow a;
    std::optional<CounterRow> c;
};

void writeRow(Worksheet& sheet, int row, const SheetPlan& plan, const std::vector<Column>& columns,
              const BothwayRow& data, bool coefficientTicked) {
    const MTkg& entry = *data.entry;
    sheet.setCell(row, nameColumn, entry.TkgName);
    const bool companionObject = plan.analysedIncoming ? entry.OgObjID != 0 : entry.IncObjID != 0;
    // The sums stand on the sheet of both directions only, where C is always there.
    const CounterRow companion = data.c.value_or(CounterRow{});
    int column = nameColumn;
    for (const Column& c : columns) {
        ++column;
        switch (c.kind) {
        case Column::Common:
        case Column::First:
            writeBusyHourParameter(sheet, row, column, c.parameter,
                                   {entry.TrunksCfgd, data.day, &data.a}, BusyHourFlavour::Bothway);
            break;
        case Column::Second:
            if (data.c)
                writeBusyHourParameter(sheet, row, column, c.parameter,
                                       {entry.TrunksCfgd, data.day, &*data.c},
                                       BusyHourFlavour::Bothway);
            else
                sheet.setCell(row, column,
                              companionObject ? QStringLiteral(" x ") : QStringLiteral(" - "));
            break;
        case Column::OccupancySum:
            sheet.setCell(row, column, numberText(companion.OCC + data.a.OCC));
            break;
        case Column::ConversationSum:
            sheet.setCell(row, column, numberText(companion.COCC + data.a.COCC));
            break;
        case Column::CoefficientSum: {
            if (!coefficientTicked)
                break;
            const std::optional<float> ka = utilisationCoefficient(&data.a);
            const std::optional<float> kc =
                data.c ? utilisationCoefficient(&*data.c) : std::nullopt;
            if (!ka && !kc)
                sheet.setCell(row, column, QStringLiteral(" - "));
            else
                sheet.setCell(row, column,
                              numberText(static_cast<double>(ka.value_or(0)) + kc.value_or(0)));
            break;
        }
        }
    }
}

// Row 5's caption over the columns of a component group.
void writeGroupCaption(Worksheet& sheet, const std::vector<Column>& columns, Column::Kind group,
                       const QString& caption) {
    int first = 0;
    int last = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == group) {
            const int column = nameColumn + 1 + static_cast<int>(i);
            first = first ? first : column;
            last = column;
        }
    if (!first)
        return;
    sheet.range(5, first, 5, last)
        .merge()
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlNone, xlNone);
    sheet.setCell(5, first, caption);
}

void writeSheet(Worksheet& sheet, const SheetPlan& plan, const QString& title,
                const std::vector<int>& parameters, const std::vector<BothwayRow>& rows,
                int listSize, const std::function<void(int)>& step) {
    sheet.setName(QString::fromUtf16(plan.name));
    sheet.setLandscape();
    sheet.setCell(3, 1, title + QString::fromUtf16(plan.titleSuffix));
    sheet.range(QStringLiteral("A3"), QStringLiteral("A3")).setBold().setFontSize(12);
    sheet.rows(5, 6).setBold().setWrapText();
    sheet.setCell(headerRow, nameColumn, QStringLiteral("Направление"));
    sheet.columns(nameColumn).setColumnWidth(nameColumnWidth);
    const std::vector<Column> columns = sheetColumns(plan, parameters);
    int column = nameColumn;
    for (const Column& c : columns) {
        ++column;
        sheet.setCell(headerRow, column, headerText(c));
        sheet.columns(column).setColumnWidth(columnWidth(c));
    }
    const int lastColumn = column;
    writeGroupCaption(sheet, columns, Column::First, componentCaption(plan.analysedIncoming));
    writeGroupCaption(sheet, columns, Column::Second, componentCaption(!plan.analysedIncoming));
    const QString last = columnLetters(lastColumn);
    sheet.range(QStringLiteral("B6"), last + QStringLiteral("6"))
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlNone);

    const bool coefficientTicked = coefficientSumTicked(parameters);
    int row = firstDataRow;
    std::size_t next = 0;
    for (int k = 0; k < listSize; ++k) {
        // rows come in list order; the entries without a row on this sheet only step
        while (next < rows.size() && rows[next].position == k)
            writeRow(sheet, row++, plan, columns, rows[next++], coefficientTicked);
        step(k + 1);
    }
    const int lastRow = row - 1; // 6 when there is no row
    // Without rows the frame runs from B7 up to row 6, as the range of its two corners.
    sheet.range(QStringLiteral("B7"), last + QString::number(lastRow))
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlThin);
    sheet.range(QStringLiteral("B6"), last + QString::number(lastRow))
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter);
    sheet.setCell(lastRow + 2, nameColumn, QString::fromUtf16(plan.footnote));
    sheet.fitColumnToTexts(nameColumn, firstDataRow, lastRow, nameColumnWidth);
    layOutExportSheet(sheet, {5, headerRow, nameColumn});
}

} // namespace

ExportOutcome exportBothwayBusyHour(TDataModule1& dataModule, const ExportRequest& request,
                                    const MTkgList& bothwayList, const ExportProgress& progress,
                                    const ExportNotice& notice) {
    const std::vector<StoredRecordingPeriod> periods =
        dataModule.catalogue().recordingPeriods(request.measIdx);
    if (const auto fault =
            checkExportRequest(ExportKind::Bothway, request, static_cast<int>(periods.size()),
                               static_cast<int>(bothwayList.size())))
        throw EExportRequestError(fault->text);
    const auto report = [&](const QString& status, int position, int maximum) {
        if (progress)
            progress(status, position, maximum);
    };

    ExportOutcome outcome;
    outcome.run(bothwayRunRoutine, [&] {
        const std::vector<StoredRecordingPeriod> span(periods.begin() + request.fromPeriod,
                                                      periods.begin() + request.toPeriod + 1);
        const int days = static_cast<int>(span.size());
        // The job's objects by id: the first row of an id, in the order "ObjectId" reads.
        std::unordered_map<int, int> objIdxOfId;
        for (const TrunkGroupEntry& entry : statisticsTrunkGroups(dataModule, request.measIdx))
            objIdxOfId.try_emplace(entry.objId, entry.objIdx);
        const int listSize = static_cast<int>(bothwayList.size());
        const std::vector<int> parameters = inListOrder(request.parameters);
        const auto analysed = static_cast<AnalysedParameter>(request.analysedParameter);

        // The ticked entries with their objects (0: none, or not in the job, told once for
        // each day and direction in list order).
        struct Ticked {
            int position = 0;
            const MTkg* entry = nullptr;
            int ogObjIdx = 0;
            int incObjIdx = 0;
            BusyHourSearch searches[3] = {BusyHourSearch::ofDirection(),
                                          BusyHourSearch::ofDirection(), BusyHourSearch::ofSum()};
            // The candidate of each sheet: its day, block A and block C when there is one.
            struct Candidate {
                int day = 0;
                AnalysedValue a;
                std::optional<AnalysedValue> c;
            };
            std::optional<Candidate> candidates[3];
        };
        std::vector<Ticked> ticked;
        for (const int position : inListOrder(request.trunkGroups)) {
            const MTkg& entry = bothwayList[static_cast<std::size_t>(position)];
            Ticked t;
            t.position = position;
            t.entry = &entry;
            const auto objIdxOf = [&](int objId) {
                const auto found = objId ? objIdxOfId.find(objId) : objIdxOfId.end();
                return found != objIdxOfId.end() ? found->second : 0;
            };
            t.ogObjIdx = objIdxOf(entry.OgObjID);
            t.incObjIdx = objIdxOf(entry.IncObjID);
            for (int d = 0; d < days && notice; ++d)
                for (const auto& [objId, objIdx] :
                     {std::pair{entry.OgObjID, t.ogObjIdx}, std::pair{entry.IncObjID, t.incObjIdx}})
                    if (objId && !objIdx)
                        notice(QStringLiteral("Транкгруппа ID=%1 не найдена в базе данных. "
                                              "Процедура TfrmSTable::btnBHSCreateTableClick.")
                                   .arg(objId),
                               QStringLiteral(" Ощибка "), MessageIcon::Error);
            ticked.push_back(std::move(t));
        }

        // Day by day, the analysed values of both directions in one pass each; only the
        // busy hours' rows are read in full.
        CounterRowReader outgoingReader(dataModule.database(), false);
        CounterRowReader incomingReader(dataModule.database(), true);
        const ReadSnapshot snapshot(dataModule.database());
        PeriodValues outgoingValues;
        PeriodValues incomingValues;
        {
            std::vector<int> outgoing, incoming;
            for (const Ticked& t : ticked) {
                outgoing.push_back(t.ogObjIdx);
                incoming.push_back(t.incObjIdx);
            }
            outgoingValues.keepOnly(std::move(outgoing));
            incomingValues.keepOnly(std::move(incoming));
        }
        for (int d = 0; d < days; ++d) {
            report(loadingStatusText, d, days);
            const StoredRecordingPeriod& day = span[static_cast<std::size_t>(d)];
            outgoingValues.read(outgoingReader, day.recPrdIdx, analysed);
            incomingValues.read(incomingReader, day.recPrdIdx, analysed);
            for (Ticked& t : ticked) {
                using Values = std::span<const AnalysedValue>;
                const Values og = t.ogObjIdx ? outgoingValues.of(t.ogObjIdx) : Values();
                const Values inc = t.incObjIdx ? incomingValues.of(t.incObjIdx) : Values();
                // A block of the analysed direction, its companion at the same position.
                const auto take = [&](int sheet, Values a, Values c, std::size_t i) {
                    t.candidates[sheet] = Ticked::Candidate{
                        d, a[i], i < c.size() ? std::optional(c[i]) : std::nullopt};
                };
                for (std::size_t i = 0; i < og.size(); ++i)
                    if (t.searches[0].offer(directionValue(og[i].value), {d, static_cast<int>(i)}))
                        take(0, og, inc, i);
                for (std::size_t i = 0; i < inc.size(); ++i)
                    if (t.searches[1].offer(directionValue(inc[i].value), {d, static_cast<int>(i)}))
                        take(1, inc, og, i);
                for (std::size_t i = 0; i < std::min(og.size(), inc.size()); ++i)
                    if (t.searches[2].offer(sumValue(og[i].value, inc[i].value),
                                            {d, static_cast<int>(i)}))
                        take(2, inc, og, i);
            }
        }
        report(loadingStatusText, days, days);
        // Sheet 1 for entries with an outgoing object, sheet 2 with an incoming one, sheet 3
        // with both; block A is outgoing on sheet 1 and incoming on the others.
        // The candidates' rows are read together, block A's and the companion's of every
        // sheet, and then handed out in the same order.
        std::vector<ChosenRow> wanted;
        const auto qualifies = [](const Ticked& t, int s) {
            const bool found = s == 0   ? t.entry->OgObjID != 0
                               : s == 1 ? t.entry->IncObjID != 0
                                        : t.entry->OgObjID != 0 && t.entry->IncObjID != 0;
            return found && t.candidates[s];
        };
        for (const Ticked& t : ticked)
            for (int s = 0; s < 3; ++s)
                if (qualifies(t, s)) {
                    const auto& candidate = t.candidates[s];
                    wanted.push_back({s != 0, candidate->a.row});
                    if (candidate->c)
                        wanted.push_back({s == 0, candidate->c->row});
                }
        const std::vector<CounterRow> read = readChosenRows(outgoingReader, incomingReader, wanted);
        std::vector<BothwayRow> rows[3];
        std::size_t next = 0;
        for (const Ticked& t : ticked)
            for (int s = 0; s < 3; ++s)
                if (qualifies(t, s)) {
                    const auto& candidate = t.candidates[s];
                    const CounterRow& a = read[next++];
                    const std::optional<CounterRow> c =
                        candidate->c ? std::optional(read[next++]) : std::nullopt;
                    rows[s].push_back(
                        BothwayRow{t.entry, t.position,
                                   span[static_cast<std::size_t>(candidate->day)].recDate, a, c});
                }

        const QString title = request.caption + QStringLiteral(" за ") +
                              periodFromText(span.front()) + QStringLiteral(" - ") +
                              periodToText(span.back());
        Workbook& book = outcome.workbook;
        for (int s = 0; s < 3; ++s) {
            report(formingStatusText, 0, listSize);
            Worksheet& sheet = s == 0 ? book.sheet(1) : book.addSheetAfter(s);
            writeSheet(sheet, sheetPlans[s], title, parameters, rows[s], listSize,
                       [&](int position) { report(formingStatusText, position, listSize); });
        }
    });
    return outcome;
}

} // namespace traxel
