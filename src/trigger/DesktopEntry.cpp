#include "trigger/DesktopEntry.h"

#include "core/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace nubo {

namespace {

// The value escapes of the desktop entry format: \s \n \t \r \\.
QString unescapeValue(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += c; out += next; break;   // not ours: Exec quoting reads it later
        }
    }
    return out;
}

bool isTrue(const QString& value) { return value.trimmed() == u"true"; }

// Splits Exec into words: blanks separate, double quotes group, and inside
// quotes a backslash escapes ", `, $ and \. Outside quotes a backslash keeps
// the next character as it is.
std::optional<QStringList> splitExec(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            word += exec[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) words << word;
    return words;
}

// Field codes for files and URLs (and the deprecated ones) stand for nothing
// when an application is started on its own.
bool isDroppedCode(QChar code) { return QStringLiteral("fFuUdDnNvm").contains(code); }

// The "[xx]" suffixes to try, best first, by the desktop entry rules:
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang (the encoding never counts).
QStringList localeSuffixes(const QString& locale) {
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0) rest.truncate(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        lang = rest.left(underscore);
        country = rest.mid(underscore + 1);
    }
    if (lang.isEmpty() || lang == u"C" || lang == u"POSIX") return {};
    QStringList suffixes;
    if (!country.isEmpty() && !modifier.isEmpty()) suffixes << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty()) suffixes << lang + u'_' + country;
    if (!modifier.isEmpty()) suffixes << lang + u'@' + modifier;
    suffixes << lang;
    return suffixes;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::load(const QString& filePath, const QString& locale) {
    // Anyone may leave a launcher where we look: a pipe would hold the read
    // for good, so only a regular file is read, and only one of a launcher's size.
    const std::unique_ptr<RegularFile> file = RegularFile::open(filePath, largestFile);
    if (!file) return std::nullopt;
    return parse(file->readAll(), QFileInfo(filePath).absoluteFilePath(), locale);
}

QString DesktopEntry::messagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    return {};
}

QStringList DesktopEntry::applicationFolders() {
    const QString home = QDir::homePath();
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty()) dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = home + QStringLiteral("/.local/share");

    QStringList bases{QStringLiteral("/var/lib/snapd/desktop"), QStringLiteral("/var/lib/flatpak/exports/share"),
                      dataHome + QStringLiteral("/flatpak/exports/share")};
    for (auto it = dataDirs.crbegin(); it != dataDirs.crend(); ++it) bases << *it;
    bases << dataHome;
    QStringList folders;
    for (const QString& base : bases) {
        const QString folder = QDir::cleanPath(base + QStringLiteral("/applications"));
        // A folder listed twice counts where it has the higher priority.
        folders.removeAll(folder);
        folders << folder;
    }
    return folders;
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& content, const QString& filePath,
                                                const QString& locale) {
    DesktopEntry entry;
    entry.filePath = filePath;
    bool inGroup = false;
    bool sawGroup = false;
    QStringList seenKeys;
    const QStringList suffixes = localeSuffixes(locale);
    int bestName = int(suffixes.size());   // index of the suffix the name came from; size() = plain "Name"
    const QString text = QString::fromUtf8(content);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            if (inGroup) break;   // the group ends where the next begins
            inGroup = line == u"[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed().toString();
        if (seenKeys.contains(key)) continue;   // the first of a repeated key counts
        seenKeys << key;
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key.startsWith(QStringLiteral("Name[")) && key.endsWith(u']')) {
            const qsizetype rank = suffixes.indexOf(key.mid(5, key.size() - 6));
            if (rank >= 0 && rank < bestName) {
                bestName = int(rank);
                entry.name = value;
            }
            continue;
        }
        if (key.contains(u'[')) continue;   // other localised keys are not ours to read
        if (key == u"Type") entry.type = value;
        else if (key == u"Name" && bestName == int(suffixes.size())) entry.name = value;
        else if (key == u"Exec") entry.exec = value;
        else if (key == u"Icon") entry.icon = value;
        else if (key == u"Path") entry.workingDirectory = value;
        else if (key == u"Hidden") entry.hidden = isTrue(value);
        else if (key == u"Terminal") entry.terminal = isTrue(value);
        else if (key == u"NoDisplay") entry.noDisplay = isTrue(value);
    }
    if (!sawGroup) return std::nullopt;
    return entry;
}

QString DesktopEntry::locate(const QString& desktopId) {
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return {};
    // "kde-org.kate.desktop" may live at "kde/org.kate.desktop": every "-" may
    // stand for a folder separator, tried from the left.
    QStringList candidates{desktopId};
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString candidate = candidates[i];   // a copy: the list grows below
        const qsizetype folderPart = candidate.lastIndexOf(u'/') + 1;
        for (qsizetype dash = candidate.indexOf(u'-', folderPart); dash > folderPart;
             dash = candidate.indexOf(u'-', dash + 1)) {
            QString nested = candidate;
            nested[dash] = u'/';
            if (!candidates.contains(nested)) candidates << nested;
        }
        if (candidates.size() > 64) break;   // an id full of dashes: enough guesses
    }
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        for (const QString& candidate : candidates) {
            const QString path = QDir(folder).filePath(candidate);
            if (QFileInfo(path).isFile()) return path;
        }
    }
    return {};
}

bool DesktopEntry::isLaunchable() const {
    return type == u"Application" && !hidden && !exec.trimmed().isEmpty();
}

std::optional<QStringList> DesktopEntry::launchArguments() const {
    const auto words = splitExec(exec);
    if (!words || words->isEmpty()) return std::nullopt;
    QStringList arguments;
    for (const QString& word : *words) {
        if (word.size() == 2 && word[0] == u'%') {
            const QChar code = word[1];
            if (isDroppedCode(code)) continue;
            if (code == u'i') {
                if (!icon.isEmpty()) arguments << QStringLiteral("--icon") << icon;
                continue;
            }
        }
        QString expanded;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != u'%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == u'%') expanded += u'%';
            else if (code == u'c') expanded += name;
            else if (code == u'k') expanded += filePath;
            // Any other code, file and URL codes inside a word included, stands for nothing.
        }
        if (arguments.isEmpty() && expanded.isEmpty()) return std::nullopt;
        arguments << expanded;
    }
    if (arguments.isEmpty() || arguments.first().isEmpty()) return std::nullopt;
    return arguments;
}

}  // namespace nubo
