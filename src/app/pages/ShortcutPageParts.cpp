/*
 * Builds the search field, buttons and count line for list pages. Each function returns a new
 * widget owned by its Qt parent. The search field keeps no separate search state: edits go to the
 * store, and the store's change signal updates the fields connected to it.
 */
#include "app/pages/ShortcutPageParts.h"

#include "core/DB.h"
#include "ui/FlowLayout.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nubo {

namespace {

constexpr int iconSize = 16;
constexpr int searchMinWidth = 240;
constexpr int controlSpacing = 8;

}  // namespace

QLineEdit* sharedSearchField(DB& db, const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(db.search(), parent);
    field->setMinimumWidth(searchMinWidth);
    field->setPlaceholderText(placeholder);
    // The ellipsis character is dropped from the accessible name, so "Search…" becomes "Search".
    field->setAccessibleName(QString(placeholder).remove(QChar(0x2026)));
    field->setClearButtonEnabled(true);
    // textEdited reports edits by the user and not setText(), so text copied in from the store is
    // not sent back to it.
    QObject::connect(field, &QLineEdit::textEdited, &db, &DB::setSearch);
    QObject::connect(&db, &DB::searchChanged, field, [field, &db] {
        // setText() moves the cursor to the end, so a field that already holds the store's text is
        // left alone while the user types in it.
        if (field->text() != db.search()) field->setText(db.search());
    });
    return field;
}

QPushButton* pageButton(const QString& title, const QString& symbol, bool prominent, QWidget* parent) {
    const Theme theme = Theme::of(parent);
    const Theme::Role tint = prominent ? Theme::Role::OnAccent : Theme::Role::SecondaryText;
    auto* button = new QPushButton(symbolIcon(symbol, theme.color(tint), iconSize), title, parent);
    button->setAccessibleName(title);
    if (prominent)
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 4px 10px; }")
                .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent)));
    return button;
}

QLabel* countLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("countLine"));
    QFont headline = label->font();
    headline.setBold(true);
    label->setFont(headline);
    return label;
}

QWidget* searchRow(DB& db, const QString& placeholder, QPushButton* action, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* row = new FlowLayout(block, controlSpacing);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sharedSearchField(db, placeholder, block));
    // The button may come with another parent; from here on the block owns it and deletes it.
    action->setParent(block);
    row->addWidget(action);
    return block;
}

}  // namespace nubo
