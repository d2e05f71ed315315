#pragma once

#include <QChar>
#include <QObject>

class QKeyEvent;

namespace traxel {

// The program's mnemonics are Cyrillic ("&Файл"): Alt and the key of "Ф" reach them on the
// Russian layout, but with a Latin layout the same key gives "A", which the toolkit does not
// match. This filter of the application takes an Alt key press that no shortcut took, reads
// the Cyrillic letter of the same key (ЙЦУКЕН over QWERTY) and acts as that mnemonic of the
// active window does: opens the menu of the menu bar, clicks the button, focuses the label's
// buddy, shows the tab; in an open menu a plain key chooses its item so.
class LatinMnemonics : public QObject {
public:
    using QObject::QObject;
    // The Cyrillic letter on the key of a Latin layout (Qt::Key_A gives "Ф"); none for
    // other keys.
    static QChar cyrillicOf(int key);
    // Acts on the mnemonic; true when one was found.
    static bool trigger(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace traxel
