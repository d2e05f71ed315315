#include "cli/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace traxel::cli {

void JsonText::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!needComma_.empty()) {
        if (needComma_.back())
            out_ += ',';
        needComma_.back() = true;
    }
}

JsonText& JsonText::beginObject() {
    separate();
    out_ += '{';
    needComma_.push_back(false);
    return *this;
}

JsonText& JsonText::endObject() {
    out_ += '}';
    needComma_.pop_back();
    return *this;
}

JsonText& JsonText::beginArray() {
    separate();
    out_ += '[';
    needComma_.push_back(false);
    return *this;
}

JsonText& JsonText::endArray() {
    out_ += ']';
    needComma_.pop_back();
    return *this;
}

JsonText& JsonText::key(const char* name) {
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    afterKey_ = true;
    return *this;
}

JsonText& JsonText::value(std::int64_t number) {
    separate();
    out_ += QByteArray::number(static_cast<qlonglong>(number));
    return *this;
}

namespace {
// The shortest text that reads back as the same number; JSON has no infinities or NaN.
template <class Number> void appendNumber(QByteArray& out, Number number) {
    if (!std::isfinite(number)) { // not from our files, but JSON has no such numbers
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr - buffer);
}
} // namespace

JsonText& JsonText::value(float number) {
    separate();
    appendNumber(out_, number);
    return *this;
}

JsonText& JsonText::value(double number) {
    separate();
    appendNumber(out_, number);
    return *this;
}

JsonText& JsonText::value(const QString& text) {
    separate();
    out_ += '"';
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
            out_ += escape;
        } else {
            out_ += c;
        }
    }
    out_ += '"';
    return *this;
}

} // namespace traxel::cli
