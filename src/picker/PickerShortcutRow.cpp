/*
 * Builds one result row of the picker and keeps its icon current. The constructor lays out the
 * labels and buttons once; afterwards only the icon changes, and showIcon() redraws it from the
 * best picture at hand. Pictures come from a thumbnail cache, whose thumbnailReady signal leads
 * back to showIcon(). For an application the icon's file has to be found first, through its
 * desktop entry or theme names, and is then kept in m_iconFile. Clicks on the row and its buttons
 * end in the callbacks of m_actions, each of which may be empty and is tested before the call.
 */
#include "picker/PickerShortcutRow.h"

#include "picker/PickerRowRules.h"
#include "core/RegularFile.h"
#include "platform/linux/SystemIconFiles.h"
#include "trigger/DesktopEntry.h"
#include "ui/ElidedLabel.h"
#include "ui/IsolatedText.h"
#include "ui/RowThumbnailCache.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

using Role = Theme::Role;

// Sizes in logical pixels. An application's icon is a square of 58 - 16 = 42, which leaves 8 above
// and below it in the icon box.
struct Look {
    static constexpr QSize icon{68, 58};
    static constexpr int iconRadius = 11;
    static constexpr int appIcon = icon.height() - 16;
    static constexpr int actionSize = 21;
};

// Fills the whole icon box with the picture and cuts off what sticks out. A 200x100 source is
// scaled to 116x58 and drawn at x = (68 - 116) / 2 = -24, so both sides lose the same amount. The
// pixmap must be filled first, since a new QPixmap holds undefined pixels and the corners outside
// the clip path would show them.
QPixmap rounded(const QPixmap& source) {
    QPixmap out(Look::icon);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(Look::icon)), Look::iconRadius, Look::iconRadius);
    painter.setClipPath(path);
    const QPixmap scaled = source.scaled(Look::icon, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((Look::icon.width() - scaled.width()) / 2, (Look::icon.height() - scaled.height()) / 2, scaled);
    return out;
}

// The icon a desktop entry names (a theme name or an absolute file), or none.
// An entry is anyone's file: one that is no small regular file is not read.
QString entryIcon(const QString& entry) {
    // The first line that starts with exactly "Icon=" decides, whatever group it stands in; a
    // translated "Icon[de]=" does not match. An empty value also ends the search and counts as no
    // icon.
    for (const QByteArray& line : readRegularFile(entry, DesktopEntry::largestFile).split('\n'))
        if (const QString text = QString::fromUtf8(line).trimmed(); text.startsWith(QLatin1String("Icon=")))
            return text.mid(5);
    return {};
}

// Where an application's icon comes from: the file its desktop entry names,
// or the theme names its file is found by, tried in order; neither where there is none.
struct IconSource {
    // At most one of the two is filled, so a caller can test `file` first and then `names`.
    QString file;
    QStringList names;
};

// Any path that does not end in ".desktop" is taken for a program and gets theme names from its
// MIME type, the most specific first. For a desktop entry, "Icon=/opt/a/a.png" gives a file, while
// "Icon=firefox" gives a name still to be looked up in the theme.
IconSource applicationIconSource(const QString& path) {
    if (!path.endsWith(QLatin1String(".desktop"))) {
        // Told by the name alone: the program's file is not opened on the window's thread.
        const QMimeType kind = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        return {{}, {kind.iconName(), kind.genericIconName(), QStringLiteral("application-x-executable")}};
    }
    const QString name = entryIcon(path);
    if (name.isEmpty()) return {};
    if (QFileInfo(name).isAbsolute()) return {name, {}};
    return {{}, {name}};
}

// An application's icon, once its file is read; null until then and when it
// cannot be. Theme icons are files in folders any program may write to, so
// they are read like any other.
QPixmap applicationIcon(const QString& file) {
    const QImage image = PickerShortcutRow::applicationIcons().thumbnail(file);
    if (image.isNull()) return {};
    // The cache holds device pixels. Without the ratio, the 84 pixel image made for a screen of
    // ratio 2 would be drawn 84 wide instead of 42.
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(qGuiApp->devicePixelRatio());
    return pixmap;
}

