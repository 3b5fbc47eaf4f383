/*
 * Builds the small widgets and list behaviours that the tool pages are put together from. The list
 * helpers share one convention: a row's path sits in Qt::UserRole, where choosing a row, reading
 * the current file and restoring it all look. The shortcut menu asks its callback for the clips at
 * each opening and keeps none of them in between.
 */
#include "studio/resizer/StudioPageParts.h"

#include "core/TriggerGrammar.h"
#include "ui/Mnemonics.h"
#include "ui/RowChoice.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace nubo {

namespace {

// Its own width while there is room; down to what its contents need in the
// smallest window, so a page never runs past the window's edge.
class TintedPanel : public QWidget {
public:
    TintedPanel(QWidget* parent, int width) : QWidget(parent), m_width(width) { setMaximumWidth(width); }
    // Only the width is replaced; the height still follows the contents. Being a hint, the width
    // can give way to the minimum size in a tight layout.
    QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }

private:
    int m_width;
};

}  // namespace

QWidget* tintedPanel(QWidget* parent, int width, double opacity) {
    auto* panel = new TintedPanel(parent, width);
    // A child widget shows its parent's background unless it is told to fill its own, so without
    // this the Window colour set below would not be seen.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Theme::of(parent).color(Theme::Role::Panel, opacity));
    panel->setPalette(palette);
    return panel;
}

QLabel* boldLabel(const QString& text, QWidget* parent, int points) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    if (points > 0) font.setPointSize(points);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent, double scale, bool bold) {
    auto* label = new QLabel(text, parent);
    if (scale != 1.0 || bold) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        font.setBold(bold);
        label->setFont(font);
    }
    label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return label;
}

void fitFileNames(QListWidget* list) {
    // Wrapped, or wider than the list, a name ran past its edge with no sign of the cut.
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
}

void chooseFilesBy(QListWidget* list, std::function<void(const QString& path)> choose) {
    list->setItemDelegate(outlinedRowDelegate(list));
    chooseRowsBy(list, [choose = std::move(choose)](const QModelIndex& row) { choose(row.data(Qt::UserRole).toString()); });
}

QString currentFile(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void setCurrentFile(QListWidget* list, const QString& path) {
    // A row without a path reads as an empty string too, so an empty path would match the first
    // such row.
    if (path.isEmpty()) return;
    for (int row = 0; row < list->count(); ++row) {
        if (QListWidgetItem* item = list->item(row); item->data(Qt::UserRole).toString() == path) {
            // NoUpdate moves the keyboard's place and leaves the selection alone. The first row
            // with the path is taken.
            list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

void attachShortcutMenu(QToolButton* button, std::function<QList<Clip>()> shortcuts,
                        std::function<void(const Clip&)> pick, const QString& none) {
    auto* menu = new QMenu(button);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    // Clearing first drops the entries of the last opening, which the menu owns; without it they
    // would pile up.
    QObject::connect(menu, &QMenu::aboutToShow, button, [button, menu, shortcuts, pick, none] {
        menu->clear();
        const QList<Clip> listed = shortcuts();
        if (listed.isEmpty()) menu->addAction(escapeMnemonics(none))->setEnabled(false);
        const QIcon clip = symbolIcon(QStringLiteral("paperclip"), Theme::of(button).color(Theme::Role::Text));
        // Each entry's handler holds its own copy of the clip, as the list is gone once the menu
        // is filled.
        for (const Clip& shortcut : listed)
            menu->addAction(clip, escapeMnemonics(displayTrigger(shortcut.key) + QStringLiteral(" · ") + shortcut.name), button,
                            [pick, shortcut] { pick(shortcut); });
    });
}

}  // namespace nubo
