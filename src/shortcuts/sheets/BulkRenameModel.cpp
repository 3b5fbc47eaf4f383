/*
 * Works out new codes and names for a set of shortcuts from one target, one mode and up to two
 * texts. The setters store the rule and emit changed() when a value really differs; apply() then
 * runs each clip through transformedCode() or transformed(), checks all lengths first and all
 * duplicates second, and returns either a complete result or none. A refused run leaves its reason
 * in the error text, which stays until the next apply() or clearError().
 */
#include "shortcuts/sheets/BulkRenameModel.h"

#include "core/TriggerGrammar.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

namespace nubo {

namespace {

// Codes are measured in user-perceived characters, so an emoji counts once.
int characterCount(const QString& text) {
    // toNextBoundary() returns -1 at the end of the text, which ends the loop; an empty text
    // therefore counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString titleCased(const QString& value) {
    QString out;
    out.reserve(value.size());
    // Whitespace alone starts a new word, and the rest of each word is lowered: "my-iPhone case"
    // becomes "My-iphone Case".
    bool wordStart = true;
    for (const QChar c : value) {
        if (c.isSpace()) {
            out += c;
            wordStart = true;
        } else {
            out += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return out;
}

}  // namespace

QString BulkRenameModel::duplicateMessageFor(const QString& code) {
    return QStringLiteral("This rename would create a duplicate shortcut code (") + code
        + QStringLiteral("). Change the rule or selection and try again.");
}

const QStringList& BulkRenameModel::targets() {
    static const QStringList list{codesTarget, namesTarget, bothTarget};
    return list;
}

const QStringList& BulkRenameModel::modes() {
    // These strings are also the keys that fieldLabel(), takesReplacement() and transformed()
    // compare with, so a wording changed here has to change there too. A mode that transformed()
    // does not know leaves the text as it is.
    static const QStringList list{
        QStringLiteral("Add prefix"),    QStringLiteral("Add suffix"), QStringLiteral("Replace prefix"),
        QStringLiteral("Replace suffix"), QStringLiteral("Find & replace"), QStringLiteral("Lowercase"),
        QStringLiteral("UPPERCASE"),     QStringLiteral("Title Case"), useNameMode};
    return list;
}

QString BulkRenameModel::fieldLabel(const QString& mode) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("Add prefix"), QStringLiteral("Prefix to add")},
        {QStringLiteral("Add suffix"), QStringLiteral("Suffix to add")},
        {QStringLiteral("Replace prefix"), QStringLiteral("Existing prefix")},
        {QStringLiteral("Replace suffix"), QStringLiteral("Existing suffix")},
        {QStringLiteral("Find & replace"), QStringLiteral("Text to find")},
    };
    // A mode without an entry yields an empty string, which showsFindField() reads as "no text
    // needed"; canApply() then asks for no text.
    return labels.value(mode);
}

bool BulkRenameModel::takesReplacement(const QString& mode) {
    return mode == QLatin1String("Replace prefix") || mode == QLatin1String("Replace suffix")
        || mode == QLatin1String("Find & replace");
}

// Both lists are held by value, so the duplicate check in apply() compares against the shortcuts
// as they were when the model was built.
BulkRenameModel::BulkRenameModel(QList<Clip> clips, QList<Clip> profileClips, QObject* parent)
    : QObject(parent), m_clips(std::move(clips)), m_profileClips(std::move(profileClips)) {}

void BulkRenameModel::setTarget(const QString& target) {
    if (target == m_target) return;
    m_target = target;
    emit changed();
}

void BulkRenameModel::setMode(const QString& mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    emit changed();
}

void BulkRenameModel::setFindText(const QString& text) {
    if (text == m_findText) return;
    m_findText = text;
    emit changed();
}

void BulkRenameModel::setReplacement(const QString& text) {
    if (text == m_replacement) return;
    m_replacement = text;
    emit changed();
}

void BulkRenameModel::clearError() {
    if (m_error.isEmpty()) return;
    m_error.clear();
    emit changed();
}

bool BulkRenameModel::canApply() const {
    if (m_clips.isEmpty()) return false;
    // A blank-only text is a real prefix or suffix; only an empty one blocks.
    return !(showsFindField() && m_findText.isEmpty());
}

// The prefix and suffix modes match case exactly and leave a value without the match untouched:
// replacing prefix "ab" by "x" turns "abc" into "xc" but keeps "Abc". Find & replace ignores case.
// An empty replacement is allowed and simply removes the matched text.
QString BulkRenameModel::transformed(const QString& value) const {
    const QString& f = m_findText;
    const QString& r = m_replacement;
    if (m_mode == QLatin1String("Add prefix")) return f + value;
    if (m_mode == QLatin1String("Add suffix")) return value + f;
    if (m_mode == QLatin1String("Replace prefix"))
        return value.startsWith(f, Qt::CaseSensitive) ? r + value.mid(f.size()) : value;
    if (m_mode == QLatin1String("Replace suffix"))
        return value.endsWith(f, Qt::CaseSensitive) ? value.left(value.size() - f.size()) + r : value;
    if (m_mode == QLatin1String("Find & replace")) {
        // An empty search text would otherwise insert the replacement between every character.
        if (f.isEmpty()) return value;
        return QString(value).replace(f, r, Qt::CaseInsensitive);
    }
    if (m_mode == QLatin1String("Lowercase")) return value.toLower();
    if (m_mode == QLatin1String("UPPERCASE")) return value.toUpper();
    if (m_mode == QLatin1String("Title Case")) return titleCased(value);
    return value;
}

