#pragma once

#include "statistics/ExportDelivery.h"
#include "statistics/StatisticsLists.h"

#include <QDialog>
#include <map>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace traxel {

class HintRouter;
class Progress;
class Prompts;
class TDataModule1;

// The tab sheets of the statistics window, in the order they are shown.
enum class StatisticsSheet {
    DbToTable = 0,        // "БД -> Таблица"
    BusyHourEveryDay = 1, // "Определение ЧНН"
    BusyHourBothway = 2,  // "ЧНН для BW TKG"
    Dimensioning = 3,     // "Расчёт СЛ"
};

// The statistics window: the job, a span of its recording periods and, on one of its
// tabs, the trunk groups, parameters and heading of an export, started by the tab's
// Create button. The fourth tab dimensions the trunk groups.
class TfrmSTable : public QDialog {
    Q_OBJECT
public:
    TfrmSTable(TDataModule1& dataModule, Prompts& prompts, Progress& progress, HintRouter& hints,
               WorkbookDestination destination, QWidget* parent = nullptr);
    ~TfrmSTable() override;

    // Group " Задание на измерение".
    QGroupBox* grbMeas;
    QComboBox* cbSeqNbr;
    QLabel* dbtMeasData;
    QLabel* dbtMSTID;
    QLabel* dbtExchName;
    // Group " Обрабатываемый период ".
    QGroupBox* grbPeriod;
    QComboBox* cbDateFrom;
    QComboBox* cbDateTo;

    QTabWidget* pgctrlConvertionOption;
    // "БД -> Таблица".
    QWidget* tabsDbToTable;
    QListWidget* clbDbToTableParamList;
    QPushButton* btnDbToTableAll;
    QPushButton* btnDbToTableReset;
    QComboBox* cbDbToTableTkgList;
    QPlainTextEdit* memDBToTableTblCaption;
    QPushButton* btnDbToTableCreateTable;
    QPushButton* btnDbToTableHelp;
    QPushButton* btnDbToTableClose;
    // "Определение ЧНН".
    QWidget* tabsBHForEveryDay;
    QGroupBox* rgBHForEDAnalParam;
    QGroupBox* rgBHForEDMode;
    QPlainTextEdit* memBHForEDTblCaption;
    QListWidget* clbBHForEDParamList;
    QPushButton* btnBHForEDAllPar;
    QPushButton* btnBHForEDResetPar;
    QListWidget* clbBHForEDTkgList;
    QPushButton* btnBHForEDAllTkg;
    QPushButton* btnBHForEDResetTkg;
    QPushButton* btnBHForED;
    QPushButton* btnBHForEDHelp;
    QPushButton* btnBHForEDClose;
    // "ЧНН для BW TKG".
    QWidget* tabsBHForBothway;
    QGroupBox* rgBHSAnalParam;
    QPlainTextEdit* memBHSTblCaption;
    QListWidget* clbBHSParamList;
    QPushButton* btnBHSAllPar;
    QPushButton* btnBHSResetPar;
    QListWidget* clbBHSTkgList;
    QPushButton* btnBHSAllTkg;
    QPushButton* btnBHSResetTkg;
    QPushButton* btnBHSCreateTable;
    QPushButton* btnBHSHelp;
    QPushButton* btnBHSClose;
    // "Расчёт СЛ": the entries as the graph window lists them, and the targets.
    QWidget* tabsDimensioning;
    QDoubleSpinBox* edtDimGosNormal;   // percent
    QDoubleSpinBox* edtDimGosHigh;     // percent
    QDoubleSpinBox* edtDimSpare;       // percent
    QDoubleSpinBox* edtDimMinCoverage; // percent
    QLabel* lblDimDays;                // the days of the span, and after a run those counted
    QPushButton* btnDimWholeJob;
    QListWidget* clbDimTkgList;
    QPushButton* btnDimAllTkg;
    QPushButton* btnDimResetTkg;
    QPushButton* btnDimCreate;
    QPushButton* btnDimHelp;
    QPushButton* btnDimClose;

    // The entries behind clbBHSTkgList, same order.
    const MTkgList& BwTkgList() const { return BwTkgList_; }
    bool firstActivation() const { return firstActivation_; }
    // The selected item of a radio group: 0 or 1.
    static int itemIndex(const QGroupBox* radioGroup);
    static void setItemIndex(QGroupBox* radioGroup, int index);
    // The ticked positions of a tick list, in list order.
    static std::vector<int> tickedPositions(const QListWidget* list);
    // The help context of the focused control: its tab's, or the window's own.
    int helpContext() const;

    // The request each Create button builds from the controls.
    ExportRequest dbToTableRequest() const;
    ExportRequest bhForEDRequest() const;
    ExportRequest bhsRequest() const;
    ExportRequest dimensioningRequest() const;

public slots:
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void cbSeqNbrChange();
    void pgctrlConvertionOptionChange();
    void btnDbToTableCreateTableClick();
    void btnBHForEDClick();
    void btnBHSCreateTableClick();
    void btnDimCreateClick();
    void btnDimWholeJobClick();
    void spanChange();
    void FrmSTableAppEventsHint(const QString& longHint);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    QWidget* buildDbToTable();
    QWidget* buildBHForEveryDay();
    QWidget* buildBHForBothway();
    QWidget* buildDimensioning();
    void connectHandler(QPushButton* button, void (TfrmSTable::*handler)());
    void connectTicks(QPushButton* all, QPushButton* reset, QListWidget* list);
    // What the export found, in a line (empty for most).
    QString runExport(ExportKind kind, const ExportRequest& request, int trunkGroupCount);
    ExportRequest requestFrom(const QListWidget* trunkGroups, const QListWidget* parameters,
                              const QGroupBox* analysed, const QPlainTextEdit* caption) const;

    TDataModule1& dataModule_;
    Prompts& prompts_;
    Progress& progress_;
    HintRouter& hints_;
    WorkbookDestination destination_;
    bool firstActivation_ = true;
    std::vector<StoredJob> jobs_;
    std::vector<StoredRecordingPeriod> periods_;
    std::vector<TrunkGroupEntry> entries_;
    MTkgList BwTkgList_;
    std::vector<TrunkGroupEntry> dimensioningEntries_; // behind clbDimTkgList
    // The span chosen for each job (its Meas row), kept while the program runs.
    std::map<int, std::pair<int, int>> spans_;
};

} // namespace traxel
