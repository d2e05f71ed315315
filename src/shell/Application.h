#pragma once

#include <QApplication>
#include <functional>

namespace traxel {

class Prompts;

// The program's application object. Every error that escapes an event handler is caught
// here and shown by AppException; the program then goes on with the next event.
class TraxelApplication : public QApplication {
    Q_OBJECT
public:
    TraxelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Applied to every input event before it is delivered; returning true marks the event
    // as handled so that no widget receives it. The graph window's keyboard handling
    // plugs in here.
    using InputHook = std::function<bool(QObject* receiver, QEvent* event)>;
    void setInputHook(InputHook hook) { inputHook_ = std::move(hook); }

    // Where the errors that escape an event handler are shown; while none is set (before
    // the windows exist or after they are gone) they are written to standard error.
    void setErrorPrompts(Prompts* prompts) { errorPrompts_ = prompts; }

private:
    void showError(const std::exception& error);

    InputHook inputHook_;
    Prompts* errorPrompts_ = nullptr;
};

} // namespace traxel
