/*
 * Builds the text blocks that the design pane's insert buttons add, and applies block and
 * dictation edits to the editor's values. The blocks are plain strings with {{token}}
 * placeholders; appendToTemplate adds one to the plain prompt and, where the two still agree, to
 * the rich copy as well.
 */
#include "builder/output/template/TemplateDesign.h"

#include "builder/commands/BuilderFormulas.h"
#include "core/RichText.h"
#include "core/RtfCodec.h"

namespace nubo::templateDesign {

namespace {

QString token(const QString& name) { return QStringLiteral("{{") + builderTokenKey(name) + QStringLiteral("}}"); }

QString pipeRow(const QStringList& cells) { return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"); }

}  // namespace

const QList<double>& fontSizes() {
    static const QList<double> sizes{9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32};
    return sizes;
}

// For the inputs "Client" and "Total" this gives a header row "| Client | Total |", a rule "| ---
// | --- |" and a row with the two tokens. The leading blank line sets the table apart from the
// text before it.
QString tableBlock(const QStringList& variables) {
    QStringList header{QStringLiteral("Detail"), QStringLiteral("Value")};
    QStringList row{QStringLiteral("{{collections}}"), QStringLiteral("{{date}}")};
    if (!variables.isEmpty()) {
        header = variables;
        row.clear();
        for (const auto& name : variables) row << token(name);
    }
    // One rule cell per header cell, so the three rows keep the same number of columns.
    QStringList rule;
    for (qsizetype i = 0; i < header.size(); ++i) rule << QStringLiteral("---");
    return QStringLiteral("\n\n") + pipeRow(header) + u'\n' + pipeRow(rule) + u'\n' + pipeRow(row);
}

QString signatureBlock(const QStringList& variables) {
    auto block = QStringLiteral("\n\nAccepted by: ____________________\n");
    for (const auto& name : variables) block += name + QStringLiteral(": ") + token(name) + u'\n';
    return block + QStringLiteral("Date: {{date}}");
}

void appendToTemplate(BuilderEditorValues& values, const QString& block) {
    std::optional<QByteArray> rich;
    if (values.templateRTFData) {
        // The rich copy stays empty, and is dropped at the end, if the RTF can't be read or its
        // plain text differs from the prompt. The comparison must come before the prompt grows.
        const Result<RichText> styled = readRtf(*values.templateRTFData);
        // Only a rich template that still is the text can grow with it.
        if (styled.ok() && styled->plainText() == values.prompt) {
            // The block takes the text's font and size, none of the emphasis of its last word.
            RichTextFormat plain;
            if (!styled->runs().isEmpty()) {
                plain.size = styled->runs().constLast().format.size;
                plain.family = styled->runs().constLast().format.family;
            }
            RichText grown = *styled;
            grown.append(block, plain);
            rich = writeRtf(grown);
        }
    }
    values.prompt += block;
    values.templateRTFData = std::move(rich);
}

void appendDictatedDetails(BuilderEditorValues& values, const QString& transcript) {
    // The line break goes in only between phrases, so the first one doesn't leave an empty line on
    // top.
    if (!values.predefinedDetails.isEmpty()) values.predefinedDetails += u'\n';
    values.predefinedDetails += transcript;
}

}  // namespace nubo::templateDesign
