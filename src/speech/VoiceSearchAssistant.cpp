/*
 * Shows a round microphone button and, above it, a card that displays what is heard and the clips
 * that match. A press opens the card and starts continuous dictation; partial and finished text
 * are kept in separate fields, and showQuery() redraws the card after each change. A finished
 * phrase goes out through openRequested with the card left open, whereas a click on a result or on
 * the collection button closes the card first. The text sent out is therefore a sentence, a clip's
 * key or a prefixed collection name.
 */
#include "speech/VoiceSearchAssistant.h"

#include "core/TriggerGrammar.h"
#include "ui/FocusRing.h"
#include "ui/IsolatedText.h"
#include "ui/MonospaceFont.h"
#include "ui/ShownPartsMask.h"
#include "ui/SymbolIcons.h"
#include "speech/DictationErrorAlert.h"
#include "speech/VoiceDestination.h"
#include "speech/WexaSpeechDictation.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int spacing = 10;
    static constexpr int cardInset = 13;
    static constexpr int cardWidth = 310;
    static constexpr int cardRadius = 17;
    static constexpr int queryInset = 9;
    static constexpr int queryRadius = 9;
    static constexpr int queryPointSize = 14;
    static constexpr int queryLines = 3;
    static constexpr int detailPointSize = 11;
    static constexpr int hintPointSize = 10;
    static constexpr int rowSpacing = 2;
    static constexpr int headerSymbolSize = 18;
    static constexpr int rowSymbolSize = 16;
    static constexpr int buttonSize = 52;
    static constexpr int buttonSymbolSize = 19;
};

// The assistant's colours, from the theme it is shown in.
QColor purple(const QWidget* widget) { return Theme::of(widget).named(AccentColor::purple); }
QColor secondaryInk(const QWidget* widget) { return Theme::of(widget).color(Theme::Role::SecondaryText); }

QString rgba(const QColor& color, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
}

// The symbol is drawn into a pixmap once, in the given colour, so it does not follow a change of
// theme; the label has to be made again.
QLabel* symbolLabel(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(name, color, size).pixmap(size, size));
    return label;
}

}  // namespace

VoiceSearchAssistant::VoiceSearchAssistant(QWidget* parent) : VoiceSearchAssistant(new WexaSpeechDictation, parent) {}

VoiceSearchAssistant::VoiceSearchAssistant(WexaSpeechDictation* speech, QWidget* parent)
    : QWidget(parent), m_speech(speech) {
    // The assistant becomes the parent, so the dictation object is deleted with it.
    m_speech->setParent(this);
    setObjectName(QStringLiteral("voiceSearchAssistant"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);
    buildCard();
    column->addWidget(m_card, 0, Qt::AlignRight);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("voiceSearchButton"));
    m_button->setAccessibleName(QStringLiteral("Voice search"));
    m_button->setFixedSize(Look::buttonSize, Look::buttonSize);
    m_button->setIconSize(QSize(Look::buttonSymbolSize, Look::buttonSymbolSize));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QToolButton::clicked, this, &VoiceSearchAssistant::toggle);
    column->addWidget(m_button, 0, Qt::AlignRight);

    connect(m_speech, &WexaSpeechDictation::isListeningChanged, this, &VoiceSearchAssistant::showListening);
    m_alert = new DictationErrorAlert(*m_speech, alertTitle, this);
    // Comes after the dictation, the card and the button are set up, because restyle() and the two
    // methods it calls use all three.
    followTheme(this, [this](const Theme& theme) { restyle(theme); });
    // The space beside the round button, while the card is open, is the page's.
    new ShownPartsMask(this, {m_card, m_button}, {m_button});
}

