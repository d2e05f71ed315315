#include "ui/FrmGauge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace traxel {

namespace {
// A bar that moves once per record would otherwise spend its time redrawing.
constexpr qint64 redrawIntervalMs = 40;
} // namespace

TfrmGauge::TfrmGauge(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Работаем...."));
    setModal(false);
    setFixedSize(baseWidth, 83);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(18);
    Label1 = new QLabel(
        QStringLiteral("  0%                             50%                           100% "),
        this);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto* scale = new QVBoxLayout;
    scale->setContentsMargins(8, 8, 8, 0);
    scale->setSpacing(2);
    scale->addWidget(ProgressBar);
    scale->addWidget(Label1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(scale);
    layout->addStretch();
    layout->addWidget(StatusBar);
    fitScaleToBar();
    sinceRedraw_.start();
}

void TfrmGauge::fitScaleToBar() {
    // The scale's blanks put "50%" and "100%" under the middle and the end of the bar:
    // take the largest face size at which the text is no wider than the bar.
    const int barWidth = baseWidth - 16;
    QFont scaleFont = Label1->font();
    for (int pixels = 12; pixels >= 6; --pixels) {
        scaleFont.setPixelSize(pixels);
        if (QFontMetrics(scaleFont).horizontalAdvance(Label1->text()) <= barWidth)
            break;
    }
    Label1->setFont(scaleFont);
}

int TfrmGauge::shownValue(int position) const {
    // The bar ignores a value beyond its range; it then shows the nearest end.
    return std::clamp(position, 0, std::max(0, maximum_));
}

QString TfrmGauge::statusText() const {
    return StatusBar->currentMessage();
}

void TfrmGauge::Driver::setRange(int maximum) {
    gauge_.maximum_ = maximum;
    // A bar from 0 to 0 would run the toolkit's busy animation; an empty range shows an
    // empty bar.
    gauge_.ProgressBar->setRange(0, std::max(1, maximum));
    gauge_.ProgressBar->setValue(gauge_.shownValue(gauge_.position_));
    gauge_.redraw(false);
}

void TfrmGauge::Driver::setPosition(int position) {
    if (position == gauge_.position_)
        return;
    gauge_.position_ = position;
    gauge_.ProgressBar->setValue(gauge_.shownValue(position));
    gauge_.redraw(false);
}

void TfrmGauge::Driver::setStatusText(const QString& text) {
    gauge_.StatusBar->showMessage(text);
    gauge_.fitWidthToText(text);
    gauge_.redraw(true);
}

void TfrmGauge::Driver::show() {
    gauge_.stayAboveActiveWindow();
    gauge_.show();
    gauge_.raise();
    gauge_.redraw(true);
    gauge_.repaint();
}

void TfrmGauge::fitWidthToText(const QString& text) {
    // The status bar draws its message from a small indent and cuts what does not fit:
    // the window grows for a long text ("... SEQNBR=100") and returns to its width after.
    constexpr int statusIndent = 16;
    const int needed = StatusBar->fontMetrics().horizontalAdvance(text) + statusIndent;
    const int wanted = std::max(baseWidth, needed);
    if (wanted != width()) {
        setFixedSize(wanted, height());
        fitScaleToBar();
    }
}

QWidget* TfrmGauge::windowBelow() const {
    // The window that started the work: a modal dialog when one is open, else the active
    // window, else the owner.
    for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow(),
                               parentWidget() ? parentWidget()->window() : nullptr})
        if (candidate && candidate != this)
            return candidate;
    return nullptr;
}

void TfrmGauge::stayAboveActiveWindow() {
    // A window manager keeps a window above the one it is transient for; without this the
    // what-next dialog (modal, transient for the main window like this one) covers it
    // during a long save. Only the native window's link changes: the owner stays.
    QWidget* below = windowBelow();
    if (!below)
        return;
    below->winId();
    winId();
    if (windowHandle() && below->windowHandle())
        windowHandle()->setTransientParent(below->windowHandle());
}

QWindow* TfrmGauge::transientParentWindow() const {
    return windowHandle() ? windowHandle()->transientParent() : nullptr;
}

void TfrmGauge::Driver::close() {
    gauge_.hide();
    gauge_.redraw(true);
}

void TfrmGauge::closeEvent(QCloseEvent* event) {
    // No title bar button closes it; only the operation that showed it does.
    event->ignore();
}

void TfrmGauge::redraw(bool now) {
    if (!isVisible())
        return;
    if (!now && sinceRedraw_.elapsed() < redrawIntervalMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceRedraw_.restart();
}

} // namespace traxel
