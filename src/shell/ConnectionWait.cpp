#include "shell/ConnectionWait.h"

#include <QApplication>
#include <QProgressDialog>

namespace traxel {

namespace {

// Calls of a tenth of a second each before the window shows: a server that answers at
// once shows nothing but the hourglass.
constexpr int callsBeforeTheWindow = 5;

} // namespace

ConnectionWait::ConnectionWait(QWidget* parent) : parent_(parent) {}

ConnectionWait::~ConnectionWait() {
    delete window_.data();
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
}

BusyWaitSetting ConnectionWait::setting() {
    BusyWaitSetting wait;
    wait.connecting = [this] { return keepConnecting(); };
    return wait;
}

bool ConnectionWait::keepConnecting() {
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    if (++calls_ == callsBeforeTheWindow) {
        window_ = new QProgressDialog(QStringLiteral("Подключение к серверу базы данных..."),
                                      QStringLiteral("Отмена"), 0, 0, parent_);
        window_->setWindowTitle(QStringLiteral("Traxel"));
        window_->setWindowModality(Qt::ApplicationModal);
        window_->setMinimumDuration(0);
        window_->show();
    }
    QCoreApplication::processEvents();
    return !(window_ && window_->wasCanceled());
}

} // namespace traxel
