#pragma once

#include "report/Model.h"

#include <QString>
#include <optional>

class QIODevice;

namespace traxel {

class Progress;
class TDataModule1;

// Reads the whole trunk group name table of a mnemonic file, before anything is changed:
// the directory scan with range D, "Поиск данных о мнемониках транкгрупп..." and one step
// per directory entry looked at, then the entries. Nothing when the file has no table
// 3726; EReadError when the directory or the table runs past the end of the file.
std::optional<M_Tkg_Mnem_List> ReadTkgMnemFileForUpdate(QIODevice& file, Progress& progress);

struct NamesUpdateCounts {
    int added = 0;
    int deleted = 0;
    friend bool operator==(const NamesUpdateCounts&, const NamesUpdateCounts&) = default;
};

// Brings the trunk group names of exchange `mstid` in line with `names`: appends the ids
// the table lacks with the file's name, deletes the rows whose id the file lacks, and
// keeps the stored name and TrunksCfgd of every other row. Rows of other exchanges are
// never touched. Leaves tblTKGMnem open and filtered to the exchange, on its first row.
NamesUpdateCounts UpdateTkgMnemonics(TDataModule1& dataModule, const QString& mstid,
                                     const M_Tkg_Mnem_List& names, Progress& progress);

} // namespace traxel
