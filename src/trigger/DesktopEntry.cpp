#include "trigger/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

}  // namespace

std::optional<DesktopEntry> DesktopEntry::load(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Launchers are a few hundred bytes; anything huge is not one.
    constexpr qint64 mostRead = 1 << 20;
    return parse(file.read(mostRead), QFileInfo(filePath).absoluteFilePath());
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& content, const QString& filePath) {
    DesktopEntry entry;
    entry.filePath = filePath;
    bool inGroup = false;
    bool sawGroup = false;
    QStringList seenKeys;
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
        // Localised variants ("Name[de]") and repeated keys are not ours to read.
        if (key.contains(u'[') || seenKeys.contains(key)) continue;
        seenKeys << key;
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == u"Type") entry.type = value;
        else if (key == u"Name") entry.name = value;
        else if (key == u"Exec") entry.exec = value;
        else if (key == u"Icon") entry.icon = value;
        else if (key == u"Path") entry.workingDirectory = value;
        else if (key == u"Hidden") entry.hidden = isTrue(value);
        else if (key == u"Terminal") entry.terminal = isTrue(value);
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