// Builds the fixed parts of the card once and leaves it hidden for toggle() to show. The title,
// the query, the rows and the theme's colours are left to showListening(), showQuery() and
// restyle().
void VoiceSearchAssistant::buildCard() {
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("voiceSearchCard"));
    m_card->setFixedWidth(Look::cardWidth);
    m_card->setAutoFillBackground(true);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(Look::cardInset, Look::cardInset, Look::cardInset, Look::cardInset);
    card->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    m_headerSymbol = new QLabel(m_card);
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("voiceSearchTitle"));
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    m_close = new QToolButton(m_card);
    m_close->setObjectName(QStringLiteral("voiceSearchClose"));
    m_close->setAccessibleName(QStringLiteral("Close voice search"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &VoiceSearchAssistant::close);
    header->addWidget(m_headerSymbol);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_close);
    card->addLayout(header);

    // The card grows with the lines its text takes: the prompt shows whole at
    // the card's width, and a longer phrase heard ends its last line with "…".
    m_query = new ElidedLabel(QString(), Look::queryLines, m_card);
    m_query->setObjectName(QStringLiteral("voiceSearchQuery"));
    QFont queryFont = m_query->font();
    queryFont.setPointSize(Look::queryPointSize);
    queryFont.setWeight(QFont::DemiBold);
    m_query->setFont(queryFont);
    card->addWidget(m_query);

    // Stays empty here; showQuery() fills it with one row for each matching clip.
    m_results = new QVBoxLayout;
    m_results->setSpacing(Look::rowSpacing);
    card->addLayout(m_results);

    m_collection = new QPushButton(m_card);
    m_collection->setObjectName(QStringLiteral("voiceSearchCollection"));
    QFont caption = m_collection->font();
    // Relative to the button's own font, so it keeps its proportion: 10 points become 8.5.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_collection->setFont(caption);
    connect(m_collection, &QPushButton::clicked, this, [this] {
        // The suggestion is asked for again at the click, so it fits the query of that moment. The
        // prefix makes resolveVoiceDestination() take the name as a collection before it tries any
        // other rule.
        if (const auto name = m_index.collectionSuggestion(query())) open(voiceCollectionPrefix + *name);
    });
    card->addWidget(m_collection, 0, Qt::AlignLeft);

    m_hint = new QLabel(
        QStringLiteral("Say “open dashboard”, “my shortcuts”, “collections”, “browser”, “media”, or a saved shortcut."),
        m_card);
    m_hint->setObjectName(QStringLiteral("voiceSearchHint"));
    m_hint->setWordWrap(true);
    QFont hintFont = m_hint->font();
    hintFont.setPointSize(Look::hintPointSize);
    m_hint->setFont(hintFont);
    card->addWidget(m_hint);
    m_card->hide();
}

// The assistant lives as long as the window, through every change of theme:
// its colours are drawn again in each new one.
void VoiceSearchAssistant::restyle(const Theme& theme) {
    const QColor accent = theme.named(AccentColor::purple);
    m_card->setStyleSheet(QStringLiteral("#voiceSearchCard { background: palette(window); border: 1px solid %1;"
                                         " border-radius: %2px; }")
                              .arg(rgba(accent, 0.2))
                              .arg(Look::cardRadius));
    m_query->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px; }")
                               .arg(rgba(accent, 0.07))
                               .arg(Look::queryRadius)
                               .arg(Look::queryInset));
    m_close->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), theme.color(Theme::Role::SecondaryText),
                                Look::headerSymbolSize));
    m_collection->setIcon(symbolIcon(QStringLiteral("folder"), accent, Look::rowSymbolSize));
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    // Both draw with the theme's colours as well. The result rows hold finished pixmaps and
    // palettes, so showQuery() has to build them anew.
    showListening();
    showQuery();
}

void VoiceSearchAssistant::setClips(QList<Clip> clips) {
    m_index.setClips(std::move(clips));
    // A closed card is left as it is, because toggle() calls showQuery() before it shows the card
    // again.
    if (m_expanded) showQuery();
}

void VoiceSearchAssistant::setCollections(QStringList collections) {
    m_index.setCollections(std::move(collections));
    if (m_expanded) showQuery();
}

void VoiceSearchAssistant::toggle() {
    if (m_expanded) {
        close();
        return;
    }
    m_expanded = true;
    // Both texts are emptied before the card is filled and shown, so it does not open with the
    // phrase from the last time.
    m_finalQuery.clear();
    m_liveQuery.clear();
    showQuery();
    m_card->show();
    emit expandedChanged(true);
    // The dictation holds the callbacks below beyond this call, so each one checks that the
    // assistant still exists.
    QPointer<VoiceSearchAssistant> self(this);
    m_speech->startContinuous(
        [self](const QString& text) {
            if (!self) return;
            const QString phrase = text.trimmed();
            // A blank phrase leaves the card as it was and opens nothing.
            if (phrase.isEmpty()) return;
            self->m_finalQuery = phrase;
            // The finished phrase replaces its own partial text, which would otherwise remain
            // beside it.
            self->m_liveQuery.clear();
            self->showQuery();
            // Stays last: a receiver may close or even delete the assistant, and nothing here uses
            // it afterwards.
            emit self->openRequested(phrase);
        },
        [self](const QString& text) {
            if (!self) return;
            self->m_liveQuery = text;
            self->showQuery();
        });
}

void VoiceSearchAssistant::close() {
    // Stops the dictation even when the card is already closed; only the card and the signal
    // depend on m_expanded.
    m_speech->stop();
    if (!m_expanded) return;
    // Changed before the signal goes out, so a receiver that calls close() again returns early and
    // expandedChanged(false) is not sent twice.
    m_expanded = false;
    m_card->hide();
    emit expandedChanged(false);
}

// The way out for clicks in the card: listening has been told to stop and the card is hidden
// before a receiver acts on the destination.
void VoiceSearchAssistant::open(const QString& destination) {
    close();
    emit openRequested(destination);
}

