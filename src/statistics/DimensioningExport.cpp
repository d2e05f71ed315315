#include "statistics/DimensioningExport.h"

#include "common/TextForms.h"
#include "statistics/SheetLayout.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <exception>

namespace traxel {

const QString dimensioningRunRoutine =
    QStringLiteral("Расчёт числа соединительных линий прерван ошибкой.");

namespace {

constexpr int titleRow = 2;
constexpr int headerRow = 4;
constexpr int firstColumn = 2;
constexpr std::uint32_t shortFill = 0xFFC7CE; // light red: too few circuits or saturated
constexpr std::uint32_t spareFill = 0xFFF2AB; // light yellow: too many

struct Heading {
    const char16_t* text;
    double width;
};
const Heading summaryHeadings[] = {
    {u"Транкгруппа", 20},
    {u"Направление", 12},
    {u"Линий", 8},
    {u"ЧНН (TCBH)", 10},
    {u"Нагрузка в ЧНН, Эрл", 12},
    {u"Средний дневной пик (ADPH), Эрл", 14},
    {u"Нормальная нагрузка, Эрл", 12},
    {u"Высокая нагрузка, Эрл", 12},
    {u"Поступающая нормальная, Эрл", 13},
    {u"Поступающая высокая, Эрл", 13},
    {u"Нужно линий", 9},
    {u"Оценка", 13},
};
constexpr int summaryColumns = static_cast<int>(std::size(summaryHeadings));

QString hourText(int minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

void writeTitle(Worksheet& sheet, const QString& title) {
    sheet.setCell(titleRow, firstColumn, title);
    sheet.range(titleRow, firstColumn, titleRow, firstColumn).setBold().setFontSize(12);
}

// A heading row: bold, wrapped, centred, framed, as the busy-hour sheets have theirs.
void frameHeading(Worksheet& sheet, int top, int bottom, int lastColumn) {
    sheet.rows(top, bottom).setBold().setWrapText();
    sheet.range(top, firstColumn, bottom, lastColumn)
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter)
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlThin);
}

void frameRows(Worksheet& sheet, int top, int bottom, int lastColumn) {
    if (bottom < top)
        return;
    sheet.range(top, firstColumn, bottom, lastColumn)
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThin, xlThin)
        .setVerticalAlignment(xlCenter);
}

void setNumber(Worksheet& sheet, int row, int column, const std::optional<double>& value) {
    if (value)
        sheet.setNumber(row, column, *value);
}

void writeSummaryRow(Worksheet& sheet, int row, const DimensionedGroup& group, bool bothway) {
    int column = firstColumn;
    sheet.setText(row, column++, group.name);
    sheet.setText(row, column++,
                  bothway          ? QStringLiteral("BW")
                  : group.incoming ? QStringLiteral("Вх.")
                                   : QStringLiteral("Исх."));
    if (group.trunks)
        sheet.setNumber(row, column, *group.trunks);
    ++column;
    if (group.tcbh) {
        sheet.setCell(row, column, hourText(group.tcbh->start));
        sheet.setNumber(row, column + 1, group.tcbh->erlangs);
    }
    column += 2;
    setNumber(sheet, row, column++, group.adph);
    setNumber(sheet, row, column++, group.normal);
    setNumber(sheet, row, column++, group.high);
    for (const auto& offered : {group.offeredNormal, group.offeredHigh}) {
        if (offered)
            sheet.setNumber(row, column, *offered);
        else if (group.loads())
            sheet.setText(row, column, QStringLiteral("-"));
        ++column;
    }
    if (group.trunksNeeded)
        sheet.setNumber(row, column, *group.trunksNeeded);
    else if (group.loads())
        sheet.setText(row, column, QStringLiteral("-"));
    ++column;
    sheet.setText(row, column, verdictText(group.verdict));
    const std::uint32_t fill =
        group.verdict == Verdict::Under || group.verdict == Verdict::Saturated ? shortFill
        : group.verdict == Verdict::Over                                       ? spareFill
                                                                               : noFill;
    if (fill != noFill)
        sheet.range(row, firstColumn, row, column).setFill(fill);
}

void writeSummary(Worksheet& sheet, const Dimensioning& dimensioning, const QString& title,
                  const std::function<void()>& step) {
    sheet.setName(QStringLiteral("Расчёт СЛ"));
    writeTitle(sheet, title);
    const int lastColumn = firstColumn + summaryColumns - 1;
    for (int i = 0; i < summaryColumns; ++i) {
        sheet.setText(headerRow, firstColumn + i, QString::fromUtf16(summaryHeadings[i].text));
        sheet.columns(firstColumn + i).setColumnWidth(summaryHeadings[i].width);
    }
    frameHeading(sheet, headerRow, headerRow, lastColumn);
    int row = headerRow + 1;
    for (const DimensionedGroup& group : dimensioning.groups) {
        writeSummaryRow(sheet, row++, group, false);
        step();
    }
    for (const DimensionedGroup& group : dimensioning.bothway) {
        writeSummaryRow(sheet, row++, group, true);
        step();
    }
    // Erlangs with two decimals, from the traffic in the busy hour to the offered loads.
    sheet.range(headerRow + 1, firstColumn + 4, row - 1, firstColumn + 9)
        .setNumberFormat(QStringLiteral("0.00"));
    sheet.range(headerRow + 1, firstColumn + 2, row - 1, lastColumn)
        .setHorizontalAlignment(xlCenter);
    frameRows(sheet, headerRow + 1, row - 1, lastColumn);
    sheet.fitColumnToTexts(firstColumn, headerRow + 1, row - 1, summaryHeadings[0].width);
    layOutExportSheet(sheet, {headerRow, headerRow, firstColumn});
}

