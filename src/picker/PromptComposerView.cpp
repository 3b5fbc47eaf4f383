/*
 * Builds the composer's widgets and keeps them in step with two sources: the search, which holds
 * prompt text, summary, media paths and status, and the composer object, which holds tone and busy
 * flag and carries out the button actions. Typing travels from the editor to the search, and the
 * search's signals bring changes from elsewhere back through the show methods. The constructor
 * builds the widgets first, then connects the signals, then fills everything once, because signals
 * report only later changes. The rephrase, tone and paste buttons are enabled in one place,
 * updateButtons, which needs all of them to exist.
 */
#include "picker/PromptComposerView.h"

#include "picker/PickerSearch.h"
#include "ui/IsolatedText.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "picker/PickerLogoButton.h"
#include "picker/PickerCloseButton.h"
#include "picker/PickerControlLook.h"
#include "ui/FlowLayout.h"
#include "ui/ManyLineBoxes.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

using Role = Theme::Role;

struct Look {
    static constexpr int padding = 2;
    static constexpr int spacing = 10;
    static constexpr int rowSpacing = 6;
    static constexpr int editorRadius = 12;
    static constexpr int editorFont = 14;
    static constexpr int editorInset = 12;   // the text's distance from the editor's border, inside its text area
};

// The button starts without a parent; the layout it is added to gives it one. The symbol's name is
// also kept as a property, because a QIcon cannot be asked which symbol it was drawn from.
QPushButton* borderedButton(const QString& name, const QString& title, const QString& symbol = {}) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    if (!symbol.isEmpty()) {
        button->setIcon(symbolIcon(symbol, Theme::current().color(Role::Accent), 14));
        button->setProperty("symbol", symbol);
    }
    // Buttons keep their labels whole; the titles give way in a narrow popup.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The height is measured once, here, so the content must already hold the widget that sets it. A
// content hint of 28 gives a row of 32, and chips added later do not change that. Both scroll bars
// are off, which leaves the wheel helper to move the row sideways.
QScrollArea* horizontalRow(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollSidewaysWithWheel(scroll);
    // The child selectors stop at the content widget, so the chips inside it keep the background
    // of their own style sheets.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    scroll->setFixedHeight(content->sizeHint().height() + 4);
    return scroll;
}

}  // namespace

PromptComposerView::PromptComposerView(DB& db, PickerSearch& search, Defaults& defaults, RewriteModel model,
                                       Handlers handlers, QWidget* parent)
    : QWidget(parent), m_search(search), m_handlers(std::move(handlers)) {
    setObjectName(QStringLiteral("promptComposerView"));
    // Must come before the build methods, which connect buttons to this object. As a child of the
    // view it is deleted with it. It gets its own copy of the prompt handlers, while the view
    // keeps the whole set for the close and logo buttons.
    m_composer = new PromptComposer(db, search, defaults, std::move(model), m_handlers.prompt, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);
    column->addWidget(buildHeader());

    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("promptSummaryLabel"));
    // A QLabel guesses the format by default; plain text shows a summary containing something like
    // "<b>" as written instead of as markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(
        QStringLiteral("font-size: 11px; font-weight: 500; color: %1;").arg(Theme::current().css(Role::Accent)));
    column->addWidget(m_summary);
    column->addWidget(buildMediaRow());
    column->addWidget(buildToneRow());

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("promptEditor"));
    m_editor->setAccessibleName(QStringLiteral("Prompt"));
    QFont font = m_editor->font();
    // This copy of the font is used again below: its line height sets the editor's minimum height.
    font.setPixelSize(Look::editorFont);
    m_editor->setFont(font);
    // Each arg call fills the lowest number still open, so the values go in as border colour,
    // radius, background, although the background stands first in the sheet.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit#promptEditor { background: %3; "
                                           "border: 1px solid %1; border-radius: %2px; }")
                                .arg(Theme::current().css(Role::Accent))
                                .arg(Look::editorRadius)
                                .arg(Theme::current().css(Role::Accent, 0.04)));
    setTextInset(m_editor, Look::editorInset);
    // The only stretch in the column: spare height goes to the editor, not to the rows around it.
    column->addWidget(m_editor, 1);
    // A popup at its smallest share keeps one line of text in view; the
    // controls around the editor keep their size.
    m_editor->setMinimumHeight(QFontMetrics(font).height() + 2 * 10);
    column->addWidget(buildFooter());

    // The comparison ends the round trip. When showText loads a prompt, textChanged fires with the
    // text the search already has, and nothing is written back. When the user types, the search
    // gets the new text, and a showText that follows finds both sides equal and leaves the cursor
    // alone.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_editor->toPlainText();
        if (text != m_search.promptText()) m_search.setPromptText(text);
        updateButtons();
    });
    // The search outlives the popup; with this view as the receiver, Qt drops these connections
    // when the view is destroyed.
    connect(&m_search, &PickerSearch::promptTextChanged, this, &PromptComposerView::showText);
    connect(&m_search, &PickerSearch::promptSummaryChanged, this, &PromptComposerView::showSummary);
    connect(&m_search, &PickerSearch::promptReferencePathsChanged, this, &PromptComposerView::showMedia);
    connect(&m_search, &PickerSearch::promptStatusChanged, this, &PromptComposerView::showStatus);
    connect(m_composer, &PromptComposer::promptToneChanged, this, &PromptComposerView::showTones);
    connect(m_composer, &PromptComposer::promptBusyChanged, this, &PromptComposerView::updateButtons);
    // The keyring's first answer can change both the no-key note in the status line and whether
    // rephrasing is possible, so both are refreshed.
    connect(m_composer, &PromptComposer::keyRead, this, [this] {
        showStatus();
        updateButtons();
    });

    // The search may already hold a prompt from an earlier popup, so every part is filled once by
    // hand. showText also runs updateButtons, which gives the rephrase button its first label and
    // icon.
    showText();
    showSummary();
    showMedia();
    showStatus();
    showTones();
}

