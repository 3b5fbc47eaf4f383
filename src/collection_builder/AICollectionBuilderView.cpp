/*
 * Builds a guided four-step form over one CollectionBuilderModel and keeps the two in step. Edits
 * go from the widgets' signals straight to the model's setters; the model's changed signal runs
 * refresh(), which copies its state back, while replaced drafts, prompt text and key have signals
 * of their own because refresh() leaves those alone. Writing back compares first or blocks
 * signals, so that no edit echoes. Actions that lead to the removal of the clicked widget are
 * queued to the model. The builder methods must all have run before the first refresh, since the
 * rebuilding methods link widgets they made into the keyboard order.
 */
#include "collection_builder/AICollectionBuilderView.h"

#include "ai/AddCollectionModelSheet.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "core/CountText.h"
#include "speech/VoiceDictationButton.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/ElidedLabel.h"
#include "ui/FootRoomScrollArea.h"
#include "ui/IsolatedText.h"
#include "ui/ManyLineBoxes.h"
#include "ui/Mnemonics.h"
#include "ui/MonospaceFont.h"
#include "ui/SheetLook.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace nubo {

namespace {

// The screen's own colours: the desktop's purple and the fixed pale tints it
// is drawn in.
struct Look {
    static QColor purple(const QWidget* w) { return Theme::of(w).named(AccentColor::purple); }
    // The same purple with an opacity from 0 to 1, for the tints, borders and shadows of the page.
    static QColor purple(const QWidget* w, double alpha) {
        QColor c = purple(w);
        c.setAlphaF(float(alpha));
        return c;
    }
    static QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
    // The lavender washes of the screen, deep violet in the dark theme.
    static bool dark(const QWidget* w) { return Theme::of(w).isDark(); }
    static QColor paleLavender(const QWidget* w) { return dark(w) ? rgb(0.13, 0.11, 0.18) : rgb(0.98, 0.96, 1.0); }
    static QColor lavender(const QWidget* w) { return dark(w) ? rgb(0.16, 0.12, 0.24) : rgb(0.94, 0.91, 1.0); }
    static QColor headerEnd(const QWidget* w) { return dark(w) ? rgb(0.22, 0.14, 0.33) : rgb(0.94, 0.88, 1.0); }
    // A card's see-through white, the panel colour in the dark theme.
    static QString veil(const QWidget* w, double alpha) { return Theme::of(w).css(Theme::Role::Panel, alpha); }
    static QColor tileEnd() { return rgb(0.77, 0.22, 0.91); }
    static QColor badgeEnd() { return rgb(0.62, 0.22, 0.91); }
    static QColor selectedEnd() { return rgb(0.36, 0.18, 0.76); }
    static QColor orange(const QWidget* w) { return Theme::of(w).named(AccentColor::orange); }

