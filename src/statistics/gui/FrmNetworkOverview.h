#pragma once

#include "statistics/ExportDelivery.h"
#include "statistics/NetworkOverview.h"
#include "store/Catalogue.h"
#include "store/TrunkGroupEntries.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTableView;

namespace traxel {

class OverviewFilterModel;
class OverviewTableModel;
class Progress;
class Prompts;
class TDataModule1;

// What the graph window is to open on: a stored job, a span of its recording periods and
// one trunk group entry (its position as the graph window lists them), with the TCBH band.
struct GraphWindowStart {
    int measIdx = 0;
    int fromPeriod = 0;
    int toPeriod = 0;
    int entry = 0;
};

// "Состояние сети": every trunk group entry and bothway group of a job dimensioned over a
// span, one table row each, by verdict; a filter by verdict, a search by name, the counts
// per verdict; the heat map of the group chosen beside the table. A double click or Enter
// opens the graph window on the row's entry; "Экспорт" writes the dimensioning workbook.
class TfrmNetworkOverview : public QDialog {
    Q_OBJECT
public:
    // `settingsFile`: where the window's size, splitter, sort and filter are kept between
    // runs (an INI file; empty: not kept).
    TfrmNetworkOverview(TDataModule1& dataModule, Prompts& prompts, Progress& progress,
                        WorkbookDestination destination, QString settingsFile,
                        QWidget* parent = nullptr);
    ~TfrmNetworkOverview() override;

    // Opens the graph window; none: the rows open nothing.
    std::function<void(const GraphWindowStart& start)> openGraphWindow;

    QComboBox* cbJob;
    QComboBox* cbDateFrom;
    QComboBox* cbDateTo;
    QDoubleSpinBox* edtGosNormal;   // percent
    QDoubleSpinBox* edtGosHigh;     // percent
    QDoubleSpinBox* edtSpare;       // percent
    QDoubleSpinBox* edtMinCoverage; // percent
    QPushButton* btnCompute;
    QLabel* lblCounts;
    QLabel* lblNote;
    QComboBox* cbVerdict; // "все", then the verdicts in their order
    QLineEdit* edtSearch;
    QTableView* tblGroups;
    QSplitter* splitter;
    QLabel* lblHeatMap;
    QLabel* lblHeatMapTitle;
    QLabel* lblHistory; // the history chart of the group, over the jobs of its exchange
    QPushButton* btnCopy;
    QPushButton* btnExport;
    QPushButton* btnClose;

    const NetworkOverview& overview() const;
    // The request of the choices: the job, the span and the options.
    ExportRequest request() const;
    // The table as the view shows it now (sorted and filtered), tab-separated.
    QString shownTableText() const;
    // The overview row behind a row of the view.
    int overviewRowAt(int viewRow) const;

public slots:
    void FormActivate();
    void cbJobChange();
    void btnComputeClick();
    void btnCopyClick();
    void btnExportClick();
    void tblGroupsActivated(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void showCounts();
    void showHeatMap();
    void restoreSettings();
    void saveSettings() const;

    TDataModule1& dataModule_;
    Prompts& prompts_;
    Progress& progress_;
    WorkbookDestination destination_;
    QString settingsFile_;
    std::vector<StoredJob> jobs_;
    std::vector<StoredRecordingPeriod> periods_;
    std::vector<TrunkGroupEntry> entries_;
    ExportRequest computed_; // what the table shows
    OverviewTableModel* model_;
    OverviewFilterModel* filter_;
    bool firstActivation_ = true;
};

} // namespace traxel
