#include "ui/WidgetPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace traxel {

QString toQtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QChar(u'|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QChar(u';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        const QString patternText = patterns.join(QChar(u' '));
        // The toolkit takes the patterns from the caption's last bracket pair: drop a pair
        // that repeats the patterns and put the ones that really apply there.
        QString caption = parts[i];
        static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        caption.remove(trailingPatterns);
        filters << caption + QStringLiteral(" (") + patternText + QChar(u')');
    }
    return filters.join(QStringLiteral(";;"));
}

WidgetPrompts::WidgetPrompts(std::function<void(int)> showHelp) : showHelp_(std::move(showHelp)) {}

void WidgetPrompts::showHelp(int contextNumber) {
    if (showHelp_)
        showHelp_(contextNumber);
}

QWidget* WidgetPrompts::dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

MessageAnswer WidgetPrompts::message(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons) {
    return show(text, QString(), caption, icon, buttons);
}

void WidgetPrompts::messageWithDetail(const QString& text, const QString& detail,
                                      const QString& caption, MessageIcon icon) {
    show(text, detail, caption, icon, MessageButtons::Ok);
}

void WidgetPrompts::messageAboutFile(const QString& text, const QString& detail,
                                     const QString& file, const QString& caption,
                                     MessageIcon icon) {
    show(text, detail, caption, icon, MessageButtons::Ok, file);
}

MessageAnswer WidgetPrompts::show(const QString& text, const QString& detail,
                                  const QString& caption, MessageIcon icon, MessageButtons buttons,
                                  const QString& file) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    // File names and engine errors end up in the text: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setTextFormat(Qt::PlainText);
            // A path has no blanks to wrap at, only slashes and hyphens, where the box would
            // break it: the label is as wide as the line that holds the path or, when that
            // line is too long, as the path, which then moves whole onto a line of its own.
            // The room is what the box takes before it breaks lines anywhere.
            const QString path = QDir::toNativeSeparators(file);
            if (!path.isEmpty()) {
                const QScreen* screen = box.screen();
                const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
                const int room =
                    (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 120;
                const QFontMetrics metrics = label->fontMetrics();
                int width = 0;
                for (const QString& line : detail.split(u'\n'))
                    if (line.contains(path)) {
                        const int lineWidth = metrics.horizontalAdvance(line) + 2;
                        width = std::max(width, lineWidth <= room
                                                    ? lineWidth
                                                    : metrics.horizontalAdvance(path) + 2);
                    }
                label->setMinimumWidth(std::min(room, width));
            }
        }
    }
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Нет"));
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    QPushButton* openFolder = nullptr;
    if (!file.isEmpty())
        openFolder = box.addButton(QStringLiteral("Открыть папку"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (openFolder && box.clickedButton() == openFolder) {
        const QString folder = QFileInfo(file).absolutePath();
        if (openFolder_)
            openFolder_(folder);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
    return MessageAnswer::Ok;
}

std::optional<QString> WidgetPrompts::openFile(const OpenFileRequest& request) {
    QFileDialog dialog(dialogParent(), request.title, QString(), toQtFileFilter(request.filter));
    // The folder by itself: given to the constructor, a folder that is missing lands in
    // the name field instead. Without it the dialog starts in the working folder.
    if (!request.initialDir.isEmpty()) {
        const QFileInfo initialDir(request.initialDir);
        dialog.setDirectory(initialDir.isDir() ? initialDir.absoluteFilePath()
                                               : QDir::currentPath());
    }
    // The toolkit's own dialog, so that it can carry a help button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.showHelp && showHelp_) {
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* help =
                buttons->addButton(QStringLiteral("&Справка"), QDialogButtonBox::HelpRole);
            const int topic = request.helpContext;
            QObject::connect(help, &QPushButton::clicked, &dialog,
                             [this, topic] { showHelp_(topic); });
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace traxel
