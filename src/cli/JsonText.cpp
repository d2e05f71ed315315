#include "cli/JsonText.h"

#include "cli/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace traxel::cli {

namespace {
// What is handed to the stream or sink at a time, once a value ends beyond it.
constexpr std::size_t piece = 1 << 18;
} // namespace

JsonText::JsonText(std::FILE* stream)
    : sink_([stream](std::string_view text) { writeStream(stream, text.data(), text.size()); }) {}

void JsonText::grow(std::size_t count) {
    // Written in pieces, the text needs room for a piece and the value that ends it: made
    // at once, not doubled up to it (which held the old room and the new one together).
    const std::size_t least = sink_ ? 2 * piece : 4096;
    out_.resize(std::max({out_.size() * 2, used_ + count, least}));
}

void JsonText::put(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
}

void JsonText::written() {
    if (!sink_ || used_ < piece)
        return;
    sink_(std::string_view(out_.data(), used_));
    used_ = 0;
}

void JsonText::finish() {
    if (!sink_)
        return;
    put('\n');
    sink_(std::string_view(out_.data(), used_));
    used_ = 0;
}

JsonText& JsonText::beginObject() {
    separate();
    put('{');
    needComma_.push_back(false);
    return *this;
}

JsonText& JsonText::endObject() {
    put('}');
    needComma_.pop_back();
    written();
    return *this;
}

JsonText& JsonText::beginArray() {
    separate();
    put('[');
    needComma_.push_back(false);
    return *this;
}

JsonText& JsonText::endArray() {
    put(']');
    needComma_.pop_back();
    written();
    return *this;
}

JsonText& JsonText::key(std::string_view name) {
    separate();
    char* at = room(name.size() + 4);
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    used_ += name.size() + 3;
    afterKey_ = true;
    return *this;
}

JsonText& JsonText::value(std::int64_t number) {
    separate();
    constexpr std::size_t most = 24;
    char* at = room(most);
    used_ += static_cast<std::size_t>(std::to_chars(at, at + most, number).ptr - at);
    return *this;
}

namespace {
// The shortest text that reads back as the same number; JSON has no infinities or NaN.
template <class Number> char* writeNumber(char* at, Number number) {
    if (!std::isfinite(number)) { // not from our files, but JSON has no such numbers
        std::memcpy(at, "null", 4);
        return at + 4;
    }
    return std::to_chars(at, at + floatTextSize, number).ptr;
}
} // namespace

char* writeJsonFloat(char* at, float number) {
    return writeNumber(at, number);
}

JsonText& JsonText::value(float number) {
    separate();
    char* at = room(floatTextSize);
    used_ += static_cast<std::size_t>(writeNumber(at, number) - at);
    return *this;
}

JsonText& JsonText::value(double number) {
    separate();
    char* at = room(floatTextSize);
    used_ += static_cast<std::size_t>(writeNumber(at, number) - at);
    return *this;
}

JsonText& JsonText::rawValue(std::string_view json) {
    separate();
    put(json);
    written();
    return *this;
}

JsonText& JsonText::plainValue(std::string_view text) {
    separate();
    char* at = room(text.size() + 2);
    *at = '"';
    std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = '"';
    used_ += text.size() + 2;
    return *this;
}

JsonText& JsonText::value(const QString& text) {
    separate();
    put('"');
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            put('\\');
            put(c);
        } else if (byte < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
            put(std::string_view(escape, sizeof escape));
        } else {
            put(c);
        }
    }
    put('"');
    return *this;
}

} // namespace traxel::cli
