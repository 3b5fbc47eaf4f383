#include "builder/richtext/RichTemplateEditor.h"

#include "builder/richtext/RichTextDocument.h"
#include "builder/richtext/TemplateRichEditorController.h"

#include <QImage>
#include <QSignalBlocker>
#include <QTextDocument>

namespace nubo {

RichTemplateEditor::RichTemplateEditor(TemplateRichEditorController* controller, const QString& text,
                                       const std::optional<QByteArray>& rtfData, QWidget* parent)
    : QTextEdit(parent), m_controller(controller) {
    setAccessibleName(QStringLiteral("Template"));
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(defaultTemplateFont());
    document()->setDefaultFont(defaultTemplateFont());
    if (m_controller) m_controller->setTextView(this);
    replaceContent(text, rtfData, false);
    connect(this, &QTextEdit::textChanged, this, &RichTemplateEditor::writeBack);
}

void RichTemplateEditor::setTemplate(const QString& text, const std::optional<QByteArray>& rtfData) {
    if (m_controller) m_controller->setTextView(this);
    if (templatePlainText(*document()) == text) return;
    replaceContent(text, rtfData, true);
}

void RichTemplateEditor::replaceContent(const QString& text, const std::optional<QByteArray>& rtfData,
                                        bool requireMatch) {
    const QSignalBlocker blocker(this);
    // Content from the host is where the user's history starts, not a step of it.
    document()->setUndoRedoEnabled(false);
    const std::optional<RichText> rich = TemplateRichEditorController::attributed(rtfData);
    if (rich && (!requireMatch || rich->plainText() == text)) {
        setDocumentRichText(*document(), *rich);
    } else {
        setPlainText(text);
    }
    document()->setUndoRedoEnabled(true);
}

QVariant RichTemplateEditor::loadResource(int type, const QUrl&) {
    // Every answer is something, and a picture one that is not null: for
    // nothing, or a null picture, the document reads the file or the data: URL
    // itself and decodes it.
    if (type == QTextDocument::ImageResource) {
        static const QImage none = [] {
            QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        }();
        return none;
    }
    return QStringLiteral("");
}

void RichTemplateEditor::writeBack() {
    const RichText rich = richTextFromDocument(*document());
    emit templateEdited(rich.plainText(), TemplateRichEditorController::rtf(rich));
}

}  // namespace nubo
