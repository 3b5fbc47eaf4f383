/*
 * Draws a clickable box that lists the chosen collection names and opens a menu for changing the
 * choice. The selection is a set held by the widget; choose, create and clearSelection change it,
 * redraw the summary through showState and then emit selectionChanged. setSelection redraws
 * without a signal, which lets an owner push a value in without hearing it back. The options are
 * only read when the menu opens, and making a collection or opening the builder is passed on as a
 * signal.
 */
#include "builder/editor/CollectionMultiSelectDropdown.h"

#include "ui/ElidedLabel.h"
#include "ui/Mnemonics.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QLineEdit>

#include <algorithm>

namespace nubo {

namespace {
constexpr int cornerRadius = 10;
constexpr int listWidth = 320;
constexpr int listHeight = 360;
}  // namespace

CollectionMultiSelectDropdown::CollectionMultiSelectDropdown(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_summary(new ElidedLabel(QString(), this)) {
    const auto theme = Theme::of(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Collections"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* folder = new QLabel(this);
    folder->setPixmap(symbolIcon(QStringLiteral("folder.badge.gearshape"), theme.color(Theme::Role::BrandInk), 20).pixmap(20));
    row->addWidget(folder);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 0.85);
    m_title->setFont(titleFont);
    auto summaryFont = m_summary->font();
    summaryFont.setPointSizeF(summaryFont.pointSizeF() * 1.1);
    m_summary->setFont(summaryFont);
    lines->addWidget(m_title);
    lines->addWidget(m_summary);
    row->addLayout(lines, 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(symbolIcon(QStringLiteral("chevron.down"), theme.color(Theme::Role::SecondaryText), 16).pixmap(16));
    row->addWidget(chevron);
    // Puts the "Choose collections" text in place for the selection that is still empty.
    showState();
}

void CollectionMultiSelectDropdown::setTitle(const QString& title) { m_title->setText(title); }

// Needs no redraw, as the box shows the selection and not the options. A menu that is already open
// keeps its old entries, and a selected name missing from the options stays selected.
void CollectionMultiSelectDropdown::setOptions(const QStringList& options) { m_options = options; }

void CollectionMultiSelectDropdown::setSelection(const QSet<QString>& selection) {
    m_selection = selection;
    showState();
}

// A QSet has no fixed order, so the names are sorted to keep the text steady. The comparison is
// case-sensitive, which puts "Zoo" before "apple".
QString CollectionMultiSelectDropdown::summary() const {
    if (m_selection.isEmpty()) return QStringLiteral("Choose collections");
    QStringList names(m_selection.begin(), m_selection.end());
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

void CollectionMultiSelectDropdown::showState() {
    // Cut to the width the box has when shown, and again whenever it changes.
    m_summary->setFullText(summary());
}

void CollectionMultiSelectDropdown::choose(const QString& name) {
    // remove returns false when the name was not in the set, so this one line switches the name
    // either way.
    if (!m_selection.remove(name)) m_selection.insert(name);
    showState();
    emit selectionChanged(m_selection);
}

// A blank name does nothing. Unlike choose this never deselects: typing a name that is already
// chosen leaves it chosen. Listeners get the new selection first and the request to create the
// collection second.
void CollectionMultiSelectDropdown::create(const QString& typedName) {
    const auto name = typedName.trimmed();
    if (name.isEmpty()) return;
    m_selection.insert(name);
    showState();
    emit selectionChanged(m_selection);
    emit createRequested(name);
}

void CollectionMultiSelectDropdown::clearSelection() {
    m_selection.clear();
    showState();
    emit selectionChanged(m_selection);
}

// Blocks in exec until the dialog closes; cancelling leaves the selection as it was.
void CollectionMultiSelectDropdown::askForName() {
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Create collection"));
    dialog.setLabelText(QStringLiteral("Add a collection for source data or generated results."));
    dialog.setOkButtonText(QStringLiteral("Create"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    dialog.setTextValue(QString());
    // QInputDialog has no placeholder setting of its own, so the text goes on the line edit inside
    // it, if one is found.
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setPlaceholderText(QStringLiteral("Collection name"));
    if (dialog.exec() == QDialog::Accepted) create(dialog.textValue());
}

// Builds a new menu on every call, so options, check marks and theme colours are those of the
// moment it opens. popup returns at once while the menu is still showing.
QWidget* CollectionMultiSelectDropdown::openMenu() {
    const auto theme = Theme::of(this);
    const auto checked = symbolIcon(QStringLiteral("checkmark.circle.fill"), theme.color(Theme::Role::BrandInk), 16);
    const auto unchecked = symbolIcon(QStringLiteral("circle"), theme.color(Theme::Role::BrandInk), 16);
    // Captures the icons above by reference, so it may be used while this function runs but must
    // not be kept in a handler.
    const auto mark = [&](const QString& name) { return m_selection.contains(name) ? checked : unchecked; };
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, so the returned pointer is good only while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Collections menu"));
    // Exactly 200 options still make plain menu actions; the 201st switches to the list.
    if (m_options.size() <= menuLimit) {
        for (const auto& name : m_options)
            menu->addAction(mark(name), escapeMnemonics(name), this, [this, name] { choose(name); });
    } else {
        // One list widget with uniform rows draws only what shows.
        auto* list = new QListWidget(menu);
        list->setAccessibleName(QStringLiteral("Collection options"));
        list->setUniformItemSizes(true);
        list->setFixedSize(listWidth, listHeight);
        // The name goes in without mnemonic escaping, unlike in the menu actions, because the
        // handler below reads the item's text back as the collection name.
        for (const auto& name : m_options) list->addItem(new QListWidgetItem(mark(name), name));
        connect(list, &QListWidget::itemActivated, this, [this, menu](QListWidgetItem* item) {
            // Copied before the menu closes, since closing leads to the deletion of the list and
            // this item with it.
            const auto name = item->text();
            menu->close();
            choose(name);
        });
        connect(list, &QListWidget::itemClicked, list, &QListWidget::itemActivated);
        // A menu holds actions, not widgets, so the list is wrapped in one; the action takes
        // ownership of the list.
        auto* holder = new QWidgetAction(menu);
        holder->setDefaultWidget(list);
        menu->addAction(holder);
    }
    menu->addSeparator();
    menu->addAction(symbolIcon(QStringLiteral("folder.badge.plus"), theme.color(Theme::Role::Text), 16),
                    QStringLiteral("Create collection…"), this, [this] { askForName(); });
    menu->addSeparator();
    menu->addAction(symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::Text), 16),
                    QStringLiteral("Open Collection Builder"), this, [this] { emit openBuilderRequested(); });
    // Offered only when there is something to clear.
    if (!m_selection.isEmpty())
        menu->addAction(symbolIcon(QStringLiteral("xmark.circle"), theme.color(Theme::Role::Text), 16),
                        QStringLiteral("Clear selection"), this, [this] { clearSelection(); });
    // The point is the box's lower left corner, so the menu hangs directly beneath it.
    menu->popup(mapToGlobal(QPoint(0, height())));
    return menu;
}

void CollectionMultiSelectDropdown::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) openMenu();
}

void CollectionMultiSelectDropdown::paintEvent(QPaintEvent*) {
    const auto theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Moved in by half a pixel so that the one pixel outline falls inside the widget and is not
    // cut off at its edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(path, theme.color(Theme::Role::Brand, 0.07));
    painter.setPen(QPen(theme.color(Theme::Role::Brand, 0.35), 1));
    painter.drawPath(path);
}

}  // namespace nubo