QWidget* PromptComposerView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Look::spacing);

    auto* logo = new PickerLogoButton;
    m_logo = logo;
    connect(logo, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a handler that was not supplied makes the
        // click do nothing. The close button below has the same guard.
        if (m_handlers.openApp) m_handlers.openApp();
    });
    row->addWidget(logo);

    auto* icon = new QLabel(symbolGlyph(QStringLiteral("text.badge.checkmark")));
    icon->setFont(symbolFont(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::current().css(Role::Accent)));
    row->addWidget(icon);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Prompt composer"));
    elideWhenNarrow(title);
    title->setStyleSheet(QStringLiteral("font-size: 21px; font-weight: bold;"));
    auto* subtitle =
        new QLabel(QStringLiteral("Action, expanded shortcuts, variables, and reference media in one clear prompt."));
    subtitle->setWordWrap(true);
    // With an ignored width hint the long subtitle cannot force the popup wider; it wraps within
    // whatever width the titles get.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    // In a narrow popup the two buttons stack rather than clip their labels.
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, Look::rowSpacing);
    auto* expand = borderedButton(QStringLiteral("expandShortcutsButton"), QStringLiteral("Expand shortcuts"),
                                  QStringLiteral("text.magnifyingglass"));
    connect(expand, &QPushButton::clicked, m_composer, &PromptComposer::expandShortcuts);
    flow->addWidget(expand);

    auto* shortcuts = borderedButton(QStringLiteral("shortcutsButton"), QStringLiteral("Shortcuts"));
    connect(shortcuts, &QPushButton::clicked, m_composer, &PromptComposer::backToShortcuts);
    flow->addWidget(shortcuts);
    row->addWidget(buttons);

    auto* close = new PickerCloseButton(QStringLiteral("promptCloseButton"), Theme::current().color(Role::SecondaryText));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_handlers.close) m_handlers.close();
    });
    row->addWidget(close);
    return header;
}

// Lays down the two fixed items at the end of the row, the button and the stretch. showMedia
// counts on exactly these two staying last, so another permanent item here means changing its
// count as well.
QWidget* PromptComposerView::buildMediaRow() {
    auto* content = new QWidget;
    m_chips = new QHBoxLayout(content);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(Look::rowSpacing);
    auto* copyAll = borderedButton(QStringLiteral("copyAllMediaButton"), QStringLiteral("Copy all media"),
                                   QStringLiteral("photo.on.rectangle.angled"));
    connect(copyAll, &QPushButton::clicked, m_composer, &PromptComposer::copyAllMedia);
    m_chips->addWidget(copyAll);
    m_chips->addStretch(1);
    // Called after the button is in the layout, since the row's height is taken from the content
    // at this moment.
    m_mediaRow = horizontalRow(content);
    m_mediaRow->setObjectName(QStringLiteral("referenceMediaRow"));
    return m_mediaRow;
}

