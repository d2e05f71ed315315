#pragma once

#include "common/Errors.h"
#include "report/Model.h"

#include <QIODevice>
#include <functional>
#include <optional>

namespace traxel {

class Progress;

constexpr std::uint16_t tkgMnemTableId = 3726;

// The mnemonic file holds no table 3726. Never shown to the user.
class EMnemonicFormatError : public AppError {
public:
    EMnemonicFormatError() : AppError(QStringLiteral("Conversion error! 8-( in Main")) {}
};

// Where table 3726 lies in a mnemonic file, and how many entries it has.
struct TkgMnemTablePlace {
    qint64 block = 0;
    qint64 entries = 0;
};

// The number of directory entries of a mnemonic file. Throws EReadError.
std::uint16_t ReadTkgMnemDirectorySize(QIODevice& stream);
// Scans the directory for table 3726, calling `lookedAt` after each directory entry read;
// nothing when the directory has no such table. Throws EReadError.
std::optional<TkgMnemTablePlace> FindTkgMnemTable(QIODevice& stream,
                                                  const std::function<void()>& lookedAt = {});
// Appends the table's entries to `list` in file order, with range, text and position of
// `progress`. Throws EReadError; entries read before it stay in `list`.
void ReadTkgMnemEntries(QIODevice& stream, const TkgMnemTablePlace& place, M_Tkg_Mnem_List& list,
                        Progress& progress);

// Finds table 3726 of a mnemonic file and appends its entries to `list` in file order,
// driving `progress`. Entries read before a failure stay in `list`.
// Throws EMnemonicFormatError or EReadError.
void ReadTkgMnemTable(QIODevice& stream, M_Tkg_Mnem_List& list, Progress& progress);

} // namespace traxel
