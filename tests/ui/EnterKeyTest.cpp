#include "ui/EnterKey.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace traxel {
namespace {

// A dialog of every kind of control Enter may meet, with a record of the buttons pressed.
class EnterDialog : public QDialog {
public:
    EnterDialog() {
        auto* layout = new QVBoxLayout(this);
        const auto add = [this, layout](QWidget* widget, const char* name) {
            widget->setObjectName(QString::fromLatin1(name));
            layout->addWidget(widget);
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                connect(button, &QAbstractButton::clicked, this,
                        [this, name] { pressed << QString::fromLatin1(name); });
            return widget;
        };
        auto* byDefault = new QPushButton(QStringLiteral("Да"));
        byDefault->setDefault(true);
        add(byDefault, "default");
        auto* other = new QPushButton(QStringLiteral("Справка"));
        other->setAutoDefault(false);
        add(other, "other");
        add(new QPushButton(QStringLiteral("Ещё")), "autoDefault");
        add(new QToolButton, "tool");
        add(new QRadioButton(QStringLiteral("Пункт")), "radio");
        add(new QLineEdit, "edit");
        add(new QPlainTextEdit, "memo");
        installEnterKey(*this);
    }
    QStringList pressed;
};

enum class DefaultButton { Shown, Hidden, Disabled };

TEST(EnterKey, PressesTheFocusedButtonElseTheDefaultOne) {
    const struct {
        const char* focus;
        Qt::Key key;
        const char* pressed; // "" none
        DefaultButton defaultButton = DefaultButton::Shown;
    } cases[] = {
        {"other", Qt::Key_Return, "other"},
        {"other", Qt::Key_Enter, "other"},
        {"default", Qt::Key_Return, "default"},
        {"autoDefault", Qt::Key_Return, "autoDefault"},
        {"tool", Qt::Key_Return, "tool"},
        {"radio", Qt::Key_Return, "default"},
        {"edit", Qt::Key_Return, "default"},
        {"edit", Qt::Key_Return, "", DefaultButton::Hidden},
        {"edit", Qt::Key_Return, "", DefaultButton::Disabled},
        {"memo", Qt::Key_Return, ""}, // a new line
    };
    for (const auto& c : cases) {
        EnterDialog dialog;
        dialog.show();
        auto* byDefault = dialog.findChild<QWidget*>(QStringLiteral("default"));
        byDefault->setVisible(c.defaultButton != DefaultButton::Hidden);
        byDefault->setEnabled(c.defaultButton != DefaultButton::Disabled);
        dialog.findChild<QWidget*>(QString::fromLatin1(c.focus))->setFocus();
        QTest::keyClick(dialog.focusWidget(), c.key,
                        c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        const QStringList expected =
            *c.pressed ? QStringList{QString::fromLatin1(c.pressed)} : QStringList{};
        EXPECT_EQ(dialog.pressed, expected) << c.focus;
    }
}

} // namespace
} // namespace traxel