// Makes one button per entry of quickTones, so a new tone there appears here without further work.
// The buttons are also collected in m_toneButtons, through which showTones restyles them and
// updateButtons enables them.
QWidget* PromptComposerView::buildToneRow() {
    // The tones wrap onto further lines rather than run out of a narrow popup.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("quickToneRow"));
    auto* row = new FlowLayout(content, Look::rowSpacing);
    auto* caption = new QLabel(QStringLiteral("Quick tone"));
    caption->setStyleSheet(
        QStringLiteral("font-size: 11px; font-weight: 600; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    row->addWidget(caption);
    for (const QString& tone : PromptComposer::quickTones) {
        auto* button = new QPushButton(tone);
        button->setObjectName(QStringLiteral("quickToneButton"));
        // showTones compares this property with the composer's tone to find the chosen button,
        // which keeps the match independent of the label.
        button->setProperty("tone", tone);
        connect(button, &QPushButton::clicked, this, [this, tone] { m_composer->chooseQuickTone(tone); });
        fadeWhenDisabled(button);
        m_toneButtons << button;
        row->addWidget(button);
    }
    return content;
}

QWidget* PromptComposerView::buildFooter() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("promptStatusLabel"));
    // Keeps angle brackets in a status message visible instead of having them read as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(Theme::current().css(Role::SecondaryText)));
    row->addWidget(m_status, 1);

    // In a narrow popup the buttons wrap under each other rather than clip their labels.
    auto* buttons = new QWidget;
    auto* actions = new FlowLayout(buttons, Look::rowSpacing);
    row->addWidget(buttons);
    // Created without title or symbol because both depend on the busy flag; updateButtons sets
    // them.
    m_rephrase = borderedButton(QStringLiteral("rephraseButton"), QString());
    fadeWhenDisabled(m_rephrase);
    // The lambda calls without an argument, so the composer uses the chosen tone. A direct
    // connection would not apply the default argument and would pair the click's bool with the
    // tone parameter.
    connect(m_rephrase, &QPushButton::clicked, this, [this] { m_composer->rephrasePrompt(); });
    actions->addWidget(m_rephrase);

    auto* copy = borderedButton(QStringLiteral("copyPromptButton"), QStringLiteral("Copy text prompt"),
                                QStringLiteral("doc.on.doc"));
    connect(copy, &QPushButton::clicked, m_composer, &PromptComposer::copyTextPrompt);
    actions->addWidget(copy);

    m_paste = new QPushButton(symbolIcon(QStringLiteral("paperplane.fill"), Theme::current().color(Role::OnAccent), 14),
                              QStringLiteral("Paste"));
    m_paste->setObjectName(QStringLiteral("pastePromptButton"));
    // The first rule also holds for a disabled button, so a second one is needed to weaken the
    // background, to the accent at 0.35. The text colour carries over unchanged.
    m_paste->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; "
                                          "border-radius: 7px; padding: 5px 12px; } "
                                          "QPushButton:disabled { background: %3; }")
                               .arg(Theme::current().css(Role::Accent), Theme::current().css(Role::OnAccent),
                                    Theme::current().css(Role::Accent, 0.35)));
    connect(m_paste, &QPushButton::clicked, m_composer, &PromptComposer::pastePrompt);
    actions->addWidget(m_paste);
    return box;
}

// Runs at every show, not just the first, so typing goes straight to the editor each time the view
// appears.
void PromptComposerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_editor->setFocus();
    // A key may have been added or removed since the popup was built.
    updateButtons();
    // The status line depends on the key too: without one, the no-key note can take the place of
    // the usage hint.
    showStatus();
}

// A null image leaves the logo button as it is.
void PromptComposerView::setBrandImage(const QImage& image) {
    if (image.isNull()) return;
    m_logo->setBrandImage(image);
}

// The text is replaced only when it differs, because setPlainText resets the cursor and clears the
// undo history, which would disturb the user on each keystroke. The buttons are updated either
// way, as an equal text triggers no textChanged.
void PromptComposerView::showText() {
    if (m_editor->toPlainText() != m_search.promptText()) m_editor->setPlainText(m_search.promptText());
    updateButtons();
}

// An empty summary hides the label, so the column gives it neither height nor spacing.
void PromptComposerView::showSummary() {
    m_summary->setText(m_search.promptSummary());
    m_summary->setVisible(!m_search.promptSummary().isEmpty());
}

