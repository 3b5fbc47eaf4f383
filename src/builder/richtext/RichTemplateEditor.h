#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <optional>

namespace nubo {

class TemplateRichEditorController;

// The scrolling rich-text area in which the user formats an app's output
// template. The host owns the template's plain text and RTF; the editor
// reports both after every edit and every formatting change of a selection,
// and takes the host's values through setTemplate().
class RichTemplateEditor : public QTextEdit {
    Q_OBJECT
public:
    // Shows `rtfData` when it reads as RTF, `text` otherwise, and hands the
    // text view to `controller`.
    RichTemplateEditor(TemplateRichEditorController* controller, const QString& text,
                       const std::optional<QByteArray>& rtfData, QWidget* parent = nullptr);

    // The host's current values. A text equal to what is shown changes
    // nothing, so the round trip after the user's own edit keeps selection,
    // typing format and formatting. Otherwise matching RTF is shown formatted
    // and anything else as plain text. Nothing is reported back.
    void setTemplate(const QString& text, const std::optional<QByteArray>& rtfData);

    // Nothing is loaded: the template keeps no picture or style sheet, and one
    // named by pasted HTML or Markdown is someone's file (or a data: URL), which
    // Qt would read and decode whole on the window's thread.
    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // The template after a change of content or of a selection's formatting;
    // `rtfData` is absent when the RTF could not be written.
    void templateEdited(const QString& text, const std::optional<QByteArray>& rtfData);

private:
    void writeBack();
    void replaceContent(const QString& text, const std::optional<QByteArray>& rtfData, bool requireMatch);

    QPointer<TemplateRichEditorController> m_controller;
};

}  // namespace nubo
