#include "statistics/ForecastExport.h"

#include "common/TextForms.h"
#include "statistics/SheetLayout.h"

#include <QStringList>
#include <cmath>

namespace traxel {

namespace {

constexpr int titleRow = 1;
constexpr int optionsRow = 2;
constexpr int headerRow = 4;
constexpr int firstColumn = 1;
constexpr std::uint32_t exhaustedFill = 0xFFC7CE; // light red: short now or saturated
constexpr std::uint32_t soonFill = 0xFFF2AB;      // light yellow: runs out within the horizon

QString directionText(const ForecastGroupKey& key) {
    return key.bothway    ? QStringLiteral("Двунапр.")
           : key.incoming ? QStringLiteral("Вх.")
                          : QStringLiteral("Исх.");
}

QString idText(const ForecastGroupKey& key) {
    return key.bothway ? QStringLiteral("%1/%2").arg(key.objId).arg(key.incObjId)
                       : QString::number(key.objId);
}

QString percentText(double share) {
    return numberText(share * 100) + QStringLiteral(" %");
}

QString modelChoiceText(ModelChoice choice) {
    switch (choice) {
    case ModelChoice::Linear:
        return modelText(TrendModel::Linear);
    case ModelChoice::Exponential:
        return modelText(TrendModel::Exponential);
    case ModelChoice::Auto:
        break;
    }
    return QStringLiteral("по меньшей ошибке");
}

QString optionsText(const ExchangeForecast& forecast) {
    const ForecastOptions& o = forecast.options;
    QStringList jobs;
    for (const StoredJob& job : forecast.jobs)
        jobs << QStringLiteral("%1 от %2").arg(job.seqNbr).arg(shortDateText(job.date));
    return QStringLiteral("Задания: %1. Модель тренда: %2; потери при нормальной нагрузке %3, "
                          "при высокой %4; исчерпание ищется на %5 мес.")
        .arg(jobs.join(QStringLiteral(", ")), modelChoiceText(o.model),
             percentText(o.dimensioning.gosNormal), percentText(o.dimensioning.gosHigh))
        .arg(o.maxMonths);
}

void writeTitle(Worksheet& sheet, const QString& title, const ExchangeForecast& forecast) {
    sheet.setText(titleRow, firstColumn, title);
    sheet.range(titleRow, firstColumn, titleRow, firstColumn).setBold().setFontSize(12);
    sheet.setText(optionsRow, firstColumn, optionsText(forecast));
}

struct Heading {
    QString text;
    double width;
};

int writeHeadings(Worksheet& sheet, const std::vector<Heading>& headings) {
    int column = firstColumn;
    for (const Heading& heading : headings) {
        sheet.setText(headerRow, column, heading.text);
        sheet.columns(column).setColumnWidth(heading.width);
        ++column;
    }
    const int lastColumn = column - 1;
    sheet.rows(headerRow).setBold().setWrapText();
    sheet.range(headerRow, firstColumn, headerRow, lastColumn)
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter)
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThick, xlThin);
    return lastColumn;
}

void frameBody(Worksheet& sheet, int lastRow, int lastColumn) {
    if (lastRow <= headerRow)
        return;
    sheet.range(headerRow + 1, firstColumn, lastRow, lastColumn)
        .setBorderWeights(xlThick, xlThick, xlThick, xlThick, xlThin, xlThin)
        .setVerticalAlignment(xlCenter);
}

// A figure; a trend that has grown beyond any number is shown as a dash.
void setFigure(Worksheet& sheet, int row, int column, double value) {
    if (std::isfinite(value))
        sheet.setNumber(row, column, value);
    else
        sheet.setText(row, column, QStringLiteral("-"));
}

std::vector<const GroupForecast*> everyGroup(const ExchangeForecast& forecast) {
    std::vector<const GroupForecast*> groups;
    for (const auto* list : {&forecast.groups, &forecast.bothway})
        for (const GroupForecast& group : *list)
            groups.push_back(&group);
    return groups;
}

