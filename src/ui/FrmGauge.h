#pragma once

#include "common/Progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWindow;

namespace traxel {

// The progress window of every long operation: a bar and one line of status text, no
// buttons. Operations drive it through progress(), from the user-interface thread while
// they run; the window's own show() and close() keep their toolkit meaning.
class TfrmGauge : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGauge(QWidget* parent = nullptr);

    // Range, position and status text of this window; show makes it visible without
    // modality above the window that started the work (the active modal dialog when
    // there is one) and paints it at once, close hides it. The window widens for a long
    // status text.
    Progress& progress() { return progress_; }
    const Progress& progress() const { return progress_; }
    QString statusText() const;
    // The native window this one is kept above while shown (see Progress::show).
    QWindow* transientParentWindow() const;

    QProgressBar* ProgressBar;
    QLabel* Label1;
    QStatusBar* StatusBar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Driver : public Progress {
    public:
        explicit Driver(TfrmGauge& gauge) : gauge_(gauge) {}
        void setRange(int maximum) override;
        int range() const override { return gauge_.maximum_; }
        void setPosition(int position) override;
        int position() const override { return gauge_.position_; }
        void setStatusText(const QString& text) override;
        void show() override;
        void close() override;

    private:
        TfrmGauge& gauge_;
    };

    static constexpr int baseWidth = 258;

    void fitScaleToBar();
    void fitWidthToText(const QString& text);
    QWidget* windowBelow() const;
    void stayAboveActiveWindow();
    int shownValue(int position) const;
    // Lets the window redraw without taking any user input.
    void redraw(bool now);
    QElapsedTimer sinceRedraw_;
    int maximum_ = 100;
    int position_ = 0;
    Driver progress_{*this};
};

} // namespace traxel