// Rebuilds the chips from scratch instead of comparing old and new paths. With three chips the
// layout counts five items, so the loop runs three times and leaves the button and the stretch.
void PromptComposerView::showMedia() {
    // Chips sit before the "Copy all media" button and the stretch.
    while (m_chips->count() > 2) {
        // takeAt hands over the layout item but not its widget. Both must be deleted, the widget
        // first since it is reached through the item; otherwise the old chip would stay on the row
        // as a child of the content.
        QLayoutItem* item = m_chips->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QStringList paths = m_search.promptReferencePaths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("mediaChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        // The selector by object name confines the background and rounding to the chip itself,
        // away from its labels and button.
        chip->setStyleSheet(QStringLiteral("QWidget#mediaChip { background: %1; border-radius: 11px; }")
                                .arg(Theme::current().css(Role::Selection, 0.1)));
        auto* layout = new QHBoxLayout(chip);
        layout->setContentsMargins(8, 5, 8, 5);
        layout->setSpacing(4);
        auto* clip = new QLabel(symbolGlyph(QStringLiteral("paperclip")));
        clip->setFont(symbolFont(11));
        clip->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::current().css(Role::Selection)));
        layout->addWidget(clip);
        auto* name = new QLabel(QFileInfo(path).fileName());
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 500;"));
        layout->addWidget(name);
        auto* copy = new QPushButton(QStringLiteral("Copy"));
        copy->setObjectName(QStringLiteral("copyMediaChipButton"));
        // All chip buttons read "Copy"; the file name in the accessible name tells them apart for
        // a screen reader.
        copy->setAccessibleName(QStringLiteral("Copy ") + isolatedText(QFileInfo(path).fileName()));
        copy->setFlat(true);
        copy->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600; border: none;"));
        // The path is captured by value, so the button keeps its own copy after this method and
        // its list are gone.
        connect(copy, &QPushButton::clicked, this, [this, path] { m_composer->copyMedia(path); });
        layout->addWidget(copy);
        // Inserting at the path's index keeps the order of the list and pushes the fixed items
        // right: with two paths the chips take positions 0 and 1, the button 2 and the stretch 3.
        m_chips->insertWidget(static_cast<int>(i), chip);
    }
    // Hides the whole row, "Copy all media" included, when there is nothing to copy.
    m_mediaRow->setVisible(!paths.isEmpty());
}

// Asks the composer instead of reading the search's status directly, because the composer chooses
// what to show when that status is empty.
void PromptComposerView::showStatus() {
    m_status->setText(m_composer->statusLine());
}

// Restyles every tone button on each change, so the previously chosen one loses its highlight. If
// the tone matches no button, none is highlighted.
void PromptComposerView::showTones() {
    for (QPushButton* button : m_toneButtons) {
        const bool current = button->property("tone").toString() == m_composer->promptTone();
        button->setProperty("current", current);
        button->setStyleSheet(
            current ? QStringLiteral("QPushButton { color: %1; font-weight: 600; "
                                     "border: 1px solid %1; border-radius: 6px; padding: 3px 8px; }")
                          .arg(Theme::current().css(Role::Accent))
                    : QStringLiteral("QPushButton { color: %1; border: 1px solid %2; "
                                     "border-radius: 6px; padding: 3px 8px; }")
                          .arg(Theme::current().css(Role::SecondaryText), Theme::current().css(Role::Separator)));
    }
}

// Derives label, icon and enabled states afresh from the composer on each call, so it can be
// called at any time and repeated without harm once the widgets exist.
void PromptComposerView::updateButtons() {
    const bool busy = m_composer->promptBusy();
    const QString symbol = busy ? QStringLiteral("hourglass") : QStringLiteral("sparkles");
    m_rephrase->setText(busy ? QStringLiteral("Rephrasing…") : QStringLiteral("Rephrase with AI"));
    m_rephrase->setIcon(symbolIcon(symbol, Theme::current().color(Role::Accent), 14));
    // Kept in step with the icon, as borderedButton does for the symbols it sets.
    m_rephrase->setProperty("symbol", symbol);
    // The key is read once per update: it is the dearest thing here.
    const bool canRephrase = m_composer->canRephrase();
    m_rephrase->setEnabled(canRephrase);
    // A tone button starts a rephrase as well, so it shares the rephrase button's condition and
    // the value already read.
    for (QPushButton* button : m_toneButtons) button->setEnabled(canRephrase);
    // Pasting has its own condition and does not depend on canRephrase, so a prompt can be pasted
    // without a key.
    m_paste->setEnabled(m_composer->canPaste());
}

}  // namespace nubo
