#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace traxel {

// Text of the exchange's files and of the tables' string fields is Windows-1251.
QString fromCp1251(const char* bytes, qsizetype size);
inline QString fromCp1251(const QByteArray& bytes) {
    return fromCp1251(bytes.constData(), bytes.size());
}
// Nothing when the text holds a character Windows-1251 cannot hold.
std::optional<QByteArray> toCp1251(const QString& text);

} // namespace traxel
