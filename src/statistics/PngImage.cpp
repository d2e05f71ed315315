#include "statistics/PngImage.h"

#include "common/Errors.h"

#include <zlib.h>

namespace traxel {

namespace {

void putBigEndian(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value >> 24));
    out.append(static_cast<char>((value >> 16) & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void putChunk(QByteArray& out, const char* type, const QByteArray& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    out += typed;
    putBigEndian(
        out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                              static_cast<uInt>(typed.size()))));
}

} // namespace

QByteArray pngBytes(const PaletteImage& image) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    // Four bits a pixel where the palette allows: half the bytes to pack.
    const bool nibbles = image.palette.size() <= 16;
    header.append(nibbles ? char{4} : char{8}); // bit depth
    header.append(char{3});                     // palette colours
    header.append(3, char{0});                  // deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header);
    QByteArray palette;
    for (const std::uint32_t colour : image.palette) {
        palette.append(static_cast<char>(colour >> 16));
        palette.append(static_cast<char>((colour >> 8) & 0xFF));
        palette.append(static_cast<char>(colour & 0xFF));
    }
    putChunk(png, "PLTE", palette);
    // Each row starts with its filter: none, which suits palette indices best.
    QByteArray raw;
    raw.reserve(static_cast<qsizetype>(image.pixels.size()) + image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.append(char{0});
        const std::uint8_t* row =
            image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
        if (!nibbles) {
            raw.append(reinterpret_cast<const char*>(row), image.width);
            continue;
        }
        for (int x = 0; x < image.width; x += 2) {
            const int high = row[x] & 0x0F;
            const int low = x + 1 < image.width ? row[x + 1] & 0x0F : 0;
            raw.append(static_cast<char>((high << 4) | low));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw AppError(QStringLiteral("Не удалось сжать рисунок."));
    packed.resize(static_cast<qsizetype>(size));
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

} // namespace traxel
