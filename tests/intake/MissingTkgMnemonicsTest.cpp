// A second report of an exchange that has names stored, bringing trunk groups the names
// lack, with the exchange's mnemonic file beside it: the window offers the missing names,
// traxel-cli adds them with --add-names. Stored names and TrunksCfgd never change.

#include "common/Progress.h"
#include "intake/OpenReport.h"
#include "intake/SaveReport.h"
#include "intake/SaveTestSupport.h"
#include "support/CliRun.h"
#include "support/ReportFixture.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

namespace traxel::test {
namespace {

using Rows = std::vector<std::string>;

// The sample report as job 13, its groups 102 and 301 now 401 and 402: 101 and 201 have
// stored names, 401 and 402 none.
ReportPlan secondReportPlan() {
    ReportPlan plan = sampleReportPlan();
    plan.jobs[0].SeqNbr = 13;
    for (RecPeriodPlan& period : plan.jobs[0].periods)
        for (OutputPeriodPlan& output : period.outputs)
            for (std::vector<TkgEntry>* entries : {&output.og, &output.inc})
                for (TkgEntry& entry : *entries)
                    entry.ObjID = entry.ObjID == 102 ? 401 : entry.ObjID == 301 ? 402 : entry.ObjID;
    return plan;
}

// The exchange's names file as it is now: a new name for 101, which must not replace the
// stored one, and the names of the new groups.
const std::vector<MnemonicEntry> currentNames{{101, QStringLiteral("FILE-101"), {}},
                                              {401, QStringLiteral("NEW-401"), {}},
                                              {402, QStringLiteral("НОВАЯ-402"), {}}};

// The names of exchange MSK after the first report, 101 renamed in the names editor and
// given its circuits.
const Rows storedNames{"101|ИЗМЕНЕНО|7", "102|MSK-PUSH-02|∅", "201|МСК-ВХ-01|∅", "301|MSK-BW-01|∅"};

struct SecondReport {
    SecondReport() {
        QDir(db.folder()).mkdir(QStringLiteral("first"));
        QDir(db.folder()).mkdir(QStringLiteral("second"));
        writeReport(firstReport, sampleReportPlan());
        writeMnemonicFile(db.folder() + QStringLiteral("/first/160.s12"), sampleMnemonics());
        writeReport(secondReport, secondReportPlan());
    }

    // Opens and saves a report as the window's open action and "База данных..." do.
    SaveCounts openAndSave(const QString& reportName) {
        OpenedReport report(reportName);
        TkgMnemFileState state;
        EXPECT_TRUE(OpenReport(report, {db.dm(), progress, prompts, state}).opened());
        return SaveReportAndTell(db.dm(), report.ORJList, report.TkgMnemList, report.fileName(),
                                 progress, prompts);
    }

    void storeFirstAndEditNames() {
        openAndSave(firstReport);
        execRaw(db.path(), "UPDATE TKGMNEM SET TkgMnem='ИЗМЕНЕНО', TrunksCfgd=7 WHERE TkgID=101");
        ASSERT_EQ(names(), storedNames);
    }

    Rows names() {
        return queryRaw(db.path(), "SELECT TkgID, TkgMnem, TrunksCfgd FROM TKGMNEM "
                                   "WHERE MSTID='MSK' ORDER BY TkgID");
    }

    TempDatabase db;
    SilentProgress progress;
    ScriptedPrompts prompts;
    QString firstReport = db.folder() + QStringLiteral("/first/day.mea");
    QString secondReport = db.folder() + QStringLiteral("/second/day.mea");
    QString secondNamesFile = db.folder() + QStringLiteral("/second/160.s12");
};

struct OfferCase {
    const char* name;
    // What lies beside the second report: nothing, or these names.
    std::optional<std::vector<MnemonicEntry>> namesBeside;
    std::optional<MessageAnswer> answer; // nothing: no question may be asked
    QString question;                    // with %1 for the names file
    Rows addedNames;                     // after the stored ones, which never change
    int tkgMnemCount;                    // in the closing box's counts
    QString closingLine;                 // the closing box's last line, %1 the names file
};

class NamesOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(NamesOffer, AddsOnlyTheMissingNamesWhenAccepted) {
    const OfferCase& c = GetParam();
    SecondReport f;
    f.storeFirstAndEditNames();
    if (c.namesBeside)
        writeMnemonicFile(f.secondNamesFile, *c.namesBeside);
    const std::size_t shownBefore = f.prompts.messages().size();
    if (c.answer)
        f.prompts.answerNext(*c.answer);

    const SaveCounts counts = f.openAndSave(f.secondReport);

    EXPECT_TRUE(f.prompts.scriptUsedUp());
    Rows expected = storedNames;
    expected.insert(expected.end(), c.addedNames.begin(), c.addedNames.end());
    EXPECT_EQ(f.names(), expected);
    EXPECT_EQ(counts.tkgMnem, c.tkgMnemCount);

