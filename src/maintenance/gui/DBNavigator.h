#pragma once

#include <QWidget>
#include <exception>
#include <functional>

class QToolButton;

namespace traxel {

class Table;

// The four buttons that move in a grid's table: first, prior, next, last.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    // nullptr: the buttons do nothing.
    void setTable(Table* table) { table_ = table; }
    Table* table() const { return table_; }

    QToolButton* nbFirst;
    QToolButton* nbPrior;
    QToolButton* nbNext;
    QToolButton* nbLast;

    std::function<void(const std::exception&)> onError;

private:
    void moveTable(void (Table::*step)());
    Table* table_ = nullptr;
};

} // namespace traxel
