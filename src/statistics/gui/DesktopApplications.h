#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace traxel {

// A program the desktop opens files with: one installed desktop entry.
struct DesktopApplication {
    QString id;       // "libreoffice-calc.desktop"
    QString filePath; // where its entry lies
    QString name;
    QString exec; // the entry's command line, with its field codes
    QString icon;
};

// The desktop's default program for files of `mimeType` as the freedesktop.org
// associations give it: the first installed entry of "Default Applications" in the
// mimeapps.list files (the user's first, each desktop's own before the common one), else
// an installed entry that takes the type, among the added associations and the entries'
// own MimeType lists, less the removed associations. Nothing when no program takes it.
std::optional<DesktopApplication> defaultApplicationFor(const QString& mimeType);

// The program and its arguments that open `filePath` with `application`; empty when its
// command line names no program.
QStringList openCommand(const DesktopApplication& application, const QString& filePath);

} // namespace traxel