QString remarksText(const GroupForecast& group) {
    QStringList remarks;
    for (const ForecastFlag flag : group.flags)
        remarks << (flag == ForecastFlag::SaturatedDays
                        ? forecastFlagText(flag) + QStringLiteral(": %1").arg(group.saturatedDays)
                        : forecastFlagText(flag));
    return remarks.join(QStringLiteral("; "));
}

std::uint32_t rowFill(const GroupForecast& group) {
    if (group.status == ForecastStatus::Saturated ||
        (group.exhaustion && group.exhaustion->kind == ExhaustionKind::Now))
        return exhaustedFill;
    if (group.exhaustion && group.exhaustion->kind == ExhaustionKind::Date)
        return soonFill;
    return noFill;
}

void writeGroups(Worksheet& sheet, const ExchangeForecast& forecast) {
    sheet.setName(QStringLiteral("Прогноз"));
    writeTitle(sheet, QStringLiteral("Прогноз нагрузки транкгрупп станции ") + forecast.MSTID,
               forecast);
    std::vector<Heading> headings = {
        {QStringLiteral("Транкгруппа"), 20},
        {QStringLiteral("Направление"), 12},
        {QStringLiteral("ObjID"), 10},
        {QStringLiteral("Состояние"), 13},
        {QStringLiteral("Модель"), 16},
        {QStringLiteral("Рост в год"), 10},
        {QStringLiteral("Ошибка (RSE), Эрл"), 10},
        {QStringLiteral("Линий"), 8},
        {QStringLiteral("Линий не хватит"), 13},
    };
    for (const int months : forecast.options.horizonMonths) {
        const QString in = QStringLiteral("Через %1 мес.: ").arg(months);
        for (const auto& [text, width] :
             {std::pair{u"дата", 11.0}, std::pair{u"пик, Эрл", 9.0}, std::pair{u"от, Эрл", 9.0},
              std::pair{u"до, Эрл", 9.0}, std::pair{u"нормальная, Эрл", 11.0},
              std::pair{u"высокая, Эрл", 10.0}, std::pair{u"нужно линий", 9.0}})
            headings.push_back({in + QString::fromUtf16(text), width});
    }
    headings.push_back({QStringLiteral("Дней в истории"), 9});
    headings.push_back({QStringLiteral("Замечания"), 40});
    const int lastColumn = writeHeadings(sheet, headings);

    int row = headerRow;
    for (const GroupForecast* group : everyGroup(forecast)) {
        ++row;
        int column = firstColumn;
        sheet.setText(row, column++, group->name);
        sheet.setText(row, column++, directionText(group->key));
        sheet.setText(row, column++, idText(group->key));
        sheet.setText(row, column++, statusText(group->status));
        if (group->fit) {
            sheet.setText(row, column, modelText(group->fit->model));
            sheet.setText(row, column + 1, growthText(*group->fit));
            setFigure(sheet, row, column + 2, group->fit->rse);
        }
        column += 3;
        if (group->trunks)
            sheet.setNumber(row, column, *group->trunks);
        ++column;
        if (group->exhaustion)
            sheet.setText(row, column, exhaustionText(*group->exhaustion));
        ++column;
        for (const HorizonForecast& h : group->horizons) {
            sheet.setDate(row, column, h.date);
            int at = column + 1;
            for (const double value :
                 {h.dailyPeak, h.bandLow, h.bandHigh, h.offeredNormal, h.offeredHigh})
                sheet.setNumber(row, at++, value);
            sheet.setNumber(row, at, h.trunksNeeded);
            column += 7;
        }
        column = lastColumn - 1;
        sheet.setNumber(row, column++, static_cast<double>(group->history.size()));
        sheet.setText(row, column, remarksText(*group));
        if (const std::uint32_t fill = rowFill(*group); fill != noFill)
            sheet.range(row, firstColumn, row, firstColumn + 8).setFill(fill);
    }
    if (row > headerRow) {
        sheet.range(headerRow + 1, firstColumn + 6, row, firstColumn + 6)
            .setNumberFormat(QStringLiteral("0.00"));
        for (std::size_t k = 0; k < forecast.options.horizonMonths.size(); ++k) {
            const int loads = firstColumn + 10 + 7 * static_cast<int>(k);
            sheet.range(headerRow + 1, loads, row, loads + 4)
                .setNumberFormat(QStringLiteral("0.00"));
        }
        sheet.range(headerRow + 1, firstColumn + 1, row, lastColumn - 1)
            .setHorizontalAlignment(xlCenter);
        sheet.range(headerRow + 1, lastColumn, row, lastColumn).setWrapText();
    }
    frameBody(sheet, row, lastColumn);
    sheet.fitColumnToTexts(firstColumn, headerRow + 1, row, 20);
    layOutExportSheet(sheet, {headerRow, headerRow, firstColumn});
}

