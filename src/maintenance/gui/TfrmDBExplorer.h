#pragma once

#include "store/Catalogue.h"
#include "store/TrunkGroupEntries.h"
#include "ui/EdgeAnchors.h"

#include <QDialog>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStringListModel;

namespace traxel {

class Prompts;
class TDataModule1;
class TDBGrid;
class TDBNavigator;
class Table;
class TfrmDBDelete;
struct DeletionOutcome;

// "Запись k из n": k the position of record `recNo` counted from `firstRecNo`; "Нет записей"
// when the grid shows no row.
QString explorerStatusText(int recNo, int firstRecNo, int rowCount);
// What a deletion took, for the explorer's status line: the output period, the recording
// period or the job, the highest level `reached` deleted.
struct DeletedPlace {
    StoredJob job;
    StoredRecordingPeriod period;
    std::optional<std::pair<TDateTime, TDateTime>> outputPeriod; // start and end
};
QString deletedText(int reached, const DeletedPlace& place);
// "15.03.2003 c 8:00:00 по 20:00:00" (a Latin c).
QString recPrdItemText(double recDate, double startRecTime, double endRecTime);
// The name, or the id when the trunk group has none, then " (OG)" or " (INC)".
QString tkgItemText(const TrunkGroupEntry& entry);

// Browses what is stored: one job, one of its trunk groups and one of its recording
// periods, with that trunk group's output periods of that recording period in a grid.
// The deletion dialog is opened from here.
class TfrmDBExplorer : public QDialog {
    Q_OBJECT
public:
    TfrmDBExplorer(TDataModule1& dataModule, Prompts& prompts, QWidget* parent = nullptr);
    ~TfrmDBExplorer() override;
    // The deletion dialog, created after this window.
    void setDeleteDialog(TfrmDBDelete* dialog) { frmDBDelete_ = dialog; }

    QGroupBox* GroupBox1;
    QComboBox* cbSeqNbr;
    QLabel* dbtMeasData;
    QLabel* dbtMSTID;
    QLabel* dbtExchName;
    QComboBox* cbTKGMnem;
    QComboBox* cbRecPrd;
    TDBGrid* DBGrid1;
    TDBNavigator* DBNavigator1;
    QLabel* lblStatus;
    QLabel* lblDeleted; // what the last deletion took
    QPushButton* btnDelete;
    QPushButton* btnHelp;
    QPushButton* btnClose;

    // The record number of the first row of the current selection, per data table.
    int OGFirstRecNo = 0;
    int INCFirstRecNo = 0;

    // The selected job and recording period; nullptr when there is none.
    const StoredJob* selectedJob() const;
    const StoredRecordingPeriod* selectedPeriod() const;
    // The entry of the selected trunk group; nullptr when the job has none.
    const TrunkGroupEntry* selectedEntry() const;
    // The start of the output period the data grid is on; nothing when it shows none.
    std::optional<TDateTime> selectedOutputStart() const;
    // The data table of the selected trunk group's direction.
    Table& shownTable();
    bool hasSelection() const;
    const std::vector<TrunkGroupEntry>& entries() const { return entries_; }

    // The output period the grid is on, start and end; nothing when it shows none.
    std::optional<std::pair<TDateTime, TDateTime>> selectedOutputPeriod() const;
    // Called before a deletion: the place it starts from.
    void beforeDeletion();
    // The view refresh after a deletion at the level it reached: the lists rebuilt, the
    // same place again or the nearest one left, and what was deleted told below the grid.
    void afterDeletion(const DeletionOutcome& outcome);
    // Shows `table` in the grid and the navigator, with the titles of this run.
    void attachGrid(Table& table);

public slots:
    void FormShow();
    void FormClose();
    void FormActivate();
    void FormDeactivate();
    void cbSeqNbrChange();
    void cbTKGMnemChange();
    void cbRecPrdChange();
    void btnDeleteClick();
    void btnCloseClick();
    void btnHelpClick();
    // Keeps an action's execution from the other handlers of application events while
    // this window has precedence; the action itself still runs.
    bool FrmDBExplAppEventsActionExecute(QAction* action);
    // The refresh of the data view for the selected trunk group and recording period.
    void ShowSelection();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    void fillSeqNbr();
    void fillRecPrd();
    // Rebuilds the trunk group list and selects `keep` (ObjIdx and direction) when it
    // is still there, else item 0.
    void fillTkgMnem(const TrunkGroupEntry* keep = nullptr);
    void selectJob(int index);
    void selectTkg(int index);
    void selectRecPrd(int index);
    void showJobTexts();
    void statusFor(Table& table, int firstRecNo);
    void useIncomingTitles();
    void connectHandler(QComboBox* box, void (TfrmDBExplorer::*handler)());
    // Wide enough for the grid's columns, as far as the screen allows.
    void fitColumns();

    // Where a deletion started: the lists' positions, the grid's row and what it named.
    struct Place {
        int job = 0, period = 0, row = 0;
        DeletedPlace deleted;
    };

    TDataModule1& dm_;
    Prompts& prompts_;
    TfrmDBDelete* frmDBDelete_ = nullptr;
    std::vector<StoredJob> jobs_;                // the items of cbSeqNbr
    std::vector<StoredRecordingPeriod> periods_; // the items of cbRecPrd
    std::vector<TrunkGroupEntry> entries_;
    bool shown_ = false;
    bool statusFollows_ = true;            // the status hooks write lblStatus while shown
    QStringListModel* tkgItems_ = nullptr; // the items of cbTKGMnem
    bool incomingTitles_ = false;          // once shown, for the rest of the run
    bool appEventsPrecedence_ = false;
    Place place_;
    EdgeAnchors anchors_;
};

} // namespace traxel
