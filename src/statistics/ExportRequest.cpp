#include "statistics/ExportRequest.h"

#include <algorithm>

namespace traxel {

const QString loadingStatusText = QStringLiteral("Загрузка необходимых данных из БД...");
const QString formingStatusText = QStringLiteral("Формирование таблицы MS Excel...");
const QString wrongPeriodText = QStringLiteral("Неправильно задан период обработки!");

namespace {

QString errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const AppError*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

RequestFault periodFault() {
    return {wrongPeriodText, QStringLiteral("Пожалуйста, повнимательнее..."), MessageIcon::None};
}

RequestFault selectionFault() {
    return {QStringLiteral("Для начала экспорта необходимо отметить хотя бы одну транкгруппу и "
                           "хотя бы один параметр."),
            QStringLiteral(" Ощибка задания исходных данных "), MessageIcon::Error};
}

RequestFault dataFault(const QString& text) {
    return {text, QStringLiteral(" Ощибка задания исходных данных "), MessageIcon::Error};
}

} // namespace

void ExportOutcome::generateSheet(int sheet, const QString& routine,
                                  const std::function<void()>& generate) {
    try {
        generate();
    } catch (const std::exception& error) {
        sheetFaults.push_back({sheet, workbook.sheet(sheet).name(), routine, errorText(error)});
    }
}

void ExportOutcome::run(const QString& routine, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        runFault = routine;
        runError = errorText(error);
    }
}

int parameterCount(ExportKind kind) {
    switch (kind) {
    case ExportKind::Table:
        return 11;
    case ExportKind::BusyHourEveryDay:
    case ExportKind::BusyHourWholePeriod:
        return 15;
    case ExportKind::Bothway:
        return 16;
    case ExportKind::Dimensioning:
        return 0;
    }
    return 0;
}

std::optional<RequestFault> checkExportRequest(ExportKind kind, const ExportRequest& request,
                                               int periodCount, int trunkGroupCount) {
    const bool periodWrong = request.toPeriod < request.fromPeriod;
    const bool selectionEmpty = request.trunkGroups.empty() || request.parameters.empty();
    switch (kind) {
    case ExportKind::Table:
        if (periodWrong)
            return periodFault();
        break;
    case ExportKind::BusyHourEveryDay:
    case ExportKind::BusyHourWholePeriod:
        if (selectionEmpty)
            return selectionFault();
        if (periodWrong)
            return periodFault();
        break;
    case ExportKind::Bothway:
        if (periodWrong)
            return periodFault();
        if (selectionEmpty)
            return selectionFault();
        break;
    case ExportKind::Dimensioning: {
        if (request.trunkGroups.empty())
            return RequestFault{
                QStringLiteral("Для расчёта необходимо отметить хотя бы одну транкгруппу."),
                selectionFault().caption, MessageIcon::Error};
        if (periodWrong)
            return periodFault();
        const DimensioningOptions& o = request.dimensioning;
        for (const double grade : {o.gosNormal, o.gosHigh})
            if (!(grade > 0 && grade < 1))
                return dataFault(QStringLiteral("Допустимые потери должны лежать между 0 и 1 "
                                                "(например, 0,01 — это 1 %)."));
        if (o.gosHigh < o.gosNormal)
            return dataFault(QStringLiteral("Допустимые потери при высокой нагрузке не могут "
                                            "быть меньше, чем при нормальной."));
        if (!(o.spare >= 0 && o.spare < 1))
            return dataFault(QStringLiteral("Запас должен лежать от 0 до 1 (например, 0,2 — "
                                            "это 20 %)."));
        if (!(o.minCoverage > 0 && o.minCoverage <= 1))
            return dataFault(QStringLiteral("Наименьший охват суток должен быть больше 0 и не "
                                            "больше 1 (например, 0,9 — это 90 %)."));
        break;
    }
    }
    if (periodCount == 0)
        return dataFault(QStringLiteral("У задания нет ни одного периода записи: "
                                        "экспортировать нечего."));
    if (trunkGroupCount == 0 || (kind == ExportKind::Table && request.trunkGroups.empty()))
        return dataFault(
            QStringLiteral("У задания нет ни одной транкгруппы: экспортировать нечего."));
    for (const int position : {request.fromPeriod, request.toPeriod})
        if (position < 0 || position >= periodCount)
            return dataFault(QStringLiteral("Нет периода записи с позицией %1: у задания их %2.")
                                 .arg(position)
                                 .arg(periodCount));
    for (const int position : request.trunkGroups)
        if (position < 0 || position >= trunkGroupCount)
            return dataFault(QStringLiteral("Нет транкгруппы с позицией %1: в списке их %2.")
                                 .arg(position)
                                 .arg(trunkGroupCount));
    const int parameters = parameterCount(kind);
    for (const int position : request.parameters)
        if (position < 0 || position >= parameters)
            return dataFault(QStringLiteral("Нет параметра с позицией %1: в списке их %2.")
                                 .arg(position)
                                 .arg(parameters));
    if (request.analysedParameter != 0 && request.analysedParameter != 1)
        return dataFault(QStringLiteral("Анализируемый параметр может быть только 0 (занятость) "
                                        "или 1 (разговорная занятость)."));
    return std::nullopt;
}

} // namespace traxel