// Each group's peak of every day: its start and its traffic under the day's date.
void writePeaks(Worksheet& sheet, const Dimensioning& dimensioning, const QString& title,
                const std::function<void()>& step) {
    sheet.setName(QStringLiteral("Пики по дням"));
    writeTitle(sheet, title);
    const int days = static_cast<int>(dimensioning.days.size());
    const int lastColumn = firstColumn + 2 * days;
    const int subheaderRow = headerRow + 1;
    sheet.setText(headerRow, firstColumn, QStringLiteral("Транкгруппа"));
    sheet.range(headerRow, firstColumn, subheaderRow, firstColumn).merge();
    sheet.columns(firstColumn).setColumnWidth(20);
    for (int d = 0; d < days; ++d) {
        const int column = firstColumn + 1 + 2 * d;
        sheet.setText(headerRow, column,
                      shortDateText(dimensioning.days[static_cast<std::size_t>(d)]));
        sheet.range(headerRow, column, headerRow, column + 1).merge();
        sheet.setText(subheaderRow, column, QStringLiteral("ЧНН"));
        sheet.setText(subheaderRow, column + 1, QStringLiteral("Эрл"));
        sheet.columns(column, column + 1).setColumnWidth(7);
    }
    frameHeading(sheet, headerRow, subheaderRow, lastColumn);
    int row = subheaderRow + 1;
    const auto writeGroup = [&](const DimensionedGroup& group) {
        sheet.setText(row, firstColumn, group.name);
        // The peaks come in the order of the days, a day without windows left out.
        std::size_t next = 0;
        for (int d = 0; d < days && next < group.dailyPeaks.size(); ++d) {
            const DailyPeak& peak = group.dailyPeaks[next];
            if (peak.date != dimensioning.days[static_cast<std::size_t>(d)])
                continue;
            const int column = firstColumn + 1 + 2 * d;
            sheet.setCell(row, column, hourText(peak.hour.start));
            sheet.setNumber(row, column + 1, peak.hour.erlangs);
            sheet.range(row, column + 1, row, column + 1).setNumberFormat(QStringLiteral("0.00"));
            ++next;
        }
        ++row;
        step();
    };
    for (const DimensionedGroup& group : dimensioning.groups)
        writeGroup(group);
    for (const DimensionedGroup& group : dimensioning.bothway)
        writeGroup(group);
    sheet.range(subheaderRow + 1, firstColumn + 1, row - 1, lastColumn)
        .setHorizontalAlignment(xlCenter);
    frameRows(sheet, subheaderRow + 1, row - 1, lastColumn);
    sheet.fitColumnToTexts(firstColumn, subheaderRow + 1, row - 1, 20);
    layOutExportSheet(sheet, {headerRow, subheaderRow, firstColumn});
}

} // namespace

void writeDimensioningSheets(Workbook& book, const Dimensioning& dimensioning, const QString& title,
                             const ExportProgress& progress) {
    const int rows = static_cast<int>(dimensioning.groups.size() + dimensioning.bothway.size());
    int written = 0;
    const auto step = [&] {
        ++written;
        if (progress)
            progress(formingStatusText, written, 2 * rows);
    };
    writeSummary(book.sheet(1), dimensioning, title, step);
    writePeaks(book.addSheet(), dimensioning, title, step);
}

QString dimensioningTitle(TDataModule1& dataModule, const ExportRequest& request) {
    QString job;
    for (const StoredJob& j : dataModule.catalogue().jobs())
        if (j.measIdx == request.measIdx)
            job = QStringLiteral("задание %1 от %2, MSTID %3")
                      .arg(j.seqNbr)
                      .arg(shortDateText(j.date), j.MSTID);
    const std::vector<StoredRecordingPeriod> periods =
        dataModule.catalogue().recordingPeriods(request.measIdx);
    QString span;
    const auto size = static_cast<int>(periods.size());
    if (request.fromPeriod >= 0 && request.toPeriod < size &&
        request.fromPeriod <= request.toPeriod)
        span = QStringLiteral(" за ") +
               periodFromText(periods[static_cast<std::size_t>(request.fromPeriod)]) +
               QStringLiteral(" - ") +
               periodToText(periods[static_cast<std::size_t>(request.toPeriod)]);
    return QStringLiteral("Расчёт числа соединительных линий: ") + job + span;
}

ExportOutcome exportDimensioning(TDataModule1& dataModule, const ExportRequest& request,
                                 const ExportProgress& progress) {
    ExportOutcome outcome;
    // A request the checks refuse is thrown, as the other exports do; an error of the
    // reading or the writing stops the run and becomes its fault.
    std::exception_ptr refused;
    outcome.run(dimensioningRunRoutine, [&] {
        Dimensioning dimensioning;
        try {
            dimensioning = dimensionJob(dataModule, request, progress);
        } catch (const EExportRequestError&) {
            refused = std::current_exception();
            return;
        }
        writeDimensioningSheets(outcome.workbook, dimensioning,
                                dimensioningTitle(dataModule, request), progress);
    });
    if (refused)
        std::rethrow_exception(refused);
    return outcome;
}

} // namespace traxel
