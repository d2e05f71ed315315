#include "ui/LatinMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace traxel {

namespace {

// The mnemonic letter of a caption, upper case; none without one ("&&" is an ampersand).
QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

bool usable(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

bool inMenu(QMenu& menu, QChar letter) {
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && action->isEnabled() && mnemonicOf(action->text()) == letter) {
            if (action->menu() != nullptr) {
                menu.setActiveAction(action);
            } else {
                menu.close();
                action->trigger();
            }
            return true;
        }
    }
    return false;
}

bool inWindow(QWidget& window, QChar letter) {
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        if (!usable(bar))
            continue;
        for (QAction* action : bar->actions()) {
            if (!action->isVisible() || !action->isEnabled() ||
                mnemonicOf(action->text()) != letter)
                continue;
            if (action->menu() != nullptr)
                bar->setActiveAction(action);
            else
                action->trigger();
            return true;
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!usable(button) || mnemonicOf(button->text()) != letter)
            continue;
        if (button->focusPolicy() != Qt::NoFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
        return true;
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy == nullptr || !usable(label) || !usable(buddy) ||
            mnemonicOf(label->text()) != letter)
            continue;
        buddy->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    for (QTabBar* tabs : window.findChildren<QTabBar*>()) {
        if (!usable(tabs))
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabEnabled(i) && mnemonicOf(tabs->tabText(i)) == letter) {
                tabs->setCurrentIndex(i);
                return true;
            }
        }
    }
    return false;
}

} // namespace

QChar LatinMnemonics::cyrillicOf(int key) {
    static const struct {
        int key;
        char16_t letter;
    } layout[] = {
        {Qt::Key_Q, u'Й'},         {Qt::Key_W, u'Ц'},           {Qt::Key_E, u'У'},
        {Qt::Key_R, u'К'},         {Qt::Key_T, u'Е'},           {Qt::Key_Y, u'Н'},
        {Qt::Key_U, u'Г'},         {Qt::Key_I, u'Ш'},           {Qt::Key_O, u'Щ'},
        {Qt::Key_P, u'З'},         {Qt::Key_BracketLeft, u'Х'}, {Qt::Key_BracketRight, u'Ъ'},
        {Qt::Key_A, u'Ф'},         {Qt::Key_S, u'Ы'},           {Qt::Key_D, u'В'},
        {Qt::Key_F, u'А'},         {Qt::Key_G, u'П'},           {Qt::Key_H, u'Р'},
        {Qt::Key_J, u'О'},         {Qt::Key_K, u'Л'},           {Qt::Key_L, u'Д'},
        {Qt::Key_Semicolon, u'Ж'}, {Qt::Key_Apostrophe, u'Э'},  {Qt::Key_Z, u'Я'},
        {Qt::Key_X, u'Ч'},         {Qt::Key_C, u'С'},           {Qt::Key_V, u'М'},
        {Qt::Key_B, u'И'},         {Qt::Key_N, u'Т'},           {Qt::Key_M, u'Ь'},
        {Qt::Key_Comma, u'Б'},     {Qt::Key_Period, u'Ю'},      {Qt::Key_QuoteLeft, u'Ё'},
    };
    for (const auto& k : layout)
        if (k.key == key)
            return QChar(k.letter);
    return {};
}

bool LatinMnemonics::trigger(const QKeyEvent& key) {
    const QChar letter = cyrillicOf(key.key());
    if (letter.isNull())
        return false;
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    // In an open menu its items answer to the plain key; elsewhere Alt and the key.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return (mods == Qt::NoModifier || mods == Qt::AltModifier) && inMenu(*menu, letter);
    if (mods != Qt::AltModifier)
        return false;
    QWidget* window = QApplication::activeWindow();
    return window != nullptr && inWindow(*window, letter);
}

bool LatinMnemonics::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the filter once for every widget it is passed on to: the first
    // delivery, to the focus widget or a popup, acts.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        (static_cast<QWidget*>(watched) == QApplication::focusWidget() ||
         static_cast<QWidget*>(watched) == QApplication::activePopupWidget() ||
         QApplication::focusWidget() == nullptr) &&
        trigger(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace traxel
