#include "marketplace/HelpGuideView.h"

#include "marketplace/GuidePreview.h"
#include "marketplace/PixelFont.h"
#include "ui/FootRoomScrollArea.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace nubo {

namespace {

struct Look {
    static constexpr int partSpacing = 16;
    static constexpr int headerLineSpacing = 5;
    static constexpr int headingSize = 30;
    static constexpr int calloutSpacing = 18;
    static constexpr int calloutInset = 20;
    static constexpr int calloutRadius = 18;
    static constexpr int calloutSymbol = 35;
    static constexpr int calloutLineSpacing = 8;
    static constexpr int calloutTitleSize = 32;
    static constexpr int calloutSentenceSize = 18;
    static constexpr int lookChangeMs = 200;
    static constexpr int cardSpacing = 12;
    static constexpr int listEdge = 4;
    static constexpr int cardRowSpacing = 16;
    static constexpr int cardLineSpacing = 7;
    static constexpr int cardInset = 14;
    static constexpr int cardRadius = 16;
    static constexpr int captionSize = 11;
    static constexpr int cardTitleSize = 17;
    static constexpr int cardDetailSize = 13;
    static constexpr int buttonSymbol = 14;
};

QLabel* textLabel(const QString& text, const QFont& font, const QString& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    if (!color.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

QPushButton* button(const QString& text, const std::function<void()>& action, QWidget* parent) {
    auto* pushed = new QPushButton(text, parent);
    pushed->setCursor(Qt::PointingHandCursor);
    QObject::connect(pushed, &QPushButton::clicked, pushed, [action] {
        if (action) action();
    });
    return pushed;
}

// The welcome callout's rounded fill and border, cross-faded between the
// normal blue look (0) and the highlighted orange one (1).
class Callout : public QWidget {
public:
    explicit Callout(QWidget* parent) : QWidget(parent) {
        m_animation.setDuration(Look::lookChangeMs);
        m_animation.setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_look = value.toDouble();
            update();
        });
    }

    void setHighlighted(bool on) {
        m_animation.stop();
        m_animation.setStartValue(m_look);
        m_animation.setEndValue(on ? 1.0 : 0.0);
        m_animation.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme theme = Theme::of(this);
        const auto mix = [this](QColor normal, double normalAlpha, QColor lit, double litAlpha) {
            normal.setAlphaF(float(normalAlpha));
            lit.setAlphaF(float(litAlpha));
            const double t = m_look;
            return QColor::fromRgbF(float(normal.redF() * (1 - t) + lit.redF() * t),
                                    float(normal.greenF() * (1 - t) + lit.greenF() * t),
                                    float(normal.blueF() * (1 - t) + lit.blueF() * t),
                                    float(normal.alphaF() * (1 - t) + lit.alphaF() * t));
        };
        const QColor blue = theme.named(AccentColor::blue);
        const QColor orange = theme.named(AccentColor::orange);
        const double line = 1 + 2 * m_look;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), Look::calloutRadius,
                             Look::calloutRadius);
        painter.fillPath(shape, mix(blue, 0.07, orange, 0.2));
        painter.strokePath(shape, QPen(mix(blue, 0.25, orange, 0.8), line));
    }

private:
    QVariantAnimation m_animation;
    double m_look = 0;
};

// One help card's faint blue panel.
class CardPanel : public QWidget {
public:
    explicit CardPanel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Look::cardRadius, Look::cardRadius);
        QColor fill = Theme::of(this).named(AccentColor::blue);
        fill.setAlphaF(0.035f);
        painter.fillPath(shape, fill);
    }
};

QWidget* cardView(const GuideCard& card, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    auto* panel = new CardPanel(parent);
    panel->setObjectName(QStringLiteral("guideCard"));
    panel->setAccessibleName(card.title);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(Look::cardInset, Look::cardInset, Look::cardInset, Look::cardInset);
    row->setSpacing(Look::cardRowSpacing);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Look::cardLineSpacing);
    texts->addWidget(textLabel(card.number, pixelFont(panel->font(), Look::captionSize, QFont::Bold),
                               Theme::css(theme.named(AccentColor::purple)), panel));
    texts->addWidget(textLabel(card.title, pixelFont(panel->font(), Look::cardTitleSize, QFont::Bold), {}, panel));
    auto* detail = textLabel(card.detail, pixelFont(panel->font(), Look::cardDetailSize),
                             theme.css(Theme::Role::SecondaryText), panel);
    detail->setObjectName(QStringLiteral("guideCardDetail"));
    texts->addWidget(detail);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    auto* preview = new GuidePreview(card.kind, panel);
    preview->setFixedWidth(HelpGuideView::previewWidth);
    row->addWidget(preview, 0, Qt::AlignVCenter);
    return panel;
}

}  // namespace

