/*
 * Lets the user edit the copied text, have it rewritten in a chosen tone and hand it back for
 * pasting. The text itself lives in PickerSearch: the editor and a finished rewrite both write it
 * there, and rewriteTextChanged brings it back into the editor. The key and the generation come
 * from the RewriteModel, and what happens outside the view goes through the Handlers. Showing the
 * view starts a key read; until that is answered m_keyPending holds back the missing-key note and
 * postpones a rewrite. The two action buttons follow the text, the key and m_busy through
 * updateButtons.
 */
#include "picker/ClipboardRewriteView.h"

#include "picker/PickerSearch.h"
#include "ui/SymbolIcons.h"
#include "picker/PickerLogoButton.h"
#include "picker/PickerCloseButton.h"
#include "picker/PickerControlLook.h"
#include "ui/FlowLayout.h"
#include "ui/SegmentedControl.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nubo {

namespace {

using Role = Theme::Role;

struct Look {
    static constexpr int padding = 2;
    static constexpr int editorRadius = 13;
};

// The colours are read from the theme at the time of the call and become fixed text in the style
// sheet, so a button keeps them until a new style is set on it.
QString prominentStyle() {
    const Theme theme = Theme::current();
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; font-weight: 600; border-radius: 7px; "
               "padding: 5px 12px; } QPushButton:disabled { background: %3; }")
        .arg(theme.css(Role::Accent), theme.css(Role::OnAccent), theme.css(Role::Accent, 0.35));
}

}  // namespace

// The search is held by reference and used by the signal handlers, so it must outlive the view.
// The order of building matters: the tone row comes before m_paste exists, and the first
// updateButtons call needs both the rewrite and the paste button.
ClipboardRewriteView::ClipboardRewriteView(PickerSearch& search, RewriteModel model, Handlers handlers,
                                           QWidget* parent)
    : QWidget(parent), m_search(search), m_model(std::move(model)), m_handlers(std::move(handlers)) {
    setObjectName(QStringLiteral("clipboardRewriteView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::current().css(Role::Accent, 0.24)));
    column->addWidget(line);
    column->addWidget(buildToneRow());

    auto* caption = new QLabel(QStringLiteral("Clipboard text · editable"));
    caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    column->addWidget(caption);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("rewriteEditor"));
    m_editor->setAccessibleName(QStringLiteral("Clipboard text"));
    QFont font = m_editor->font();
    font.setPixelSize(15);
    m_editor->setFont(font);
    // The radius is filled in first and takes %1, the lowest number, although %2 stands before it
    // in the text; the two colours then take %2 and %3.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit#rewriteEditor { background: %2; "
                                           "border: 1px solid %3; border-radius: %1px; "
                                           "padding: 8px; }")
                                .arg(Look::editorRadius)
                                .arg(Theme::current().css(Role::Accent, 0.04), Theme::current().css(Role::Accent, 0.22)));
    column->addWidget(m_editor, 1);
    // A popup at its smallest share keeps one line of text in view; the
    // controls around the editor keep their size.
    m_editor->setMinimumHeight(QFontMetrics(font).height() + 2 * 10);

    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("rewriteStatusLabel"));
    m_statusLabel->setWordWrap(true);
    // A status can carry the error text of a failed rewrite. As plain text, any markup in it is
    // shown literally instead of being rendered.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->hide();
    column->addWidget(m_statusLabel);
    column->addWidget(buildFooter());

    // The first fill happens before textChanged is connected, so loading the text is not taken for
    // an edit by the user.
    showText();
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_editor->toPlainText();
        // The comparison ends the round trip: when showText has just put the search's text into
        // the editor, both are equal and nothing is written back.
        if (text != m_search.rewriteText()) m_search.setRewriteText(text);
        updateButtons();
    });
    connect(&m_search, &PickerSearch::rewriteTextChanged, this, &ClipboardRewriteView::showText);
    updateButtons();
}

