#pragma once

#include "common/Prompts.h"

#include <deque>
#include <optional>
#include <vector>

namespace traxel::test {

// Answers the program's questions from a script and records what it was asked.
// A question or dialog that the script did not expect fails the test.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
        QString detail;
        QString file; // the written file whose folder the box offers to open
    };

    void answerNext(MessageAnswer answer) { answers_.push_back(answer); }
    // An empty name stands for Cancel.
    void chooseFileNext(const QString& fileName) { files_.push_back(fileName); }

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override;
    void messageWithDetail(const QString& text, const QString& detail, const QString& caption,
                           MessageIcon icon) override;
    void messageAboutFile(const QString& text, const QString& detail, const QString& file,
                          const QString& caption, MessageIcon icon) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    void showHelp(int contextNumber) override { helpShown_.push_back(contextNumber); }

    const std::vector<Shown>& messages() const { return messages_; }
    const std::vector<OpenFileRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<int>& helpShown() const { return helpShown_; }
    bool scriptUsedUp() const { return answers_.empty() && files_.empty(); }

private:
    std::deque<MessageAnswer> answers_;
    std::deque<QString> files_;
    std::vector<Shown> messages_;
    std::vector<OpenFileRequest> fileRequests_;
    std::vector<int> helpShown_;
};

} // namespace traxel::test
