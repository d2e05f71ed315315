#pragma once

#include "maintenance/Deletion.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QGroupBox;
class QButtonGroup;
class QLabel;

namespace traxel {

class Progress;
class Prompts;
class TDataModule1;
class TfrmDBExplorer;

// Deletes stored data relative to the explorer's selection: one output period, the
// recording period or the whole job, after one confirmation.
class TfrmDBDelete : public QDialog {
    Q_OBJECT
public:
    TfrmDBDelete(TDataModule1& dataModule, TfrmDBExplorer& explorer, Prompts& prompts,
                 QWidget* parent = nullptr);
    // The progress window, created after this dialog; deleting waits for it.
    void setProgress(Progress& progress) { progress_ = &progress; }

    QGroupBox* rgDeleteOptions;
    QButtonGroup* rgDeleteOptionsItems;
    QPushButton* btnDelete;
    QPushButton* btnHelp;
    QPushButton* btnCancel;
    // Names the output period the first item deletes, the grid's current row.
    QLabel* lblOutputPeriod;

    // The checked item: the id of a DeletionLevel.
    int itemIndex() const;
    void setItemIndex(int index);
    DeletionLevel chosenLevel() const { return static_cast<DeletionLevel>(itemIndex()); }
    // The confirmation for the chosen level and the explorer's selection.
    QString confirmationText() const;
    // The output period is the grid's current row: an empty grid has none to delete, so
    // that level cannot be chosen and "Удалить" stays off while it is the choice.
    bool hasOutputPeriod() const;

public slots:
    void btnDeleteClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateChoices();

    TDataModule1& dm_;
    TfrmDBExplorer& explorer_;
    Prompts& prompts_;
    Progress* progress_ = nullptr;
};

} // namespace traxel
