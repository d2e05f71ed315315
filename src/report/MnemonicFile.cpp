#include "report/MnemonicFile.h"

#include "common/Cp1251.h"
#include "common/Progress.h"
#include "report/ReportReader.h"

#include <cstring>

namespace traxel {

namespace {

constexpr qint64 mnemonicBlockSize = 2048;
constexpr qint64 entrySize = 18;
constexpr qint64 nameSize = 16;
// Entries lie between block offsets 4 and 2048; one that would end past that starts the
// next block.
constexpr qint64 entryAreaSize = mnemonicBlockSize - 4;

} // namespace

std::uint16_t ReadTkgMnemDirectorySize(QIODevice& stream) {
    return ReadWord(stream, 10);
}

std::optional<TkgMnemTablePlace> FindTkgMnemTable(QIODevice& stream,
                                                  const std::function<void()>& lookedAt) {
    const std::uint16_t directorySize = ReadTkgMnemDirectorySize(stream);
    for (qint64 j = 0; j < directorySize; ++j) {
        const bool found = ReadWord(stream, 12 + 6 * j) == tkgMnemTableId;
        if (lookedAt)
            lookedAt();
        if (found) {
            TkgMnemTablePlace place;
            place.block = ReadWord(stream, 14 + 6 * j);
            place.entries = ReadWord(stream, 16 + 6 * j);
            return place;
        }
    }
    return std::nullopt;
}

void ReadTkgMnemEntries(QIODevice& stream, const TkgMnemTablePlace& place, M_Tkg_Mnem_List& list,
                        Progress& progress) {
    qint64 n = place.entries;
    progress.setRange(static_cast<int>(n));
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Обрабатывается файл мнемоник транкгрупп..."));

    qint64 start = place.block * mnemonicBlockSize + 4;
    for (qint64 k = 0; k < n; ++k) {
        qint64 at = start + entrySize * k;
        if (at + entrySize > start + entryAreaSize) {
            start += mnemonicBlockSize;
            n -= k;
            k = 0;
            at = start;
        }
        const std::uint16_t id = ReadWord(stream, at);
        char name[nameSize];
        if (stream.read(name, nameSize) != nameSize)
            throw EReadError();
        const void* zero = std::memchr(name, 0, nameSize);
        const qsizetype length = zero ? static_cast<const char*>(zero) - name : nameSize;
        list.push_back({id, fromCp1251(name, length)});
        progress.setPosition(static_cast<int>(k));
    }
}

void ReadTkgMnemTable(QIODevice& stream, M_Tkg_Mnem_List& list, Progress& progress) {
    const std::optional<TkgMnemTablePlace> place = FindTkgMnemTable(stream);
    if (!place)
        throw EMnemonicFormatError();
    ReadTkgMnemEntries(stream, *place, list, progress);
}

} // namespace traxel