    const std::vector<ScriptedPrompts::Shown>& shown = f.prompts.messages();
    ASSERT_EQ(shown.size(), shownBefore + (c.answer ? 2 : 1));
    if (c.answer) {
        const ScriptedPrompts::Shown& question = shown[shownBefore];
        EXPECT_EQ(question.text, c.question.arg(f.secondNamesFile));
        EXPECT_EQ(question.caption, QStringLiteral("Мнемоники транкгрупп"));
        EXPECT_EQ(question.icon, MessageIcon::Question);
        EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    }
    const ScriptedPrompts::Shown& closing = shown.back();
    EXPECT_EQ(closing.text, QStringLiteral("Информация успешно помещена в базу данных"));
    EXPECT_TRUE(closing.detail.contains(QStringLiteral("TKGMNEM %1").arg(c.tkgMnemCount)))
        << closing.detail.toStdString();
    const QString closingLine = c.closingLine.contains(QStringLiteral("%1"))
                                    ? c.closingLine.arg(f.secondNamesFile)
                                    : c.closingLine;
    EXPECT_TRUE(closing.detail.endsWith(closingLine)) << closing.detail.toStdString();
}

const QString allNamed =
    QStringLiteral("В отчёте 2 транкгрупп без имени. Добавить их имена из файла %1?");
const QString stillUnnamed =
    QStringLiteral("%1 транкгрупп без имени: обновите мнемоники в окне «Разное...»");

INSTANTIATE_TEST_SUITE_P(
    SecondReport, NamesOffer,
    ::testing::Values(
        OfferCase{"Accepted", currentNames, MessageAnswer::Yes, allNamed,
                  Rows{"401|NEW-401|∅", "402|НОВАЯ-402|∅"}, 2,
                  QStringLiteral("Из файла %1 добавлены имена 2 транкгрупп")},
        OfferCase{"Declined", currentNames, MessageAnswer::No, allNamed, Rows{}, 0,
                  stillUnnamed.arg(2)},
        OfferCase{"NoNamesFileBeside", std::nullopt, std::nullopt, QString(), Rows{}, 0,
                  stillUnnamed.arg(2)},
        // A file that names only one of them says so; the other stays unnamed.
        OfferCase{"FileNamesSome",
                  std::vector<MnemonicEntry>{{101, QStringLiteral("FILE-101"), {}},
                                             {402, QStringLiteral("НОВАЯ-402"), {}}},
                  MessageAnswer::Yes,
                  QStringLiteral("В отчёте 2 транкгрупп без имени, в файле %1 есть имена 1 из "
                                 "них. Добавить эти имена?"),
                  Rows{"402|НОВАЯ-402|∅"}, 1,
                  stillUnnamed.arg(1) +
                      QStringLiteral("\nИз файла %1 добавлены имена 1 транкгрупп")},
        // A file that names none of them is not worth a question.
        OfferCase{"FileNamesNone",
                  std::vector<MnemonicEntry>{{101, QStringLiteral("FILE-101"), {}}}, std::nullopt,
                  QString(), Rows{}, 0, stillUnnamed.arg(2)}),
    [](const ::testing::TestParamInfo<OfferCase>& param) { return std::string(param.param.name); });

TEST(NamesOfferFile, AFileBesideThatIsNoMnemonicFileAddsNothingAndSaysSo) {
    SecondReport f;
    f.storeFirstAndEditNames();
    writeFile(f.secondNamesFile, QByteArray(100, '\x01'));

    f.openAndSave(f.secondReport);

    EXPECT_EQ(f.names(), storedNames);
    const QString detail = f.prompts.messages().back().detail;
    EXPECT_TRUE(detail.contains(QStringLiteral("Файл %1 не удалось прочитать как файл мнемоник: "
                                               "имена новых транкгрупп из него не добавлены")
                                    .arg(f.secondNamesFile)))
        << detail.toStdString();
}

// traxel-cli import: without --add-names the second report leaves its new groups
// unnamed as before; with it they get the file's names and the stored ones stay.
TEST(NamesOfferCli, AddNamesAddsOnlyTheMissingNames) {
    SecondReport f;
    f.storeFirstAndEditNames();
    writeMnemonicFile(f.secondNamesFile, currentNames);
    f.db.closeModule();

    const CliText without =
        runCliText({QStringLiteral("import"), QStringLiteral("--db"), f.db.path(), f.secondReport});
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    EXPECT_EQ(f.names(), storedNames);
    EXPECT_TRUE(without.err.contains(
        QStringLiteral("traxel-cli import: предупреждение: у 2 сохранённых транкгрупп станции MSK "
                       "нет имени (имена берутся из файла, только пока у станции их нет; "
                       "добавьте их из 160.s12 рядом с отчётом с --add-names или в редакторе "
                       "имён программы)")))
        << without.err.toStdString();

    const CliText with = runCliText({QStringLiteral("import"), QStringLiteral("--add-names"),
                                     QStringLiteral("--db"), f.db.path(), f.secondReport});
    EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
    Rows expected = storedNames;
    expected.insert(expected.end(), {"401|NEW-401|∅", "402|НОВАЯ-402|∅"});
    EXPECT_EQ(f.names(), expected);
    EXPECT_TRUE(with.out.contains(f.secondReport + QStringLiteral(": added Meas 0, ExchName 0, "
                                                                  "RecPrd 0, Objects 0, OGData 0, "
                                                                  "INCData 0, TKGMNEM 2")))
        << with.out.toStdString();
    EXPECT_FALSE(with.err.contains(QStringLiteral("have no name"))) << with.err.toStdString();
}

} // namespace
} // namespace traxel::test
