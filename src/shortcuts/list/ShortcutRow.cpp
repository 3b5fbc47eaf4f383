#include "shortcuts/list/ShortcutRow.h"

#include "core/TriggerGrammar.h"
#include "apps/media/MediaPreview.h"
#include "ui/MonospaceFont.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SymbolIcons.h"
#include "shortcuts/list/ShortcutRowText.h"
#include "ui/ElidedLabel.h"
#include "ui/FocusRing.h"
#include "ui/IsolatedText.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int badgeMaxWidth = 170;
    static constexpr int padding = 12;
    static constexpr int cornerRadius = 11;
    static constexpr int tileSize = 38;
    static constexpr int tileRadius = 10;
    static constexpr int lineSpacing = 4;
    static constexpr int badgePadding = 7;
    static constexpr int markSize = 20;
    static constexpr int iconSize = 16;
    static constexpr int buttonPadding = 4;
    static constexpr int buttonRadius = 6;
};

// Every row has the same buttons: each one's accessible name says which shortcut it acts on.
QToolButton* actionButton(const QString& symbol, const QColor& color, const QString& tip, const QString& shortcut,
                          QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // The keyboard's ring of every other control, not the style's faint 1 px
    // one; the focused padding gives up the ring's width, so the symbol stays put.
    const Theme theme = Theme::of(parent);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: %1px; padding: %2px; background: transparent; }"
                       " QToolButton:hover { background: %3; }")
            .arg(Look::buttonRadius)
            .arg(Look::buttonPadding)
            .arg(theme.css(Theme::Role::Separator)) +
        focusRingRule(QStringLiteral("QToolButton"), theme.color(Theme::Role::BrandInk),
                      QStringLiteral("%1px").arg(Look::buttonPadding - focusRingWidth)));
    button->setIcon(symbolIcon(symbol, color, Look::iconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip + u' ' + shortcut);
    return button;
}

}  // namespace

ShortcutRow::ShortcutRow(Clip clip, bool selecting, bool selected, RowThumbnailCache* thumbnails, QWidget* parent)
    : QFrame(parent), m_clip(std::move(clip)) {
    setObjectName(QStringLiteral("shortcutRow"));
    const Theme theme = Theme::of(parent);
    setStyleSheet(
        QStringLiteral("#shortcutRow { background: palette(base); border: 1px solid %1; border-radius: %2px; }")
            .arg(theme.css(Theme::Role::Separator))
            .arg(Look::cornerRadius));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    // What the buttons' names call the shortcut, set apart once for all of
    // them: a stranger's name may run to a million characters.
    const QString trimmedName = m_clip.name.trimmed();
    const QString shortcut = isolatedText(trimmedName.isEmpty() ? displayTrigger(m_clip.key) : trimmedName);

    if (selecting) {
        auto* mark =
            actionButton(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                         theme.color(selected ? Theme::Role::Selection : Theme::Role::SecondaryText),
                         selected ? QStringLiteral("Deselect shortcut") : QStringLiteral("Select shortcut"), shortcut, this);
        mark->setObjectName(QStringLiteral("selectionMark"));
        mark->setIconSize({Look::markSize, Look::markSize});
        mark->setCheckable(true);
        mark->setChecked(selected);
        connect(mark, &QToolButton::clicked, this, [this] { emit toggleSelectionRequested(m_clip); });
        row->addWidget(mark);
    }
    row->addWidget(thumbnail(thumbnails));

    auto* text = new QVBoxLayout;
    text->setSpacing(Look::lineSpacing);
    auto* titleLine = new QHBoxLayout;
    // Codes come from CSVs, packages and listings: a long one is cut short like the name, never widening the page.
    auto* code = new ElidedLabel(displayTrigger(m_clip.key), this);
    code->setObjectName(QStringLiteral("code"));
    QFont codeFont = monospaceFont();
    codeFont.setBold(true);
    code->setFont(codeFont);
    auto* name = new ElidedLabel(m_clip.name, this);
    name->setObjectName(QStringLiteral("name"));
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    titleLine->addWidget(code);
    titleLine->addWidget(name, 1);
    text->addLayout(titleLine);

    // One line only: the first line of the summary, elided to the row's width.
    auto* summary = new ElidedLabel(shortcutRowSummary(m_clip).section(QLatin1Char('\n'), 0, 0), this);
    summary->setObjectName(QStringLiteral("summary"));
    // Rules name their label: a tool tip takes its widget's style sheet, and a rule without a selector would be its own.
    summary->setStyleSheet(QStringLiteral("#summary { color: %1; }").arg(theme.css(Theme::Role::SecondaryText)));
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    text->addWidget(summary);
    if (const QString attachments = shortcutRowAttachments(m_clip); !attachments.isEmpty()) {
        auto* line = new QLabel(attachments, this);
        line->setObjectName(QStringLiteral("attachments"));
        QFont small = line->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        line->setFont(small);
        text->addWidget(line);
    }
    row->addLayout(text, 1);

    auto* badge = new ElidedLabel(shortcutRowCollections(m_clip), this);
    badge->setObjectName(QStringLiteral("collections"));
    badge->setMaximumWidth(Look::badgeMaxWidth);
    badge->setStyleSheet(QStringLiteral("#collections { background: %1; border-radius: 9px; padding: %2px; }")
                             .arg(theme.css(Theme::Role::Separator))
                             .arg(Look::badgePadding));
    row->addWidget(badge);

    // In the order of actions(): copy, share, edit, delete.
    using Signal = void (ShortcutRow::*)(const Clip&);
    const Signal emitters[] = {&ShortcutRow::copyRequested, &ShortcutRow::shareRequested, &ShortcutRow::editRequested,
                               &ShortcutRow::deleteRequested};
    for (qsizetype i = 0; i < actions().size(); ++i) {
        const Action& action = actions()[i];
        auto* button = actionButton(action.symbol,
                                    theme.color(action.destructive ? Theme::Role::Danger : Theme::Role::SecondaryText),
                                    action.tip, shortcut, this);
        connect(button, &QToolButton::clicked, this, [this, signal = emitters[i]] { emit(this->*signal)(m_clip); });
        row->addWidget(button);
    }
}

const QList<ShortcutRow::Action>& ShortcutRow::actions() {
    static const QList<Action> list = {
        {QStringLiteral("doc.on.doc"), QStringLiteral("Copy expansion"), false},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("Share shortcut and its media"), false},
        {QStringLiteral("pencil"), QStringLiteral("Edit shortcut"), false},
        {QStringLiteral("trash"), QStringLiteral("Delete shortcut"), true},
    };
    return list;
}

QWidget* ShortcutRow::thumbnail(RowThumbnailCache* thumbnails) {
    Q_UNUSED(thumbnails)
    if (!m_clip.files.isEmpty()) {
        // The attachment's own tile, with its enlarged preview on hover; it decodes its picture itself.
        auto* media = new MediaThumb(m_clip.files.first(), this);
        media->setObjectName(QStringLiteral("thumbnail"));
        return media;
    }
    auto* tile = new QLabel(this);
    const Theme theme = Theme::of(this);
    tile->setObjectName(QStringLiteral("thumbnail"));
    tile->setFixedSize(Look::tileSize, Look::tileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(symbolIcon(QStringLiteral("text.alignleft"), theme.color(Theme::Role::BrandInk), 20).pixmap(20, 20));
    tile->setStyleSheet(QStringLiteral("#thumbnail { background: %1; border-radius: %2px; }")
                            .arg(theme.css(Theme::Role::Success, 0.1))
                            .arg(Look::tileRadius));
    return tile;
}

}  // namespace nubo
