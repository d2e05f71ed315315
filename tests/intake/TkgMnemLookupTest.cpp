#include "intake/TkgMnemLookup.h"

#include "intake/SaveReport.h"
#include "intake/SaveTestSupport.h"
#include "support/RecordingProgress.h"
#include "support/ReportFixture.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

using Rows = std::vector<std::string>;

const QString cannotOpenCaption = QStringLiteral("Маленькие проблемы однако...");
const QString wrongFileCaption = QStringLiteral("Проблемы уже чуть побольше...");

QString cannotOpenText(const QString& folder) {
    return QStringLiteral("Невозможно открыть файл ") + folder +
           QStringLiteral("/160.s12,  содержащий мнемоники транкгрупп. Если Вы не укажете, где "
                          "лежит  этот файл, то в списке транкгрупп будут не мнемоники, а лишь "
                          "идентификаторы! Желаете указать, какой файл мнемоник следует "
                          "использовать?");
}

std::vector<MnemonicEntry> numberedNames(int count, const char* prefix) {
    std::vector<MnemonicEntry> entries;
    for (int i = 1; i <= count; ++i)
        entries.push_back(
            {static_cast<std::uint16_t>(i), QLatin1String(prefix) + QString::number(i), {}});
    return entries;
}

using Names = std::vector<std::pair<int, QString>>;

Names pairs(const M_Tkg_Mnem_List& list) {
    Names out;
    for (const M_Tkg_Mnem& e : list)
        out.emplace_back(e.TkgID, e.TkgMnem);
    return out;
}

Names pairs(const std::vector<MnemonicEntry>& entries) {
    Names out;
    for (const MnemonicEntry& e : entries)
        out.emplace_back(e.id, e.name);
    return out;
}

// A database and a report folder; the report file itself is never read by the lookup.
struct LookupFixture {
    TempDatabase db;
    QString folder = db.folder();
    QString reportName = folder + QStringLiteral("/r.mea");
    M_Tkg_Mnem_List list;
    TkgMnemFileState state;
    RecordingProgress progress;
    ScriptedPrompts prompts;

    void lookUp(const QString& mstid = QStringLiteral("MSK")) {
        LookUpTkgMnemonics(db.dm(), mstid, reportName, list, state, progress, prompts);
        EXPECT_FALSE(db.dm().tblTKGMnem.active());
        EXPECT_FALSE(db.dm().tblTKGMnem.filtered());
        EXPECT_TRUE(prompts.scriptUsedUp());
    }
    QString file(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }
};

void storeNames(TempDatabase& db, const QString& mstid, const M_Tkg_Mnem_List& names) {
    M_ORJ_List model;
    ModelBuilder(model).job(1, day(1), mstid).period(day(1), hm(8), hm(9)).og(1, 8, 1);
    SilentProgress progress;
    SaveReportToDatabase(db.dm(), model, names, progress);
}

TEST(TkgMnemLookup, NamesInTheDatabaseWinAndTheFileIsNotOpened) {
    LookupFixture f;
    storeNames(f.db, QStringLiteral("MSK"), {{5, QStringLiteral("E")}, {3, QStringLiteral("C")}});
    // No 160.s12 beside the report, and the script answers no question.

    f.lookUp();

    EXPECT_EQ(pairs(f.list), (Names{{3, QStringLiteral("C")}, {5, QStringLiteral("E")}}));
    EXPECT_TRUE(f.prompts.messages().empty());
    EXPECT_EQ(f.progress.texts(),
              (QStringList{QStringLiteral("Поиск данных о мнемониках транкгрупп..."),
                           QStringLiteral("Считывание мнемоник транкгруп из БД...")}));
    EXPECT_EQ(f.progress.ranges(), std::vector<int>{2});
    EXPECT_EQ(f.progress.maxPosition(), 2);
}