    static constexpr int pageMargin = 22;
    static constexpr int pageSpacing = 18;
    static constexpr int pageMaxWidth = 1250;
    static constexpr int cardRadius = 17;
    static constexpr int tileMinWidth = 142;
    static constexpr int tileMinHeight = 86;
    static constexpr int promptInset = 13;   // the text's distance from the prompt's border, inside its text area
};

QFont pointFont(const QWidget* w, double points, QFont::Weight weight = QFont::Normal) {
    // Starting from the widget's own font keeps the family the user's desktop has set; just size
    // and weight change.
    QFont font = w->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& text, QWidget* parent, double points, QFont::Weight weight = QFont::Normal,
              bool secondary = false) {
    auto* l = new QLabel(text, parent);
    l->setFont(pointFont(parent, points, weight));
    // Wrapping is on for every label made here; a caller that needs its text on one line, such as
    // a step pill, turns it off afterwards.
    l->setWordWrap(true);
    // Markup in a text is shown as typed. This matters for the source lines of a draft, which come
    // with the generated content.
    l->setTextFormat(Qt::PlainText);
    if (secondary) l->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return l;
}

QLabel* symbolLabel(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Decoration beside words that are read instead: no name of its own.
    l->setPixmap(symbolIcon(name, color, size).pixmap(size, size));
    return l;
}

// A number in a filled circle (the step cards' and the how-to rows' badges).
class NumberBadge : public QWidget {
public:
    NumberBadge(QString number, int diameter, QColor start, QColor end, double points, QWidget* parent)
        : QWidget(parent), m_number(std::move(number)), m_start(start), m_end(end), m_points(points) {
        setFixedSize(diameter, diameter);
        setAccessibleName(m_number);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from corner to corner; a caller that passes the same colour twice gets
        // a plain disc.
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, m_start);
        fill.setColorAt(1, m_end);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        p.setPen(Qt::white);
        p.setFont(pointFont(this, m_points, QFont::Black));
        p.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
    QColor m_start;
    QColor m_end;
    double m_points;
};

// The rounded white container of every card of the screen.
class StepCard : public QFrame {
public:
    // The constructor makes the heading and an empty column under it; the builder methods put a
    // card's content into body(), so it lands below the heading with the card's spacing.
    StepCard(int number, const QString& title, const QString& icon, QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("stepCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(15, 15, 15, 15);
        column->setSpacing(12);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(10);
        const QColor purple = Look::purple(this);
        heading->addWidget(new NumberBadge(QString::number(number), 30, purple, Look::badgeEnd(), 11, this));
        heading->addWidget(symbolLabel(icon, purple, 18, this));
        heading->addWidget(label(title, this, 13, QFont::Bold), 1);
        column->addLayout(heading);
        m_body = new QVBoxLayout;
        m_body->setSpacing(10);
        column->addLayout(m_body);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(Look::purple(this, 0.06));
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 4);
        // The card takes ownership of the effect, which is drawn around whatever paintEvent() and
        // the child widgets produce.
        setGraphicsEffect(shadow);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QVBoxLayout* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path. Moving the path in by half a pixel puts the line
        // on whole pixels and keeps it from being cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = Theme::of(this).color(Theme::Role::Panel);
        fill.setAlphaF(0.88f);
        p.setBrush(fill);
        p.setPen(QPen(Look::purple(this, 0.14), 1));
        p.drawRoundedRect(r, Look::cardRadius, Look::cardRadius);
    }

private:
    QVBoxLayout* m_body;
};

// A labelled input: the label (with " *" when required) over its field.
QWidget* field(const QString& title, bool required, QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The star is only a mark for the reader; nothing is checked here. Whether creating is
    // possible is the model's answer, read in refresh().
    column->addWidget(label(required ? title + QStringLiteral(" *") : title, box, 9.5, QFont::DemiBold));
    // The field was created as a child of the card; adding it to this layout moves it into the
    // box, so label and field travel together.
    column->addWidget(content);
    return box;
}

QPushButton* borderedButton(const QString& text, const QString& symbol, QWidget* parent) {
    // An ampersand in a button's text would otherwise be taken as the mark of a keyboard mnemonic
    // and vanish from the label.
    auto* button = new QPushButton(escapeMnemonics(text), parent);
    button->setIcon(symbolIcon(symbol, Look::purple(parent), 16));
    return button;
}

QString prominentPurpleStyle(const QWidget* w) {
    // The disabled fill is the same purple at 35 per cent, so a button that cannot be used looks
    // washed out while its white text stays.
    return QStringLiteral("QPushButton { background: %1; color: white; border-radius: 7px; padding: 9px 14px; "
                          "font-weight: bold; } QPushButton:disabled { background: %2; }")
        .arg(Theme::css(Look::purple(w)), Theme::css(Look::purple(w, 0.35)));
}

// One model profile in card 3: selected with a purple gradient and a check.
class ProfileTile : public QAbstractButton {
public:
    // Profile and selection are fixed for the tile's life. A change of either arrives as a new set
    // of tiles from rebuildProfileTiles(), which is why there are no setters.
    ProfileTile(CollectionAIModelProfile profile, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_profile(std::move(profile)), m_selected(selected) {
        setMinimumHeight(Look::tileMinHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(isolatedText(m_profile.name));
        setObjectName(QStringLiteral("profileTile"));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const CollectionAIModelProfile& profile() const { return m_profile; }
    bool selected() const { return m_selected; }
    std::function<void()> onRemove;

    QSize sizeHint() const override { return {Look::tileMinWidth, Look::tileMinHeight}; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The handler is set just for profiles the model allows to be removed; the others open no
        // menu.
        if (!onRemove) return;
        QMenu menu(this);
        QAction* remove = menu.addAction(QStringLiteral("Remove model"));
        // exec() returns null when the menu is dismissed, so nothing is removed then. The handler
        // set by the view queues the removal, because the tile must outlive this method and the
        // menu, which is its child.
        if (menu.exec(event->globalPos()) == remove) onRemove();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 0.6 is half the normal pen width of 1.2, so the outline lies inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        const QColor purple = Look::purple(this);
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, m_selected ? purple : Theme::of(this).color(Theme::Role::Panel));
        fill.setColorAt(1, m_selected ? Look::selectedEnd() : Look::paleLavender(this));
        p.setBrush(fill);
        p.setPen(QPen(m_selected ? purple : Look::purple(this, 0.16), hasFocus() ? 2.4 : 1.2));
        p.drawRoundedRect(r, 13, 13);

        const QColor text = m_selected ? QColor(Qt::white) : Theme::of(this).color(Theme::Role::Text);
        const QRect inner = rect().adjusted(11, 11, -11, -11);
        // The provider's name is compared exactly; a profile with another spelling gets the
        // general symbol.
        const QString symbol = m_profile.provider == QLatin1String("Google Gemini") ? QStringLiteral("sparkle")
                                                                                      : QStringLiteral("sparkles");
        p.drawPixmap(inner.topLeft(), symbolIcon(symbol, m_selected ? QColor(Qt::white) : purple, 16).pixmap(16, 16));
        if (m_selected)
            p.drawPixmap(inner.right() - 16, inner.top(),
                         symbolIcon(QStringLiteral("checkmark.circle.fill"), Qt::white, 16).pixmap(16, 16));
        // The text starts 7 pixels under the 16-pixel symbol row, which is 11 + 16 + 7 = 34 pixels
        // from the tile's top.
        int y = inner.top() + 16 + 7;
        // Draws one elided line at y and then moves y down by the font's height and 3 pixels. As y
        // is captured by reference, the order of the three calls below is the order on the tile.
        const auto line = [&](const QString& s, const QFont& font, const QColor& color) {
            p.setFont(font);
            p.setPen(color);
            const QFontMetrics metrics(font);
            p.drawText(QRect(inner.left(), y, inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       ElidedLabel::elidedText(s, font, inner.width(), 1));
            y += metrics.height() + 3;
        };
        line(m_profile.name, pointFont(this, 10.5, QFont::Bold), text);
        QFont mono = monospaceFont();
        mono.setPointSizeF(7.5);
        line(m_profile.model, mono, text);
        QColor provider = text;
        provider.setAlphaF(0.8f);
        line(m_profile.provider, pointFont(this, 8), provider);
    }

private:
    CollectionAIModelProfile m_profile;
    bool m_selected;
};

// The dashed tile that opens the add-model sheet.
class AddModelTile : public QAbstractButton {
public:
    explicit AddModelTile(QWidget* parent) : QAbstractButton(parent) {
        setMinimumHeight(Look::tileMinHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Add model"));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The same size as a profile tile, so the grid shows it as one more cell of the row.
    QSize sizeHint() const override { return {Look::tileMinWidth, Look::tileMinHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPen dashed(Look::purple(this, hasFocus() ? 0.8 : 0.22), hasFocus() ? 2 : 1);
        // Dash lengths count in pen widths: 5 and 4 pixels normally, 10 and 8 with the two-pixel
        // pen that shows the focus.
        dashed.setDashPattern({5, 4});
        p.setPen(dashed);
        p.setBrush(Look::purple(this, 0.06));
        p.drawRoundedRect(r, 13, 13);
        const QColor purple = Look::purple(this);
        const int top = rect().center().y() - 30;
        p.drawPixmap(rect().center().x() - 12, top,
                     symbolIcon(QStringLiteral("plus.square.dashed"), purple, 24).pixmap(24, 24));
        p.setPen(purple);
        p.setFont(pointFont(this, 10, QFont::DemiBold));
        p.drawText(QRect(0, top + 28, width(), 18), Qt::AlignCenter, QStringLiteral("Add model"));
        p.setFont(pointFont(this, 8));
        p.drawText(QRect(0, top + 46, width(), 16), Qt::AlignCenter, QStringLiteral("Provider + API key"));
    }
};

}  // namespace

// One draft under review; every edit goes straight to the model.
class DraftCard : public QFrame {
public:
    // The draft's contents are copied into the fields once, and just its id is remembered. Later
    // edits find the draft in the model by that id, so the reference passed in need not stay
    // valid.
    DraftCard(CollectionBuilderModel& model, const AIGeneratedDraft& draft, QWidget* parent)
        : QFrame(parent), m_model(model), m_id(draft.id) {
        setObjectName(QStringLiteral("draftCard"));
        setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto* row = new QHBoxLayout;
        m_code = new QLineEdit(draft.shortcut, this);
        m_code->setPlaceholderText(QStringLiteral("Shortcut"));
        m_code->setAccessibleName(QStringLiteral("Shortcut"));
        QFont mono = monospaceFont();
        mono.setPointSizeF(10.5);
        mono.setBold(true);
        m_code->setFont(mono);
        m_code->setFixedWidth(150);
        m_name = new QLineEdit(draft.name, this);
        m_name->setPlaceholderText(QStringLiteral("Shortcut name"));
        m_name->setAccessibleName(QStringLiteral("Shortcut name"));
        m_name->setFont(pointFont(this, 10.5, QFont::DemiBold));
        m_remove = new QPushButton(this);
        m_remove->setFlat(true);
        m_remove->setIcon(symbolIcon(QStringLiteral("trash"), Theme::of(this).color(Theme::Role::Danger), 16));
        m_remove->setToolTip(QStringLiteral("Delete draft"));
        // The name is built from the two fields, so they have to exist before this call.
        nameRemoveButton();
        row->addWidget(m_code);
        row->addWidget(m_name, 1);
        row->addWidget(m_remove);
        column->addLayout(row);
        m_text = new QPlainTextEdit(draft.text, this);
        m_text->setAccessibleName(QStringLiteral("Expansion text"));
        m_text->setFont(pointFont(this, 10));
        m_text->setMinimumHeight(80);
        m_text->setMaximumHeight(130);
        // Tab leaves the field instead of typing a tab, otherwise the keyboard could not get from
        // one card to the next.
        m_text->setTabChangesFocus(true);
        column->addWidget(m_text);
        m_sources = label(draft.sources.join(QLatin1Char('\n')), this, 8.5, QFont::Normal, true);
        m_sources->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Remembered apart from the label because an empty source label has to stay hidden even
        // when sources are switched on.
        m_hasSources = !draft.sources.isEmpty();
        column->addWidget(m_sources);

        // textEdited reports the user's typing but not setText(), so correcting the field below
        // does not run this handler again.
        connect(m_code, &QLineEdit::textEdited, this, [this](const QString& typed) {
            const int index = indexInModel();
            m_model.setDraftShortcut(index, typed);
            // The model may keep something other than what was typed, so the field is compared
            // with the stored code. value() answers an index of -1 with an empty draft instead of
            // failing.
            const QString kept = m_model.drafts().value(index).shortcut;
            if (kept != typed) {
                // Setting the text moves the cursor to its end, so its place is worked out first,
                // shifted by what the model dropped. With five letters typed, the cursor after the
                // third and four letters kept, it lands at 3 - (5 - 4) = 2.
                const int cursor = m_code->cursorPosition() - int(typed.size() - kept.size());
                m_code->setText(kept);
                m_code->setCursorPosition(std::max(0, cursor));
            }
            nameRemoveButton();
        });
        connect(m_name, &QLineEdit::textEdited, this, [this](const QString& name) {
            m_model.setDraftName(indexInModel(), name);
            nameRemoveButton();
        });
        // This signal also fires for text set by code, but the constructor filled the field before
        // connecting, so a new card does not write its text back.
        connect(m_text, &QPlainTextEdit::textChanged, this,
                [this] { m_model.setDraftText(indexInModel(), m_text->toPlainText()); });
        // The queued call must not reach for the card, which may be gone by the time it runs; it
        // gets copies of the id and the model's pointer instead.
        const QUuid id = m_id;
        CollectionBuilderModel* owner = &m_model;
        // The card goes with the rebuild the deletion starts: run it after the click.
        connect(m_remove, &QPushButton::clicked, owner, [owner, id] {
            QMetaObject::invokeMethod(owner, [owner, id] { owner->deleteDraft(id); }, Qt::QueuedConnection);
        });
    }

    void showSources(bool include) { m_sources->setVisible(include && m_hasSources); }
    // The order in which Tab visits the card; rebuildDraftCards() strings these lists together
    // across the cards.
    QList<QWidget*> focusOrder() const { return {m_code, m_name, m_remove, m_text}; }

    QLineEdit* code() const { return m_code; }

private:
    // Every card has one: it says which draft it deletes, by its name or else its code.
    void nameRemoveButton() {
        // A name of blanks counts as none, so a draft with the code "acc" and no name is announced
        // by "acc".
        const QString name = m_name->text().trimmed();
        const QString draft = name.isEmpty() ? m_code->text().trimmed() : name;
        m_remove->setAccessibleName((QStringLiteral("Delete draft ") + isolatedText(draft)).trimmed());
    }

    int indexInModel() const {
        // Searched anew for each edit, because a draft's position can differ from the one it had
        // when the card was made.
        const QList<AIGeneratedDraft>& drafts = m_model.drafts();
        for (qsizetype i = 0; i < drafts.size(); ++i)
            if (drafts[i].id == m_id) return int(i);
        // Passed on as it is to the model's setters when the draft is no longer there.
        return -1;
    }

    CollectionBuilderModel& m_model;
    QUuid m_id;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QPushButton* m_remove;
    QPlainTextEdit* m_text;
    QLabel* m_sources;
    bool m_hasSources = false;
};

AICollectionBuilderView::AICollectionBuilderView(CollectionBuilderModel* model, QWidget* parent,
                                                 VoiceDictationButton* dictation)
    : QWidget(parent), m_model(model) {
    // The page takes ownership: the model lives until the page is destroyed, whoever created it.
    m_model->setParent(this);
    setObjectName(QStringLiteral("collectionBuilder"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Its last buttons scroll clear of the window's floating ones.
    auto* scroll = new FootRoomScrollArea(this);
    // The canvas follows the viewport's width and shows a scroll bar only once it cannot shrink
    // further.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Beside the browser panel its column can be narrower than the form: it scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The background is drawn by this widget's paintEvent(); scroll area and canvas have to let it
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#builderCanvas "
                                         "{ background: transparent; }"));
    outer->addWidget(scroll);

    // Made without a parent, since setWidget() below hands it to the scroll area.
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("builderCanvas"));
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(canvas);
    // The limit applies to the content with its margins, 1250 + 2 × 22 = 1294 pixels. In a wider
    // window the canvas goes on growing while the content stays in its middle.
    content->setMaximumWidth(Look::pageMaxWidth + 2 * Look::pageMargin);
    centre->addWidget(content, 1);
    scroll->setWidget(canvas);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Look::pageMargin, Look::pageMargin, Look::pageMargin, Look::pageMargin);
    column->setSpacing(Look::pageSpacing);
    column->addWidget(buildHeader());

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const QStringList steps{QStringLiteral("Collection"), QStringLiteral("Prompt"), QStringLiteral("AI model"),
                            QStringLiteral("Review & create")};
    // The pills only name the steps: they are plain frames without a connection, and they do not
    // follow the user's progress.
    for (int i = 0; i < steps.size(); ++i) {
        auto* pill = new QFrame(content);
        pill->setObjectName(QStringLiteral("stepPill"));
        pill->setStyleSheet(QStringLiteral("QFrame#stepPill { background: %2; border: 1px solid %1;"
                                           " border-radius: 18px; }")
                                .arg(Theme::css(Look::purple(this, 0.14)), Look::veil(this, 0.75)));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(7);
        row->addWidget(new NumberBadge(QString::number(i + 1), 22, Look::purple(this), Look::purple(this), 8, pill));
        auto* text = label(steps[i], pill, 9, QFont::DemiBold);
        text->setWordWrap(false);
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                .arg(Theme::css(Look::purple(this))));
        row->addWidget(text);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    column->addLayout(pills);

    auto* mainSteps = new QWidget(content);
    auto* stepsColumn = new QVBoxLayout(mainSteps);
    stepsColumn->setContentsMargins(0, 0, 0, 0);
    stepsColumn->setSpacing(14);
    // The builders set members that the later steps rely on: the prompt card leaves the last idea
    // chip, the model card the tiles and the key field, the review card the discard and add
    // buttons. The keyboard order is chained between these, so the cards must be complete before
    // refresh() runs.
    stepsColumn->addWidget(buildDescribeCard());
    stepsColumn->addWidget(buildPromptCard(dictation));
    stepsColumn->addWidget(buildModelCard());
    stepsColumn->addWidget(buildReviewCard());
    // The steps are item 0 and the side panel item 1. arrange() finds the panel by that position,
    // so nothing may be added before it.
    m_split = new QBoxLayout(QBoxLayout::TopToBottom);
    m_split->setSpacing(Look::pageSpacing);
    m_split->addWidget(mainSteps, 1, Qt::AlignTop);
    m_split->addWidget(buildSidePanel(), 0, Qt::AlignTop);
    column->addLayout(m_split);

    m_hint = new QLabel(QStringLiteral("Name your collection, describe what Nubo should research, choose a model, then "
                                       "review every shortcut before saving or publishing."),
                        content);
    static_cast<QLabel*>(m_hint)->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; padding: 14px;")
                              .arg(Theme::css(Look::purple(this, 0.08))));
    column->addWidget(m_hint);
    column->addStretch(1);

    connect(m_model, &CollectionBuilderModel::changed, this, &AICollectionBuilderView::refresh);
    connect(m_model, &CollectionBuilderModel::draftsReplaced, this, &AICollectionBuilderView::rebuildDraftCards);
    connect(m_model, &CollectionBuilderModel::topicReplaced, this, [this] {
        // Replacing equal text would still throw away the cursor's place and the undo history.
        if (m_topic->toPlainText() == m_model->topic()) return;
        // Without the blocker the new text would raise textChanged and travel back to the model as
        // if the user had typed it.
        const QSignalBlocker block(m_topic);
        m_topic->setPlainText(m_model->topic());
        m_topic->moveCursor(QTextCursor::End);
    });
    // The key has its own signal so that an ordinary change, which can come at any moment, does
    // not overwrite a key being typed.
    connect(m_model, &CollectionBuilderModel::apiKeyReplaced, this, [this] {
        const QSignalBlocker block(m_key);
        m_key->setText(m_model->apiKey());
    });
    // The model's signals tell only of later changes, so its present state is applied by hand
    // once. refresh() comes last because it also touches the draft cards and the tiles.
    arrange();
    rebuildDraftCards();
    refresh();
}

QMessageBox* AICollectionBuilderView::publishConfirmation() const { return m_confirmation; }
AddCollectionModelSheet* AICollectionBuilderView::addModelSheet() const { return m_addSheet; }
QWidget* AICollectionBuilderView::howItWorksSheet() const { return m_howTo; }

QWidget* AICollectionBuilderView::buildHeader() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("builderHeader"));
    // The selector names this one frame, so the gradient and the round corners are not taken over
    // by the widgets inside it.
    header->setStyleSheet(QStringLiteral("QFrame#builderHeader { border-radius: 18px; background: qlineargradient("
                                         "x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                              .arg(Theme::css(Look::purple(this, 0.12)), Theme::css(Look::headerEnd(this))));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(14);
    auto* tile = new QLabel(header);
    tile->setFixedSize(62, 62);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(symbolIcon(QStringLiteral("square.stack.3d.up.fill"), Qt::white, 30).pixmap(30, 30));
    tile->setStyleSheet(QStringLiteral("border-radius: 17px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                       "stop:0 %1, stop:1 %2);")
                            .arg(Theme::css(Look::purple(this)), Theme::css(Look::tileEnd())));
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = label(QStringLiteral("Collection Builder"), header, 20, QFont::Black);
    title->setStyleSheet(QStringLiteral("background: transparent;"));
    texts->addWidget(title);
    auto* subtitle = label(QStringLiteral("Create a researched collection of shortcuts in a few guided steps."), header,
                           10, QFont::Normal, true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* how = borderedButton(QStringLiteral("How it works"), QStringLiteral("play.circle"), header);
    connect(how, &QPushButton::clicked, this, &AICollectionBuilderView::openHowItWorks);
    row->addWidget(how);
    auto* templates = borderedButton(QStringLiteral("Templates"), QStringLiteral("square.grid.2x2"), header);
    // The button goes straight to the model; the prompt field is not written here but follows the
    // model's topicReplaced signal.
    connect(templates, &QPushButton::clicked, m_model, &CollectionBuilderModel::useTemplatePrompt);
    row->addWidget(templates);
    return header;
}

QWidget* AICollectionBuilderView::buildDescribeCard() {
    auto* card = new StepCard(1, QStringLiteral("Describe your collection"), QStringLiteral("square.stack.3d.up.fill"),
                              this);
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    m_title = new QLineEdit(m_model->title(), card);
    m_title->setPlaceholderText(QStringLiteral("e.g. Accounting Standards"));
    m_title->setAccessibleName(QStringLiteral("Collection name"));
    // textEdited stays silent when refresh() sets the text, so the model hears of typing and not
    // of its own value.
    connect(m_title, &QLineEdit::textEdited, m_model, &CollectionBuilderModel::setTitle);
    first->addWidget(field(QStringLiteral("Collection name"), true, m_title, card), 1, Qt::AlignBottom);
    m_count = new QSpinBox(card);
    // The range has to come before the value: a spin box starts with 0 to 99 and would clip a
    // larger count.
    m_count->setRange(CollectionBuilderModel::lowestCount, CollectionBuilderModel::highestCount);
    // The noun after the number follows it: "1 shortcut", "20 shortcuts".
    const auto countSuffix = [this](int count) {
        // countText() gives number and noun together; the part after the first space is kept and
        // gets its space back, so 20 yields the suffix " shortcuts" behind the box's own number.
        m_count->setSuffix(QLatin1Char(' ') + countText(count, QStringLiteral("shortcut")).section(QLatin1Char(' '), 1));
    };
    connect(m_count, &QSpinBox::valueChanged, this, countSuffix);
    // The connection to the model follows further down, so this first value is not sent back to
    // where it came from.
    m_count->setValue(m_model->requestedCount());
    // setValue() emits nothing when the box already holds that value, as it does when the count
    // equals the lowest one, so the first suffix is set by a direct call.
    countSuffix(m_count->value());
    m_count->setFixedWidth(185);
    m_count->setAccessibleName(QStringLiteral("Number of shortcuts"));
    connect(m_count, &QSpinBox::valueChanged, m_model, &CollectionBuilderModel::setRequestedCount);
    first->addWidget(m_count, 0, Qt::AlignBottom);
    card->body()->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    // Prefix and suffix start empty here and are filled by the refresh() at the end of the
    // constructor.
    m_prefix = new QLineEdit(card);
    m_prefix->setPlaceholderText(QStringLiteral("e.g. ACC"));
    m_prefix->setAccessibleName(QStringLiteral("Code prefix"));
    connect(m_prefix, &QLineEdit::textEdited, m_model, &CollectionBuilderModel::setPrefix);
    m_suffix = new QLineEdit(card);
    m_suffix->setPlaceholderText(QStringLiteral("e.g. .e, .pmt"));
    m_suffix->setAccessibleName(QStringLiteral("Code suffix"));
    connect(m_suffix, &QLineEdit::textEdited, m_model, &CollectionBuilderModel::setSuffix);
    second->addWidget(field(QStringLiteral("Code prefix \u00B7 optional"), false, m_prefix, card), 1);
    second->addWidget(field(QStringLiteral("Code suffix \u00B7 optional"), false, m_suffix, card), 1);
    card->body()->addLayout(second);
    card->body()->addWidget(label(QStringLiteral("Codes use 3\u20136 letters from an important word. Prefix and suffix "
                                                 "are optional."),
                                  card, 8.5, QFont::Normal, true));
    m_derive = new QCheckBox(QStringLiteral("Choose each shortcut from important words in its phrase"), card);
    // Set before the connection, so the starting state does not count as a choice by the user.
    m_derive->setChecked(m_model->deriveFromPhrase());
    connect(m_derive, &QCheckBox::toggled, m_model, &CollectionBuilderModel::setDeriveFromPhrase);
    card->body()->addWidget(m_derive);
    return card;
}

QWidget* AICollectionBuilderView::buildPromptCard(VoiceDictationButton* dictation) {
    auto* card = new StepCard(2, QStringLiteral("Add research prompt"), QStringLiteral("text.alignleft"), this);
    auto* tools = new QHBoxLayout;
    tools->addStretch(1);
    // A caller may pass its own button; either way the card becomes its parent and owns it from
    // here on.
    if (!dictation) dictation = new VoiceDictationButton(card);
    dictation->setParent(card);
    dictation->setToolTip(QStringLiteral("Dictate prompt"));
    connect(dictation, &VoiceDictationButton::started, m_model, &CollectionBuilderModel::dictationStarted);
    // Partial and final text take the same way into the model. The view neither tells them apart
    // nor puts them into the field itself; what the model makes of them comes back through
    // topicReplaced.
    connect(dictation, &VoiceDictationButton::partial, m_model, &CollectionBuilderModel::dictationText);
    connect(dictation, &VoiceDictationButton::transcript, m_model, &CollectionBuilderModel::dictationText);
    tools->addWidget(dictation);
    m_enhance = borderedButton(QStringLiteral("Enhance with AI"), QStringLiteral("wand.and.stars"), card);
    connect(m_enhance, &QPushButton::clicked, m_model, &CollectionBuilderModel::improvePrompt);
    tools->addWidget(m_enhance);
    card->body()->addLayout(tools);

    m_topic = new QPlainTextEdit(card);
    m_topic->setAccessibleName(QStringLiteral("Research prompt"));
    m_topic->setFont(pointFont(this, 10.5));
    m_topic->setMinimumHeight(100);
    m_topic->setMaximumHeight(155);
    // As in the draft cards, Tab moves on to the next control.
    m_topic->setTabChangesFocus(true);
    setTextInset(m_topic, Look::promptInset);
    m_topic->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %2; border: 1.3px solid %1;"
                                          " border-radius: 10px; }")
                               .arg(Theme::css(Look::purple(this, 0.42)), Look::veil(this, 0.9)));
    // The whole text is handed over on every change, as this editor has no signal for typing
    // alone. Text coming from the model is kept out by the blocker in the topicReplaced handler.
    connect(m_topic, &QPlainTextEdit::textChanged, this, [this] { m_model->setTopic(m_topic->toPlainText()); });
    card->body()->addWidget(m_topic);

    auto* ideas = new QHBoxLayout;
    auto* tryIdea = label(QStringLiteral("Try an idea:"), card, 8.5, QFont::Bold, true);
    tryIdea->setWordWrap(false);
    ideas->addWidget(tryIdea);
    for (const CollectionBuilderModel::Idea& idea : CollectionBuilderModel::ideas()) {
        auto* chip = new QPushButton(idea.label, card);
        // The idea is captured by value: the loop's reference is gone long before the chip is
        // clicked.
        connect(chip, &QPushButton::clicked, m_model, [this, idea] { m_model->applyIdea(idea); });
        ideas->addWidget(chip);
        // After the loop this is the last chip, the point from which rebuildProfileTiles()
        // continues the keyboard order.
        m_lastIdea = chip;
    }
    ideas->addStretch(1);
    card->body()->addLayout(ideas);
    return card;
}

QWidget* AICollectionBuilderView::buildModelCard() {
    auto* card = new StepCard(3, QStringLiteral("Choose your AI model"), QStringLiteral("sparkles"), this);
    m_tiles = new QWidget(card);
    // Created with m_tiles as its parent, the layout installs itself there; rebuildProfileTiles()
    // reaches it again through layout().
    new AdaptiveGridLayout(Look::tileMinWidth, 9, m_tiles);
    card->body()->addWidget(m_tiles);
    m_key = new QLineEdit(card);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(QStringLiteral("API key"));
    // Typing updates the model with each letter, while the call to store waits until the field is
    // left or Enter is pressed, so half-typed keys are not stored one after another.
    connect(m_key, &QLineEdit::textEdited, m_model, &CollectionBuilderModel::editAPIKey);
    connect(m_key, &QLineEdit::editingFinished, m_model, &CollectionBuilderModel::storePendingKey);
    card->body()->addWidget(m_key);
    card->body()->addWidget(label(QStringLiteral("Each model profile keeps its own API key in the system keyring. "
                                                 "Provider search and token usage may be billed by that provider."),
                                  card, 8.5, QFont::Normal, true));
    return card;
}

QWidget* AICollectionBuilderView::buildReviewCard() {
    auto* card = new StepCard(4, QStringLiteral("Review & create"), QStringLiteral("checkmark.seal.fill"), this);
    // Left empty here; text and colour come from refresh().
    m_status = label(QString(), card, 10);
    m_status->setObjectName(QStringLiteral("builderStatus"));
    card->body()->addWidget(m_status);

    // Everything that concerns existing drafts sits in this one widget, so refresh() can hide it
    // as a whole while there are none.
    m_review = new QWidget(card);
    auto* review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 8, 0, 0);
    review->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("4 \u00B7 Review your shortcuts"), m_review, 15, QFont::Bold));
    m_reviewCount = label(QString(), m_review, 10, QFont::Normal, true);
    titles->addWidget(m_reviewCount);
    heading->addLayout(titles, 1);
    m_includeSources = new QCheckBox(QStringLiteral("Include source links in saved phrases"), m_review);
    connect(m_includeSources, &QCheckBox::toggled, m_model, &CollectionBuilderModel::setIncludeSources);
    heading->addWidget(m_includeSources);
    m_discard = borderedButton(QStringLiteral("Discard drafts"), QStringLiteral("trash"), m_review);
    // Queued like the deletion of a single draft: discarding takes the cards away and hides this
    // button's surroundings, which should happen after the click has been dealt with.
    connect(m_discard, &QPushButton::clicked, m_model, [this] {
        QMetaObject::invokeMethod(m_model, &CollectionBuilderModel::discardDrafts, Qt::QueuedConnection);
    });
    heading->addWidget(m_discard);
    review->addLayout(heading);
    // Stays empty until rebuildDraftCards() fills it.
    m_draftList = new QVBoxLayout;
    m_draftList->setSpacing(10);
    review->addLayout(m_draftList);

    auto* actions = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add to My Shortcuts"), m_review);
    m_add->setIcon(symbolIcon(QStringLiteral("plus.circle.fill"), Qt::white, 16));
    m_add->setStyleSheet(prominentButtonStyle(this));
    // Adding goes directly to the model, whereas publishing below first passes through a
    // confirmation.
    connect(m_add, &QPushButton::clicked, m_model, &CollectionBuilderModel::addToMyShortcuts);
    actions->addWidget(m_add);
    auto* priceLabel = label(QStringLiteral("Listing price"), m_review, 8.5, QFont::Bold);
    priceLabel->setWordWrap(false);
    actions->addWidget(priceLabel);
    m_price = new QLineEdit(m_model->price(), m_review);
    m_price->setPlaceholderText(QStringLiteral("\u20B9 INR"));
    m_price->setAccessibleName(QStringLiteral("Listing price"));
    m_price->setFixedWidth(110);
    // The price travels as the text typed; the view does not turn it into a number or check it.
    connect(m_price, &QLineEdit::textEdited, m_model, &CollectionBuilderModel::setPrice);
    actions->addWidget(m_price);
    m_publish = new QPushButton(QStringLiteral("Publish to Marketplace"), m_review);
    m_publish->setIcon(symbolIcon(QStringLiteral("storefront.fill"), Qt::white, 16));
    m_publish->setStyleSheet(prominentPurpleStyle(this));
    connect(m_publish, &QPushButton::clicked, this, &AICollectionBuilderView::openPublishConfirmation);
    actions->addWidget(m_publish);
    actions->addStretch(1);
    review->addLayout(actions);
    review->addWidget(label(QStringLiteral("AI research may be incomplete. Verify professional or religious reference "
                                           "material before publishing. Collection text should summarize sources, not "
                                           "reproduce full copyrighted standards or song lyrics."),
                            m_review, 8.5, QFont::Normal, true));
    card->body()->addWidget(m_review);

    // The button has no text yet: wording, symbol and whether it can be pressed depend on the
    // model's state and are set in refresh(). It stands outside the review block and so stays
    // visible without drafts.
    m_create = new QPushButton(card);
    m_create->setObjectName(QStringLiteral("createCollection"));
    m_create->setStyleSheet(prominentPurpleStyle(this));
    connect(m_create, &QPushButton::clicked, m_model, &CollectionBuilderModel::generateCollection);
    card->body()->addWidget(m_create);
    auto* save = borderedButton(QStringLiteral("Save as draft"), QStringLiteral("square.and.arrow.down"), card);
    connect(save, &QPushButton::clicked, m_model, &CollectionBuilderModel::saveDraft);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(save);
    saveRow->addStretch(1);
    card->body()->addLayout(saveRow);
    return card;
}

