#include "shell/Application.h"

#include "common/Errors.h"
#include "common/Prompts.h"
#include "ui/ErrorBox.h"

#include <QEvent>
#include <cstdio>

namespace traxel {

namespace {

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
        showError(error);
    } catch (...) {
        showError(std::runtime_error("Неизвестная ошибка"));
    }
    return false;
}

void TraxelApplication::showError(const std::exception& error) {
    if (errorPrompts_) {
        AppException(*errorPrompts_, error);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", errorBoxCaption(error).toLocal8Bit().constData(),
                 errorBoxText(error).toLocal8Bit().constData());
}

} // namespace traxel
