#pragma once

#include "shell/VersionTexts.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace traxel {

// The About box: our picture, the version and the build time of the program file.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(const VersionTexts& versionTexts, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label5;
    QPushButton* btnOK;

public slots:
    void FormActivate();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const VersionTexts versionTexts_;
};

} // namespace traxel