QWidget* AICollectionBuilderView::buildSidePanel() {
    // The panel's width is not set here but in arrange(), which fixes it beside the steps and
    // frees it below them.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("builderSidePanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* preview = new StepCard(0, QStringLiteral("Collection preview"), QStringLiteral("eye"), panel);
    // Filled by rebuildPreview(), which also keeps on this layout the signature of the rows it
    // shows.
    m_previewRows = new QVBoxLayout;
    m_previewRows->setSpacing(6);
    preview->body()->addLayout(m_previewRows);
    m_previewCaption = label(QString(), preview, 8.5, QFont::Normal, true);
    m_previewCaption->setObjectName(QStringLiteral("previewCaption"));
    preview->body()->addWidget(m_previewCaption);
    column->addWidget(preview);

    auto* tips = new StepCard(0, QStringLiteral("Tips for a great collection"), QStringLiteral("lightbulb.fill"), panel);
    for (const QString& tip : {QStringLiteral("Be clear and specific in your prompt."),
                               QStringLiteral("Use relevant keywords and context."),
                               QStringLiteral("Choose a model that fits your task."),
                               QStringLiteral("Keep shortcut names short and meaningful.")}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), Theme::of(this).named(AccentColor::green),
                                   14, tips),
                       0, Qt::AlignTop);
        row->addWidget(label(tip, tips, 9, QFont::Medium), 1);
        tips->body()->addLayout(row);
    }
    column->addWidget(tips);
    auto* how = borderedButton(QStringLiteral("How it works"), QStringLiteral("play.circle"), panel);
    // The same slot as the header's button; if the sheet is already open, it is brought to the
    // front instead of opened twice.
    connect(how, &QPushButton::clicked, this, &AICollectionBuilderView::openHowItWorks);
    column->addWidget(how);
    return panel;
}

