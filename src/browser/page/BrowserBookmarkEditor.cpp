/*
 * Builds the form for saving a link and turns its fields into a stored bookmark. The constructor
 * fills the fields from the page, or partly from the first saved site with the same address, and
 * save() passes them through linkFrom() before handing the result to the tab store. When
 * linkFrom() returns nothing, the dialog stays open with the input untouched. The store is held by
 * reference and must outlive the dialog.
 */
#include "browser/page/BrowserBookmarkEditor.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/SidewaysWheel.h"
#include "core/BuiltInCollections.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes in pixels. The fixed width of 520 less an inset of 22 on each side leaves 476 for the
// fields.
struct Look {
    static constexpr int width = 520;
    static constexpr int inset = 22;
    static constexpr int spacing = 13;
    static constexpr int noteHeight = 90;
};

}  // namespace

std::optional<BrowserBookmarkEditor::Link> BrowserBookmarkEditor::linkFrom(const QString& title, const QString& url,
                                                                           const QString& tags,
                                                                           const QString& initialTitle) {
    QString address = url.trimmed();
    if (!address.contains(QLatin1String("://"))) address.prepend(QLatin1String("https://"));
    // Strict mode refuses what Qt's default mode would try to correct, such as a percent sign
    // without two hex digits after it.
    if (!QUrl(address, QUrl::StrictMode).isValid()) return std::nullopt;
    Link link;
    // The trimming only tests for a blank name; a name that is not blank is kept as typed.
    link.title = title.trimmed().isEmpty() ? initialTitle : title;
    link.url = address;
    // Splitting drops the pieces with no characters at all, and the trim in the loop catches those
    // made of spaces.
    for (const QString& piece : tags.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString tag = piece.trimmed(); !tag.isEmpty()) link.tags << tag;
    return link;
}

BrowserBookmarkEditor::BrowserBookmarkEditor(WexaBrowserTabs& state, const QString& initialTitle,
                                             const QString& initialURL, QWidget* parent)
    : QDialog(parent), m_state(state), m_initialTitle(initialTitle) {
    setWindowTitle(QStringLiteral("Save link"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Look::width);
    const Theme theme = Theme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);

    auto* heading = new QLabel(QStringLiteral("Save link"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    heading->setFont(bold);
    column->addWidget(heading);

    // A page saved before starts from its stored tags, note and collection.
    const WexaSavedSite* known = nullptr;
    // Addresses are compared as exact text and the first match wins. Without a match known stays
    // null, and the fields below start with no tags, the Favorites collection and an empty note.
    for (const auto& site : state.saved())
        if (site.url == initialURL) {
            known = &site;
            break;
        }
    // The placeholder vanishes once a field has text, so the same words are also set as the
    // accessible name.
    const auto field = [this, column](const QString& placeholder, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        column->addWidget(edit);
        return edit;
    };
    m_title = field(QStringLiteral("Name"), initialTitle);
    m_url = field(QStringLiteral("URL"), initialURL);
    // Joined with the comma that linkFrom() splits on, so tags left unedited come back as the same
    // list.
    m_tags = field(QStringLiteral("Tags · comma separated"), known ? known->tags.join(QStringLiteral(", ")) : QString());
    m_collection = field(QStringLiteral("Collection"), known ? known->collection : QStringLiteral("Favorites"));

    if (!state.collections().isEmpty()) {
        auto* scroller = new QScrollArea(this);
        scroller->setFrameShape(QFrame::NoFrame);
        // Both scroll bars are hidden to keep the row one button high; the wheel handler moves it
        // sideways when the collections do not fit.
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidgetResizable(true);
        scrollSidewaysWithWheel(scroller);
        auto* row = new QWidget;
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        for (const auto& collection : state.collections()) {
            auto* pick = new QPushButton(collection.title, row);
            // Only fills in the field, so a picked name can still be edited, and a new name can be
            // typed without using the buttons.
            connect(pick, &QPushButton::clicked, this, [this, title = collection.title] { m_collection->setText(title); });
            buttons->addWidget(pick);
        }
        buttons->addStretch(1);
        // The scroll area takes ownership of the row, which was made without a parent. This comes
        // after the buttons are in place because the height below is taken from the row's size
        // hint.
        scroller->setWidget(row);
        scroller->setFixedHeight(row->sizeHint().height());
        column->addWidget(scroller);
    }

    auto* why = new QLabel(QStringLiteral("Why save this link?"), this);
    QFont semibold = why->font();
    semibold.setWeight(QFont::DemiBold);
    why->setFont(semibold);
    column->addWidget(why);
    m_note = new QPlainTextEdit(known ? known->note : QString(), this);
    m_note->setAccessibleName(QStringLiteral("Why save this link?"));
    m_note->setFixedHeight(Look::noteHeight);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; }")
                              .arg(theme.css(Theme::Role::Separator)));
    column->addWidget(m_note);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto* save = new QPushButton(symbolIcon(QStringLiteral("bookmark.fill"), theme.color(Theme::Role::OnAccent)),
                                 QStringLiteral("Save bookmark"), this);
    // Return in one of the single-line fields presses this button, while in the note it starts a
    // new line.
    save->setDefault(true);
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 5px 12px; }")
                            .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)));
    connect(save, &QPushButton::clicked, this, &BrowserBookmarkEditor::save);
    actions->addWidget(save);
    column->addLayout(actions);
}

// Stores first and closes second, so the dialog reports acceptance only after the store has been
// given the link. Note and collection are passed on as typed.
void BrowserBookmarkEditor::save() {
    const auto link = linkFrom(m_title->text(), m_url->text(), m_tags->text(), m_initialTitle);
    if (!link) return;   // the user corrects the address and presses again
    m_state.saveCurrent(link->title, link->url, link->tags, m_note->toPlainText(), m_collection->text());
    accept();
}

}  // namespace nubo