QWidget* ClipboardRewriteView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* logo = new PickerLogoButton;
    m_logo = logo;
    connect(logo, &QPushButton::clicked, this, [this] {
        if (m_handlers.openApp) m_handlers.openApp();
    });
    row->addWidget(logo);

    auto* icon = new QLabel(symbolGlyph(QStringLiteral("text.quote")));
    icon->setFont(symbolFont(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::current().css(Role::Accent)));
    row->addWidget(icon);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Rewrite clipboard text"));
    elideWhenNarrow(title);
    title->setStyleSheet(QStringLiteral("font-size: 21px; font-weight: bold;"));
    auto* subtitle = new QLabel(QStringLiteral("Edit the copied text, choose a tone, then paste it back into your app."));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    auto* shortcuts = new QPushButton(QStringLiteral("Shortcuts"));
    shortcuts->setObjectName(QStringLiteral("shortcutsButton"));
    // Leaves rewriting and empties the search value, so the picker does not go on with the old
    // one.
    connect(shortcuts, &QPushButton::clicked, this, [this] {
        m_search.setRewriteMode(false);
        m_search.setValue({});
    });
    row->addWidget(shortcuts);

    auto* close =
        new PickerCloseButton(QStringLiteral("rewriteCloseButton"), Theme::current().color(Role::SecondaryText));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_handlers.close) m_handlers.close();
    });
    row->addWidget(close);
    return header;
}

QWidget* ClipboardRewriteView::buildToneRow() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Tone"));
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    row->addWidget(label);

    // A segmented control: one checkable button per tone, exactly one checked.
    // The segments wrap onto further lines rather than clip their names.
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("toneSegments"));
    segments->setAccessibleName(QStringLiteral("Tone"));
    segments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* segmentRow = new FlowLayout(segments, 0);
    m_tones = new QButtonGroup(this);
    m_tones->setExclusive(true);
    for (const QString& tone : rewriteTones) {
        auto* segment = new QPushButton(tone);
        segment->setCheckable(true);
        // m_tone already has its starting value here, and the segment with the same text starts
        // checked. The button's text serves as the tone's identity here, in the click handler and
        // in setRewriteTone.
        segment->setChecked(tone == m_tone);
        segment->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 8px; border: 1px solid %1; "
                                              "background: %2; } "
                                              "QPushButton:checked { background: %3; font-weight: 600; }")
                                   .arg(Theme::current().css(Role::Separator), Theme::current().css(Role::Panel, 0.78),
                                        Theme::current().css(Role::Panel)));
        m_tones->addButton(segment);
        segmentRow->addWidget(segment);
        keepRoomForBold(segment);
    }
    connect(m_tones, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { m_tone = button->text(); });
    row->addWidget(segments, 1);

    m_rewrite = new QPushButton;
    m_rewrite->setObjectName(QStringLiteral("rewriteButton"));
    m_rewrite->setStyleSheet(prominentStyle());
    connect(m_rewrite, &QPushButton::clicked, this, &ClipboardRewriteView::rewriteClipboardText);
    row->addWidget(m_rewrite);
    // Gives the new button its label and icon. The paste button is not built yet, which is why
    // setBusy tests m_paste before it refreshes the buttons.
    setBusy(false);
    return box;
}

QWidget* ClipboardRewriteView::buildFooter() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(QStringLiteral("Text remains on this computer unless you paste it into another app."));
    note->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    row->addWidget(note);
    row->addStretch(1);
    m_paste = new QPushButton(symbolIcon(QStringLiteral("doc.on.clipboard"), Theme::current().color(Role::OnAccent), 14),
                              QStringLiteral("Paste into current app"));
    m_paste->setObjectName(QStringLiteral("pasteRewriteButton"));
    m_paste->setStyleSheet(prominentStyle());
    connect(m_paste, &QPushButton::clicked, this, [this] {
        // The text is tested again at the click, and the handler may be unset. The handler gets
        // the text as the search holds it, with outer spaces and line breaks kept; canPaste trims
        // only for its test.
        if (!canPaste() || !m_handlers.pasteRewrite) return;
        m_handlers.pasteRewrite(m_search.rewriteText(), m_search.rewriteRemoveCount());
    });
    row->addWidget(m_paste);
    note->setWordWrap(true);   // a narrow popup breaks the note rather than clip it
    return box;
}

