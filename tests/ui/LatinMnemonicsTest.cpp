#include "ui/LatinMnemonics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace traxel {
namespace {

// Cyrillic mnemonics reached with the keys of a Latin layout: Alt and the key on which the
// letter lies on the Russian one.
TEST(LatinMnemonicsTest, AltAndTheLatinKeyOfTheLetterActAsTheMnemonic) {
    LatinMnemonics filter;
    qApp->installEventFilter(&filter);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&Файл"));
    int opened = 0;
    QObject::connect(file->addAction(QStringLiteral("&Открыть")), &QAction::triggered,
                     [&] { ++opened; });
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    auto* yes = new QPushButton(QStringLiteral("&Да"));
    int clicked = 0;
    QObject::connect(yes, &QPushButton::clicked, [&] { ++clicked; });
    auto* nameLabel = new QLabel(QStringLiteral("&Имя:"));
    auto* name = new QLineEdit;
    nameLabel->setBuddy(name);
    auto* other = new QLineEdit;
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("&Первая"));
    tabs->addTab(new QWidget, QStringLiteral("&Вторая"));
    for (QWidget* w : std::initializer_list<QWidget*>{yes, nameLabel, name, other, tabs})
        layout->addWidget(w);
    window.setCentralWidget(client);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto press = [](int key, Qt::KeyboardModifiers mods) {
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                        : QApplication::focusWidget();
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to != nullptr ? to : qApp->activeWindow(), &e);
    };
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        std::function<bool()> done;
    } const cases[] = {
        {"a button", Qt::Key_L, Qt::AltModifier, [&] { return clicked == 1; }},
        {"a label's buddy", Qt::Key_B, Qt::AltModifier, [&] { return name->hasFocus(); }},
        {"a tab", Qt::Key_D, Qt::AltModifier, [&] { return tabs->currentIndex() == 1; }},
        {"a menu of the bar", Qt::Key_A, Qt::AltModifier,
         [&] { return QApplication::activePopupWidget() == file; }},
        {"an item of the open menu, by its letter alone", Qt::Key_J, Qt::NoModifier,
         [&] { return opened == 1 && QApplication::activePopupWidget() == nullptr; }},
        {"no control of that letter", Qt::Key_Q, Qt::AltModifier,
         [&] { return clicked == 1 && opened == 1 && other->hasFocus(); }},
        {"with Ctrl too: no mnemonic", Qt::Key_L, Qt::AltModifier | Qt::ControlModifier,
         [&] { return clicked == 1 && other->hasFocus(); }},
        {"without Alt: typed", Qt::Key_L, Qt::NoModifier,
         [&] { return clicked == 1 && other->hasFocus(); }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        if (!QApplication::activePopupWidget())
            other->setFocus();
        press(t.key, t.mods);
        // A click is animated: it comes a moment later.
        for (int wait = 0; wait < 50 && !t.done(); ++wait)
            QTest::qWait(10);
        EXPECT_TRUE(t.done());
    }
    qApp->removeEventFilter(&filter);
}

} // namespace
} // namespace traxel
