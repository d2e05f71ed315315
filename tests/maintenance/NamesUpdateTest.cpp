// The update of an exchange's trunk group names from a mnemonic file.

#include "maintenance/NamesUpdate.h"

#include "common/Errors.h"
#include "maintenance/MaintenanceFixture.h"
#include "store/DataModule.h"
#include "support/ReportFixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

class NamesUpdate : public MaintenanceFixture {
protected:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        execRaw(dbPath(), "DELETE FROM TKGMNEM WHERE MSTID='MSK';"
                          "INSERT INTO TKGMNEM VALUES ('MSK',2,'Two',20),('MSK',3,'Three',30),"
                          "('MSK',4,'Four',40)");
    }
    std::vector<std::string> namesOf(const std::string& mstid) {
        return queryRaw(dbPath(), "SELECT TkgID||'|'||TkgMnem||'|'||coalesce(TrunksCfgd,'-') "
                                  "FROM TKGMNEM WHERE MSTID='" +
                                      mstid + "' ORDER BY TkgID");
    }
};

TEST_F(NamesUpdate, AddsWhatTheFileHasDeletesWhatItLacksKeepsTheRest) {
    const M_Tkg_Mnem_List file{
        {1, QStringLiteral("F-One")}, {2, QStringLiteral("F-Two")}, {3, QStringLiteral("F-Three")}};
    const std::vector<std::string> xyz = namesOf("XYZ");
    const NamesUpdateCounts counts =
        UpdateTkgMnemonics(dm(), QStringLiteral("MSK"), file, progress_);
    EXPECT_EQ(counts, (NamesUpdateCounts{1, 1}));
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"1|F-One|-", "2|Two|20", "3|Three|30"}));
    EXPECT_EQ(namesOf("XYZ"), xyz);
    EXPECT_EQ(progress_.texts(),
              (QStringList{QStringLiteral("Добавление мнемоник новых транкгрупп в БД..."),
                           QStringLiteral("Удаление мнемоник старых транкгрупп из БД...")}));
    EXPECT_EQ(progress_.ranges(), (std::vector<int>{3, 4}));
}

TEST_F(NamesUpdate, DeletingTheLastRowsEndsTheWalk) {
    const NamesUpdateCounts counts =
        UpdateTkgMnemonics(dm(), QStringLiteral("MSK"), {{2, QStringLiteral("x")}}, progress_);
    EXPECT_EQ(counts, (NamesUpdateCounts{0, 2}));
    EXPECT_EQ(namesOf("MSK"), (std::vector<std::string>{"2|Two|20"}));
}

// What reading a file gives before anything is changed.
struct FileCase {
    const char* name;
    MnemonicFilePlan plan;
    QByteArray raw; // used instead of the plan when not empty
    int entries;    // -1: no table; -2: a read error
};

MnemonicFilePlan tableOf(int entries, std::uint16_t tableId = 3726) {
    MnemonicTablePlan table;
    table.tableId = tableId;
    for (int i = 0; i < entries; ++i)
        table.entries.push_back(
            {static_cast<std::uint16_t>(i + 1), QStringLiteral("TKG-%1").arg(i + 1), {}});
    MnemonicFilePlan plan;
    plan.tables.push_back(table);
    return plan;
}

MnemonicFilePlan cutShort() {
    MnemonicFilePlan plan = tableOf(10);
    plan.cutOffAt = 2048 + 4 + 18 * 5;
    return plan;
}

MnemonicFilePlan otherTablesOnly() {
    MnemonicFilePlan plan = tableOf(3, 1234);
    plan.tables.push_back(tableOf(2, 77).tables.front());
    return plan;
}

const FileCase fileCases[] = {
    {"ThreeEntries", tableOf(3), {}, 3},
    {"TwoBlocks", tableOf(120), {}, 120},
    {"NoTable3726", otherTablesOnly(), {}, -1},
    {"CutShort", cutShort(), {}, -2},
    {"Empty", {}, QByteArray(1, '\0'), -2},
    {"NotAMnemonicFile", {}, QByteArrayLiteral("just some text, not a file of the exchange"), -2},
};

class NamesFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(NamesFile, IsReadWholeOrNotAtAll) {
    const FileCase& c = GetParam();
    QByteArray bytes = c.raw.isEmpty() ? buildMnemonicFile(c.plan) : c.raw;
    if (c.raw.size() == 1)
        bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RecordingProgress progress;
    if (c.entries == -2) {
        EXPECT_THROW(ReadTkgMnemFileForUpdate(buffer, progress), EReadError);
        return;
    }
    const std::optional<M_Tkg_Mnem_List> names = ReadTkgMnemFileForUpdate(buffer, progress);
    if (c.entries == -1) {
        EXPECT_FALSE(names);
        return;
    }
    ASSERT_TRUE(names);
    ASSERT_EQ(static_cast<int>(names->size()), c.entries);
    EXPECT_EQ(names->back().TkgID, c.entries);
    EXPECT_EQ(names->back().TkgMnem, QStringLiteral("TKG-%1").arg(c.entries));
    EXPECT_EQ(progress.texts().front(), QStringLiteral("Поиск данных о мнемониках транкгрупп..."));
    EXPECT_EQ(progress.ranges().front(), 1);
}

INSTANTIATE_TEST_SUITE_P(All, NamesFile, ::testing::ValuesIn(fileCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace traxel::test
