#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace traxel::cli {

// Compact JSON written in the order the caller gives keys (QJsonObject would sort them),
// with floats in their shortest round-trip form.
class JsonText {
public:
    JsonText& beginObject();
    JsonText& endObject();
    JsonText& beginArray();
    JsonText& endArray();
    JsonText& key(const char* name);
    JsonText& value(std::int64_t number);
    JsonText& value(float number);
    JsonText& value(double number);
    JsonText& value(const QString& text);

    const QByteArray& bytes() const { return out_; }

private:
    void separate();

    QByteArray out_;
    std::vector<bool> needComma_; // one per open object or array
    bool afterKey_ = false;
};

} // namespace traxel::cli