const QList<GuideCard>& HelpGuideView::cards() {
    static const QList<GuideCard> table{
        {QStringLiteral("01"), QStringLiteral("Find and expand a shortcut"),
         QStringLiteral("Type a backslash and the shortcut letters. Select a result in the popup, or finish the "
                        "shortcut and press Space. To work in other apps, Nubo needs an X11 display with the RECORD "
                        "and XTEST extensions."),
         QStringLiteral("shortcuts")},
        {QStringLiteral("02"), QStringLiteral("Create your first shortcut"),
         QStringLiteral("Choose My Shortcuts, then New shortcut. Enter a short key, a display name, and the phrase or "
                        "media to attach. Choose a collection if you want one; otherwise Nubo saves it in Imported. "
                        "Save, then type a backslash and the key, for example \\thanks, and press Space or choose it "
                        "from the popup."),
         QStringLiteral("shortcuts")},
        {QStringLiteral("03"), QStringLiteral("Add a code prefix or suffix"),
         QStringLiteral("In Collection Builder, Prefix is placed before every generated code and Suffix after it. "
                        "Example: prefix ACC + code rev + suffix .pmt creates \\ACCrev.pmt. Both are optional. "
                        "Built-in types can add .app, .ai, .web, or .media automatically; use .web for a website and "
                        ".media for an attachment."),
         QStringLiteral("collections")},
        {QStringLiteral("04"), QStringLiteral("Use the built-in calculator"),
         QStringLiteral("Type expressions such as \\2+2, \\45+45, \\(12+8)*3, or \\sqrt(81). Nubo shows the result in "
                        "the popup and pastes it when selected or followed by Space. Supports +, −, ×, ÷, modulo, "
                        "powers, percentages, parentheses, and common functions."),
         QStringLiteral("calculator")},
        {QStringLiteral("05"), QStringLiteral("Use live clipboard and date values"),
         QStringLiteral("Save {{clipboard}} in a phrase to insert the text currently copied to your clipboard. Other "
                        "tokens include {{date}}, {{time}}, {{datetime}}, {{uuid}}, and {{worldclock:London}}."),
         QStringLiteral("dynamic")},
        {QStringLiteral("06"), QStringLiteral("Organize by collection"),
         QStringLiteral("Choose Applications, AI Engines, Websites & URLs, or Media files. Nubo adds .app, .ai, .web, "
                        "or .media to matching shortcut keys. Create your own collections from Collections."),
         QStringLiteral("collections")},
        {QStringLiteral("07"), QStringLiteral("Bulk import shortcuts and media"),
         QStringLiteral("Paste spreadsheet rows in the order shortcut, phrase, name, collection, media URLs. Choose "
                        "one or more collections for the import. Enable media downloads to attach the files to their "
                        "shortcuts."),
         QStringLiteral("bulk")},
        {QStringLiteral("08"), QStringLiteral("Attach or paste media"),
         QStringLiteral("Attach images, audio, and video in a shortcut editor. Media-only shortcuts can be selected "
                        "from the backslash popup. The receiving app must support the media clipboard type."),
         QStringLiteral("media")},
        {QStringLiteral("09"), QStringLiteral("Create from your clipboard"),
         QStringLiteral("Copy text, an image, or files, then press the floating + button in Nubo. Review the "
                        "suggested shortcut and save it."),
         QStringLiteral("clipboard")},
        {QStringLiteral("10"), QStringLiteral("Open desktop apps"),
         QStringLiteral("Nubo adds local apps to the Applications collection. Type a backslash and its key, such as "
                        "\\chrome.app, to launch it."),
         QStringLiteral("apps")},
        {QStringLiteral("11"), QStringLiteral("Open websites"),
         QStringLiteral("Save websites in Apps & links and open them in the built-in browser. Use the bookmark button "
                        "to save the current page."),
         QStringLiteral("apps")},
        {QStringLiteral("12"), QStringLiteral("Format expanded text"),
         QStringLiteral("Add suffixes such as -b for bold, -i for italic, -u for underline, -High for 24 pt, -Medium "
                        "for 18 pt, and -Low for 12 pt. Combine them, for example \\thanks-b-i-High."),
         QStringLiteral("shortcuts")},
        {QStringLiteral("13"), QStringLiteral("Paste shortcut batches"),
         QStringLiteral("Type \\ps! to paste ps1–ps10, or \\ps44! for ps44–ps53. Use & or ! for line breaks and % for "
                        "spaces between complete shortcut keys. Up to 10 media items are included per batch."),
         QStringLiteral("shortcuts")},
        {QStringLiteral("14"), QStringLiteral("Keep data and backups in mind"),
         QStringLiteral("Shortcuts and attached media are stored locally on this computer. Export a CSV for phrase "
                        "lists, or use Settings to back up the profile and media."),
         QStringLiteral("privacy")},
    };
    return table;
}

