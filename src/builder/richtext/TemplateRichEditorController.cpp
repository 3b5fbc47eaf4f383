#include "builder/richtext/TemplateRichEditorController.h"

#include "builder/richtext/RichTextDocument.h"
#include "core/RtfCodec.h"

#include <QAbstractUndoItem>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace nubo {

namespace {

struct FontChange {
    int start;
    int end;
    QFont font;
};

QTextCharFormat fontFormat(const QFont& font) {
    QTextCharFormat format;
    format.setFontFamilies(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    if (font.pointSizeF() > 0) format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    return format;
}

// The font a format draws with: its own properties over `fallback`.
QFont resolvedFont(const QTextCharFormat& format, const QFont& fallback) {
    return format.font().resolve(fallback);
}

bool isBold(const QFont& font) { return font.weight() >= QFont::DemiBold; }

void selectRange(QTextEdit* edit, int anchor, int position) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Gives a formatting step's selection back when the step is undone or redone.
// The document only puts a caret where the step's cursor stood, and the editor
// places that caret after the step has run, so the selection follows on the
// next turn, unless the user has moved on by then.
class SelectionRestore : public QAbstractUndoItem {
public:
    SelectionRestore(QTextEdit* edit, int anchor, int position)
        : m_edit(edit), m_anchor(anchor), m_position(position) {}
    void undo() override { restore(); }
    void redo() override { restore(); }

private:
    void restore() {
        if (!m_edit) return;
        QTimer::singleShot(0, m_edit, [edit = m_edit, anchor = m_anchor, position = m_position] {
            const QTextCursor caret = edit->textCursor();
            if (!caret.hasSelection() && caret.position() == position) selectRange(edit, anchor, position);
        });
    }

    QPointer<QTextEdit> m_edit;
    int m_anchor;
    int m_position;
};

// Applies `change` to the current selection of `edit` as one undoable step and
// keeps the selection as it was. The document announces the change once, when
// the step ends, and the editor writes its template back from that.
void changeSelection(QTextEdit* edit, const std::function<void(QTextCursor&)>& change) {
    const QTextCursor selection = edit->textCursor();
    // The step begins where the selection ends: undoing it puts the caret there.
    QTextCursor cursor(edit->document());
    cursor.setPosition(selection.position());
    cursor.beginEditBlock();
    edit->document()->appendUndoItem(new SelectionRestore(edit, selection.anchor(), selection.position()));
    change(cursor);
    cursor.endEditBlock();
    selectRange(edit, selection.anchor(), selection.position());
}

// One format over the whole selection, in one attribute change.
void mergeIntoSelection(QTextEdit* edit, const QTextCharFormat& format) {
    const QTextCursor selection = edit->textCursor();
    changeSelection(edit, [&](QTextCursor& cursor) {
        cursor.setPosition(selection.anchor());
        cursor.setPosition(selection.position(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    });
}

}  // namespace

TemplateRichEditorController::TemplateRichEditorController(QObject* parent) : QObject(parent) {}

void TemplateRichEditorController::applyFont(const std::function<QFont(const QFont&)>& transform) {
    QTextEdit* edit = m_textView;
    if (!edit) return;
    QTextDocument* document = edit->document();
    const QTextCursor selection = edit->textCursor();
    const QFont fallback = document->defaultFont();

    if (!selection.hasSelection()) {
        QTextCharFormat typing = edit->currentCharFormat();
        typing.merge(fontFormat(transform(resolvedFont(typing, fallback))));
        edit->setCurrentCharFormat(typing);
        return;
    }

    // Every run is read before the first one changes.
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QList<FontChange> changes;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from < to) changes.append({from, to, transform(resolvedFont(fragment.charFormat(), fallback))});
        }
    }
    changeSelection(edit, [&](QTextCursor& cursor) {
        for (const FontChange& change : changes) {
            cursor.setPosition(change.start);
            cursor.setPosition(change.end, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(fontFormat(change.font));
        }
    });
}

void TemplateRichEditorController::toggleBold() {
    applyFont([](QFont font) {
        font.setWeight(isBold(font) ? QFont::Normal : QFont::Bold);
        return font;
    });
}

void TemplateRichEditorController::toggleItalic() {
    applyFont([](QFont font) {
        font.setItalic(!font.italic());
        return font;
    });
}

void TemplateRichEditorController::setFontSize(double points) {
    applyFont([points](QFont font) {
        if (points > 0) font.setPointSizeF(points);
        return font;
    });
}

void TemplateRichEditorController::toggleUnderline() {
    QTextEdit* edit = m_textView;
    if (!edit) return;
    // What is typed next decides, also for a selection: the toolbar shows that state.
    QTextCharFormat typing = edit->currentCharFormat();
    const bool wasOn = typing.fontUnderline();
    if (edit->textCursor().hasSelection()) {
        QTextCharFormat format;
        format.setUnderlineStyle(wasOn ? QTextCharFormat::NoUnderline : QTextCharFormat::SingleUnderline);
        mergeIntoSelection(edit, format);
        return;
    }
    if (wasOn) {
        // Removed rather than set off, so the text typed next inherits nothing.
        typing.clearProperty(QTextFormat::TextUnderlineStyle);
        typing.clearProperty(QTextFormat::FontUnderline);
    } else {
        typing.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    }
    edit->setCurrentCharFormat(typing);
}

void TemplateRichEditorController::setColor(const QColor& color) {
    QTextEdit* edit = m_textView;
    if (!edit) return;
    if (edit->textCursor().hasSelection()) {
        QTextCharFormat format;
        format.setForeground(color);
        mergeIntoSelection(edit, format);
        return;
    }
    QTextCharFormat typing = edit->currentCharFormat();
    typing.setForeground(color);
    edit->setCurrentCharFormat(typing);
}

std::optional<QByteArray> TemplateRichEditorController::rtf(const RichText& text) {
    const QByteArray data = writeRtf(text);
    if (data.isEmpty()) return std::nullopt;
    return data;
}

std::optional<RichText> TemplateRichEditorController::attributed(const std::optional<QByteArray>& data) {
    if (!data) return std::nullopt;
    auto read = readRtf(*data);
    if (!read) return std::nullopt;
    return std::move(read).value();
}

}  // namespace nubo
