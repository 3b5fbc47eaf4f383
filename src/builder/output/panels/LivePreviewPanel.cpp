/*
 * Builds the preview column once and then keeps it in step with the editor's state. The
 * constructor creates every row, hidden or not, and each change signal runs one refresh that
 * refills the rows and decides which are visible. Text, paths and rows come from the functions in
 * LivePreviewContent; this code only places them in widgets. Two parts are costly to replace and
 * are left alone while their input is the same: the media widget, compared by path, and the record
 * cards, compared by a hash of the records. Refresh needs all the widgets, so it is first called
 * at the end of construction.
 */
#include "builder/output/panels/LivePreviewPanel.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/BuilderVariablesModel.h"
#include "builder/output/panels/LivePreviewContent.h"
#include "builder/output/panels/OutputPanelLook.h"
#include "builder/output/panels/RecordCardsView.h"
#include "builder/views/BuilderLiveMediaPreview.h"
#include "ui/ElidedLabel.h"
#include "ui/FootRoomScrollArea.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

struct Look {
    static constexpr int margin = 14;
    static constexpr int rowSpacing = 8;
    static constexpr int cornerRadius = 16;
    static constexpr int artworkHeight = 210;
    static constexpr int artworkSymbol = 34;
    static constexpr int headerSymbol = 16;
    static constexpr int outputLines = 12;   // "Preview full output" shows the rest
    // The artwork's gradient: deep purple through magenta to peach.
    static inline const QColor gradientStart = QColor::fromRgbF(0.30f, 0.08f, 0.62f);
    static inline const QColor gradientMiddle = QColor::fromRgbF(0.76f, 0.20f, 0.72f);
    static inline const QColor gradientEnd = QColor::fromRgbF(1.00f, 0.63f, 0.46f);
};

// The colour is taken by value, so the caller's theme colour keeps its own alpha. Alpha runs from
// 0 to 255: 18 is a light wash, about 7 percent.
QColor faint(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// Returns bare declarations without a selector. The caller wraps them in one, which decides the
// widgets that get the fill.
QString tinted(const QColor& fill) {
    return QStringLiteral("background: %1; border-radius: 10px;").arg(Theme::css(fill));
}

// The artwork card without media: the format's symbol, the app's name, the
// first values and the records' lines on the gradient.
class ArtworkPlaceholder : public QWidget {
public:
    explicit ArtworkPlaceholder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("livePreviewArtwork"));
        setFixedHeight(Look::artworkHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void showArtwork(const QString& name, const livePreview::Artwork& art) {
        // The panel calls this on every change of the editor while no media is shown, so equal
        // content returns before a repaint is asked for.
        if (name == m_name && art.symbol == m_art.symbol && art.values == m_art.values && art.records == m_art.records)
            return;
        m_name = name;
        m_art = art;
        // The text is painted and not held in child labels, so assistive technology can read it
        // only through this name.
        setAccessibleName(isolatedText(QStringList{name, art.values.join(u'\n'), art.records}.join(u'\n')));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Look::gradientStart);
        gradient.setColorAt(0.5, Look::gradientMiddle);
        gradient.setColorAt(1, Look::gradientEnd);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(path, gradient);
        const QColor white = Theme::of(this).color(Theme::Role::OnAccent);
        painter.setPen(white);
        // One margin is kept free on the left and one on the right; a text wider than that is
        // elided to a single line.
        const int width = this->width() - 2 * Look::margin;
        int y = Look::margin;
        // Draws one centred line and moves y down by that font's height. The order of the calls
        // below is therefore the order on the card, and each line starts where the one before it
        // ended.
        const auto line = [&](const QString& text, const QFont& font) {
            painter.setFont(font);
            const QFontMetrics metrics(font);
            painter.drawText(QRect(Look::margin, y, width, metrics.height()), Qt::AlignCenter,
                             ElidedLabel::elidedText(text, font, width, 1));
            y += metrics.height();
        };
        line(symbolGlyph(m_art.symbol), symbolFont(Look::artworkSymbol));
        line(m_name, scaledFont(font(), 1.5, true));
        const QFont small = scaledFont(font(), captionScale);
        for (const QString& value : m_art.values) line(value, small);
        for (const QString& record : m_art.records.split(u'\n')) {
            if (y + QFontMetrics(small).height() > height() - Look::margin / 2) break;
            line(record, small);
        }
    }

private:
    QString m_name;
    livePreview::Artwork m_art;
};

