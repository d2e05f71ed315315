#pragma once

#include <QApplication>
#include <exception>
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

private:
    InputHook inputHook_;
};

// Where AppException shows its box: the program's prompts, set at start-up.
void setAppExceptionPrompts(Prompts* prompts);

// Shows an error that no window handled: error icon, the error's text, and the caption
// "Ошибка при работе с базой данных" for the plain database error kind, "Ошибка" otherwise.
void AppException(const std::exception& error);

// Runs one handler of a window; an error it raises goes to AppException, so that it never
// unwinds through the toolkit's signal delivery.
void runHandler(const std::function<void()>& handler);

} // namespace traxel