void AICollectionBuilderView::rebuildProfileTiles() {
    // refresh() calls this on every change of the model, even a keystroke in the title. The
    // signature joins the selected id with the id, name and model of each profile; while it is the
    // same, the tiles stay and keep the keyboard focus. Selecting "p2" instead of "p1" changes its
    // first line, and the tiles are made again.
    QString signature = m_model->selectedProfileID();
    for (const CollectionAIModelProfile& p : m_model->profiles())
        signature += QLatin1Char('\n') + p.id + QLatin1Char('\t') + p.name + QLatin1Char('\t') + p.model;
    if (signature == m_tilesSignature) return;
    // Stored before the rebuilding starts, so a refresh() caused on the way finds nothing left to
    // do.
    m_tilesSignature = signature;
    clearRows(m_tiles->layout());
    for (const CollectionAIModelProfile& profile : m_model->profiles()) {
        // The selected look is decided now and does not change later; a new selection leads to new
        // tiles.
        auto* tile = new ProfileTile(profile, profile.id == m_model->selectedProfileID(), m_tiles);
        // Selecting rebuilds the tiles; the clicked one goes after its click.
        connect(tile, &QAbstractButton::clicked, m_model, [this, profile] {
            QMetaObject::invokeMethod(m_model, [this, profile] { m_model->selectProfile(profile); },
                                      Qt::QueuedConnection);
        });
        // Without a handler the tile shows no context menu, so a profile that has to stay offers
        // no way to remove it.
        if (CollectionBuilderModel::canRemove(profile)) {
            const QString id = profile.id;
            // The lambda holds the id and not the tile, which the removal itself is going to
            // delete.
            tile->onRemove = [this, id] {
                QMetaObject::invokeMethod(m_model, [this, id] { m_model->removeProfile(id); }, Qt::QueuedConnection);
            };
        }
        m_tiles->layout()->addWidget(tile);
    }
    auto* add = new AddModelTile(m_tiles);
    connect(add, &QAbstractButton::clicked, this, &AICollectionBuilderView::openAddModel);
    m_tiles->layout()->addWidget(add);
    // New tiles join the keyboard's order where they stand, not at its end.
    QWidget* previous = m_lastIdea;
    // Follows the layout's order, so the chain runs from the last idea chip over the profile tiles
    // and "Add model" to the key field.
    for (int i = 0; i < m_tiles->layout()->count(); ++i) {
        QWidget* tile = m_tiles->layout()->itemAt(i)->widget();
        // A tile made while the page is shown counts as hidden until its queued
        // show; only one hidden on purpose leaves the order.
        if (!tile || (tile->isHidden() && tile->testAttribute(Qt::WA_WState_ExplicitShowHide))) continue;
        QWidget::setTabOrder(previous, tile);
        previous = tile;
    }
    // Closes the chain. Without it Tab would leave the last tile for wherever the toolkit had
    // placed it.
    QWidget::setTabOrder(previous, m_key);
}

