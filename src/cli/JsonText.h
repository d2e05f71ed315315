#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace traxel::cli {

// A float as JSON writes it here: its shortest round-trip form, null when not finite.
// Writes at most `floatTextSize` characters at `at`; returns the end.
constexpr std::size_t floatTextSize = 32;
char* writeJsonFloat(char* at, float number);

// Compact JSON written in the order the caller gives keys (QJsonObject would sort them),
// with floats in their shortest round-trip form. Given a stream or a sink, the text goes
// to it in pieces of a quarter megabyte as it is made, so that a large document is never
// held whole.
class JsonText {
public:
    // Takes each piece of the text; may throw, which ends the writing.
    using Sink = std::function<void(std::string_view piece)>;

    JsonText() = default;
    explicit JsonText(std::FILE* stream);
    explicit JsonText(Sink sink) : sink_(std::move(sink)) {}

    JsonText& beginObject();
    JsonText& endObject();
    JsonText& beginArray();
    JsonText& endArray();
    JsonText& key(std::string_view name);
    JsonText& value(std::int64_t number);
    JsonText& value(float number);
    JsonText& value(double number);
    JsonText& value(const QString& text);
    // A text of characters that need no escaping (digits, colons, dashes).
    JsonText& plainValue(std::string_view text);
    // A value written already as JSON (an object made by the caller), as it is.
    JsonText& rawValue(std::string_view json);

    // The text made so far (without a stream or sink: the whole document).
    QByteArray bytes() const { return QByteArray(out_.data(), static_cast<qsizetype>(used_)); }
    // Hands what is left and a line break to the stream or sink.
    void finish();

private:
    // Called for every value: kept inline, a large dump makes hundreds of millions.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!needComma_.empty()) {
            if (needComma_.back())
                put(',');
            needComma_.back() = true;
        }
    }
    // Room for `count` more characters at the end of the text.
    char* room(std::size_t count) {
        if (used_ + count > out_.size())
            grow(count);
        return out_.data() + used_;
    }
    void grow(std::size_t count);
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void put(std::string_view text);
    void written();

    Sink sink_;
    std::vector<char> out_;
    std::size_t used_ = 0;
    std::vector<char> needComma_; // one per open object or array
    bool afterKey_ = false;
};

} // namespace traxel::cli
