#include "statistics/gui/DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace traxel {

namespace {

// group -> key -> value, the keys of other languages ("Name[ru]") left out.
using IniGroups = QHash<QString, QHash<QString, QString>>;

IniGroups readIni(const QString& path) {
    IniGroups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(u'[') && !groups[group].contains(key))
            groups[group].insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QString& value) {
    return value.split(u';', Qt::SkipEmptyParts);
}

QString homePath(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QDir::homePath() + fallback : value;
}

QStringList pathList(const char* variable, const QString& fallback) {
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = fallback;
    return value.split(u':', Qt::SkipEmptyParts);
}

QStringList applicationFolders() {
    QStringList folders{homePath("XDG_DATA_HOME", QStringLiteral("/.local/share")) +
                        QStringLiteral("/applications")};
    for (const QString& data :
         pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders << data + QStringLiteral("/applications");
    return folders;
}

// The mimeapps.list files in the order they count, each desktop's own before the
// common one of its folder.
QStringList mimeAppsFiles() {
    QStringList folders{homePath("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    folders << pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders << applicationFolders();
    QStringList desktops;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':'))
        if (!desktop.isEmpty())
            desktops << desktop.toLower();
    QStringList files;
    for (const QString& folder : folders) {
        for (const QString& desktop : desktops)
            files << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

bool isExecutable(const QString& program) {
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The entry with desktop file id `id`, when it is installed and can be started.
std::optional<DesktopApplication> installedEntry(const QString& id) {
    for (const QString& folder : applicationFolders()) {
        const QString path = folder + u'/' + id;
        if (!QFileInfo(path).isFile())
            continue;
        const IniGroups ini = readIni(path);
        const QHash<QString, QString> entry = ini.value(QStringLiteral("Desktop Entry"));
        const QString exec = entry.value(QStringLiteral("Exec"));
        const QString tryExec = entry.value(QStringLiteral("TryExec"));
        // The first entry of that id hides any later one, usable or not.
        if (entry.value(QStringLiteral("Type")) != u"Application" ||
            entry.value(QStringLiteral("Hidden")) == u"true" || exec.isEmpty() ||
            (!tryExec.isEmpty() && !isExecutable(tryExec)))
            return std::nullopt;
        return DesktopApplication{id, path, entry.value(QStringLiteral("Name")), exec,
                                  entry.value(QStringLiteral("Icon"))};
    }
    return std::nullopt;
}

bool takesType(const QString& value, const QStringList& types) {
    for (const QString& type : listValue(value))
        if (types.contains(type))
            return true;
    return false;
}

// A desktop entry's command line as arguments: blanks part them, double quotes hold
// blanks, and a backslash in quotes takes the next character as it is.
QStringList splitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            started = true;
        } else if (c == u' ' || c == u'\t') {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    return arguments;
}

} // namespace

std::optional<DesktopApplication> defaultApplicationFor(const QString& mimeType) {
    QStringList types{mimeType};
    const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType);
    if (known.isValid())
        types << known.name() << known.aliases();
    types.removeDuplicates();

    QStringList added;
    QStringList removed;
    for (const QString& file : mimeAppsFiles()) {
        const IniGroups ini = readIni(file);
        for (const QString& type : types) {
            for (const QString& id :
                 listValue(ini.value(QStringLiteral("Default Applications")).value(type)))
                if (!removed.contains(id))
                    if (auto entry = installedEntry(id))
                        return entry;
            for (const QString& id :
                 listValue(ini.value(QStringLiteral("Added Associations")).value(type)))
                if (!removed.contains(id))
                    added << id;
            removed << listValue(ini.value(QStringLiteral("Removed Associations")).value(type));
        }
    }
    for (const QString& id : added)
        if (auto entry = installedEntry(id))
            return entry;
    for (const QString& folder : applicationFolders()) {
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& id : names) {
            if (removed.contains(id))
                continue;
            const IniGroups ini = readIni(folder + u'/' + id);
            if (!takesType(
                    ini.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")),
                    types))
                continue;
            if (auto entry = installedEntry(id))
                return entry;
        }
    }
    return std::nullopt;
}

QStringList openCommand(const DesktopApplication& application, const QString& filePath) {
    const QString url = QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
    QStringList command;
    bool fileNamed = false;
    for (const QString& argument : splitExec(application.exec)) {
        if (argument == u"%f" || argument == u"%F") {
            command << filePath;
            fileNamed = true;
        } else if (argument == u"%u" || argument == u"%U") {
            command << url;
            fileNamed = true;
        } else if (argument == u"%i") {
            if (!application.icon.isEmpty())
                command << QStringLiteral("--icon") << application.icon;
        } else {
            QString expanded;
            for (qsizetype i = 0; i < argument.size(); ++i) {
                if (argument[i] != u'%' || i + 1 == argument.size()) {
                    expanded += argument[i];
                    continue;
                }
                const QChar code = argument[++i];
                if (code == u'%')
                    expanded += u'%';
                else if (code == u'c')
                    expanded += application.name;
                else if (code == u'k')
                    expanded += application.filePath;
                // Other codes stand for nothing.
            }
            if (!expanded.isEmpty() || argument.isEmpty())
                command << expanded;
        }
    }
    if (!command.isEmpty() && !fileNamed)
        command << filePath;
    return command;
}

} // namespace traxel
