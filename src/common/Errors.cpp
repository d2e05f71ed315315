#include "common/Errors.h"

#include <typeinfo>

namespace traxel {

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

const QString& EReadError::text() {
    static const QString t = QStringLiteral("Ощибка чтения из файла");
    return t;
}

EReadError::EReadError() : AppError(text()) {}

ERecordLengthError::ERecordLengthError()
    : AppError(QStringLiteral("Такого быть не может nRepLength <=4. TfrmMain::miFileNewClick. ") +
               QChar(u'\n') + QString(12, QChar(u' ')) +
               QStringLiteral("Обратитесь к разработчику")) {}

QString ERecordLengthError::caption() {
    return QStringLiteral("Фигня какая-то !!!!");
}

EDBEngineError::EDBEngineError(const QString& message, EngineErrorKind kind)
    : EDatabaseError(message), kind_(kind) {}

QString errorBoxCaption(const std::exception& error) {
    if (typeid(error) == typeid(EDatabaseError))
        return QStringLiteral("Ошибка при работе с базой данных");
    return QStringLiteral("Ошибка");
}

QString errorBoxText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

} // namespace traxel
