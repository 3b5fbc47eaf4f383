/*
 * Draws one shortcut as a framed card that is built completely in its constructor and has no
 * method to update it. The top line comes from the clip and the two selection flags, and the grid
 * below gets one cell for each attached path. The card holds its own copy of the clip, which both
 * signals send out, so a changed clip or selection state needs a new card.
 */
#include "app/pages/MediaCard.h"

#include "apps/media/MediaPreview.h"
#include "core/TriggerGrammar.h"
#include "shortcuts/list/ShortcutRowText.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/MonospaceFont.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int inset = 14;
    static constexpr int spacing = 10;
    static constexpr int radius = 14;
    static constexpr int columnWidth = 175;
    static constexpr int gridGap = 12;
    static constexpr int cellInset = 10;
    static constexpr int cellSpacing = 8;
    static constexpr int cellRadius = 12;
    static constexpr int markSize = 22;
};

// Every card has the same buttons; their accessible names say which shortcut they act on.
QString named(const Clip& clip) {
    // A name made of spaces counts as blank, so such a clip is announced by its code instead.
    const QString name = clip.name.trimmed();
    return name.isEmpty() ? displayTrigger(clip.key) : name;
}

}  // namespace

MediaCard::MediaCard(Clip clip, bool selecting, bool selected, QWidget* parent)
    : QFrame(parent), m_clip(std::move(clip)) {
    // The object name ties the style rule below to the card alone. Without the #mediaCard selector
    // the border and background would also apply to the widgets inside it.
    setObjectName(QStringLiteral("mediaCard"));
    setAccessibleName(isolatedText(m_clip.name));
    const Theme theme = Theme::of(parent);
    setStyleSheet(QStringLiteral("#mediaCard { background: palette(window); border: 1px solid %1; border-radius: %2px; }")
                      .arg(theme.css(Theme::Role::Separator))
                      .arg(Look::radius));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);
    column->addWidget(header(selecting, selected));

    auto* grid = new QWidget(this);
    auto* cells = new AdaptiveGridLayout(Look::columnWidth, Look::gridGap, grid);
    // Cells follow the order of the clip's files; a path listed twice gets two cells, and a clip
    // without files leaves the grid empty.
    for (const QString& path : m_clip.files) cells->addWidget(cell(path));
    column->addWidget(grid);
}

QWidget* MediaCard::header(bool selecting, bool selected) {
    const Theme theme = Theme::of(this);
    auto* block = new QWidget(this);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    if (selecting) {
        auto* mark = new QToolButton(block);
        mark->setObjectName(QStringLiteral("selectionMark"));
        mark->setAutoRaise(true);
        mark->setCheckable(true);
        mark->setChecked(selected);
        // The flag sets icon, color and accessible name together: a selected card shows the blue
        // filled check mark and offers Deselect, another one the circle in the secondary text
        // color and offers Select.
        const QString symbol = selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        mark->setIcon(symbolIcon(symbol, selected ? theme.named(AccentColor::blue) : theme.color(Theme::Role::SecondaryText),
                                 Look::markSize));
        mark->setIconSize({Look::markSize, Look::markSize});
        mark->setAccessibleName((selected ? QStringLiteral("Deselect shortcut ") : QStringLiteral("Select shortcut ")) + isolatedText(named(m_clip)));
        // Only asks for the change; the card doesn't touch the selection itself. The clicked
        // signal answers the user's clicks and isn't sent by setChecked.
        connect(mark, &QToolButton::clicked, this, [this] { emit toggleSelectionRequested(m_clip); });
        row->addWidget(mark);
    }
    auto* code = new QLabel(displayTrigger(m_clip.key), block);
    code->setObjectName(QStringLiteral("code"));
    // The code is shown literally, even if it holds characters that Qt's automatic format
    // detection would take for markup.
    code->setTextFormat(Qt::PlainText);
    QFont mono = monospaceFont();
    mono.setBold(true);
    code->setFont(mono);
    code->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(theme.named(AccentColor::blue))));
    row->addWidget(code);
    auto* name = new ElidedLabel(m_clip.name, block);
    name->setObjectName(QStringLiteral("name"));
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    // The stretch of 1 gives the name the row's spare width, which keeps the Edit button at the
    // right edge.
    row->addWidget(name, 1);
    auto* edit = new QPushButton(QStringLiteral("Edit shortcut"), block);
    edit->setAccessibleName(QStringLiteral("Edit shortcut ") + isolatedText(named(m_clip)));
    connect(edit, &QPushButton::clicked, this, [this] { emit editRequested(m_clip); });
    row->addWidget(edit);
    return block;
}

QWidget* MediaCard::cell(const QString& path) {
    const Theme theme = Theme::of(this);
    auto* cell = new QFrame(this);
    cell->setObjectName(QStringLiteral("mediaCell"));
    cell->setStyleSheet(QStringLiteral("#mediaCell { background: palette(button); border-radius: %1px; }")
                            .arg(Look::cellRadius));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(Look::cellInset, Look::cellInset, Look::cellInset, Look::cellInset);
    column->setSpacing(Look::cellSpacing);

    auto* preview = new MediaPreview(path, cell);
    preview->setFixedHeight(previewHeight);
    // In a Qt layout an explicit minimum above 0 replaces the widget's own minimum size hint,
    // while 0 counts as unset. A minimum of 1 therefore lets the preview shrink with its column.
    preview->setMinimumWidth(1);
    column->addWidget(preview);

    // Only the last part of the path is shown, so /media/clips/intro.mp4 reads intro.mp4.
    auto* file = new ElidedLabel(QFileInfo(path).fileName(), cell);
    file->setObjectName(QStringLiteral("fileName"));
    QFont caption = file->font();
    // Scaled from the label's own font rather than set outright, so it follows the application's
    // font size: 10 points become 9 here, and 8 with the factor for the type label below.
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    file->setFont(caption);
    column->addWidget(file);
    auto* badge = new QLabel(mediaTypeLabel(path), cell);
    badge->setObjectName(QStringLiteral("kind"));
    QFont small = badge->font();
    small.setBold(true);
    small.setPointSizeF(small.pointSizeF() * 0.8);
    badge->setFont(small);
    badge->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    column->addWidget(badge);
    return cell;
}

}  // namespace nubo
