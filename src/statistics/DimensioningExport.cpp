#include "statistics/DimensioningExport.h"

#include "common/TextForms.h"
#include "statistics/SheetLayout.h"
#include "statistics/StatisticsLists.h"
#include "store/DataModule.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace traxel {

const QString dimensioningRunRoutine =
    QStringLiteral("Расчёт числа соединительных линий прерван ошибкой.");

namespace {

constexpr int titleRow = 2;
constexpr int optionsRow = 3;
constexpr int headerRow = 5;
constexpr int firstColumn = 2;
constexpr std::uint32_t leftOutFill = 0xD9D9D9; // grey: a day that does not count

const QString saturatedText = QStringLiteral("поступающую нагрузку нельзя оценить по обслуженной");

struct Heading {
    const char16_t* text;
    double width;
};
const Heading summaryHeadings[] = {
    {u"Транкгруппа", 20},
    {u"Направление", 12},
    {u"Линий", 8},
    {u"Линий по", 10},
    {u"ЧНН (TCBH)", 10},
    {u"Нагрузка в ЧНН, Эрл", 12},
    {u"Средний дневной пик (ADPH), Эрл", 14},
    {u"Нормальная нагрузка, Эрл", 12},
    {u"Высокая нагрузка, Эрл", 12},
    {u"Поступающая нормальная, Эрл", 13},
    {u"Поступающая высокая, Эрл", 13},
    {u"Нужно линий", 9},
    {u"Оценка", 13},
    {u"Учтено дней", 9},
    {u"Потери в ЧНН (CONG/CALLATT)", 13},
    {u"На обход (OFFDATG/CALLATT)", 13},
    {u"Потери по Эрлангу B", 11},
    {u"Замечания", 40},
};
constexpr int summaryColumns = static_cast<int>(std::size(summaryHeadings));
// The columns of the summary sheet that hold erlangs, and those that hold shares.
constexpr int firstErlangColumn = firstColumn + 5;
constexpr int lastErlangColumn = firstColumn + 10;
constexpr int firstShareColumn = firstColumn + 14;
constexpr int lastShareColumn = firstColumn + 16;

const Heading shortHeadings[] = {
    {u"Транкгруппа", 20}, {u"Направление", 12}, {u"Линий", 8},      {u"Нужно линий", 9},
    {u"Не хватает", 9},   {u"Оценка", 13},      {u"Замечания", 40},
};

QString hourText(int minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString percentText(double share) {
    return numberText(share * 100) + QStringLiteral(" %");
}

QString directionText(const DimensionedGroup& group) {
    return group.bothway    ? QStringLiteral("Двунапр.")
           : group.incoming ? QStringLiteral("Вх.")
                            : QStringLiteral("Исх.");
}

// The flags in words, and for a saturated group why nothing was estimated.
QString remarksText(const DimensionedGroup& group) {
    QStringList remarks;
    if (group.verdict == Verdict::Saturated)
        remarks << saturatedText;
    for (const DimensioningFlag flag : group.flags)
        remarks << flagText(flag);
    return remarks.join(QStringLiteral("; "));
}

std::uint32_t verdictFill(Verdict verdict) {
    const std::uint32_t colour = verdictColour(verdict);
    return colour == 0xFFFFFF ? noFill : colour;
}

// Every group, the entries first, then the bothway groups.
std::vector<const DimensionedGroup*> everyGroup(const Dimensioning& dimensioning) {
    std::vector<const DimensionedGroup*> groups;
    groups.reserve(dimensioning.groups.size() + dimensioning.bothway.size());
    for (const auto* list : {&dimensioning.groups, &dimensioning.bothway})
        for (const DimensionedGroup& group : *list)
            groups.push_back(&group);
    return groups;
}

} // namespace

QString countedDaysText(const Dimensioning& dimensioning) {
    int fewest = -1;
    int most = -1;
    for (const DimensionedGroup* group : everyGroup(dimensioning)) {
        const int counted = group->countedDays();
        fewest = fewest < 0 ? counted : std::min(fewest, counted);
        most = std::max(most, counted);
    }
    return fewest == most ? QString::number(std::max(most, 0))
                          : QStringLiteral("от %1 до %2").arg(fewest).arg(most);
}

namespace {

// The options and the days under the title: what the figures were computed with.
QString optionsText(const Dimensioning& dimensioning) {
    const DimensioningOptions& o = dimensioning.options;
    const QString counted = countedDaysText(dimensioning);
    return QStringLiteral("Потери при нормальной нагрузке %1, при высокой %2; запас %3; "
                          "наименьший охват суток %4; дней в периоде %5, учтено %6")
        .arg(percentText(o.gosNormal), percentText(o.gosHigh), percentText(o.spare),
             percentText(o.minCoverage))
        .arg(dimensioning.days.size())
        .arg(counted);
}

void writeTitle(Worksheet& sheet, const QString& title, const Dimensioning& dimensioning) {
    sheet.setCell(titleRow, firstColumn, title);
    sheet.range(titleRow, firstColumn, titleRow, firstColumn).setBold().setFontSize(12);
    sheet.setText(optionsRow, firstColumn, optionsText(dimensioning));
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

template <std::size_t N>
int writeHeadings(Worksheet& sheet, int row, const Heading (&headings)[N]) {
    const int lastColumn = firstColumn + static_cast<int>(N) - 1;
    for (std::size_t i = 0; i < N; ++i) {
        const int column = firstColumn + static_cast<int>(i);
        sheet.setText(row, column, QString::fromUtf16(headings[i].text));
        sheet.columns(column).setColumnWidth(headings[i].width);
    }
    frameHeading(sheet, row, row, lastColumn);
    return lastColumn;
}

// A value or, where a saturated group has none, a dash.
void setNumberOrDash(Worksheet& sheet, int row, int column, const std::optional<double>& value,
                     bool dash) {
    if (value)
        sheet.setNumber(row, column, *value);
    else if (dash)
        sheet.setText(row, column, QStringLiteral("-"));
}

void writeSummaryRow(Worksheet& sheet, int row, const DimensionedGroup& group) {
    int column = firstColumn;
    const bool dash = group.verdict == Verdict::Saturated;
    sheet.setText(row, column++, group.name);
    sheet.setText(row, column++, directionText(group));
    if (group.trunks) {
        sheet.setNumber(row, column, *group.trunks);
        sheet.setText(row, column + 1,
                      group.trunksSource == TrunksSource::Configured ? QStringLiteral("конфиг")
                                                                     : QStringLiteral("AVLB"));
    }
    column += 2;
    if (group.tcbh) {
        sheet.setCell(row, column, hourText(group.tcbh->start));
        sheet.setNumber(row, column + 1, group.tcbh->erlangs);
    }
    column += 2;
    for (const auto& load : {group.adph, group.normal, group.high})
        setNumberOrDash(sheet, row, column++, load, false);
    for (const auto& offered : {group.offeredNormal, group.offeredHigh})
        setNumberOrDash(sheet, row, column++, offered, dash);
    setNumberOrDash(sheet, row, column++,
                    group.trunksNeeded ? std::optional<double>(*group.trunksNeeded) : std::nullopt,
                    dash);
    const int verdictColumn = column;
    sheet.setText(row, column++, verdictText(group.verdict));
    sheet.setNumber(row, column++, group.countedDays());
    if (group.measured)
        for (const auto& share :
             {group.measured->congestion, group.measured->overflow, group.measured->predictedLoss})
            setNumberOrDash(sheet, row, column++, share, true);
    else
        column += 3;
    sheet.setText(row, column, remarksText(group));
    if (const std::uint32_t fill = verdictFill(group.verdict); fill != noFill)
        sheet.range(row, firstColumn, row, verdictColumn).setFill(fill);
}

void writeSummary(Worksheet& sheet, const Dimensioning& dimensioning, const QString& title,
                  const std::function<void()>& step) {
    sheet.setName(QStringLiteral("Расчёт СЛ"));
    writeTitle(sheet, title, dimensioning);
    const int lastColumn = writeHeadings(sheet, headerRow, summaryHeadings);
    int row = headerRow + 1;
    for (const DimensionedGroup* group : everyGroup(dimensioning)) {
        writeSummaryRow(sheet, row++, *group);
        step();
    }
    sheet.range(headerRow + 1, firstErlangColumn, row - 1, lastErlangColumn)
        .setNumberFormat(QStringLiteral("0.00"));
    sheet.range(headerRow + 1, firstShareColumn, row - 1, lastShareColumn)
        .setNumberFormat(QStringLiteral("0.00%"));
    sheet.range(headerRow + 1, firstColumn + 2, row - 1, lastColumn - 1)
        .setHorizontalAlignment(xlCenter);
    sheet.range(headerRow + 1, lastColumn, row - 1, lastColumn).setWrapText();
    frameRows(sheet, headerRow + 1, row - 1, lastColumn);
    sheet.fitColumnToTexts(firstColumn, headerRow + 1, row - 1, summaryHeadings[0].width);
    layOutExportSheet(sheet, {headerRow, headerRow, firstColumn});
}

// The counts per verdict, then the groups short of circuits: the saturated ones first, whose
// need cannot be told, then by how many circuits they lack.
void writeOverview(Worksheet& sheet, const Dimensioning& dimensioning, const QString& title) {
    sheet.setName(QStringLiteral("Итог"));
    writeTitle(sheet, title, dimensioning);
    const std::vector<const DimensionedGroup*> groups = everyGroup(dimensioning);
    sheet.setText(headerRow, firstColumn, QStringLiteral("Оценка"));
    sheet.setText(headerRow, firstColumn + 1, QStringLiteral("Групп"));
    frameHeading(sheet, headerRow, headerRow, firstColumn + 1);
    int row = headerRow + 1;
    for (const Verdict verdict :
         {Verdict::Saturated, Verdict::Under, Verdict::Over, Verdict::Fits, Verdict::NoData}) {
        sheet.setText(row, firstColumn, verdictText(verdict));
        sheet.setNumber(row, firstColumn + 1,
                        static_cast<double>(std::count_if(
                            groups.begin(), groups.end(),
                            [&](const DimensionedGroup* g) { return g->verdict == verdict; })));
        if (const std::uint32_t fill = verdictFill(verdict); fill != noFill)
            sheet.range(row, firstColumn, row, firstColumn).setFill(fill);
        ++row;
    }
    frameRows(sheet, headerRow + 1, row - 1, firstColumn + 1);

    std::vector<const DimensionedGroup*> shortOf;
    for (const DimensionedGroup* group : groups)
        if (group->verdict == Verdict::Saturated || group->verdict == Verdict::Under)
            shortOf.push_back(group);
    const auto lack = [](const DimensionedGroup* g) {
        return g->verdict == Verdict::Saturated
                   ? std::numeric_limits<int>::max()
                   : g->trunksNeeded.value_or(0) - g->trunks.value_or(0);
    };
    std::stable_sort(
        shortOf.begin(), shortOf.end(),
        [&](const DimensionedGroup* a, const DimensionedGroup* b) { return lack(a) > lack(b); });
    row += 1;
    const int shortHeader = row;
    const int lastColumn = writeHeadings(sheet, shortHeader, shortHeadings);
    for (const DimensionedGroup* group : shortOf) {
        ++row;
        sheet.setText(row, firstColumn, group->name);
        sheet.setText(row, firstColumn + 1, directionText(*group));
        if (group->trunks)
            sheet.setNumber(row, firstColumn + 2, *group->trunks);
        if (group->trunksNeeded) {
            sheet.setNumber(row, firstColumn + 3, *group->trunksNeeded);
            sheet.setNumber(row, firstColumn + 4, lack(group));
        } else {
            sheet.setText(row, firstColumn + 3, QStringLiteral("-"));
            sheet.setText(row, firstColumn + 4, QStringLiteral("-"));
        }
        sheet.setText(row, firstColumn + 5, verdictText(group->verdict));
        sheet.setText(row, firstColumn + 6, remarksText(*group));
        sheet.range(row, firstColumn, row, firstColumn + 5).setFill(verdictColour(Verdict::Under));
    }
    if (!shortOf.empty()) {
        sheet.range(shortHeader + 1, firstColumn + 1, row, lastColumn - 1)
            .setHorizontalAlignment(xlCenter);
        sheet.range(shortHeader + 1, lastColumn, row, lastColumn).setWrapText();
        frameRows(sheet, shortHeader + 1, row, lastColumn);
    }
    sheet.fitColumnToTexts(firstColumn, headerRow + 1, row, shortHeadings[0].width);
    layOutExportSheet(sheet, {shortHeader, shortHeader, firstColumn});
}

// Each group's peak of every counted day, its start and its traffic under the day's date;
// a day left out says why, in grey.
void writePeaks(Worksheet& sheet, const Dimensioning& dimensioning, const QString& title,
                const std::function<void()>& step) {
    sheet.setName(QStringLiteral("Пики по дням"));
    writeTitle(sheet, title, dimensioning);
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
        sheet.columns(column, column + 1).setColumnWidth(9);
    }
    frameHeading(sheet, headerRow, subheaderRow, lastColumn);
    int row = subheaderRow + 1;
    for (const DimensionedGroup* group : everyGroup(dimensioning)) {
        sheet.setText(row, firstColumn, group->name);
        std::size_t next = 0; // the peaks come in the order of the days
        for (int d = 0; d < days && d < static_cast<int>(group->days.size()); ++d) {
            const MeasuredDay& day = group->days[static_cast<std::size_t>(d)];
            const int column = firstColumn + 1 + 2 * d;
            if (!day.counted) {
                sheet.setText(row, column, QStringLiteral("не учтён"));
                sheet.setText(row, column + 1,
                              day.reason == DayExclusion::PeriodLength
                                  ? QStringLiteral("др. период")
                                  : percentText(day.coverage));
                sheet.range(row, column, row, column + 1).setFill(leftOutFill);
                continue;
            }
            while (next < group->dailyPeaks.size() && group->dailyPeaks[next].date < day.date)
                ++next;
            if (next == group->dailyPeaks.size() || group->dailyPeaks[next].date != day.date)
                continue;
            const DailyPeak& peak = group->dailyPeaks[next];
            sheet.setCell(row, column, hourText(peak.hour.start));
            sheet.setNumber(row, column + 1, peak.hour.erlangs);
            sheet.range(row, column + 1, row, column + 1).setNumberFormat(QStringLiteral("0.00"));
            if (peak.saturated)
                sheet.range(row, column, row, column + 1).setFill(verdictColour(Verdict::Under));
        }
        ++row;
        step();
    }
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
    writeOverview(book.sheet(1), dimensioning, title);
    writeSummary(book.addSheet(), dimensioning, title, step);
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
        outcome.summary = countedDaysText(dimensioning);
    });
    if (refused)
        std::rethrow_exception(refused);
    return outcome;
}

} // namespace traxel
