// The maintenance windows show their texts whole in the desktop's font.

#include "intake/TkgMnemLookup.h"
#include "maintenance/MaintenanceFixture.h"
#include "maintenance/gui/DBGrid.h"
#include "maintenance/gui/TfrmDBDelete.h"
#include "maintenance/gui/TfrmDBEdit.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "store/DataModule.h"
#include "support/TextFits.h"
#include "ui/Hints.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

class TextsFit : public MaintenanceFixture {};

TEST_F(TextsFit, DeletionDialog) {
    TfrmDBExplorer explorer(dm(), prompts_);
    TfrmDBDelete dialog(dm(), explorer, prompts_);
    explorer.setDeleteDialog(&dialog);
    dm().tblMeas.open();
    explorer.show();
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(336, 149)); // a line for the output period
    EXPECT_EQ(cutTextsOf(dialog), "");
    dialog.reject();
    explorer.close();
    dm().tblMeas.close();
}

TEST_F(TextsFit, NamesEditor) {
    TkgMnemFileState mnemonicFile;
    HintRouter hints;
    TfrmDBEdit editor(dm(), prompts_, progress_, hints, mnemonicFile);
    editor.show();
    EXPECT_EQ(editor.minimumSize(), QSize(304, 341));
    EXPECT_EQ(cutTextsOf(editor), "");
    editor.resize(editor.minimumSize());
    EXPECT_EQ(cutTextsOf(editor), "");
    // The text under the group's caption and the row below it do not overlap.
    EXPECT_LE(editor.StaticText1->geometry().bottom(), editor.cbExchName->geometry().top());
    EXPECT_GE(editor.StaticText1->geometry().top(), editor.GroupBox1->contentsRect().top());
    editor.close();
}

} // namespace
} // namespace traxel::test