// Runs each time the view is shown, so the key's state is looked up afresh rather than kept from
// the first showing.
void ClipboardRewriteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_editor->setFocus();
    // The key may have been added or removed since the popup was built. Its
    // first read may wait for the keyring's unlock prompt: nothing says it is
    // missing before the keyring has answered.
    m_keyPending = true;
    // The flag is raised before this call because the callback lowers it; raised afterwards, it
    // would stay up if the callback had already run.
    const bool known = m_model.afterKeyRead(this, [this] {
        m_keyPending = false;
        updateButtons();
        noteMissingKey();
    });
    // With the answer still to come, m_keyPending is up, so noteMissingKey clears an old key note
    // instead of repeating it. The callback refreshes both again later.
    if (!known) {
        updateButtons();
        noteMissingKey();
    }
}

// Without a key the rewrite button stays off; the status says why at once
// rather than only after a rewrite is asked for.
void ClipboardRewriteView::noteMissingKey() {
    // A running rewrite shows its progress in the status, which the note must not replace.
    if (m_busy)
        return;
    const QString note = !m_keyPending && currentRewriteKey().isEmpty() ? m_model.noKeyText(noKeyStatus) : QString();
    // Another status stays; an earlier note of this kind gives way to the new one.
    if (m_status.isEmpty() || m_status == m_keyNote) setStatus(note);
    // Remembered even when the status was left alone, so the next call can tell its own note from
    // other messages. Example: the note is shown, a key is added and the view is shown again; the
    // new note is empty, the status equals the old note, and so it is cleared.
    m_keyNote = note;
}

// A tone outside rewriteTones is ignored and the present one stays. m_tone is set by hand because
// setChecked does not emit buttonClicked; the exclusive group unchecks the former segment.
void ClipboardRewriteView::setRewriteTone(const QString& tone) {
    if (!rewriteTones.contains(tone)) return;
    m_tone = tone;
    for (QAbstractButton* button : m_tones->buttons())
        if (button->text() == tone) button->setChecked(true);
}

void ClipboardRewriteView::setBrandImage(const QImage& image) {
    // A null image leaves the logo as it is.
    if (image.isNull()) return;
    m_logo->setBrandImage(image);
}

// Without a currentKey callback the result is empty, which the callers treat like a missing key.
QString ClipboardRewriteView::currentRewriteKey() const {
    return m_model.currentKey ? m_model.currentKey() : QString();
}

// Text made up of white space alone counts as empty, so it can be neither pasted nor rewritten.
bool ClipboardRewriteView::canPaste() const { return !m_search.rewriteText().trimmed().isEmpty(); }

bool ClipboardRewriteView::canRewrite() const {
    // The key is read last: it is the dearest of the three.
    return !m_busy && canPaste() && !currentRewriteKey().isEmpty();
}

// The kind of a status is read from its wording, ignoring case. "Could not rewrite the text: …" is
// a warning, while "The AI returned an empty rewrite." is not. Rewording a message can therefore
// change its colour.
bool ClipboardRewriteView::isWarningStatus(const QString& status) {
    const QString lowered = status.toLower();
    return lowered.contains(QLatin1String("could not")) || lowered.contains(QLatin1String("add an api"));
}

// The parts are joined with + and not filled in with arg(), so a "%1" inside the copied text stays
// as it is. The text comes last, after all instructions.
QString ClipboardRewriteView::rewritePrompt(const QString& tone, const QString& text) {
    return QStringLiteral("Rewrite the text in a ") + tone.toLower() +
           QStringLiteral(" tone. Preserve the original meaning, names, dates, amounts, links, and facts. "
                          "Do not invent details or add commentary. Return only the rewritten text.\n\nText:\n") +
           text;
}

