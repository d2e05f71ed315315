#pragma once

#include "common/Progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace traxel {

// The progress window of every long operation: a bar and one line of status text, no
// buttons. It is driven from the user-interface thread while the operation runs.
class TfrmGauge : public QDialog, public Progress {
    Q_OBJECT
public:
    explicit TfrmGauge(QWidget* parent = nullptr);

    void setRange(int maximum) override;
    int range() const override;
    void setPosition(int position) override;
    int position() const override;
    void setStatusText(const QString& text) override;
    QString statusText() const;
    void show() override;
    void close() override;

    QProgressBar* ProgressBar;
    QLabel* Label1;
    QStatusBar* StatusBar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fitScaleToBar();
    int shownValue(int position) const;
    // Lets the window redraw without taking any user input.
    void redraw(bool now);
    QElapsedTimer sinceRedraw_;
    int maximum_ = 100;
    int position_ = 0;
};

} // namespace traxel
