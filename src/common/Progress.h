#pragma once

#include <QString>

namespace traxel {

// The operations a long task uses on the progress window: range (minimum always 0),
// position, one status text, show and close. The window keeps its values between
// uses; every user sets all three anew before it shows the window.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setRange(int maximum) = 0;
    virtual int range() const = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void show() = 0;
    virtual void close() = 0;

    void step() { setPosition(position() + 1); }
};

// Closes the progress window, its status text cleared, however the work it spans ends:
// normally, by an error or by a return on the way.
class ProgressScope {
public:
    explicit ProgressScope(Progress& progress) : progress_(progress) {}
    ~ProgressScope() {
        try {
            progress_.setStatusText(QString());
            progress_.close();
        } catch (...) { // nothing sensible to do while another error may be on its way
        }
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress& progress_;
};

// Keeps the values and shows nothing: for the command-line tool and tests that do not
// look at progress.
class SilentProgress : public Progress {
public:
    void setRange(int maximum) override { range_ = maximum; }
    int range() const override { return range_; }
    void setPosition(int position) override { position_ = position; }
    int position() const override { return position_; }
    void setStatusText(const QString& text) override { text_ = text; }
    const QString& statusText() const { return text_; }
    void show() override { shown_ = true; }
    void close() override { shown_ = false; }
    bool shown() const { return shown_; }

private:
    int range_ = 100;
    int position_ = 0;
    QString text_;
    bool shown_ = false;
};

} // namespace traxel
