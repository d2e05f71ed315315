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

    // How "Открыть папку" opens a folder; the desktop's file manager unless set.
    void setFolderOpener(std::function<void(const QString& folder)> openFolder) {
        openFolder_ = std::move(openFolder);
    }

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok) override;
    // The detail stands under the text, in the box's informative text.
    void messageWithDetail(const QString& text, const QString& detail, const QString& caption,
                           MessageIcon icon) override;
    // The file's path stands whole on a line of its own, the box as wide as it takes.
    void messageAboutFile(const QString& text, const QString& detail, const QString& file,
                          const QString& caption, MessageIcon icon) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    void showHelp(int contextNumber) override;

private:
    static QWidget* dialogParent();
    // `file`: a written file, its path kept whole and its folder offered.
    MessageAnswer show(const QString& text, const QString& detail, const QString& caption,
                       MessageIcon icon, MessageButtons buttons, const QString& file = {});
    std::function<void(int)> showHelp_;
    std::function<void(const QString&)> openFolder_;
};

} // namespace traxel
