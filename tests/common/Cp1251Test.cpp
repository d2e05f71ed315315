#include "common/Cp1251.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace traxel {
namespace {

TEST(Cp1251, EveryByteAgreesWithQtsDecoder) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            all.append(static_cast<char>(b));
    QStringDecoder decoder("windows-1251");
    ASSERT_TRUE(decoder.isValid());
    const QString expected = decoder.decode(all);
    EXPECT_EQ(fromCp1251(all), expected);
    EXPECT_EQ(toCp1251(expected), all);
}

TEST(Cp1251, Texts) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("MSK-PUSH-01"), QStringLiteral("MSK-PUSH-01")},
        {QByteArray("\xCC\xD1\xCA-\xC2\xD5"), QStringLiteral("МСК-ВХ")},
        {QByteArray("\xA8\xB8\xB9"), QStringLiteral("Ёё№")},
        {QByteArray("A\0B", 3), QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromCp1251(c.bytes), c.text);
        EXPECT_EQ(toCp1251(c.text), c.bytes);
    }
    // The unassigned code must survive a trip through a stored string field.
    EXPECT_EQ(fromCp1251(QByteArray("\x98")), QString(QChar(0x98)));
    EXPECT_EQ(toCp1251(QString(QChar(0x98))), QByteArray("\x98"));
    EXPECT_EQ(toCp1251(QStringLiteral("日本")), std::nullopt);
    EXPECT_EQ(toCp1251(QString(QChar(0xFFFD))), std::nullopt);
}

} // namespace
} // namespace traxel
