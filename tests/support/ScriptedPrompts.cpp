#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace traxel::test {

MessageAnswer ScriptedPrompts::message(const QString& text, const QString& caption,
                                       MessageIcon icon, MessageButtons buttons) {
    messages_.push_back({text, caption, icon, buttons, {}, {}});
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << caption.toStdString() << " / "
                      << text.toStdString();
        return MessageAnswer::No;
    }
    const MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedPrompts::messageWithDetail(const QString& text, const QString& detail,
                                        const QString& caption, MessageIcon icon) {
    messages_.push_back({text, caption, icon, MessageButtons::Ok, detail, {}});
}

void ScriptedPrompts::messageAboutFile(const QString& text, const QString& detail,
                                       const QString& file, const QString& caption,
                                       MessageIcon icon) {
    messages_.push_back({text, caption, icon, MessageButtons::Ok, detail, file});
}

std::optional<QString> ScriptedPrompts::openFile(const OpenFileRequest& request) {
    fileRequests_.push_back(request);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
        return std::nullopt;
    }
    const QString choice = files_.front();
    files_.pop_front();
    if (choice.isEmpty())
        return std::nullopt;
    return choice;
}

} // namespace traxel::test
