#include "maintenance/NamesUpdate.h"

#include "common/Progress.h"
#include "report/MnemonicFile.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"

#include <QIODevice>
#include <unordered_set>

namespace traxel {

std::optional<M_Tkg_Mnem_List> ReadTkgMnemFileForUpdate(QIODevice& file, Progress& progress) {
    const std::uint16_t directorySize = ReadTkgMnemDirectorySize(file);
    progress.setRange(directorySize);
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Поиск данных о мнемониках транкгрупп..."));
    progress.show();
    const std::optional<TkgMnemTablePlace> place =
        FindTkgMnemTable(file, [&progress] { progress.step(); });
    if (!place)
        return std::nullopt;
    M_Tkg_Mnem_List names;
    ReadTkgMnemEntries(file, *place, names, progress);
    return names;
}

NamesUpdateCounts UpdateTkgMnemonics(TDataModule1& dataModule, const QString& mstid,
                                     const M_Tkg_Mnem_List& names, Progress& progress) {
    Table& tkgMnem = dataModule.tblTKGMnem;
    tkgMnem.open();
    tkgMnem.setFiltered(true);
    const FilterCondition exchange = FilterCondition::byExchange(mstid);
    if (tkgMnem.filter() != exchange.text())
        tkgMnem.setFilter(exchange);
    NamesUpdateCounts counts;
    WriteTransaction transaction(dataModule.database(), OnError::KeepWritten);

    progress.setRange(static_cast<int>(names.size()));
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Добавление мнемоник новых транкгрупп в БД..."));
    std::unordered_set<int> inFile;
    for (const M_Tkg_Mnem& entry : names) {
        inFile.insert(entry.TkgID);
        if (!tkgMnem.locate({col::MSTID, col::TkgID},
                            {QVariant(mstid), QVariant(int{entry.TkgID})})) {
            tkgMnem.append();
            tkgMnem.setFieldValue(col::MSTID, mstid);
            tkgMnem.setFieldValue(col::TkgID, int{entry.TkgID});
            tkgMnem.setFieldValue(col::TkgMnem, entry.TkgMnem);
            tkgMnem.post();
            ++counts.added;
        }
        progress.step();
    }

    progress.setRange(tkgMnem.recordCount());
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Удаление мнемоник старых транкгрупп из БД..."));
    tkgMnem.first();
    while (!tkgMnem.eof()) {
        progress.step();
        if (inFile.count(tkgMnem.asInteger(col::TkgID)) != 0) {
            tkgMnem.next();
            continue;
        }
        // Deleting the last row makes the one before it current, which was passed already.
        const bool last = tkgMnem.recNo() == tkgMnem.recordCount();
        tkgMnem.deleteRecord();
        ++counts.deleted;
        if (last)
            break;
    }
    transaction.commit();
    tkgMnem.first();
    return counts;
}

} // namespace traxel
