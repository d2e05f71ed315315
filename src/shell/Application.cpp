#include "shell/Application.h"

#include "common/Errors.h"
#include "common/Prompts.h"

#include <QEvent>
#include <cstdio>

namespace traxel {

namespace {

Prompts* errorPrompts = nullptr;

bool isInputEvent(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

TraxelApplication::TraxelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TraxelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (inputHook_ && isInputEvent(event) && inputHook_(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        AppException(error);
    } catch (...) {
        AppException(std::runtime_error("Неизвестная ошибка"));
    }
    return false;
}

void setAppExceptionPrompts(Prompts* prompts) {
    errorPrompts = prompts;
}

void AppException(const std::exception& error) {
    const QString text = errorBoxText(error);
    const QString caption = errorBoxCaption(error);
    if (errorPrompts) {
        errorPrompts->message(text, caption, MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
}

void runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        AppException(error);
    }
}

} // namespace traxel
