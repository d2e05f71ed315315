#pragma once

#include <exception>
#include <functional>

namespace traxel {

class Prompts;

// Shows an error that no window handled: error icon, the error's text, and the caption
// "Ошибка при работе с базой данных" for the plain database error kind, "Ошибка" otherwise.
void AppException(Prompts& prompts, const std::exception& error);

// Runs one handler of a window; an error it raises goes to AppException, so that it never
// unwinds through the toolkit's signal delivery.
void runHandler(Prompts& prompts, const std::function<void()>& handler);

// A slot that runs `window`'s member `handler` through runHandler.
template <class Window>
auto guardedHandler(Prompts& prompts, Window* window, void (Window::*handler)()) {
    return [&prompts, window, handler] { runHandler(prompts, [&] { (window->*handler)(); }); };
}

} // namespace traxel