// Draws everything that depends on listening from isListening() itself, not from a stored copy. It
// runs when that state changes and again from restyle(), since the colours depend on the theme as
// well as on the state.
void VoiceSearchAssistant::showListening() {
    const bool listening = m_speech->isListening();
    const Theme theme = Theme::of(this);
    m_headerSymbol->setPixmap(symbolIcon(listening ? QStringLiteral("waveform") : QStringLiteral("mic.fill"),
                                         listening ? theme.color(Theme::Role::Danger) : purple(this), Look::headerSymbolSize)
                                  .pixmap(Look::headerSymbolSize, Look::headerSymbolSize));
    m_title->setText(listening ? QStringLiteral("Listening…") : QStringLiteral("Voice search"));
    m_button->setIcon(symbolIcon(listening ? QStringLiteral("waveform.circle.fill") : QStringLiteral("mic.fill"),
                                 Qt::white, Look::buttonSymbolSize));
    m_button->setToolTip(listening ? QStringLiteral("Stop voice search") : QStringLiteral("Search Nubo by voice"));
    const QColor from = theme.color(listening ? Theme::Role::Danger : Theme::Role::Selection);
    const QColor to = listening ? theme.named(AccentColor::pink) : theme.color(Theme::Role::AccentFill);
    // Focused, the white rim turns to the brand's ink.
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid rgba(255,255,255,0.82); border-radius: %1px;"
                                           " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
                                .arg(Look::buttonSize / 2)
                                .arg(from.name(), to.name()) +
                            focusRingRule(QStringLiteral("QToolButton"), theme.color(Theme::Role::BrandInk)));
}

// Redraws the query line, the rows and the collection button together, so they all show the same
// text. It runs for each partial result, and an empty query shows the prompt.
void VoiceSearchAssistant::showQuery() {
    const QString shown = query();
    m_query->setFullText(shown.isEmpty() ? prompt : shown);
    // takeAt() hands over the layout item but leaves its widget a child of the card, so both have
    // to be deleted or old rows would stay on screen. It returns null once the layout is empty,
    // which ends the loop.
    while (QLayoutItem* item = m_results->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Clip& clip : m_index.matches(shown)) m_results->addWidget(resultRow(clip));
    const auto collection = m_index.collectionSuggestion(shown);
    // Set in both directions, so a suggestion for earlier text disappears when the new text has
    // none.
    m_collection->setVisible(collection.has_value());
    if (collection) m_collection->setText(QStringLiteral("Open collection · ") + *collection);
}

// Makes one clickable row from a flat button with its own layout: a symbol for text or files, the
// trigger over the name and groups, and an arrow. The caller adds it to the results layout.
QPushButton* VoiceSearchAssistant::resultRow(const Clip& clip) {
    auto* row = new QPushButton(m_card);
    row->setObjectName(QStringLiteral("voiceSearchResult"));
    row->setFlat(true);
    // The visible text sits in child labels and the button has none of its own, so it needs a name
    // for screen readers.
    row->setAccessibleName(isolatedText(displayTrigger(clip.key)));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 2, 4, 2);
    line->addWidget(symbolLabel(clip.files.isEmpty() ? QStringLiteral("text.alignleft") : QStringLiteral("paperclip"),
                                purple(this), Look::rowSymbolSize, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Look::rowSpacing);
    auto* code = new QLabel(displayTrigger(clip.key), row);
    // A label otherwise guesses the format, and a trigger containing something like “<b>” could be
    // read as markup.
    code->setTextFormat(Qt::PlainText);
    QFont mono = monospaceFont();
    mono.setBold(true);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    code->setFont(mono);
    auto* detail = new ElidedLabel(clip.name + QStringLiteral(" · ") + clip.allGroups().join(QStringLiteral(", ")), row);
    QFont small = detail->font();
    small.setPointSize(Look::detailPointSize);
    detail->setFont(small);
    QPalette secondary = detail->palette();
    secondary.setColor(QPalette::WindowText, secondaryInk(this));
    detail->setPalette(secondary);
    texts->addWidget(code);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    // Evaluated from left to right, 16 * 3 / 4 is 12; with 3 / 4 first, integer division would
    // give 0.
    line->addWidget(symbolLabel(QStringLiteral("arrow.up.right"), palette().color(QPalette::WindowText),
                                Look::rowSymbolSize * 3 / 4, row));
    // A push button works out its size from its own text and icon, not from a layout placed on it.
    // Without this height the two lines of text could be cut off.
    row->setMinimumHeight(line->sizeHint().height());
    // The click comes long after this call, when the clip reference may no longer be valid, so the
    // row keeps its own copy of the key.
    const QString key = clip.key;
    connect(row, &QPushButton::clicked, this, [this, key] { open(key); });
    return row;
}

QMessageBox* VoiceSearchAssistant::alert() const { return m_alert->alert(); }

}  // namespace nubo
