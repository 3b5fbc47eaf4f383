#include "trigger/PromptShortcutExpansion.h"

#include "trigger/LiveTokens.h"

#include <QHash>
#include <QRegularExpression>

namespace nubo {

namespace {

constexpr QLatin1StringView typeSuffixes[] = {QLatin1StringView(".media"), QLatin1StringView(".app"),
                                              QLatin1StringView(".ai"),    QLatin1StringView(".web"),
                                              QLatin1StringView(".gif"),   QLatin1StringView(".e")};

// Characters that close a sentence or a bracket right after a mention.
bool isTrailingPunctuation(QChar c) {
    return QStringView(u".,;:!?)]}\"'").contains(c);
}

QString recordContext(const CollectionRecord& record) {
    QStringList lines;
    // QMap keeps the field names in plain ascending string order.
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it)
        lines << it.key() + QStringLiteral(": ") + promptExpandTokens(it.value());
    return lines.isEmpty() ? record.name : lines.join(u'\n');
}

}  // namespace

QString promptCanonicalAlias(const QString& code) {
    QString alias = code.trimmed().toLower();
    if (alias.startsWith(u'/') || alias.startsWith(u'\\')) alias.remove(0, 1);
    for (const QLatin1StringView suffix : typeSuffixes) {
        if (alias.endsWith(suffix)) {
            alias.chop(suffix.size());
            break;
        }
    }
    return alias;
}

PromptShortcutExpansion expandPromptShortcutMentions(const QString& prompt, const QList<Clip>& clips,
                                                     const QList<CollectionRecord>& records) {
    PromptShortcutExpansion result;
    QHash<QString, const Clip*> clipByAlias;
    for (const Clip& clip : clips) {
        const QString alias = promptCanonicalAlias(clip.key);
        if (!alias.isEmpty() && !clipByAlias.contains(alias)) clipByAlias.insert(alias, &clip);
    }
    QHash<QString, const CollectionRecord*> recordByAlias;
    for (const CollectionRecord& record : records) {
        const QString alias = promptCanonicalAlias(record.alias);
        if (!alias.isEmpty() && !recordByAlias.contains(alias)) recordByAlias.insert(alias, &record);
    }
    if (clipByAlias.isEmpty() && recordByAlias.isEmpty()) {
        result.text = prompt;
        return result;
    }

    const auto addPaths = [&](const QStringList& files) {
        for (const QString& path : files)
            if (result.mediaPaths.size() < mostPromptReferencePaths && !result.mediaPaths.contains(path))
                result.mediaPaths << path;
    };
    const auto addLabel = [&](const QString& label) {
        if (!label.isEmpty() && !result.labels.contains(label)) result.labels << label;
    };

    // A mention starts a word: "a/b" paths and "\\" runs are not mentions.
    static const QRegularExpression mention(QStringLiteral(R"((?<![\w/\\])[/\\][^\s/\\]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    qsizetype copied = 0;
    auto it = mention.globalMatch(prompt);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString token = match.captured(0);
        const Clip* clip = nullptr;
        const CollectionRecord* record = nullptr;
        // The longest reading wins, so "/thanks." still finds a code ending in "."
        // before the full stop is taken for punctuation.
        while (token.size() > 1) {
            const QString alias = promptCanonicalAlias(token);
            clip = clipByAlias.value(alias);
            record = clip ? nullptr : recordByAlias.value(alias);
            if (clip || record || !isTrailingPunctuation(token.back())) break;
            token.chop(1);
        }
        if (!clip && !record) continue;

        QString replacement;
        if (clip) {
            replacement = promptExpandTokens(clip->text).trimmed();
            const QString label = clip->name.isEmpty() ? clip->key : clip->name;
            if (replacement.isEmpty()) replacement = label;
            addPaths(clip->files);
            addLabel(label);
        } else {
            replacement = recordContext(*record);
            addPaths(record->files);
            addLabel(record->name.isEmpty() ? record->alias : record->name);
        }
        result.text += QStringView(prompt).mid(copied, match.capturedStart(0) - copied);
        result.text += replacement;
        copied = match.capturedStart(0) + token.size();
    }
    result.text += QStringView(prompt).mid(copied);
    return result;
}

}  // namespace nubo
