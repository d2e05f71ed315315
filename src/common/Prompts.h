#pragma once

#include <QString>
#include <optional>

namespace traxel {

enum class MessageIcon { None, Information, Warning, Exclamation, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// What an open-file dialog shows. The filter is given as "Caption|pattern|Caption|pattern".
struct OpenFileRequest {
    QString title;
    QString initialDir;
    QString fileName;
    QString filter;
    QString defaultExtension;
    bool fileMustExist = true;
    bool save = false; // a file to write: the dialog asks before replacing one
    bool hideReadOnly = true;
    bool showHelp = false;
    int helpContext = 0;
};

// Everything the program asks or tells the user goes through this one interface, so
// that tests can answer it and windows can be driven offscreen.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;
    // The chosen file's full name, nothing when the user cancels.
    virtual std::optional<QString> openFile(const OpenFileRequest& request) = 0;
    // Opens the help on the topic of a context number; 0 opens the contents.
    virtual void showHelp(int contextNumber) = 0;

    // A message with a second text shown under it (a file name, where something lies).
    // Prompts that cannot show two texts show them one after the other.
    virtual void messageWithDetail(const QString& text, const QString& detail,
                                   const QString& caption, MessageIcon icon) {
        message(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, caption, icon);
    }

    // A message with its detail about a file that was written (`file`: its path), with a
    // button "Открыть папку" that opens the folder holding it. Prompts without such a
    // button show the message with its detail.
    virtual void messageAboutFile(const QString& text, const QString& detail, const QString& file,
                                  const QString& caption, MessageIcon icon) {
        (void)file;
        messageWithDetail(text, detail, caption, icon);
    }

    bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) {
        return message(text, caption, icon, MessageButtons::YesNo) == MessageAnswer::Yes;
    }
};

} // namespace traxel