// Condenses the records into one number, so that two lists can be compared without keeping a copy
// of the old one. Each record is hashed with the result so far as its seed, which makes the order
// count as well as the content. A field that a card starts to show must be added here, or a change
// in it will not rebuild the cards.
size_t fingerprint(const QList<Clip>& records) {
    size_t seed = qHash(records.size());
    for (const Clip& record : records)
        seed = qHashMulti(seed, record.id, record.key, record.name, record.text, record.files);
    return seed;
}

}  // namespace

// Lays out the column from top to bottom; texts that depend on the editor stay empty until the
// refresh at the end. Several members, among them the artwork stack, the placeholder, the record
// cards and the preview button, are set in the body and not in the initializer list, so nothing
// may call refresh before they exist.
LivePreviewPanel::LivePreviewPanel(AIUtilityBuilderState& state, QWidget* parent)
    : QFrame(parent), m_state(state), m_badge(new QLabel(this)), m_name(new QLabel(this)),
      m_command(new ElidedLabel(QString(), 2, this)), m_outputBlock(new QWidget(this)),
      m_outputCaption(new QLabel(m_outputBlock)),
      m_output(new ElidedLabel(QString(), Look::outputLines, m_outputBlock)), m_recordsBlock(new QWidget(this)),
      m_formula(new QLabel(this)), m_template(new QLabel(this)), m_creating(new QWidget(this)) {
    const auto theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    setObjectName(QStringLiteral("builderPreviewPanel"));
    setAccessibleName(QStringLiteral("Live preview"));
    // The object name in the selector keeps the border and the fill on the panel itself; without
    // it the labels inside would inherit them.
    setStyleSheet(QStringLiteral("#builderPreviewPanel { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(Theme::css(faint(purple, 18)), Theme::css(faint(purple, 60)))
                      .arg(Look::cornerRadius));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::rowSpacing);

    auto* header = new QHBoxLayout;
    auto* eye = new QLabel(this);
    eye->setPixmap(symbolIcon(QStringLiteral("eye.fill"), purple, Look::headerSymbol).pixmap(Look::headerSymbol));
    header->addWidget(eye);
    header->addWidget(heading(QStringLiteral("Live preview"), 13, this));
    header->addStretch(1);
    m_badge->setObjectName(QStringLiteral("livePreviewBadge"));
    m_badge->setFont(scaledFont(m_badge->font(), 0.8, true));
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 7px; padding: 1px 7px; }")
                               .arg(theme.css(Theme::Role::OnAccent), theme.css(Theme::Role::AccentFill)));
    header->addWidget(m_badge);
    column->addLayout(header);

    auto* artwork = new QWidget(this);
    m_artwork = new QStackedLayout(artwork);
    m_placeholder = new ArtworkPlaceholder(artwork);
    // The placeholder stays in the stack for the panel's whole life. A media widget is added
    // beside it when needed and taken out again.
    m_artwork->addWidget(m_placeholder);
    column->addWidget(artwork);

    m_name->setObjectName(QStringLiteral("livePreviewName"));
    m_name->setFont(scaledFont(m_name->font(), 1.1, true));
    m_name->setWordWrap(true);
    column->addWidget(m_name);
    m_command->setObjectName(QStringLiteral("livePreviewCommand"));
    m_command->setFont(monospaced(m_command->font()));
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_command);

    m_outputBlock->setObjectName(QStringLiteral("livePreviewOutput"));
    // A plain widget needs this attribute for the style sheet's background to be drawn reliably.
    m_outputBlock->setAttribute(Qt::WA_StyledBackground);
    m_outputBlock->setStyleSheet(
        QStringLiteral("#livePreviewOutput { %1 }").arg(tinted(faint(theme.named(AccentColor::blue), 26))));
    auto* outputColumn = new QVBoxLayout(m_outputBlock);
    outputColumn->setContentsMargins(10, 8, 10, 8);
    m_outputCaption->setFont(scaledFont(m_outputCaption->font(), captionScale, true));
    outputColumn->addWidget(m_outputCaption);
    // Generated output may itself be HTML. As plain text its tags are shown as written instead of
    // being rendered by the label.
    m_output->setTextFormat(Qt::PlainText);
    m_output->setBreakLongWords(true);   // a line of markup must not widen the card past its column
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outputColumn->addWidget(m_output);
    column->addWidget(m_outputBlock);

    m_recordsBlock->setObjectName(QStringLiteral("livePreviewRecords"));
    auto* records = new QVBoxLayout(m_recordsBlock);
    records->setContentsMargins(0, 0, 0, 0);
    records->setSpacing(Look::rowSpacing);
    auto* recordsCaption = new QLabel(QStringLiteral("Collection information \u00B7 expanded preview"), m_recordsBlock);
    recordsCaption->setFont(scaledFont(recordsCaption->font(), captionScale, true));
    records->addWidget(recordsCaption);
    m_recordCards = new RecordCardsView(m_recordsBlock);
    records->addWidget(m_recordCards);
    records->addWidget(note(QStringLiteral("These are saved shortcut contents for the action to use; selecting a "
                                           "collection does not generate or rewrite them."),
                            m_recordsBlock));
    column->addWidget(m_recordsBlock);

    // Three rows match the upper bound of variableRows. They are made once and reused, so refresh
    // only fills or hides them; raising the bound there needs more rows here.
    for (int i = 0; i < 3; ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("livePreviewVariable"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(row);
        name->setFont(scaledFont(name->font(), captionScale));
        name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
        line->addWidget(name);
        line->addStretch(1);
        auto* value = new ElidedLabel(QString(), 1, row);
        value->setFont(scaledFont(value->font(), captionScale, true));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value, 1);
        m_variableRows << VariableRow{row, name, value};
        column->addWidget(row);
    }

    m_formula->setObjectName(QStringLiteral("livePreviewFormula"));
    m_formula->setWordWrap(true);
    // The formula is built from the editor's values, so anything in it that looks like markup must
    // stay literal.
    m_formula->setTextFormat(Qt::PlainText);
    m_formula->setContentsMargins(10, 8, 10, 8);
    m_formula->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(tinted(faint(purple, 30))));
    column->addWidget(m_formula);
    m_template->setObjectName(QStringLiteral("livePreviewTemplate"));
    column->addWidget(m_template);

    auto* creating = new QHBoxLayout(m_creating);
    creating->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar(m_creating);
    // An empty range turns the bar into a busy indicator, since a run reports no progress to this
    // panel.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 8);
    creating->addWidget(spinner);
    creating->addWidget(new QLabel(QStringLiteral("Creating\u2026"), m_creating));
    creating->addStretch(1);
    column->addWidget(m_creating);
    m_preview = prominentOutputButton(QStringLiteral("Preview full output"), QStringLiteral("doc.viewfinder"), purple, this);
    // The click only sets a flag in the editor's values; nothing is opened from here.
    connect(m_preview, &QPushButton::clicked, this,
            [this] { m_state.edit([](BuilderEditorValues& v) { v.showPreview = true; }); });
    column->addWidget(m_preview);

    // Connected once every widget exists. The direct call that follows fills the panel for the
    // first time, without waiting for a change.
    connect(&m_state, &AIUtilityBuilderState::changed, this, &LivePreviewPanel::refresh);
    refresh();
}

