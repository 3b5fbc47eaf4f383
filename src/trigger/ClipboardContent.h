#pragma once

#include "core/Clip.h"
#include "core/TriggerGrammar.h"
#include "trigger/LiveTokens.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

namespace nubo {

class Pasteboard;

// How one shortcut goes onto the clipboard.
struct ClipboardRequest {
    bool includeText = true;
    bool includeMedia = false;
    ShortcutTextStyle style{};
    std::optional<QString> textOverride{};   // written as is, tokens unresolved
    std::optional<QStringList> tabularRows{}; // also offered as a one-column table
    bool mediaAsFiles = false;                // images as file references too
};

// The clipboard content of one shortcut: its text (plain, styled, or with
// table rows) and its attached media (image data or file references), and
// the one-line report for the main window's notice line.
class ClipboardContent {
public:
    // The font styled text is written in: the desktop's, or a neutral
    // default without a GUI.
    struct Font {
        QString family;
        double standardSize = 13.0;   // points, when the style gives no size
    };
    static Font systemFont();

    // The outcome the caller acts on: `pasteable` is false when nothing was
    // written, and then the typed trigger must stay where it is.
    struct Report {
        QString notice;
        bool pasteable = false;
        // What went wrong in a content that is still pasted (media not found, ...):
        // the notices after it carry it, so the user still reads it.
        QString problem{};
        // What went in, where the notice once pasted says more than "Pasted".
        QString pasted{};
    };

    // Builds the content without touching the clipboard. `clipboardValue` is
    // what "{{clipboard}}" gives.
    static ClipboardContent build(const Clip& clip, const ClipboardRequest& request,
                                  const QString& clipboardValue,
                                  const LiveTokens& tokens = LiveTokens::shared(),
                                  const Font& font = systemFont());

    // Reads the clipboard's text for "{{clipboard}}", then replaces the
    // clipboard with the shortcut's content (an empty content clears it).
    static Report prepareClipboard(Pasteboard& pasteboard, const Clip& clip,
                                   const ClipboardRequest& request,
                                   const LiveTokens& tokens = LiveTokens::shared());
    // A list row's copy: only the text, its live values resolved; attachments stay out.
    static Report copyText(Pasteboard& pasteboard, const Clip& clip);

    ClipboardContent();
    ClipboardContent(ClipboardContent&&) noexcept;
    ClipboardContent& operator=(ClipboardContent&&) noexcept;
    ~ClipboardContent();

    const QMimeData& data() const { return *m_data; }
    std::unique_ptr<QMimeData> takeData();
    const QString& notice() const { return m_notice; }
    // The part of notice() that says what is missing; empty when nothing is.
    const QString& problem() const { return m_problem; }
    bool isEmpty() const;
    // Attached files that were not on disk, so not copied.
    const QStringList& missingFiles() const { return m_missingFiles; }

private:
    std::unique_ptr<QMimeData> m_data;
    QString m_notice;
    QString m_problem;
    QStringList m_missingFiles;
};

// "<table><tr><td>row</td></tr>...</table>", each row HTML-escaped in one cell.
QString htmlTable(const QStringList& rows);

}  // namespace nubo
