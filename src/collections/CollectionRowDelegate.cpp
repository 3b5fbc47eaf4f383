/*
 * Paints the rows of a CollectionRowsModel as cards and turns clicks and keys on them into
 * signals. The model decides the kind: records go to paintRecord(), the other rows to
 * paintShortcut(). The buttons are painted, not widgets, so partRect() is the one place that says
 * where they are; painting, clicks and tooltips ask it with the same inset rectangle. parts() says
 * which buttons a row has, and press() checks it before a key or an accessibility action emits
 * markClicked, editClicked or deleteClicked. Thumbnails are the exception: tileRect() places them
 * for CollectionMediaTiles, and paintShortcut() leaves the room.
 */
#include "collections/CollectionRowDelegate.h"

#include "collections/CollectionLook.h"
#include "collections/CollectionRowText.h"
#include "collections/CollectionRowsModel.h"
#include "core/TriggerGrammar.h"
#include "ui/ElidedLabel.h"
#include "ui/MonospaceFont.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

namespace nubo {

namespace {

// Several of these sizes also feed partRect() and tileRect(), so changing one moves the click
// areas or the media tiles along with the drawing. `thumbnail` is the size of a shortcut's
// attachment, `tile` that of the symbol square on a record.
struct Look {
    static constexpr int padding = 12;
    static constexpr int radius = 12;
    static constexpr int focusWidth = 2;
    static constexpr int gap = 10;
    static constexpr int markSize = 22;
    static constexpr int thumbnail = 48;
    static constexpr int thumbnailGap = 5;
    static constexpr int maxThumbnails = CollectionRowDelegate::maxTiles;
    static constexpr int codeMinWidth = 105;
    static constexpr int buttonHeight = 26;
    static constexpr int editWidth = 58;
    static constexpr int trashWidth = 30;
    static constexpr int tile = 40;
    static constexpr double nameSize = 12.5;      // the 17-point name
    static constexpr double categorySize = 7.5;   // 10 points
    static constexpr double textSize = 9.5;
    static constexpr double captionSize = 8.5;
    static constexpr double rowTint = 0.04;
    static constexpr double tileTint = 0.12;
    static constexpr double pillTint = 0.12;
};

// Null for an invalid index or another kind of model. paint() tests for that before it calls
// paintShortcut() or paintRecord(), which use the result unchecked.
const CollectionRowsModel* rowsOf(const QModelIndex& index) {
    return qobject_cast<const CollectionRowsModel*>(index.model());
}

QRect inner(const QRect& rect) { return rect.adjusted(Look::padding, Look::padding, -Look::padding, -Look::padding); }

// Draws up to `lines` wrapped lines of `text` in `rect`, eliding the last.
void drawWrapped(QPainter* painter, const QRect& rect, const QString& whole, const QFont& font, int lines) {
    // Measuring goes by `font` but drawing by the painter's own, so the caller must have set the
    // same font on the painter. Of `rect` just the left, top and width count: `lines` is what
    // bounds the height.
    const QFontMetrics metrics(font);
    // Only what the lines could show is laid out: a stranger's text may run to millions of characters.
    QString text = ElidedLabel::fittingPrefix(whole, font, rect.width() * lines);
    if (text.size() < whole.size()) text += QStringLiteral("…");
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= rect.width()) {   // one line: no layout needed
        painter->drawText(QRect(rect.left(), rect.top(), rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          text);
        return;
    }
    // QTextLayout breaks a line at a line separator, not at a newline. One character replaces one,
    // so the positions it reports also fit `text`. The layout is not drawn; it serves to find the
    // breaks.
    QTextLayout layout(QString(text).replace(u'\n', QChar::LineSeparator), font);
    layout.beginLayout();
    int y = rect.top();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        // The last line takes the whole rest, so that eliding can show that text is missing. With
        // two lines, "a\nb\nc" gives "a" and then "b c": simplified() turns the remaining newline
        // into a space.
        const QString piece = text.mid(line.textStart(), i == lines - 1 ? -1 : line.textLength());
        painter->drawText(QRect(rect.left(), y, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(piece.simplified(), Qt::ElideRight, rect.width()));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}

void drawButton(QPainter* painter, const Theme& theme, const QRect& rect, const QString& symbol, const QString& title,
                const QColor& color) {
    painter->setPen(QPen(theme.color(Theme::Role::Separator), 1));
    painter->setBrush(theme.color(Theme::Role::Panel));
    // Half a pixel in, a pen one pixel wide covers whole pixels and the border stays sharp.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QIcon icon = cachedSymbolIcon(symbol, color, 13);
    if (title.isEmpty()) {
        icon.paint(painter, QRect(rect.center().x() - 6, rect.center().y() - 6, 13, 13));
        return;
    }
    const QFont font = collectionFont(Look::captionSize);
    const int textWidth = QFontMetrics(font).horizontalAdvance(title);
    // Icon (13), gap (4) and title are centred as one group: with a title 24 wide in a button of
    // 58, the icon starts at (58 - 41) / 2 = 8.
    const int left = rect.left() + (rect.width() - 13 - 4 - textWidth) / 2;
    icon.paint(painter, QRect(left, rect.top(), 13, rect.height()));
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(QRect(left + 17, rect.top(), textWidth + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}

}  // namespace

CollectionRowDelegate::CollectionRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize CollectionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

// `rect` is the item's rectangle already shrunk by 1 on each side. A part the row does not have
// gets an empty rectangle, which contains no point, so callers can test for parts without asking
// what kind of row it is.
QRect CollectionRowDelegate::partRect(Part part, const QRect& rect, const QModelIndex& index) {
    const CollectionRowsModel* rows = rowsOf(index);
    if (!rows) return {};
    const QRect area = inner(rect);
    const int middle = area.center().y() - Look::buttonHeight / 2;
    if (rows->showsRecords()) {
        // QRect::right() is the last pixel inside, hence the + 1. An item from 0, 400 wide, comes
        // in as 1 to 398 and leaves an area from 13 to 386: the bin starts at 357, and Edit at 357
        // - 5 - 58 = 294.
        const QRect trash(area.right() - Look::trashWidth + 1, area.top(), Look::trashWidth, Look::buttonHeight);
        if (part == Part::Delete) return trash;
        if (part == Part::Edit)
            return {trash.left() - Look::gap / 2 - Look::editWidth, area.top(), Look::editWidth, Look::buttonHeight};
        return {};
    }
    if (part == Part::Edit) return {area.right() - Look::editWidth + 1, middle, Look::editWidth, Look::buttonHeight};
    if (part == Part::Mark)
        return rows->selecting() ? QRect(area.left(), area.center().y() - Look::markSize / 2, Look::markSize, Look::markSize)
                                 : QRect();
    return {};
}

// Empty for an index that is invalid or out of range, so press() refuses it. The order is also the
// one in which AccessibleRow lists its actions.
QList<CollectionRowDelegate::Part> CollectionRowDelegate::parts(const QModelIndex& index) {
    const CollectionRowsModel* rows = rowsOf(index);
    if (!rows || index.row() < 0 || index.row() >= rows->rowCount()) return {};
    if (rows->showsRecords()) return {Part::Edit, Part::Delete};
    if (rows->selecting()) return {Part::Mark, Part::Edit};
    return {Part::Edit};
}

// AccessibleRow finds a part again by this name, so no two parts of a row may share one.
QString CollectionRowDelegate::partName(Part part) {
    switch (part) {
    case Part::Mark: return QStringLiteral("Select shortcut");
    case Part::Edit: return QStringLiteral("Edit");
    case Part::Delete: return QStringLiteral("Delete record");
    default: return {};
    }
}

// These keys are what AccessibleRow reports; eventFilter() acts on keys through a switch of its
// own, so the two have to be changed together.
QKeySequence CollectionRowDelegate::partKey(Part part) {
    switch (part) {
    case Part::Mark: return QKeySequence(Qt::Key_Space);
    case Part::Edit: return QKeySequence(Qt::Key_Return);
    case Part::Delete: return QKeySequence(Qt::Key_Delete);
    default: return {};
    }
}

bool CollectionRowDelegate::press(Part part, const QModelIndex& index) {
    if (!parts(index).contains(part)) return false;
    if (part == Part::Mark) emit markClicked(index.row());
    else if (part == Part::Edit) emit editClicked(index.row());
    else if (part == Part::Delete) emit deleteClicked(index.row());
    return true;
}

void CollectionRowDelegate::takeKeysOf(QAbstractItemView* view) { view->installEventFilter(this); }

bool CollectionRowDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    // The base class would take the view for an editor of ours, and close it.
    if (!view) return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is let through because the keypad's Enter carries it. Combinations with
    // Shift, Ctrl or Alt stay with the view.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
    Part part = Part::None;
    switch (key->key()) {
    case Qt::Key_Space: part = Part::Mark; break;
    case Qt::Key_Return: case Qt::Key_Enter: part = Part::Edit; break;
    // Delete alone: a record goes without a question, and Backspace is too
    // easily pressed by a hand that meant to type into the search.
    case Qt::Key_Delete: part = Part::Delete; break;
    default: return false;
    }
    // False leaves the key to the view, as for Space on a row without a mark or when there is no
    // current row.
    return press(part, view->currentIndex());
}

// Takes the item's full rectangle and shrinks it itself, unlike partRect(). The x must match the
// room paintShortcut() leaves: in an item starting at 0, tile 1 sits at 13 + 53 = 66, or at 98
// while selecting, when the mark and its gap take 32.
QRect CollectionRowDelegate::tileRect(int tile, const QRect& itemRect, const QModelIndex& index) {
    const CollectionRowsModel* rows = rowsOf(index);
    if (!rows || rows->showsRecords() || tile < 0 || tile >= Look::maxThumbnails) return {};
    if (tile >= rows->clipAt(index.row()).files.size()) return {};
    const QRect rect = itemRect.adjusted(1, 1, -1, -1);
    const QRect area = inner(rect);
    int x = area.left() + (rows->selecting() ? Look::markSize + Look::gap : 0);
    x += tile * (Look::thumbnail + Look::thumbnailGap);
    return {x, area.center().y() - Look::thumbnail / 2, Look::thumbnail, Look::thumbnail};
}

void CollectionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CollectionRowsModel* rows = rowsOf(index);
    if (!rows) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // editorEvent() and helpEvent() shrink the rectangle the same way; if one changed alone,
    // clicks or tooltips would no longer match the painted buttons.
    const QRect rect = option.rect.adjusted(1, 1, -1, -1);
    const Theme theme = Theme::of(option.widget);
    painter->setPen(QPen(theme.color(Theme::Role::Separator), 1));
    painter->setBrush(tinted(collectionAccent(theme), Look::rowTint));
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), Look::radius, Look::radius);
    if (rows->showsRecords()) paintRecord(painter, theme, rect, index);
    else paintShortcut(painter, theme, rect, index);
    // The row the keys act on.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(collectionAccent(theme), Look::focusWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), Look::radius, Look::radius);
    }
    painter->restore();
}