// The scroll area belongs to the given parent, the holder to the scroll area and the panel to the
// holder, so deleting the returned widget removes them all. With a null parent the caller owns the
// result.
QScrollArea* LivePreviewPanel::inScrollArea(AIUtilityBuilderState& state, QWidget* parent) {
    // It ends in the window's lower trailing corner: its last button scrolls clear of the floating ones.
    auto* scroll = new FootRoomScrollArea(parent);
    scroll->setObjectName(QStringLiteral("livePreviewScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new LivePreviewPanel(state, holder));
    // The stretch takes the spare height, so a short panel stays at the top and is not pulled to
    // the full height of the window.
    column->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

// A media widget counts only while it is the one on top of the stack; otherwise the answer is
// empty, as it is when there is none.
QString LivePreviewPanel::artworkMediaPath() const { return m_media && m_artwork->currentWidget() == m_media ? m_media->path() : QString(); }

int LivePreviewPanel::recordCardCount() const { return int(m_recordCards->cards().size()); }

// Runs on every change of the state, so it can be called at any time and any number of times. The
// artwork is settled first, then the text rows from top to bottom. All of them read the same
// values and the same list of records, so they cannot disagree within one pass.
void LivePreviewPanel::refresh() {
    const auto& v = m_state.values();
    const QList<Clip> records = m_state.previewSourceRecords();
    m_badge->setText(v.outputFormat.toUpper());

    const QString media = livePreview::livePreviewMediaPath(v, records);
    if (media.isEmpty()) {
        // The member is declared as a plain QWidget because the placeholder's class is local to
        // this file. The cast holds as long as the constructor stores nothing else in it.
        static_cast<ArtworkPlaceholder*>(m_placeholder)->showArtwork(m_state.name(), livePreview::artwork(v, records));
        m_artwork->setCurrentWidget(m_placeholder);
        // Taking a widget out of the layout does not delete it. The deletion waits for the event
        // loop, and the pointer is cleared now so that a later media path builds a new widget.
        if (m_media) {
            m_artwork->removeWidget(m_media);
            m_media->deleteLater();
            m_media = nullptr;
        }
    } else if (!m_media || m_media->path() != media) {
        // Reached only when the path differs, so an edit elsewhere in the editor leaves the media
        // on show undisturbed. The new widget is added and raised before the old one is removed;
        // in the other order the stack would fall back to another page in between.
        auto* next = new BuilderLiveMediaPreview(media, m_placeholder->parentWidget());
        next->setObjectName(QStringLiteral("livePreviewArtworkMedia"));
        m_artwork->addWidget(next);
        m_artwork->setCurrentWidget(next);
        if (m_media) {
            m_artwork->removeWidget(m_media);
            m_media->deleteLater();
        }
        m_media = next;
    }

    m_name->setText(m_state.name().toUpper());
    m_command->setFullText(u'\\' + shortcutKey(v));

    const bool output = livePreview::showsOutputBlock(v);
    m_outputBlock->setVisible(output);
    if (output) {
        m_outputCaption->setText(QStringLiteral("Generated ") + v.outputFormat + QStringLiteral(" output"));
        // The label is given the text only when it differs, so a long output is not set again on
        // each keystroke elsewhere.
        if (m_output->fullText() != v.output) m_output->setFullText(v.output);
    }

    showRecords(records);

    const auto rows = livePreview::variableRows(v);
    for (int i = 0; i < m_variableRows.size(); ++i) {
        const auto& row = m_variableRows.at(i);
        // Rows past the end of the list are hidden and keep their old text: with two filled
        // variables, the row at index 2 disappears.
        row.row->setVisible(i < rows.size());
        if (i >= rows.size()) continue;
        row.name->setText(rows.at(i).first);
        row.value->setFullText(rows.at(i).second);
    }

    const QString formula = builderFormulas::formulaPreview(v);
    m_formula->setVisible(!formula.isEmpty());
    m_formula->setText(formula);
    m_template->setText(QStringLiteral("Template \u00B7 ") + v.templateStyle);

    m_creating->setVisible(v.busy);
    // The button and the "Creating…" row are never visible together. After a run that left no
    // output, both are hidden.
    m_preview->setVisible(!v.busy && !v.output.isEmpty());
}

// The block, with its caption and its note, disappears when no record is chosen; the cards are
// still brought up to date, so none linger for the next choice.
void LivePreviewPanel::showRecords(const QList<Clip>& records) {
    m_recordsBlock->setVisible(!records.isEmpty());
    // Typing a value must not rebuild a card per record: only a change of the
    // records themselves does.
    const size_t print = fingerprint(records);
    // The count is compared too, so the cards are also rebuilt when the view holds a different
    // number of them than there are records, whatever the fingerprint says.
    if (print == m_recordsFingerprint && m_recordCards->cards().size() == records.size()) return;
    m_recordsFingerprint = print;
    m_recordCards->setRecords(records);
}

}  // namespace nubo
