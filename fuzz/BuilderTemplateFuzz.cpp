// sources: src/builder/commands/BuilderTemplateRendering.cpp src/builder/commands/BuilderFormulas.cpp src/trigger/PromptShortcutExpansion.cpp src/trigger/LiveTokens.cpp
// Builder templates and prompt mentions on arbitrary UTF-8: the first line is
// the template and the prompt, every further line names one saved item (a
// shortcut code, a record alias, a collection and a value of the same text).
// Nothing crashes, a template without tokens renders to itself, and mentions
// keep at most ten paths and each label once.
#include "builder/commands/BuilderTemplateRendering.h"
#include "trigger/PromptShortcutExpansion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nubo;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = text.split(u'\n');
    const QString first = lines.takeFirst();

    QMap<QString, QString> values;
    QList<Clip> clips;
    QList<CollectionRecord> records;
    for (qsizetype i = 0; i < lines.size() && i < 64; ++i) {
        const QString& line = lines[i];
        values.insert(line, line.left(8));
        clips.append(Clip{.key = line, .name = line.left(5), .text = line, .group = line.right(3),
                          .files = {QString::number(i % 13)}});
        records.append(CollectionRecord{.collection = line.left(2), .name = line, .alias = line.mid(1),
                                        .values = {{line, line}}, .files = {QString::number(i)}});
    }

    const QString plain = renderLocalTemplate(first, QStringLiteral("details"), QStringLiteral("records"), values);
    const RichText rich = renderAttributedTemplate(RichText(first), QStringLiteral("details"), QStringLiteral("records"),
                                                   values, [](const QString& token) { return token; });
    if (!first.contains(QLatin1String("{{")) && (plain != first || rich.plainText() != RichText(first).plainText()))
        __builtin_trap();
    (void)makeBuilderStandaloneHTML(first, first, first);

    const PromptShortcutExpansion expansion = expandPromptShortcutMentions(first, clips, records);
    if (expansion.referencePaths.size() > mostPromptReferencePaths) __builtin_trap();
    if (QSet<QString>(expansion.labels.begin(), expansion.labels.end()).size() != expansion.labels.size())
        __builtin_trap();
    if (clips.isEmpty() && expansion.text != first) __builtin_trap();
    return 0;
}
