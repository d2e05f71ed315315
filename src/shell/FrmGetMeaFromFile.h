#pragma once

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace traxel {

class HintRouter;
class M_My_Palette;
class OpenedReport;
class Progress;
class Prompts;
class TDataModule1;

// Offers the report just read: store it in the database or chart it from memory.
class TfrmGetMeaFromFile : public QDialog {
    Q_OBJECT
public:
    TfrmGetMeaFromFile(TDataModule1& dataModule, Prompts& prompts, HintRouter& hints,
                       QWidget* parent = nullptr);
    // The progress window, created after this dialog.
    void setProgress(Progress& progress) { progress_ = &progress; }

    // The graph window showing the report from memory (DBMode false), with the colour
    // counter of the open action; the button "Графики..." is enabled once there is one.
    using ShowGraphs = std::function<void(OpenedReport& report, M_My_Palette& SeriesColourIndex)>;
    void setShowGraphsFromMemory(ShowGraphs showGraphs);

    // Shows the report's full file name (its end when it is long) and offers the report
    // until the user closes the dialog; the dialog holds neither afterwards.
    void showReport(OpenedReport& report, M_My_Palette& SeriesColourIndex);
    // What the dialog offers while it is shown; nothing at any other time.
    const OpenedReport* shownReport() const { return report_; }
    const M_My_Palette* shownColourIndex() const { return seriesColourIndex_; }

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
    Progress* progress_ = nullptr;
    Prompts& prompts_;
    HintRouter& hints_;
    ShowGraphs showGraphs_;
    OpenedReport* report_ = nullptr;
    M_My_Palette* seriesColourIndex_ = nullptr;
    bool firstActivation_ = true;
};

} // namespace traxel
