/*
 * Turns typed text into the clips it names: a batch request goes to the batch resolver, and
 * anything else becomes one trigger compared with each clip's key, ignoring case.
 */
#include "studio/resizer/ShortcutCommand.h"

#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"

namespace nubo {

QList<Clip> shortcutsNamedBy(const QString& command, const QList<Clip>& clips) {
    const QString text = command.trimmed();
    if (text.isEmpty())
        return {};
    if (const auto batch = parseBatchTrigger(text))
        return resolveBatch(*batch, clips);
    // "photo" gets a slash in front before normalizing, so it finds what "/photo" finds.
    const bool hasSlash = text.startsWith(u'/') || text.startsWith(u'\\');
    const QString key = normalizedTrigger(hasSlash ? text : QStringLiteral("/") + text);
    QList<Clip> result;
    for (const Clip& clip : clips)
        if (clip.key.compare(key, Qt::CaseInsensitive) == 0)
            result.append(clip);
    return result;
}

}  // namespace nubo