// The button has no parent yet; the layout it is added to hands it to the row. It shows only a
// symbol, so the help text doubles as its accessible name.
QToolButton* actionButton(const QString& name, const QString& symbol, const QColor& color, const QString& help) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(symbolIcon(symbol, color, 12));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    button->setFixedSize(Look::actionSize, Look::actionSize);
    return button;
}

}  // namespace

// The first call creates the cache and fixes its picture size from the device pixel ratio of that
// moment, so the QGuiApplication must exist by then.
RowThumbnailCache& PickerShortcutRow::applicationIcons() {
    // Never destroyed: a row may still be asking while the application exits.
    static auto* cache = new RowThumbnailCache(QSize(Look::appIcon, Look::appIcon) * qGuiApp->devicePixelRatio(),
                                               Qt::KeepAspectRatio);
    return *cache;
}

// The clip and the callbacks are moved into members first, so everything below reads m_clip and
// m_actions, never the emptied parameters. `thumbnails` may be null; a row with attached files
// then stays on the photo symbol. `savedShortcut` is not stored: it only decides here which
// actions are offered.
PickerShortcutRow::PickerShortcutRow(Clip clip, bool savedShortcut, Actions actions, RowThumbnailCache* thumbnails,
                                     QWidget* parent)
    : QFrame(parent), m_clip(std::move(clip)), m_actions(std::move(actions)), m_thumbnails(thumbnails) {
    setObjectName(QStringLiteral("shortcutRow"));
    setAccessibleName(isolatedText(shortcutDisplayCode(m_clip)));
    // An empty shortcut still gets its row and buttons, but a click on the row itself does
    // nothing.
    m_chooseable = !isEmptyShortcut(m_clip);
    setCursor(m_chooseable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const Theme theme = Theme::current();
    // The selector needs the object name set above. It keeps border and gradient on the row; a
    // rule without it would also reach the labels inside.
    setStyleSheet(QStringLiteral("QFrame#shortcutRow { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                                 "stop:1 %2); border: 1.2px solid %3; border-radius: 16px; }")
                      .arg(theme.css(Role::Panel, 0.97), theme.css(Role::PickerBackgroundEnd, 0.96),
                           theme.css(Role::Accent, 0.28)));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(11, 9, 9, 8);
    outer->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(11);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("rowIcon"));
    m_icon->setFixedSize(Look::icon);
    m_icon->setAlignment(Qt::AlignCenter);
    top->addWidget(m_icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // Code, name and detail are a stranger's words, as long as they come: each is
    // cut short with "…" rather than push the row's buttons out of the picker.
    // Their rules name their label, so the tool tip that shows the whole text
    // keeps a tool tip's own look.
    auto* code = new ElidedLabel(shortcutDisplayCode(m_clip));
    code->setObjectName(QStringLiteral("codeLabel"));
    code->setStyleSheet(QStringLiteral("#codeLabel { font-size: 23px; font-weight: bold; color: %1; }")
                            .arg(theme.css(Role::PickerText)));
    auto* name = new ElidedLabel(m_clip.name);
    name->setObjectName(QStringLiteral("nameLabel"));
    name->setStyleSheet(QStringLiteral("#nameLabel { font-size: 12px; font-weight: 600; color: %1; padding: 3px 8px; "
                                       "background: %2; border-radius: 9px; }")
                            .arg(theme.css(Role::PickerName), theme.css(Role::Accent, 0.1)));
    titleRow->addWidget(code);
    titleRow->addWidget(name);
    titleRow->addStretch(1);
    auto* detail = new ElidedLabel(shortcutDetailText(m_clip), 2);
    detail->setObjectName(QStringLiteral("detailLabel"));
    detail->setBreakLongWords(true);
    detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 4);   // at most two lines
    detail->setStyleSheet(
        QStringLiteral("#detailLabel { font-size: 14px; font-weight: 500; color: %1; }").arg(theme.css(Role::Text)));
    texts->addLayout(titleRow);
    texts->addWidget(detail);
    // The texts take all the width the icon leaves.
    top->addLayout(texts, 1);
    outer->addLayout(top);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(5);
    bar->addStretch(1);
    if (savedShortcut) {
        auto* edit = actionButton(QStringLiteral("editButton"), QStringLiteral("pencil"),
                                  Theme::current().color(Role::Accent), QStringLiteral("Edit shortcut"));
        // The lambda passes m_clip as it is at the time of the click, by reference to the row's
        // own copy.
        connect(edit, &QToolButton::clicked, this, [this] {
            if (m_actions.edit) m_actions.edit(m_clip);
        });
        bar->addWidget(edit);
    }
    auto* copy = actionButton(QStringLiteral("copyButton"), QStringLiteral("doc.on.doc"),
                              Theme::current().named(AccentColor::indigo), QStringLiteral("Copy shortcut command"));
    connect(copy, &QToolButton::clicked, this, &PickerShortcutRow::copyCommand);
    bar->addWidget(copy);
    // This button asks for the media alone by passing true, whereas a click on the row lets
    // isMediaFirst() choose.
    if (!m_clip.files.isEmpty()) {
        auto* media = actionButton(QStringLiteral("pasteMediaButton"), QStringLiteral("photo.on.rectangle.angled"),
                                   Theme::current().color(Role::Selection), QStringLiteral("Paste attached media"));
        connect(media, &QToolButton::clicked, this, [this] {
            if (m_actions.select) m_actions.select(m_clip, true);
        });
        bar->addWidget(media);
    }
    auto* more = actionButton(QStringLiteral("moreButton"), QStringLiteral("chevron.down"),
                              Theme::current().named(AccentColor::indigo), QStringLiteral("More shortcut actions"));
    more->setPopupMode(QToolButton::InstantPopup);
    // The chevron already says "menu"; the style's own arrow beside it would say it twice.
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(more);
    if (savedShortcut)
        menu->addAction(symbolIcon(QStringLiteral("pencil"), Theme::current().color(Role::Accent)),
                        QStringLiteral("Edit shortcut"), this, [this] {
                            if (m_actions.edit) m_actions.edit(m_clip);
                        });
    menu->addAction(symbolIcon(QStringLiteral("doc.on.doc"), Theme::current().named(AccentColor::indigo)),
                    QStringLiteral("Copy command"), this, &PickerShortcutRow::copyCommand);
    // Deleting is offered in this menu only, with no button of its own in the bar.
    if (savedShortcut)
        menu->addAction(symbolIcon(QStringLiteral("trash"), Theme::current().color(Role::Danger)),
                        QStringLiteral("Delete shortcut"), this, [this] {
                            if (m_actions.remove) m_actions.remove(m_clip);
                        });
    more->setMenu(menu);
    bar->addWidget(more);
    outer->addLayout(bar);

    // Draws what is available now, usually a symbol; the steps below replace it once a picture
    // arrives.
    showIcon();
    if (m_thumbnails && !m_clip.files.isEmpty())
        connect(m_thumbnails, &RowThumbnailCache::thumbnailReady, this, [this](const QString& path) {
            // The cache reports files of other rows too, and only the first attached file is ever
            // shown, so other paths are ignored.
            if (path == m_clip.files.first()) showIcon();
        });
    else if (m_clip.files.isEmpty())
        if (const auto app = desktopIconURL(m_clip)) findApplicationIcon(*app);
}

