#pragma once

#include "common/Progress.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace traxel::test {

// Records every call a task makes on the progress window.
class RecordingProgress : public Progress {
public:
    struct Event {
        enum Kind { Range, Position, Text, Show, Close } kind;
        int value = 0;
        QString text;
    };

    void setRange(int maximum) override;
    int range() const override { return range_; }
    void setPosition(int position) override;
    int position() const override { return position_; }
    void setStatusText(const QString& text) override;
    void show() override;
    void close() override;

    bool shown() const { return shown_; }
    const QString& statusText() const { return text_; }
    const std::vector<Event>& events() const { return events_; }
    QStringList texts() const;       // every status text set, in order
    std::vector<int> ranges() const; // every range set, in order
    int maxPosition() const;         // the highest position ever set

private:
    int range_ = 100;
    int position_ = 0;
    QString text_;
    bool shown_ = false;
    std::vector<Event> events_;
};

} // namespace traxel::test
