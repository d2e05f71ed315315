#include "ui/Hints.h"

#include <QAction>
#include <QApplication>
#include <QStatusTipEvent>
#include <QWidget>

namespace traxel {

QString shortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QChar(u'|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QChar(u'|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QAction* action, const QString& hint) {
    action->setToolTip(shortHint(hint));
    action->setStatusTip(longHint(hint));
}

void setHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(shortHint(hint));
    widget->setStatusTip(longHint(hint));
}

HintRouter::HintRouter() {
    if (qApp)
        qApp->installEventFilter(this);
}

void HintRouter::setMainHandler(Handler handler) {
    mainHandler_ = std::move(handler);
}

void HintRouter::takePrecedence(const QObject* owner, Handler handler) {
    owner_ = owner;
    handler_ = std::move(handler);
}

void HintRouter::giveBack(const QObject* owner) {
    if (owner_ != owner)
        return;
    owner_ = nullptr;
    handler_ = nullptr;
}

bool HintRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::StatusTip)
        return QObject::eventFilter(watched, event);
    const QString text = static_cast<QStatusTipEvent*>(event)->tip();
    if (handler_)
        handler_(text);
    else if (mainHandler_)
        mainHandler_(text);
    else
        return false;
    return true; // delivered once, to whoever has precedence
}

} // namespace traxel
