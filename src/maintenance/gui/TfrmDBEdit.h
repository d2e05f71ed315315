#pragma once

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace traxel {

class HintRouter;
class Progress;
class Prompts;
class TDataModule1;
class TDBGrid;
class Table;
struct NamesUpdateCounts;
struct TkgMnemFileState;

// The box after an update from a mnemonic file: how many trunk groups came and went.
QString namesUpdateText(const NamesUpdateCounts& counts);

// Edits the names the program shows: exchange names, and per exchange the trunk group
// names and configured trunk counts; brings an exchange's trunk group names in line with
// a mnemonic file.
class TfrmDBEdit : public QDialog {
    Q_OBJECT
public:
    TfrmDBEdit(TDataModule1& dataModule, Prompts& prompts, Progress& progress, HintRouter& hints,
               TkgMnemFileState& tkgMnemFile, QWidget* parent = nullptr);
    ~TfrmDBEdit() override;

    QGroupBox* GroupBox1;
    QLabel* StaticText1;
    QLabel* Label1;
    QComboBox* cbExchName;
    QPushButton* btnDBTkgMnemUpdate;
    TDBGrid* dbgrTkgMnem;
    QGroupBox* grbExchNameEdit;
    TDBGrid* dbgrExchName;
    QPushButton* btnHelp;
    QPushButton* btnClose;

    bool firstActivation = true;
    bool SkipNextPost = false;

public slots:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void cbExchNameChange();
    void dbgrTkgMnemEnter();
    void dbgrExchNameEnter();
    // True when the key is discarded: Ctrl+D (character code 4).
    bool dbgrTkgMnemKeyPress(const QKeyEvent& key);
    bool dbgrExchNameKeyPress(const QKeyEvent& key);
    void btnDBTkgMnemUpdateClick();
    void btnHelpClick();
    void btnCloseClick();
    void FrmDBEditAppEventsHint(const QString& longHint);

    // The handlers of the exchange table this window serves while shown: a name typed
    // is posted at once and the list follows it.
    void dsExchNameDataChange(Table& table);
    void tblExchNameAfterPost(Table& table);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void placeControls();
    // cbExchName from the stored exchange names, its first entry selected and the trunk
    // groups filtered to that exchange.
    void fillExchNames();
    // The MSTID of item `index` of cbExchName; nothing for no item.
    std::optional<QString> listedExchange(int index) const;
    void showTrunkGroupsOf(const QString& mstid);
    void serveExchNameTable(bool on);
    // Shows the trunk group names of the filtered table, every title readable.
    void attachTkgMnemGrid();
    void selectExchange(int index);

    TDataModule1& dm_;
    Prompts& prompts_;
    Progress& progress_;
    HintRouter& hints_;
    TkgMnemFileState& tkgMnemFile_;
    bool shown_ = false;
    QString shownMstid_;               // the exchange whose trunk groups the grid lists
    std::vector<QString> exchangeIds_; // the MSTID of each item of cbExchName
};

} // namespace traxel