// Takes the file a desktop entry names at once, or has the theme names looked up at the size in
// device pixels, for example qRound(42 * 1.5) = 63. With neither, the row keeps its symbol.
void PickerShortcutRow::findApplicationIcon(const QString& app) {
    const IconSource source = applicationIconSource(app);
    if (!source.file.isEmpty()) setApplicationIconFile(source.file);
    else if (!source.names.isEmpty())
        findSystemIconFiles(this, source.names, qRound(Look::appIcon * qGuiApp->devicePixelRatio()),
                            [this](const QStringList& files) {
                                // The first non-empty path wins, and the return ends the loop
                                // there, so a single file is installed and connected. If all are
                                // empty, the symbol stays.
                                for (const QString& file : files)
                                    if (!file.isEmpty()) return setApplicationIconFile(file);
                            });
}

// Meant to run once per row, because each call adds another connection to the shared cache.
// Connecting before showIcon() asks for the picture means that its thumbnailReady cannot be
// missed.
void PickerShortcutRow::setApplicationIconFile(const QString& file) {
    m_iconFile = file;
    connect(&applicationIcons(), &RowThumbnailCache::thumbnailReady, this, [this](const QString& path) {
        if (path == m_iconFile) showIcon();
    });
    showIcon();
}

// Can be called again whenever a picture arrives. Attached files come first, then the
// application's icon, then a symbol, and each case sets all it needs because the label may still
// carry the previous one. QLabel shows either a text or a pixmap, so setting one drops the other.
void PickerShortcutRow::showIcon() {
    if (!m_clip.files.isEmpty()) {
        const QImage image = m_thumbnails ? m_thumbnails->thumbnail(m_clip.files.first()) : QImage();
        if (!image.isNull()) {
            m_icon->setPixmap(rounded(QPixmap::fromImage(image)));
            m_icon->setProperty("iconKind", QStringLiteral("thumbnail"));
            return;
        }
        // No thumbnail yet, or none to be had: the photo glyph stands in, and a later call
        // replaces it.
        m_icon->setFont(symbolFont(25));
        m_icon->setText(symbolGlyph(QStringLiteral("photo")));
        m_icon->setProperty("iconKind", QStringLiteral("media"));
        return;
    }
    if (!m_iconFile.isEmpty()) {
        const QPixmap icon = applicationIcon(m_iconFile);
        // A null icon falls through to the symbol below, so a file that is unread or unreadable
        // never leaves the box blank.
        if (!icon.isNull()) {
            m_icon->setPixmap(icon);
            // Replaces the gradient that an earlier call set for the symbol.
            m_icon->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 11px;").arg(Theme::current().css(Role::Panel, 0.78)));
            m_icon->setProperty("iconKind", QStringLiteral("application"));
            return;
        }
    }
    const QString symbol = shortcutRowSymbol(m_clip);
    m_icon->setFont(symbolFont(25));
    m_icon->setText(symbolGlyph(symbol));
    const Theme theme = Theme::current();
    m_icon->setStyleSheet(
        QStringLiteral("color: %1; border-radius: 11px; background: qlineargradient(x1:0, y1:0, x2:1, "
                       "y2:1, stop:0 %2, stop:1 %3);")
            .arg(theme.css(Role::Accent), theme.css(Role::Accent, 0.13), theme.css(Role::Selection, 0.1)));
    m_icon->setProperty("iconKind", symbol);
}

// Copies the code as the row displays it, not the text the shortcut expands to.
void PickerShortcutRow::copyCommand() {
    if (m_actions.copyText) m_actions.copyText(shortcutDisplayCode(m_clip));
}

void PickerShortcutRow::mousePressEvent(QMouseEvent* event) {
    // Assigned on every press, so pressing another button while the left one is held cancels the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();   // a row is a button: it does not start dragging the picker
}

// A click needs a left press and a left release that both reach the row, the release inside its
// bounds; dragging off the row before letting go cancels it.
void PickerShortcutRow::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback runs, so no press is left over whatever the callback does.
    m_pressed = false;
    if (click && m_chooseable && m_actions.select) m_actions.select(m_clip, isMediaFirst(m_clip));
}

}  // namespace nubo