void writeHistory(Worksheet& sheet, const ExchangeForecast& forecast) {
    sheet.setName(QStringLiteral("История"));
    writeTitle(sheet, QStringLiteral("Дневные пики поступающей нагрузки станции ") + forecast.MSTID,
               forecast);
    const int lastColumn = writeHeadings(sheet, {{QStringLiteral("Транкгруппа"), 20},
                                                 {QStringLiteral("Направление"), 12},
                                                 {QStringLiteral("ObjID"), 10},
                                                 {QStringLiteral("Дата"), 11},
                                                 {QStringLiteral("Поступающая нагрузка, Эрл"), 14},
                                                 {QStringLiteral("Тренд, Эрл"), 10}});
    int row = headerRow;
    for (const GroupForecast* group : everyGroup(forecast))
        for (const HistoryDay& day : group->history) {
            ++row;
            sheet.setText(row, firstColumn, group->name);
            sheet.setText(row, firstColumn + 1, directionText(group->key));
            sheet.setText(row, firstColumn + 2, idText(group->key));
            sheet.setDate(row, firstColumn + 3, day.date);
            sheet.setNumber(row, firstColumn + 4, day.offered);
            if (group->fit)
                setFigure(sheet, row, firstColumn + 5, group->fit->at(day.date));
        }
    if (row > headerRow)
        sheet.range(headerRow + 1, firstColumn + 4, row, lastColumn)
            .setNumberFormat(QStringLiteral("0.00"));
    frameBody(sheet, row, lastColumn);
    sheet.fitColumnToTexts(firstColumn, headerRow + 1, row, 20);
    layOutExportSheet(sheet, {headerRow, headerRow, firstColumn});
}

} // namespace

QString forecastDirectionKey(const ForecastGroupKey& key) {
    return key.bothway    ? QStringLiteral("BW")
           : key.incoming ? QStringLiteral("INC")
                          : QStringLiteral("OG");
}

QString exhaustionKey(const Exhaustion& exhaustion) {
    switch (exhaustion.kind) {
    case ExhaustionKind::Now:
        return QStringLiteral("now");
    case ExhaustionKind::Date:
        return toStoredDate(exhaustion.date);
    case ExhaustionKind::None:
        break;
    }
    return QString();
}

QString exhaustionText(const Exhaustion& exhaustion) {
    switch (exhaustion.kind) {
    case ExhaustionKind::Now:
        return QStringLiteral("уже сейчас");
    case ExhaustionKind::Date:
        return shortDateText(exhaustion.date);
    case ExhaustionKind::None:
        break;
    }
    return QStringLiteral("не в пределах прогноза");
}

QString growthText(const TrendFit& fit) {
    const double growth = fit.growthPerYear();
    return fit.model == TrendModel::Linear ? numberText(growth) + QStringLiteral(" Эрл")
                                           : percentText(growth);
}

Workbook forecastWorkbook(const ExchangeForecast& forecast) {
    Workbook book;
    writeGroups(book.sheet(1), forecast);
    writeHistory(book.addSheet(), forecast);
    return book;
}

} // namespace traxel
