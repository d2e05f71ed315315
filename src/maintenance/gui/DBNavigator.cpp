#include "maintenance/gui/DBNavigator.h"

#include "store/Table.h"
#include "ui/Hints.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace traxel {

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto button = [this, layout](QStyle::StandardPixmap picture, const QString& hint,
                                       void (Table::*step)()) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(picture));
        b->setAutoRaise(false);
        b->setFixedSize(25, 25);
        setHint(b, hint);
        connect(b, &QToolButton::clicked, this, [this, step] { moveTable(step); });
        layout->addWidget(b);
        return b;
    };
    nbFirst = button(QStyle::SP_MediaSkipBackward, QStringLiteral("Первая запись"), &Table::first);
    nbPrior =
        button(QStyle::SP_MediaSeekBackward, QStringLiteral("Предыдущая запись"), &Table::prior);
    nbNext = button(QStyle::SP_MediaSeekForward, QStringLiteral("Следующая запись"), &Table::next);
    nbLast = button(QStyle::SP_MediaSkipForward, QStringLiteral("Последняя запись"), &Table::last);
}

void TDBNavigator::moveTable(void (Table::*step)()) {
    if (table_ == nullptr || !table_->active())
        return;
    try {
        (table_->*step)();
    } catch (const std::exception& error) {
        if (onError)
            onError(error);
    }
}

} // namespace traxel