TEST(TkgMnemLookup, NamesOfAnotherExchangeDoNotCount) {
    LookupFixture f;
    storeNames(f.db, QStringLiteral("XYZ"), {{1, QStringLiteral("Other")}});
    writeMnemonicFile(f.file("160.s12"), sampleMnemonics());

    f.lookUp();

    EXPECT_EQ(pairs(f.list), pairs(sampleMnemonics()));
    EXPECT_EQ(f.state.TkgMnemDir, f.folder);
    EXPECT_EQ(f.state.TkgMnemFileName, f.file("160.s12"));
    EXPECT_EQ(f.progress.texts().value(1),
              QStringLiteral("Обрабатывается файл мнемоник транкгрупп..."));
}

TEST(TkgMnemLookup, ReadsATableSpreadOverThreeBlocks) {
    LookupFixture f;
    const std::vector<MnemonicEntry> names = numberedNames(250, "TG-");
    writeMnemonicFile(f.file("160.s12"), names);

    f.lookUp();

    EXPECT_EQ(pairs(f.list), pairs(names));
    EXPECT_TRUE(f.prompts.messages().empty());
}

TEST(TkgMnemLookup, FindsTheFileBesideTheReportWhateverTheCaseOfItsName) {
    LookupFixture f;
    writeMnemonicFile(f.file("160.S12"), sampleMnemonics());

    f.lookUp();

    EXPECT_EQ(pairs(f.list), pairs(sampleMnemonics()));
    EXPECT_EQ(f.state.TkgMnemFileName, f.file("160.S12"));
    EXPECT_TRUE(f.prompts.messages().empty());
}

TEST(TkgMnemLookup, HalfReadFileThenAGoodOneKeepsBothAndTheFirstNameWinsWhenSaved) {
    LookupFixture f;
    const std::vector<MnemonicEntry> oldNames = numberedNames(250, "OLD-");
    const std::vector<MnemonicEntry> newNames = numberedNames(250, "NEW-");
    // Cut the file after 113 + 10 entries and 5 bytes of the next one.
    const QByteArray whole = buildMnemonicFile(oldNames);
    const int tableBlock =
        static_cast<unsigned char>(whole[14]) | static_cast<unsigned char>(whole[15]) << 8;
    MnemonicFilePlan cut{{{3726, oldNames, {}}}, {}, {}};
    cut.cutOffAt = (tableBlock + 1) * 2048 + 4 + 10 * 18 + 5;
    writeMnemonicFile(f.file("160.s12"), cut);
    writeMnemonicFile(f.file("good.s12"), newNames);
    f.prompts.answerNext(MessageAnswer::Yes);
    f.prompts.chooseFileNext(f.file("good.s12"));

    f.lookUp();

    ASSERT_EQ(f.prompts.messages().size(), 1u);
    const ScriptedPrompts::Shown& question = f.prompts.messages()[0];
    EXPECT_EQ(question.caption, wrongFileCaption);
    EXPECT_EQ(question.text,
              QStringLiteral("Неправильный файл какой-то.  Не могу его понять... 8-( Так "
                             "что - мнемоник не увидите, будут одни идентификаторы. "
                             "Может выберем другой файл?"));
    EXPECT_EQ(question.icon, MessageIcon::Exclamation);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(f.state.TkgMnemFileName, f.file("good.s12"));
    ASSERT_EQ(f.list.size(), 123u + 250u);
    EXPECT_EQ(FindTkgMnem(f.list, 5), QStringLiteral("OLD-5"));
    EXPECT_EQ(FindTkgMnem(f.list, 200), QStringLiteral("NEW-200"));

    storeNames(f.db, QStringLiteral("MSK"), f.list);
    EXPECT_EQ(queryRaw(f.db.path(), "SELECT COUNT(*) FROM TKGMNEM"), Rows{"250"});
    EXPECT_EQ(queryRaw(f.db.path(), "SELECT TkgMnem FROM TKGMNEM WHERE TkgID IN (1, 123, 124, 250) "
                                    "ORDER BY TkgID"),
              (Rows{"OLD-1", "OLD-123", "NEW-124", "NEW-250"}));
}

