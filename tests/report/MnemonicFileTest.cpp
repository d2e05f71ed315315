#include "report/MnemonicFile.h"

#include "common/Errors.h"
#include "support/RecordingProgress.h"
#include "support/ReportFixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

std::vector<MnemonicEntry> numberedEntries(int count, int firstId = 1) {
    std::vector<MnemonicEntry> entries;
    for (int k = 0; k < count; ++k)
        entries.push_back({static_cast<std::uint16_t>(firstId + k),
                           QStringLiteral("TKG-%1").arg(firstId + k),
                           {}});
    return entries;
}

void read(const QByteArray& bytes, M_Tkg_Mnem_List& list, Progress& progress) {
    QBuffer device;
    device.setData(bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    ReadTkgMnemTable(device, list, progress);
}

TEST(MnemonicFile, TablesOverSeveralBlocks) {
    for (const int count : {0, 1, 113, 114, 226, 250}) {
        SCOPED_TRACE(count);
        const M_Tkg_Mnem_List list = decodeMnemonics(buildMnemonicFile(numberedEntries(count, 40)));
        ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(list[k].TkgID, 40 + k);
            EXPECT_EQ(list[k].TkgMnem, QStringLiteral("TKG-%1").arg(40 + k));
        }
    }
}

TEST(MnemonicFile, EntryPlacesInTheFile) {
    // The 114th entry of a table starting in block 1 lies at offset 4 of block 2; the
    // last 10 bytes of block 1 are not read.
    QByteArray bytes = buildMnemonicFile(numberedEntries(114));
    ASSERT_EQ(bytes.size(), 3 * 2048);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2048 + 4]), 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2048 + 4 + 112 * 18]), 113);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2 * 2048 + 4]), 114);
    bytes.replace(2048 + 2038, 10, QByteArray(10, '\x7F'));
    bytes.replace(2 * 2048, 4, QByteArray(4, '\x7F'));
    const M_Tkg_Mnem_List list = decodeMnemonics(bytes);
    ASSERT_EQ(list.size(), 114u);
    EXPECT_EQ(list[113].TkgID, 114);
    EXPECT_EQ(list[113].TkgMnem, QStringLiteral("TKG-114"));
}

TEST(MnemonicFile, NamesAreCutAtTheFirstZeroByte) {
    const struct {
        QByteArray raw;
        QString name;
    } cases[] = {
        {QByteArray("ABC\0DEF", 7), QStringLiteral("ABC")},
        {QByteArray("AB  "), QStringLiteral("AB  ")},
        {QByteArray("0123456789ABCDEF"), QStringLiteral("0123456789ABCDEF")},
        {QByteArray("\xCC\xD1\xCA-01"), QStringLiteral("МСК-01")},
        {QByteArray("\0XYZ", 4), QString()},
    };
    std::vector<MnemonicEntry> entries;
    for (const auto& c : cases)
        entries.push_back({7, {}, c.raw});
    const M_Tkg_Mnem_List list = decodeMnemonics(buildMnemonicFile(entries));
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t k = 0; k < list.size(); ++k)
        EXPECT_EQ(list[k].TkgMnem, cases[k].name) << k;
}

TEST(MnemonicFile, CyrillicNamesAreWindows1251) {
    const M_Tkg_Mnem_List list = decodeMnemonics(
        buildMnemonicFile(std::vector<MnemonicEntry>{{5, QStringLiteral("Москва-Ёлки №1"), {}}}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].TkgMnem, QStringLiteral("Москва-Ёлки №1"));
}

TEST(MnemonicFile, DirectoryScan) {
    MnemonicFilePlan plan;
    plan.tables.push_back({1000, numberedEntries(3, 900), {}});
    plan.tables.push_back({3726, numberedEntries(2, 10), {}});
    plan.tables.push_back({3726, numberedEntries(5, 20), {}}); // listed twice: the first wins
    const M_Tkg_Mnem_List list = decodeMnemonics(buildMnemonicFile(plan));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].TkgID, 10);
    EXPECT_EQ(list[1].TkgID, 11);

    plan.directoryCount = 1; // the directory says only the first table is listed
    EXPECT_THROW(decodeMnemonics(buildMnemonicFile(plan)), EMnemonicFormatError);
}

TEST(MnemonicFile, WrongFiles) {
    MnemonicFilePlan otherTable;
    otherTable.tables.push_back({3725, numberedEntries(3), {}});
    MnemonicFilePlan empty;
    MnemonicFilePlan cutInDirectory;
    cutInDirectory.tables.push_back({3726, numberedEntries(3), {}});
    cutInDirectory.cutOffAt = 14;
    const struct {
        const char* name;
        QByteArray bytes;
        bool formatError;
    } cases[] = {
        {"no table 3726", buildMnemonicFile(otherTable), true},
        {"empty directory", buildMnemonicFile(empty), true},
        {"shorter than the directory count", QByteArray(11, '\0'), false},
        {"cut inside the directory", buildMnemonicFile(cutInDirectory), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeMnemonics(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EMnemonicFormatError& error) {
            EXPECT_TRUE(c.formatError);
            EXPECT_EQ(error.message(), QStringLiteral("Conversion error! 8-( in Main"));
        } catch (const EReadError& error) {
            EXPECT_FALSE(c.formatError);
            EXPECT_EQ(error.message(), QStringLiteral("Ощибка чтения из файла"));
        }
    }
}

TEST(MnemonicFile, EntriesBeforeAFailureStayAndNewOnesAreAppended) {
    MnemonicFilePlan plan;
    plan.tables.push_back({3726, numberedEntries(10, 1), {}});
    plan.cutOffAt = 2048 + 4 + 18 * 6 + 5; // inside the 7th entry's name
    M_Tkg_Mnem_List list = {{99, QStringLiteral("before")}};
    SilentProgress progress;
    EXPECT_THROW(read(buildMnemonicFile(plan), list, progress), EReadError);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].TkgID, 99);
    EXPECT_EQ(list[6].TkgID, 6);

    plan.tables[0].listedCount = 12; // more than the file holds
    plan.cutOffAt = 2048 + 4 + 18 * 10;
    M_Tkg_Mnem_List counted;
    EXPECT_THROW(read(buildMnemonicFile(plan), counted, progress), EReadError);
    EXPECT_EQ(counted.size(), 10u);
}

TEST(MnemonicFile, DrivesTheProgressWindow) {
    M_Tkg_Mnem_List list;
    RecordingProgress progress;
    read(buildMnemonicFile(numberedEntries(115)), list, progress);
    EXPECT_EQ(progress.ranges(), std::vector<int>{115});
    EXPECT_EQ(progress.texts(),
              QStringList{QStringLiteral("Обрабатывается файл мнемоник транкгрупп...")});
    std::vector<int> positions;
    for (const auto& e : progress.events())
        if (e.kind == RecordingProgress::Event::Position)
            positions.push_back(e.value);
    // Position 0 first, then the entry's place within its block: 0..112, then 0, 1.
    ASSERT_EQ(positions.size(), 116u);
    EXPECT_EQ(positions[0], 0);
    EXPECT_EQ(positions[1], 0);
    EXPECT_EQ(positions[113], 112);
    EXPECT_EQ(positions[114], 0);
    EXPECT_EQ(positions[115], 1);
    EXPECT_FALSE(progress.shown()); // the caller shows the window
}

} // namespace
} // namespace traxel::test