void AICollectionBuilderView::rebuildDraftCards() {
    // Deletion waits for the event loop, since the rebuild can start while a card is still
    // handling an event.
    for (DraftCard* card : std::as_const(m_cards)) card->deleteLater();
    // Emptied at once, so that refresh() does not reach cards that are about to go.
    m_cards.clear();
    // The chain starts at the discard button, passes through code, name, delete button and text of
    // each card in turn, and ends at the add button. With no drafts it simply links the two
    // buttons.
    QWidget* previous = m_discard;
    for (const AIGeneratedDraft& draft : m_model->drafts()) {
        auto* card = new DraftCard(*m_model, draft, m_review);
        // Needed for new cards because refresh() goes through the cards only when the setting
        // itself has changed.
        card->showSources(m_model->includeSources());
        m_draftList->addWidget(card);
        m_cards.append(card);
        for (QWidget* field : card->focusOrder()) {
            QWidget::setTabOrder(previous, field);
            previous = field;
        }
    }
    QWidget::setTabOrder(previous, m_add);
}

void AICollectionBuilderView::rebuildPreview() {
    const QList<CollectionBuilderModel::PreviewRow> rows = m_model->previewRows();
    // Rows are rebuilt only when they change: a keystroke elsewhere keeps them.
    QStringList shown;
    // Code and name are all that a row shows, so equal signatures mean equal rows.
    for (const auto& row : rows) shown << row.code + QLatin1Char('\t') + row.name;
    const QString signature = shown.join(QLatin1Char('\n'));
    // A property not yet set reads as empty text, which equals the signature of no rows, so the
    // first call without rows builds nothing.
    if (m_previewRows->property("signature").toString() != signature) {
        m_previewRows->setProperty("signature", signature);
        clearRows(m_previewRows);
        const QColor purple = Look::purple(this);
        for (const auto& row : rows) {
            // The box gets its parent when it is added to the layout at the end of the loop, where
            // it also becomes visible.
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("previewRow"));
            box->setStyleSheet(QStringLiteral("QFrame#previewRow { background: %1; border-radius: 10px; }")
                                   .arg(Theme::css(Look::purple(this, 0.035))));
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(8, 8, 8, 8);
            line->setSpacing(8);
            QLabel* badge = capsuleBadge(row.code, purple, 0.1, 8, 8, 5, box);
            line->addWidget(badge);
            line->addWidget(symbolLabel(QStringLiteral("doc.text"), purple, 14, box));
            // A long name is shortened to the room left in the row, so the preview does not push
            // the side panel's fixed width.
            auto* name = new ElidedLabel(row.name, box);
            name->setFont(pointFont(this, 8.5, QFont::Medium));
            line->addWidget(name, 1);
            m_previewRows->addWidget(box);
        }
    }
    // Set outside the comparison, because the caption can change while the rows stay the same.
    m_previewCaption->setText(m_model->previewCaption());
}

