/*
 * Holds the shared look of the collection views: cached icons and fonts for painting, ready-styled
 * buttons and labels, and the footer and height handling of sheets. The button helpers build on
 * one another, with setSymbol() and setButtonTitle() doing the work for symbolButton(), which in
 * turn makes the footer's primary button. Theme colours are read when a widget is built and
 * written into its icon or style sheet. The icon and font tables last as long as the program.
 */
#include "collections/CollectionLook.h"

#include "ui/Mnemonics.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QHash>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace nubo {

QColor collectionAccent(const Theme& theme) { return theme.named(AccentColor::purple); }

// Replaces the colour's alpha rather than multiplying it: a half-transparent colour tinted with
// 0.14 ends at 0.14, not 0.07.
QColor tinted(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// The key holds everything the picture depends on, alpha included, so a changed theme colour gets
// its own entry instead of a stale icon. The table has no lock, so calls belong on the GUI thread.
QIcon cachedSymbolIcon(const QString& name, const QColor& color, int pixelSize) {
    static QHash<QString, QIcon> icons;
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(pixelSize);
    auto found = icons.constFind(key);
    if (found == icons.cend()) found = icons.insert(key, symbolIcon(name, color, pixelSize));
    return *found;
}

QFont collectionFont(double pointSize, QFont::Weight weight) {
    // Delegates ask for their fonts on every row they paint: made once each.
    static QHash<QString, QFont> fonts;
    // Size 10.5 in DemiBold gives the key "10.5/600". The application font is read only when an
    // entry is made, so it should be set before the first call.
    const QString key = QString::number(pointSize) + u'/' + QString::number(int(weight));
    auto found = fonts.constFind(key);
    if (found == fonts.cend()) {
        QFont font = QApplication::font();
        font.setPointSizeF(pointSize);
        font.setWeight(weight);
        found = fonts.insert(key, font);
    }
    return *found;
}

// Measures for the device being painted on, whose resolution may differ from the screen's, so the
// painter must be active. A width of 13.2 becomes 14.
int paintedWidth(const QPainter* painter, const QFont& font, const QString& text) {
    return int(std::ceil(QFontMetricsF(font, painter->device()).horizontalAdvance(text)));
}

void setSymbol(QAbstractButton* button, const QString& symbol, const QColor& color, int pixelSize) {
    // The same symbol again leaves the button alone: a new icon relays out and repaints the bar.
    const QString key = symbol + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(pixelSize);
    // A button that was never set has no such property and yields an empty string, which cannot
    // equal a key. An icon set directly on the button leaves the key behind, and the next call
    // with the old symbol would then change nothing.
    if (button->property("symbolKey").toString() == key) return;
    button->setProperty("symbolKey", key);
    button->setIcon(cachedSymbolIcon(symbol, color, pixelSize));
    button->setIconSize({pixelSize, pixelSize});
    button->setProperty("symbol", symbol);
}

// The text is escaped so that an ampersand in a collection's name is shown instead of marking a
// shortcut key; assistive tools get the title as it is.
void setButtonTitle(QPushButton* button, const QString& title) {
    button->setText(escapeMnemonics(title));
    button->setAccessibleName(title);
}

QPushButton* symbolButton(const QString& symbol, const QString& title, QWidget* parent, bool prominent) {
    const Theme theme = Theme::of(parent);
    auto* button = new QPushButton(parent);
    setButtonTitle(button, title);
    // In a dialog, push buttons are auto-default and could take over Return when focused; here
    // only a button made the default explicitly answers it.
    button->setAutoDefault(false);
    setSymbol(button, symbol, prominent ? theme.color(Theme::Role::OnAccent) : theme.color(Theme::Role::SecondaryText));
    if (prominent) {
        // The placeholders are numbered by argument, not by position in the text: %2, the disabled
        // background, stands last but is the second argument.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border-radius: 7px; "
                                             "padding: 5px 12px; font-weight: 600; }"
                                             "QPushButton:disabled { background: %2; }")
                                  .arg(theme.css(Theme::Role::AccentFill),
                                       Theme::css(tinted(collectionAccent(theme), 0.4)), theme.css(Theme::Role::OnAccent)));
    }
    return button;
}

QToolButton* symbolToolButton(const QString& symbol, const QColor& color, const QString& tooltip, QWidget* parent,
                              int pixelSize) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // A click puts the keyboard on it, as on the page's push buttons: the
    // sheet it opens gives the keyboard back to it, not to where it rested before.
    button->setFocusPolicy(Qt::StrongFocus);
    setSymbol(button, symbol, color, pixelSize);
    button->setToolTip(tooltip);
    // The button has no text, so the tooltip doubles as its name for assistive tools.
    button->setAccessibleName(tooltip);
    return button;
}

QLabel* captionLabel(const QString& text, QWidget* parent, bool secondary, double pointSize) {
    const Theme theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    // Keeps text that looks like markup, such as a name with angle brackets, from being rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(collectionFont(pointSize));
    if (secondary) label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.color(Theme::Role::SecondaryText).name()));
    return label;
}

// Adds a hidden error line and the Cancel and primary buttons at the end of the column. The caller
// gets the error label through the reference, to fill and show it, and must connect the returned
// button itself: only Cancel is wired here, to reject().
QPushButton* addSheetFooter(QDialog* sheet, QBoxLayout* column, QLabel*& error, const QString& primaryTitle) {
    const Theme theme = Theme::of(sheet);
    error = captionLabel(QString(), sheet, false, 8.5);
    error->setObjectName(QStringLiteral("sheetError"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.color(Theme::Role::Danger).name()));
    // A hidden widget takes no room in the layout, so showing the error later makes the sheet need
    // more height.
    error->hide();
    column->addWidget(error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancel->setAutoDefault(false);
    QPushButton* primary = symbolButton(QString(), primaryTitle, sheet, true);
    // Return in a field presses it, as in the other forms.
    primary->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(primary);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return primary;
}

// Fixes the height to what the content needs at the present width, so the width has to be set
// first. A fixed height also stops the user from resizing it vertically.
void fitSheetHeight(QDialog* sheet) {
    QLayout* column = sheet->layout();
    if (!column) return;
    column->activate();
    // The layout's own minimum ignores how wrapped labels grow at this width.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(sheet->width())
                                                   : column->totalSizeHint().height();
    sheet->setFixedHeight(std::max(height, column->totalMinimumSize().height()));
}

// Makes the sheet taller when its content has outgrown it, but never shorter, and leaves it
// resizable, unlike fitSheetHeight().
void growSheetToFit(QDialog* sheet) {
    QLayout* column = sheet->layout();
    if (!column) return;
    column->activate();
    int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(sheet->width())
                                             : column->totalSizeHint().height();
    const QScreen* screen = sheet->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // The window's frame (its title bar) is part of what the screen holds.
    const int frame = sheet->frameGeometry().height() - sheet->height();
    // With 800 pixels available and a 30-pixel frame, a wanted height of 900 is cut to 770.
    if (screen) wanted = std::min(wanted, room.height() - frame);
    if (wanted <= sheet->height()) return;
    // If the frame then ends at 1100 and the available area at 1039, a sheet at y 300 moves to
    // 239, though never above the area's top. A sheet not yet visible is only resized.
    sheet->resize(sheet->width(), wanted);
    // Grown downwards past the screen's foot, it moves up.
    if (screen && sheet->isVisible() && sheet->frameGeometry().bottom() > room.bottom())
        sheet->move(sheet->x(), std::max(room.top(), sheet->y() - (sheet->frameGeometry().bottom() - room.bottom())));
}

}  // namespace nubo