void CollectionRowDelegate::paintShortcut(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const {
    const CollectionRowsModel* rows = rowsOf(index);
    const Clip& clip = rows->clipAt(index.row());
    const QRect area = inner(rect);
    // x moves right past the mark, the tiles and the code; what is left before Edit goes to name,
    // category and text.
    int x = area.left();
    if (rows->selecting()) {
        const bool selected = rows->isSelected(index.row());
        cachedSymbolIcon(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                   selected ? collectionAccent(theme) : theme.color(Theme::Role::SecondaryText), Look::markSize)
            .paint(painter, partRect(Part::Mark, rect, index));
        x += Look::markSize + Look::gap;
    }
    if (!clip.files.isEmpty()) {
        // The tiles themselves are the media tiles laid over the list; the row leaves them room.
        x += int(std::min<qsizetype>(clip.files.size(), Look::maxThumbnails)) * (Look::thumbnail + Look::thumbnailGap);
        if (clip.files.size() > Look::maxThumbnails) {
            const QString more = u'+' + QString::number(clip.files.size() - Look::maxThumbnails);
            const QFont font = collectionFont(Look::captionSize, QFont::Bold);
            painter->setFont(font);
            painter->setPen(theme.color(Theme::Role::SecondaryText));
            const int width = paintedWidth(painter, font, more);
            painter->drawText(QRect(x, area.top(), width, area.height()), Qt::AlignVCenter, more);
            x += width + Look::thumbnailGap;
        }
        // Widens the gap after the tiles from 5 to 10: two files take 2 * 53 = 106, and 111 with
        // this, so the code starts 10 after the second tile's end at 101.
        x += Look::gap - Look::thumbnailGap;
    }

    static const QFont codeFont = [] {
        QFont font = monospaceFont();
        font.setPointSizeF(Look::textSize);
        font.setWeight(QFont::DemiBold);
        return font;
    }();
    const QRect edit = partRect(Part::Edit, rect, index);
    // A code from a CSV or a package may be as long as it likes: only what half the row could show is measured.
    const QString code = ElidedLabel::fittingPrefix(displayTrigger(clip.key), codeFont, std::max(0, (edit.left() - x) / 2));
    painter->setFont(codeFont);
    // Measured in the font as the painter draws it, and rounded up: a code whose
    // advance was rounded down would be cut by the fraction of a pixel it lacks.
    const QFontMetricsF codeMetrics(painter->font(), painter->device());
    const int codeWidth = std::max(Look::codeMinWidth, paintedWidth(painter, painter->font(), code));
    // The code's box is at least 105 wide, which lines up the names of rows with short codes and
    // equally many tiles, but takes no more than half of the room before Edit. With x at 13 and
    // Edit at 329 the half is 158: a code 60 wide gets 105 and the name starts at 128.
    const int codeRoom = std::min(codeWidth, std::max(0, (edit.left() - x) / 2));
    painter->setPen(collectionAccent(theme));
    painter->drawText(QRect(x, area.top(), codeRoom, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      codeRoom >= codeWidth ? code : codeMetrics.elidedText(code, Qt::ElideRight, codeRoom));
    x += codeRoom + Look::gap;

    const int width = std::max(0, edit.left() - Look::gap - x);
    const QFont nameFont = collectionFont(Look::nameSize, QFont::Bold);
    const QFont categoryFont = collectionFont(Look::categorySize);
    const QFont textFont = collectionFont(Look::textSize);
    int y = area.top() - 2;
    painter->setFont(nameFont);
    painter->setPen(theme.color(Theme::Role::Text));
    const int nameHeight = QFontMetrics(nameFont).height();
    painter->drawText(QRect(x, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      ElidedLabel::elidedText(clip.name, nameFont, width, 1));
    y += nameHeight;
    painter->setFont(categoryFont);
    painter->setPen(theme.color(Theme::Role::SecondaryText));
    const int categoryHeight = QFontMetrics(categoryFont).height();
    painter->drawText(QRect(x, y, width, categoryHeight), Qt::AlignLeft | Qt::AlignVCenter, rows->categoryAt(index.row()));
    y += categoryHeight + 1;
    painter->setFont(textFont);
    drawWrapped(painter, QRect(x, y, width, area.bottom() - y), shortcutPreview(clip), textFont, 2);

    drawButton(painter, theme, edit, QString(), QStringLiteral("Edit"), theme.color(Theme::Role::Text));
}

void CollectionRowDelegate::paintRecord(QPainter* painter, const Theme& theme, const QRect& rect, const QModelIndex& index) const {
    const CollectionRecord& record = rowsOf(index)->recordAt(index.row());
    const QRect area = inner(rect);
    const QRect tile(area.left(), area.top(), Look::tile, Look::tile);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tinted(collectionAccent(theme), Look::tileTint));
    painter->drawRoundedRect(tile, 9, 9);
    cachedSymbolIcon(QStringLiteral("person.crop.rectangle"), collectionAccent(theme), 20).paint(painter, tile);

    const QRect edit = partRect(Part::Edit, rect, index);
    const int x = tile.right() + 1 + Look::gap;
    const int width = std::max(0, edit.left() - Look::gap - x);
    const QFont nameFont = collectionFont(Look::textSize + 1, QFont::DemiBold);
    static const QFont aliasFont = [] {
        QFont font = monospaceFont();
        font.setPointSizeF(Look::captionSize);
        return font;
    }();
    const QFontMetrics nameMetrics(nameFont), aliasMetrics(aliasFont);
    int y = area.top();
    // The name may take two thirds and the pill gets what is left. In an item 400 wide, x is 63
    // and width 221: a name of the full 147 puts the pill at 218, with room for 66.
    const QString name = ElidedLabel::elidedText(record.name, nameFont, width * 2 / 3, 1);
    painter->setFont(nameFont);
    painter->setPen(theme.color(Theme::Role::Text));
    painter->drawText(QRect(x, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    const int pillLeft = x + nameMetrics.horizontalAdvance(name) + 8;
    const int pillRoom = std::max(0, x + width - pillLeft);
    // This prefix just bounds the measuring of a long alias; the text drawn further down is elided
    // from the whole alias, so an ellipsis shows that it was cut.
    const QString alias = ElidedLabel::fittingPrefix(record.alias, aliasFont, pillRoom);
    const int pillWidth = std::min(aliasMetrics.horizontalAdvance(alias) + 12, pillRoom);
    const QRect pill(pillLeft, y + (nameMetrics.height() - aliasMetrics.height() - 4) / 2, pillWidth, aliasMetrics.height() + 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tinted(collectionAccent(theme), Look::pillTint));
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setFont(aliasFont);
    painter->setPen(collectionAccent(theme));
    // The pill was made 12 wider than the alias and eliding gives up 8 of that, so an alias that
    // fits has 4 pixels to spare and stays whole.
    painter->drawText(pill, Qt::AlignCenter, ElidedLabel::elidedText(record.alias, aliasFont, std::max(0, pill.width() - 8), 1));
    y += nameMetrics.height() + 2;

    const QFont textFont = collectionFont(Look::textSize);
    painter->setFont(textFont);
    painter->setPen(theme.color(Theme::Role::SecondaryText));
    drawWrapped(painter, QRect(x, y, width, 2 * QFontMetrics(textFont).lineSpacing()), recordValuesLine(record), textFont, 2);
    // Moves on by two lines even when the values fill one or none, so the attachment line does not
    // shift with them.
    y += 2 * QFontMetrics(textFont).lineSpacing();
    if (!record.files.isEmpty()) {
        const QFont caption = collectionFont(Look::captionSize);
        cachedSymbolIcon(QStringLiteral("paperclip"), theme.color(Theme::Role::SecondaryText), 12).paint(painter, QRect(x, y, 12, 14));
        painter->setFont(caption);
        painter->drawText(QRect(x + 16, y, width - 16, 14), Qt::AlignLeft | Qt::AlignVCenter,
                          attachmentCountText(record.files.size()));
    }

    drawButton(painter, theme, edit, QStringLiteral("pencil"), QStringLiteral("Edit"), theme.color(Theme::Role::Text));
    drawButton(painter, theme, partRect(Part::Delete, rect, index), QStringLiteral("trash"), QString(), theme.color(Theme::Role::Danger));
}

bool CollectionRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    // Acts on the release of the left button. True tells the view the click is used; false leaves
    // presses, moves and clicks beside the buttons to it.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QRect rect = option.rect.adjusted(1, 1, -1, -1);
    const QPoint at = mouse->position().toPoint();
    if (partRect(Part::Mark, rect, index).contains(at)) emit markClicked(index.row());
    else if (partRect(Part::Edit, rect, index).contains(at)) emit editClicked(index.row());
    else if (partRect(Part::Delete, rect, index).contains(at)) emit deleteClicked(index.row());
    else return false;
    return true;
}

bool CollectionRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    const QRect rect = option.rect.adjusted(1, 1, -1, -1);
    QString tip;
    // Edit shows its title, so the two parts drawn as bare icons get a tip here; elsewhere in the
    // row the base class answers.
    if (partRect(Part::Mark, rect, index).contains(event->pos())) tip = QStringLiteral("Select shortcut");
    else if (partRect(Part::Delete, rect, index).contains(event->pos())) tip = QStringLiteral("Delete record");
    if (tip.isEmpty()) return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

}  // namespace nubo