QString BulkRenameModel::transformedCode(const Clip& clip) const {
    static const QStringList typeSuffixes{QStringLiteral(".media"), QStringLiteral(".app"), QStringLiteral(".ai"),
                                          QStringLiteral(".web"),   QStringLiteral(".gif"), QStringLiteral(".e")};
    static const QRegularExpression nonWordRun(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression separatorRun(QStringLiteral("[\\s/\\\\]+"),
                                                 QRegularExpression::UseUnicodePropertiesOption);

    QString base = withoutTriggerCharacters(clip.key);
    QString suffix;
    const QString lowerBase = base.toLower();
    // Split off the file-type suffix so that the rule works on the part before it. Each candidate
    // has its single dot in front, so no two can match the same ending and their order does not
    // matter. The suffix goes back in lower case, even if the code had ".GIF".
    for (const QString& candidate : typeSuffixes) {
        if (lowerBase.endsWith(candidate)) {
            suffix = candidate;
            base.chop(candidate.size());
            break;
        }
    }

    QString core;
    if (m_mode == useNameMode) {
        // Lowering comes first because the pattern keeps only a-z and digits; a capital would
        // otherwise turn into a dash. " Hello, World!" becomes "-hello-world-", and the two loops
        // then move start to 1 and end to 12, leaving "hello-world". A name without such letters
        // or digits ends up empty, which apply() refuses.
        core = clip.name.toLower().replace(nonWordRun, QStringLiteral("-"));
        qsizetype start = 0;
        qsizetype end = core.size();
        while (start < end && core.at(start) == u'-') ++start;
        while (end > start && core.at(end - 1) == u'-') --end;
        core = core.mid(start, end - start);
    } else {
        // Codes are lowered whatever the mode, so the case modes differ from each other only on
        // names. With base "sig", suffix ".gif" and the added prefix "my ", the core goes from "my
        // sig" to "my-sig" and the result is "/my-sig.gif".
        core = transformed(base).toLower().replace(separatorRun, QStringLiteral("-"));
    }
    return QLatin1Char('/') + core + suffix;
}

std::optional<BulkRenameResult> BulkRenameModel::apply() {
    m_error.clear();
    if (!canApply()) {
        emit changed();
        return std::nullopt;
    }

    const bool useName = m_mode == useNameMode;
    const bool newCode = m_target == codesTarget || m_target == bothTarget;
    // In this mode the name is the source of the code, so it is kept even when the target includes
    // names.
    const bool newName = !useName && (m_target == namesTarget || m_target == bothTarget);

    QList<QPair<QUuid, RenamedShortcut>> recorded;
    recorded.reserve(m_clips.size());
    for (const Clip& clip : m_clips) {
        RenamedShortcut renamed{newCode ? transformedCode(clip) : clip.key,
                                newName ? transformed(clip.name) : clip.name};
        // The length covers the whole code, slash and suffix included, so a new code has at most
        // 47 characters after its slash.
        if (renamed.key.trimmed().isEmpty() || characterCount(renamed.key) > maximumCodeLength) {
            m_error = lengthError;
            emit changed();
            return std::nullopt;
        }
        // "/.media" is as empty as "/": nothing is left to type after the trigger.
        if (newCode) {
            QStringView body = QStringView(renamed.key).mid(1);
            body.chop(typeSuffixLength(body));
            if (body.isEmpty()) {
                m_error = lengthError;
                emit changed();
                return std::nullopt;
            }
        }
        recorded.append({clip.id, renamed});
    }

    // The codes of the other shortcuts, told apart by id: an unselected
    // shortcut that shares a selected one's code still holds it.
    QSet<QUuid> selectedIds;
    // The old codes of selected shortcuts are left out because they are being given up. Adding
    // prefix "x" to "/a" and "/xa" gives "/xa" and "/xxa", which passes although "/xa" was taken
    // before.
    for (const Clip& clip : m_clips) selectedIds.insert(clip.id);
    QSet<QString> inUse;
    inUse.reserve(m_profileClips.size());
    for (const Clip& clip : m_profileClips)
        if (!selectedIds.contains(clip.id)) inUse.insert(clip.key.toLower());
    // Visited in selection order, so the message names the later of two clashing codes.
    for (const auto& [id, renamed] : recorded) {
        const QString lower = renamed.key.toLower();
        if (inUse.contains(lower)) {
            m_error = duplicateMessageFor(renamed.key);
            emit changed();
            return std::nullopt;
        }
        // Each accepted code joins the set, so two selected shortcuts cannot end up with the same
        // code either. Codes differing only in case count as equal.
        inUse.insert(lower);
    }

    BulkRenameResult result;
    for (const auto& [id, renamed] : recorded) result.insert(id, renamed);
    emit changed();
    return result;
}

}  // namespace nubo
