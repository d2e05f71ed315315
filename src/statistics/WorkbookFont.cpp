#include "statistics/WorkbookFont.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace traxel {

namespace {

// Advance widths in 1/2048 em of Carlito Regular and Bold (scripts/font-widths prints
// them from the font files).
constexpr std::uint16_t regular0020[] = {
    463,  667,  821,  1020, 1038, 1464, 1397, 452,  621,  621,  1020, 1020, 511,  627,  517,  791,
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 548,  548,  1020, 1020, 1020, 949,
    1831, 1185, 1114, 1092, 1260, 1000, 941,  1292, 1276, 516,  653,  1064, 861,  1751, 1322, 1356,
    1058, 1378, 1112, 941,  998,  1314, 1162, 1822, 1063, 998,  959,  628,  791,  628,  1020, 1020,
    596,  981,  1076, 866,  1076, 1019, 625,  964,  1076, 470,  490,  931,  470,  1636, 1076, 1080,
    1076, 1076, 714,  801,  686,  1076, 925,  1464, 887,  927,  809,  644,  943,  644,  1020,
};
constexpr std::uint16_t regular0400[] = {
    1000, 1000, 1279, 880,  1121, 941,  516,  516,  653,  1786, 1795, 1266, 1112, 1314, 1080, 1269,
    1185, 1101, 1114, 880,  1319, 1000, 1640, 970,  1314, 1314, 1112, 1251, 1751, 1276, 1356, 1273,
    1058, 1092, 998,  1080, 1428, 1063, 1308, 1138, 1778, 1822, 1259, 1560, 1088, 1122, 1800, 1137,
    981,  1091, 981,  708,  1143, 1019, 1411, 866,  1107, 1107, 950,  1045, 1385, 1095, 1080, 1066,
    1076, 866,  793,  927,  1278, 887,  1109, 960,  1492, 1534, 1098, 1364, 962,  907,  1478, 971,
    1019, 1019, 1107, 708,  909,  801,  470,  470,  490,  1538, 1576, 1091, 950,  1107, 927,  1075,
};
constexpr std::uint16_t bold0020[] = {
    463,  667,  898,  1020, 1038, 1493, 1443, 478,  638,  638,  1020, 1020, 528,  627,  547,  880,
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 565,  565,  1020, 1020, 1020, 949,
    1840, 1241, 1148, 1084, 1291, 999,  940,  1305, 1292, 546,  678,  1120, 866,  1790, 1349, 1385,
    1090, 1405, 1153, 968,  1014, 1337, 1211, 1856, 1128, 1064, 979,  665,  880,  665,  1020, 1020,
    615,  1011, 1099, 857,  1099, 1031, 648,  971,  1099, 503,  523,  983,  503,  1666, 1099, 1101,
    1099, 1099, 728,  817,  710,  1099, 969,  1526, 941,  970,  814,  704,  973,  704,  1020,
};
constexpr std::uint16_t bold0400[] = {
    999,  999,  1302, 885,  1103, 968,  546,  546,  678,  1834, 1836, 1295, 1153, 1335, 1121, 1287,
    1241, 1138, 1148, 885,  1378, 999,  1705, 987,  1335, 1335, 1153, 1288, 1790, 1292, 1385, 1290,
    1090, 1084, 1014, 1121, 1482, 1128, 1347, 1166, 1837, 1898, 1309, 1635, 1133, 1103, 1871, 1176,
    1011, 1090, 1013, 726,  1192, 1031, 1509, 874,  1140, 1140, 1013, 1077, 1461, 1117, 1101, 1094,
    1099, 857,  798,  970,  1383, 941,  1151, 1000, 1563, 1616, 1143, 1458, 1013, 895,  1542, 1020,
    1031, 1031, 1133, 726,  896,  817,  503,  503,  523,  1590, 1626, 1121, 1013, 1140, 970,  1100,
};

constexpr char16_t latinFirst = 0x20;
constexpr char16_t cyrillicFirst = 0x400;
constexpr double unitsPerEm = 2048;

struct Face {
    std::span<const std::uint16_t> latin;
    std::span<const std::uint16_t> cyrillic;
    std::uint16_t widest;
};

constexpr std::uint16_t widestOf(std::span<const std::uint16_t> a,
                                 std::span<const std::uint16_t> b) {
    std::uint16_t widest = 0;
    for (const std::uint16_t w : a)
        widest = std::max(widest, w);
    for (const std::uint16_t w : b)
        widest = std::max(widest, w);
    return widest;
}

constexpr Face regular{regular0020, regular0400, widestOf(regular0020, regular0400)};
constexpr Face bold{bold0020, bold0400, widestOf(bold0020, bold0400)};

std::uint16_t unitsOf(QChar c, const Face& face) {
    const std::size_t code = c.unicode();
    if (code >= latinFirst && code - latinFirst < face.latin.size())
        return face.latin[code - latinFirst];
    if (code >= cyrillicFirst && code - cyrillicFirst < face.cyrillic.size())
        return face.cyrillic[code - cyrillicFirst];
    return face.widest;
}

// Pixels of the spreadsheet's width unit and of a column's padding, at 96 dots an inch.
constexpr double digitPixels = 7;
constexpr double paddingPixels = 5;
constexpr double pointsPerPixel = 0.75;

} // namespace

double textWidth(QStringView text, double points, bool isBold) {
    const Face& face = isBold ? bold : regular;
    double units = 0;
    for (const QChar c : text)
        units += unitsOf(c, face);
    return units * points / unitsPerEm;
}

int wrappedLineCount(QStringView text, double width, double points, bool isBold) {
    const Face& face = isBold ? bold : regular;
    const double scale = points / unitsPerEm;
    const double space = unitsOf(QChar(u' '), face) * scale;
    int lines = 0;
    for (const QStringView paragraph : text.split(u'\n')) {
        ++lines;
        double used = 0; // of the current line; 0 when it is empty
        for (const QStringView word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const double wordWidth = textWidth(word, points, isBold);
            if (used > 0 && used + space + wordWidth <= width) {
                used += space + wordWidth;
                continue;
            }
            if (used > 0) {
                ++lines;
                used = 0;
            }
            if (wordWidth <= width) {
                used = wordWidth;
                continue;
            }
            // Too wide for any line: broken where the line is full.
            for (const QChar c : word) {
                const double w = unitsOf(c, face) * scale;
                if (used > 0 && used + w > width) {
                    ++lines;
                    used = 0;
                }
                used += w;
            }
        }
    }
    return std::max(lines, 1);
}

double columnPoints(double characters) {
    const double pixels = characters < 1
                              ? std::floor(characters * (digitPixels + paddingPixels) + 0.5)
                              : std::floor(characters * digitPixels + 0.5) + paddingPixels;
    return pixels * pointsPerPixel;
}

double columnCharacters(double points) {
    const double pixels = std::ceil(points / pointsPerPixel);
    return std::max(0.0, (pixels - paddingPixels) / digitPixels);
}

} // namespace traxel