void AICollectionBuilderView::refresh() {
    // Copies the model's state into the widgets and must not change the model on the way. It runs
    // often, also while the user types, so what it writes either compares first or does no harm
    // when repeated.
    const CollectionBuilderModel& m = *m_model;
    const auto setLine = [](QLineEdit* edit, const QString& text) {
        // The field being typed in usually holds the model's text already. Writing it again would
        // send the cursor to the end in the middle of a word.
        if (edit->text() == text) return;
        const QSignalBlocker block(edit);
        edit->setText(text);
    };
    setLine(m_title, m.title());
    setLine(m_prefix, m.prefix());
    setLine(m_suffix, m.suffix());
    setLine(m_price, m.price());
    if (m_count->value() != m.requestedCount()) {
        // valueChanged fires for values set by code too, and would hand the count back to the
        // model.
        const QSignalBlocker block(m_count);
        m_count->setValue(m.requestedCount());
    }
    // The field takes typing while the stored key loads: a typed key wins over the late answer.
    m_key->setPlaceholderText(m.keyPlaceholder());
    m_enhance->setText(m.polishing() ? QStringLiteral("Enhancing\u2026") : QStringLiteral("Enhance with AI"));
    // The model decides whether the button can be used; the view repeats none of its conditions.
    // The same holds for creating, adding and publishing below.
    m_enhance->setEnabled(m.canEnhance());
    // For a count of 20 the button reads "Create collection · 20 shortcuts", and while research
    // runs it tells that instead.
    m_create->setText(m.busy() ? QStringLiteral("Researching\u2026")
                               : QStringLiteral("Create collection \u00B7 ") + countText(m.requestedCount(), QStringLiteral("shortcut")));
    m_create->setIcon(symbolIcon(m.busy() ? QStringLiteral("hourglass") : QStringLiteral("sparkles"), Qt::white, 16));
    m_create->setEnabled(m.canCreate());

    showStatus(m_status, m.status(), m.statusCount());
    // A failure differs from other messages by its orange text; background and shape are the same,
    // so the line does not jump when the state changes.
    const QString statusColour = m.statusIsFailure() ? Theme::css(Look::orange(this))
                                                     : Theme::of(this).css(Theme::Role::SecondaryText);
    m_status->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 10px;")
                                .arg(statusColour, Theme::css(Look::purple(this, 0.06))));

    // The whole review block, with its heading, cards and buttons, comes and goes with the drafts.
    m_review->setVisible(!m.drafts().isEmpty());
    m_reviewCount->setText(QString::number(m.drafts().size()) +
                           QStringLiteral(" generated \u00B7 edit wording before adding it."));
    if (m_includeSources->isChecked() != m.includeSources()) {
        // toggled also reports changes made by code, and would call the model's setter during its
        // own notification.
        const QSignalBlocker block(m_includeSources);
        m_includeSources->setChecked(m.includeSources());
    }
    // The property holds the setting last applied to the cards, so they are gone through only
    // after a change. The test for null covers the first run: an unset property reads as false and
    // would pass for "already applied" when the model says false.
    if (m_review->property("sourcesShown").toBool() != m.includeSources() || m_review->property("sourcesShown").isNull()) {
        m_review->setProperty("sourcesShown", m.includeSources());
        for (DraftCard* card : std::as_const(m_cards)) card->showSources(m.includeSources());
    }
    m_add->setEnabled(m.canAdd());
    m_publish->setEnabled(m.canPublish());
    m_hint->setVisible(m.showHowItWorks());
    // Both calls end early when their signature is unchanged, which makes it cheap to run them on
    // every refresh.
    rebuildProfileTiles();
    rebuildPreview();
}