void ClipboardRewriteView::rewriteClipboardText() {
    // Asked while the keyring is still to answer: the rewrite follows its answer.
    if (m_keyPending) {
        // The callback set in showEvent lowers the flag. If it is still up when this one runs, the
        // request is dropped rather than queued again.
        m_model.afterKeyRead(this, [this] {
            if (!m_keyPending) rewriteClipboardText();
        });
        return;
    }
    const QString key = currentRewriteKey();
    // The key is only tested for presence and is not passed to generate. A missing generate
    // callback gives the same status as a missing key.
    if (key.isEmpty() || !m_model.generate) {
        // Stored as the key note too, so that noteMissingKey may replace this status once a key is
        // there.
        m_keyNote = m_model.noKeyText(noKeyStatus);
        setStatus(m_keyNote);
        return;
    }
    const QString text = m_search.rewriteText().trimmed();
    // Tested before setBusy(true): leaving later without a call to generate would keep the view
    // busy, as only the answer ends that state.
    if (text.isEmpty()) return;
    setBusy(true);
    setStatus(QStringLiteral("Rewriting as ") + m_tone.toLower() + QStringLiteral("…"));
    m_model.generate(rewritePrompt(m_tone, text), rewriteMaxTokens, this, [this](Result<QString> answer) {
        if (!answer) {
            // A failed or empty answer changes just the status; the text in the search stays, so
            // the user can try again.
            setStatus(QStringLiteral("Could not rewrite the text: ") + answer.error());
        } else if (const QString rewritten = answer.value().trimmed(); rewritten.isEmpty()) {
            setStatus(QStringLiteral("The AI returned an empty rewrite."));
        } else {
            // Written to the search and not to the editor; rewriteTextChanged then has showText
            // display it.
            m_search.setRewriteText(rewritten);
            // The tone selected now, which may differ from the one sent.
            setStatus(m_tone + QStringLiteral(" rewrite ready. Review or edit, then paste."));
        }
        // Reached from all three branches, so the rewrite button comes back after a failure as
        // well.
        setBusy(false);
    });
}

void ClipboardRewriteView::setBusy(bool busy) {
    // Set first, since canRewrite reads it when the buttons are refreshed below.
    m_busy = busy;
    m_rewrite->setText(busy ? QStringLiteral("Rewriting…") : QStringLiteral("Rewrite with AI"));
    m_rewrite->setIcon(symbolIcon(busy ? QStringLiteral("hourglass") : QStringLiteral("sparkles"),
                                  Theme::current().color(Role::OnAccent), 14));
    m_rewrite->setProperty("symbol", busy ? QStringLiteral("hourglass") : QStringLiteral("sparkles"));
    if (m_paste) updateButtons();
}

// Sets text, colour and visibility together, so callers should not touch the label directly. An
// empty status hides the label, and the layout then gives its space to the other widgets.
void ClipboardRewriteView::setStatus(const QString& status) {
    m_status = status;
    const bool warning = isWarningStatus(status);
    m_statusLabel->setText(status);
    m_statusLabel->setProperty("warning", warning);
    m_statusLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;")
                                     .arg(Theme::current().css(warning ? Role::Warning : Role::SecondaryText)));
    m_statusLabel->setVisible(!status.isEmpty());
}

void ClipboardRewriteView::showText() {
    // setPlainText resets the cursor and the undo history. Skipping it for equal text keeps both
    // while the user types, when the search merely reports the editor's own change.
    if (m_editor->toPlainText() != m_search.rewriteText()) m_editor->setPlainText(m_search.rewriteText());
    updateButtons();
}

// Needs both buttons to exist. To be called after a change of text, key or m_busy, since nothing
// else here switches them on or off.
void ClipboardRewriteView::updateButtons() {
    m_paste->setEnabled(canPaste());
    m_rewrite->setEnabled(canRewrite());
}

}  // namespace nubo
