#pragma once

#include "common/Errors.h"
#include "report/Model.h"

#include <QIODevice>

namespace traxel {

class Progress;

constexpr std::uint16_t tkgMnemTableId = 3726;

// The mnemonic file holds no table 3726. Never shown to the user.
class EMnemonicFormatError : public AppError {
public:
    EMnemonicFormatError() : AppError(QStringLiteral("Conversion error! 8-( in Main")) {}
};

// Finds table 3726 of a mnemonic file and appends its entries to `list` in file order,
// driving `progress`. Entries read before a failure stay in `list`.
// Throws EMnemonicFormatError or EReadError.
void ReadTkgMnemTable(QIODevice& stream, M_Tkg_Mnem_List& list, Progress& progress);

} // namespace traxel
