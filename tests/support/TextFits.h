#pragma once

// Finds the texts a window shows cut off: labels, buttons and drop-down items that need
// more room, in the window's own font, than the window gives them.

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <string>

namespace traxel::test {

// The texts of the visible widgets of `window` that do not fit their widgets.
inline QStringList cutTexts(const QWidget& window) {
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        const int margins = 2 * label->margin();
        const bool fits = label->wordWrap()
                              ? label->height() >= label->heightForWidth(label->width())
                              : label->contentsRect().width() >=
                                    label->fontMetrics().size(0, label->text()).width() + margins;
        if (!fits)
            cut << label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        // A push button's size hint has a least width of its own; its text needs less.
        const int needed = qobject_cast<const QPushButton*>(button)
                               ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                               : button->sizeHint().width();
        if (button->width() < needed)
            cut << button->text();
    }
    for (const QListWidget* list : window.findChildren<QListWidget*>()) {
        if (!list->isVisibleTo(&window))
            continue;
        const int room = list->viewport()->width();
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            const int indicator = (item->flags() & Qt::ItemIsUserCheckable)
                                      ? list->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8
                                      : 0;
            if (list->fontMetrics().horizontalAdvance(item->text()) + indicator + 4 > room)
                cut << item->text();
        }
    }
    for (const QComboBox* box : window.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&window))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const int room =
            box->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                .width();
        for (int i = 0; i < box->count(); ++i)
            if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
                cut << box->itemText(i);
    }
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(&window) || header->orientation() != Qt::Horizontal)
            continue;
        if (header->length() > header->width())
            cut << QStringLiteral("(columns wider than their grid)");
        for (int i = 0; i < header->count(); ++i) {
            const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
            if (!header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i))
                cut << title;
        }
    }
    return cut;
}

// The same, one text after another, to compare with "" in a test.
inline std::string cutTextsOf(const QWidget& window) {
    return cutTexts(window).join(QStringLiteral(" | ")).toStdString();
}

} // namespace traxel::test
