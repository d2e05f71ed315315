#pragma once

#include "intake/OpenReport.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace traxel {

class Progress;
class Prompts;
class TDataModule1;

// Offers the report just read: store it in the database or chart it from memory.
class TfrmGetMeaFromFile : public QDialog, public WhatNextDialog {
    Q_OBJECT
public:
    TfrmGetMeaFromFile(TDataModule1& dataModule, Prompts& prompts, QWidget* parent = nullptr);
    // The progress window, created after this dialog.
    void setProgress(Progress* gauge) { gauge_ = gauge; }

    // The graph window showing the report from memory (DBMode false); the button
    // "Графики..." is enabled once there is one.
    void setShowGraphsFromMemory(std::function<void()> showGraphs);

    void showReport(const QString& fileName) override;

    // The tooltip the field with the file name shows: the whole name when it does not fit
    // the field, nothing otherwise.
    QString edtFileNameToolTip() const;
    bool firstActivation() const { return firstActivation_; }

    QGroupBox* GroupBox1;
    QLineEdit* edtFileName;
    QPushButton* btnGraphics;
    QPushButton* btnSaveToDB;
    QPushButton* btnHelp;
    QPushButton* btnClose;

public slots:
    void btnGraphicsClick();
    void btnSaveToDBClick();
    void btnHelpClick();
    void Button1Click();
    void FormActivate();
    void FormClose();
    void FrmGetMeaFromFileAppEventsHint(const QString& longHint);
    // A tooltip is about to show for `widget`; returns true when it was handled here.
    bool FrmGetMeaFromFileAppEventsShowHint(QWidget* widget, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();

    TDataModule1& dataModule_;
    Progress* gauge_ = nullptr;
    Prompts& prompts_;
    std::function<void()> showGraphs_;
    bool firstActivation_ = true;
};

} // namespace traxel
