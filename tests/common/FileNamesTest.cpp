#include "common/FileNames.h"

#include <gtest/gtest.h>

namespace traxel {
namespace {

// Any bytes come back as they were given; only what is no UTF-8 is escaped when shown.
TEST(FileNames, BytesComeBackAsGivenAndAreShownEscaped) {
    const struct {
        QByteArray bytes;
        const char* shown;
    } cases[] = {
        {"report.mea", "report.mea"},
        {"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.mea", "отчёт.mea"}, // UTF-8 stays text
        {"r\xFF.mea", "r\\xFF.mea"},
        {"\xCF\xD1\xD2.mea", "\\xCF\\xD1\\xD2.mea"}, // Windows-1251 "ПСТ"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},         // an encoded surrogate is no UTF-8
        {"\xC0\xAF", "\\xC0\\xAF"},                  // nor is an overlong "/"
        {"\xE2\x82", "\\xE2\\x82"},                  // a sequence cut short
        {"\xF0\x9F\x93\x88.mea", "\xF0\x9F\x93\x88.mea"},
    };
    for (const auto& c : cases) {
        const QString path = pathFromBytes(c.bytes);
        EXPECT_EQ(bytesOfPath(path), c.bytes) << c.shown;
        EXPECT_EQ(shownPath(path), QString::fromUtf8(c.shown));
    }
}

} // namespace
} // namespace traxel
