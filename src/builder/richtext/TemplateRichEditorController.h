#pragma once

#include "core/RichText.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <optional>

class QColor;
class QFont;

namespace nubo {

// The formatting toolbar's handle on the template editor: bold, italic,
// underline, size and colour for the selection or, with nothing selected, for
// what is typed next. It also carries the conversions that every stored rich
// template goes through. It never owns the text view and does nothing while
// there is none.
class TemplateRichEditorController : public QObject {
    Q_OBJECT
public:
    explicit TemplateRichEditorController(QObject* parent = nullptr);

    QTextEdit* textView() const { return m_textView; }
    void setTextView(QTextEdit* textView) { m_textView = textView; }

    // Each change to a selection is one undoable step; each run keeps its own
    // traits, so bold on a mixed selection flips every run on its own.
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void setFontSize(double points);
    void setColor(const QColor& color);

    // The RTF form of styled text; absent when it cannot be written.
    static std::optional<QByteArray> rtf(const RichText& text);
    // The styled text of stored RTF; absent for absent bytes or bytes that are not RTF.
    static std::optional<RichText> attributed(const std::optional<QByteArray>& data);

private:
    void applyFont(const std::function<QFont(const QFont&)>& transform);

    QPointer<QTextEdit> m_textView;
};

}  // namespace nubo
