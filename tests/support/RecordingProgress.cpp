#include "support/RecordingProgress.h"

#include <algorithm>

namespace traxel::test {

void RecordingProgress::setRange(int maximum) {
    range_ = maximum;
    events_.push_back({Event::Range, maximum, {}});
}

void RecordingProgress::setPosition(int position) {
    position_ = position;
    events_.push_back({Event::Position, position, {}});
}

void RecordingProgress::setStatusText(const QString& text) {
    text_ = text;
    events_.push_back({Event::Text, 0, text});
}

void RecordingProgress::show() {
    shown_ = true;
    events_.push_back({Event::Show, 0, {}});
}

void RecordingProgress::close() {
    shown_ = false;
    events_.push_back({Event::Close, 0, {}});
}

QStringList RecordingProgress::texts() const {
    QStringList out;
    for (const Event& e : events_)
        if (e.kind == Event::Text)
            out << e.text;
    return out;
}

std::vector<int> RecordingProgress::ranges() const {
    std::vector<int> out;
    for (const Event& e : events_)
        if (e.kind == Event::Range)
            out.push_back(e.value);
    return out;
}

int RecordingProgress::maxPosition() const {
    int best = 0;
    for (const Event& e : events_)
        if (e.kind == Event::Position)
            best = std::max(best, e.value);
    return best;
}

} // namespace traxel::test
