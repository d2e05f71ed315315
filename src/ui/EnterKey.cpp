#include "ui/EnterKey.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace traxel {

namespace {

bool isEnter(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return enter && modifiers == Qt::NoModifier;
}

// Sees the Enter keys that no control of the window took: a button without auto-default
// passes Enter on, and the dialog alone would press its default button instead.
class EnterKeyFilter : public QObject {
public:
    explicit EnterKeyFilter(QDialog& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress ||
            !isEnter(*static_cast<QKeyEvent*>(event)))
            return false;
        QWidget* focused = window_.focusWidget();
        auto* button = qobject_cast<QAbstractButton*>(focused);
        if (button == nullptr || (qobject_cast<QPushButton*>(button) == nullptr &&
                                  qobject_cast<QToolButton*>(button) == nullptr))
            return false; // the dialog presses its default button
        if (button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }

private:
    QDialog& window_;
};

} // namespace

void installEnterKey(QDialog& window) {
    window.installEventFilter(new EnterKeyFilter(window));
}

} // namespace traxel