void AICollectionBuilderView::arrange() {
    // The test is on the screen's whole width, not the scroll area's inside.
    const bool beside = width() > sideBySideWidth;
    // Kept so that resizeEvent() can tell a crossing of the limit from an ordinary change of
    // width.
    m_sideBySide = beside;
    m_split->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget* side = m_split->itemAt(1)->widget();
    // A fixed width sets the minimum and the maximum together, so stacking has to undo both;
    // otherwise the panel would stay narrow below the steps.
    if (beside) side->setFixedWidth(sidePanelWidth);
    else {
        side->setMinimumWidth(0);
        side->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Beside the taller steps the panel keeps to the top. Stacked, it has no alignment and takes
    // up the cell it is given.
    m_split->setAlignment(side, beside ? Qt::AlignTop : Qt::Alignment());
}

void AICollectionBuilderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Pale at two opposite corners and deeper along the middle. The rectangle is the visible page,
    // not the scrolled canvas, so the background stands still while the content moves.
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, Look::paleLavender(this));
    fill.setColorAt(0.5, Look::lavender(this));
    fill.setColorAt(1, Look::paleLavender(this));
    p.fillRect(rect(), fill);
}

void AICollectionBuilderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rearranging on every pixel of a drag is avoided; the layout is switched just when the width
    // crosses the limit in either direction.
    if ((width() > sideBySideWidth) != m_sideBySide) arrange();
}

void AICollectionBuilderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // exchange() returns the old value and sets the flag in one step. Coming back to the page
    // therefore neither runs appear() again nor pulls the focus into the name field.
    if (std::exchange(m_appeared, true)) return;
    m_model->appear();
    // Typing starts with the collection's name, once the click that opened the
    // page has finished with the sidebar.
    QMetaObject::invokeMethod(m_title, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

void AICollectionBuilderView::openAddModel() {
    // One sheet at a time: a second request brings the open one to the front.
    if (m_addSheet) return m_addSheet->raise();
    m_model->setShowAddModel(true);
    auto* sheet = new AddCollectionModelSheet(
        [this](const CollectionAIModelProfile& profile, const QString& key, AddCollectionModelSheet::Answer answer) {
            // The sheet collects the entries and the model does the adding. The answer callback is
            // moved along, so the result gets back to the sheet without the view keeping it.
            m_model->addModel(profile, key, std::move(answer));
        },
        this);
    // The sheet deletes itself on closing, so the next opening starts with empty fields and leaves
    // no typed key behind in a hidden widget.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // finished comes for accepting as well as for cancelling or closing, so the model's flag is
    // reset on each of these ways out.
    connect(sheet, &QDialog::finished, m_model, [this] { m_model->setShowAddModel(false); });
    m_addSheet = sheet;
    // open() returns at once and blocks just the parent window, so this method does not wait for
    // the user.
    sheet->open();
}

void AICollectionBuilderView::openHowItWorks() {
    if (m_howTo) return m_howTo->raise();
    // refresh() shows the hint at the foot of the page for as long as the model holds this flag.
    m_model->setShowHowItWorks(true);
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("collectionBuilderHowTo"));
    sheet->setWindowTitle(QStringLiteral("How Collection Builder works"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // With the width given, the wrapped texts alone decide the height.
    sheet->setFixedWidth(500);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(label(QStringLiteral("How Collection Builder works"), sheet, 15, QFont::Bold));
    // The numbers are texts because the badge takes its content as text.
    const QList<std::tuple<QString, QString, QString>> steps{
        {QStringLiteral("1"), QStringLiteral("Name it"),
         QStringLiteral("Set a collection name and the number of entries you want.")},
        {QStringLiteral("2"), QStringLiteral("Describe it"),
         QStringLiteral("Write or dictate the research prompt. Enhance it with your selected AI model if useful.")},
        {QStringLiteral("3"), QStringLiteral("Choose a model"),
         QStringLiteral("Select a saved model profile or add a provider, model ID, and API key.")},
        {QStringLiteral("4"), QStringLiteral("Review and save"),
         QStringLiteral("Edit the generated shortcuts, then add them to My Shortcuts or publish the collection.")}};
    for (const auto& [number, title, detail] : steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new NumberBadge(number, 28, Look::purple(this), Look::purple(this), 10, sheet), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(label(title, sheet, 11, QFont::DemiBold));
        texts->addWidget(label(detail, sheet, 10, QFont::Normal, true));
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    auto* done = new QPushButton(QStringLiteral("Done"), sheet);
    done->setStyleSheet(prominentPurpleStyle(this));
    // Enter closes the sheet wherever the focus stands.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    doneRow->addWidget(done);
    column->addLayout(doneRow);
    connect(sheet, &QDialog::finished, m_model, [this] { m_model->setShowHowItWorks(false); });
    m_howTo = sheet;
    sheet->open();
}

void AICollectionBuilderView::openPublishConfirmation() {
    // The model is asked first and answers through confirmPublish(). If it does not agree, no box
    // opens; nor does a second one while the first is still there.
    m_model->requestPublish();
    if (!m_model->confirmPublish() || m_confirmation) return;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Publish this collection?"),
                                QStringLiteral("This will package %1 and add the listing to your Marketplace. "
                                               "Review the content and price before continuing.")
                                    .arg(countText(m_model->reviewedClips().size(), QStringLiteral("shortcut"))),
                                QMessageBox::NoButton, this);
    // As the standard cancel button it also answers Escape.
    box->addButton(QMessageBox::Cancel);
    QPushButton* publish = box->addButton(QStringLiteral("Publish"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, m_model,
            [this, box, publish] { m_model->answerPublish(box->clickedButton() == publish); });
    m_confirmation = box;
    box->open();
}

}  // namespace nubo
