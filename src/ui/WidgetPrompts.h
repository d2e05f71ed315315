#pragma once

#include "common/Prompts.h"

#include <QString>
#include <functional>

class QWidget;

namespace traxel {

// "Caption|pattern|Caption|pattern" as the toolkit's file dialog takes it:
// "Caption (pattern pattern);;...". Patterns separated by ';' become blank-separated;
// "*.*" (every file, also one without an extension) becomes "*".
QString toQtFileFilter(const QString& filter);

// Message boxes and file dialogs of the windowing toolkit.
class WidgetPrompts : public Prompts {
public:
    // `showHelp` opens a help topic (0: the contents), for the windows and for a dialog's
    // help button.
    explicit WidgetPrompts(std::function<void(int topic)> showHelp = {});

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok) override;
    // The detail stands under the text, in the box's informative text.
    void messageWithDetail(const QString& text, const QString& detail, const QString& caption,
                           MessageIcon icon) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    void showHelp(int contextNumber) override;

private:
    static QWidget* dialogParent();
    MessageAnswer show(const QString& text, const QString& detail, const QString& caption,
                       MessageIcon icon, MessageButtons buttons);
    std::function<void(int)> showHelp_;
};

} // namespace traxel