HelpGuideView::HelpGuideView(Callbacks callbacks, QWidget* parent, GuideBlink::Clock clock)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_blink(std::move(clock)) {
    setObjectName(QStringLiteral("helpGuidePage"));
    const Theme theme = Theme::of(this);
    const QString secondary = theme.css(Theme::Role::SecondaryText);
    const QColor white = theme.color(Theme::Role::OnAccent);

    // The column keeps to the leading edge, at most 900 wide.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(maximumPageWidth);
    outer->addWidget(columnWidget, 1);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::partSpacing);

    auto* header = new QHBoxLayout;
    auto* headings = new QVBoxLayout;
    headings->setSpacing(Look::headerLineSpacing);
    headings->addWidget(textLabel(QStringLiteral("How to use Nubo"), pixelFont(font(), Look::headingSize, QFont::Bold), {},
                                  columnWidget));
    headings->addWidget(textLabel(
        QStringLiteral("A quick visual guide to shortcuts, media, collections, and browser tools."), font(), secondary,
        columnWidget));
    header->addLayout(headings, 1);
    auto* tour = button(QStringLiteral("Take the guided tour"), m_callbacks.showTour, columnWidget);
    tour->setIcon(symbolIcon(QStringLiteral("play.fill"), white, Look::buttonSymbol));
    tour->setStyleSheet(prominentButtonStyle(tour));
    header->addWidget(tour, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* callout = new Callout(columnWidget);
    callout->setObjectName(QStringLiteral("welcomeCallout"));
    auto* calloutRow = new QHBoxLayout(callout);
    calloutRow->setContentsMargins(Look::calloutInset, Look::calloutInset, Look::calloutInset, Look::calloutInset);
    calloutRow->setSpacing(Look::calloutSpacing);
    auto* sparkles = new QLabel(callout);
    sparkles->setPixmap(symbolIcon(QStringLiteral("sparkles.rectangle.stack.fill"), theme.named(AccentColor::purple),
                                   Look::calloutSymbol)
                            .pixmap(Look::calloutSymbol, Look::calloutSymbol));
    calloutRow->addWidget(sparkles, 0, Qt::AlignVCenter);
    auto* welcome = new QVBoxLayout;
    welcome->setSpacing(Look::calloutLineSpacing);
    welcome->addWidget(textLabel(QStringLiteral("Let’s add some shortcuts today!"),
                                 pixelFont(font(), Look::calloutTitleSize, QFont::ExtraBold), {}, callout));
    welcome->addWidget(textLabel(QStringLiteral("Type \\ in any app to find and expand a shortcut. For example, "
                                                "\\thanks. Use \\2+2 for a quick calculation."),
                                 pixelFont(font(), Look::calloutSentenceSize, QFont::Medium), secondary, callout));
    auto* buttons = new QHBoxLayout;
    auto* create = button(QStringLiteral("+ Create a shortcut"), m_callbacks.addShortcut, callout);
    create->setStyleSheet(prominentButtonStyle(create));
    buttons->addWidget(create);
    buttons->addWidget(button(QStringLiteral("Explore shortcut ideas"), m_callbacks.showIdeas, callout));
    buttons->addStretch(1);
    welcome->addLayout(buttons);
    calloutRow->addLayout(welcome, 1);
    column->addWidget(callout);
    connect(&m_blink, &GuideBlink::blinkOnChanged, callout, &Callout::setHighlighted);

    auto* scroll = new FootRoomScrollArea(columnWidget);
    scroll->setObjectName(QStringLiteral("guideCards"));
    scroll->setMaximumWidth(maximumListWidth);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* cardsColumn = new QVBoxLayout(list);
    cardsColumn->setContentsMargins(0, Look::listEdge, 0, Look::listEdge);
    cardsColumn->setSpacing(Look::cardSpacing);
    for (const GuideCard& card : cards()) cardsColumn->addWidget(cardView(card, list));
    cardsColumn->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

void HelpGuideView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_blink.start();
}

void HelpGuideView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_blink.stop();
}

}  // namespace nubo