TEST(TkgMnemLookup, MissingFileYesThenCancelAsksNothingMore) {
    LookupFixture f;
    f.prompts.answerNext(MessageAnswer::Yes);
    f.prompts.chooseFileNext(QString()); // cancel

    f.lookUp();

    ASSERT_EQ(f.prompts.messages().size(), 1u);
    const ScriptedPrompts::Shown& question = f.prompts.messages()[0];
    EXPECT_EQ(question.text, cannotOpenText(f.folder));
    EXPECT_EQ(question.caption, cannotOpenCaption);
    EXPECT_EQ(question.icon, MessageIcon::Exclamation);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    ASSERT_EQ(f.prompts.fileRequests().size(), 1u);
    const OpenFileRequest& dialog = f.prompts.fileRequests()[0];
    EXPECT_EQ(dialog.title, QStringLiteral("Выбор файла с данными о мнемониках транкгрупп"));
    EXPECT_EQ(dialog.fileName, QStringLiteral("160.s12"));
    EXPECT_EQ(dialog.initialDir, f.folder);
    EXPECT_EQ(dialog.filter, QStringLiteral("Files from S-12 (*.s12)|*.s12|All files (*.*)|*.*"));
    EXPECT_EQ(dialog.defaultExtension, QStringLiteral("s12"));
    EXPECT_TRUE(f.list.empty());
}

TEST(TkgMnemLookup, AReportAtTheTopFolderNamesItsFileOnce) {
    EXPECT_EQ(tkgMnemCannotOpenText(QStringLiteral("/")), cannotOpenText(QString()));
}

TEST(TkgMnemLookup, EachFailedAttemptAsksItsQuestionUntilTheUserGivesUp) {
    struct Case {
        const char* name;
        std::function<void(const LookupFixture&)> makeFiles;
        std::vector<MessageAnswer> answers;
        QStringList chosen; // file names in the report folder, chosen one by one
        QStringList captions;
        std::size_t names;
    };
    const auto noTable = [](const LookupFixture& f) {
        writeMnemonicFile(f.file("160.s12"),
                          MnemonicFilePlan{{{3725, numberedNames(3, "X"), {}}}, {}, {}});
    };
    const std::vector<Case> cases = {
        {"missing file, No",
         [](const LookupFixture&) {},
         {MessageAnswer::No},
         {},
         {cannotOpenCaption},
         0},
        {"missing file, another missing file, No",
         [](const LookupFixture&) {},
         {MessageAnswer::Yes, MessageAnswer::No},
         {QStringLiteral("elsewhere.s12")},
         {cannotOpenCaption, cannotOpenCaption},
         0},
        {"no table 3726", noTable, {MessageAnswer::No}, {}, {wrongFileCaption}, 0},
        {"empty directory",
         [](const LookupFixture& f) { writeMnemonicFile(f.file("160.s12"), MnemonicFilePlan{}); },
         {MessageAnswer::No},
         {},
         {wrongFileCaption},
         0},
        {"no table 3726, then a folder chosen, then a good file",
         [&](const LookupFixture& f) {
             noTable(f);
             QDir(f.folder).mkdir(QStringLiteral("sub.s12"));
             writeMnemonicFile(f.file("good.s12"), numberedNames(4, "G"));
         },
         {MessageAnswer::Yes, MessageAnswer::Yes},
         {QStringLiteral("sub.s12"), QStringLiteral("good.s12")},
         {wrongFileCaption, cannotOpenCaption},
         4},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        LookupFixture f;
        tc.makeFiles(f);
        for (MessageAnswer answer : tc.answers)
            f.prompts.answerNext(answer);
        for (const QString& name : tc.chosen)
            f.prompts.chooseFileNext(f.folder + QLatin1Char('/') + name);

        f.lookUp();

        QStringList captions;
        for (const ScriptedPrompts::Shown& shown : f.prompts.messages()) {
            captions << shown.caption;
            // The first question always names the default file, whichever was chosen.
            if (shown.caption == cannotOpenCaption) {
                EXPECT_EQ(shown.text, cannotOpenText(f.folder));
            }
        }
        EXPECT_EQ(captions, tc.captions);
        EXPECT_EQ(f.list.size(), tc.names);
    }
}

} // namespace
} // namespace traxel::test
