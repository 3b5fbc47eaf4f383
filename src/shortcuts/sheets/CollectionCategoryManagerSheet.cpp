/*
 * Lets the user sort collections into categories in a modal dialog. The edits are collected in a
 * CollectionCategoryModel: the text field and its button feed new categories to it, and the picker
 * in each custom collection's row sets that collection's category. Built-in collections get a
 * badge in place of a picker. The Done button takes the edited definitions from the model, gives
 * them to the save callback and closes the dialog.
 */
#include "shortcuts/sheets/CollectionCategoryManagerSheet.h"

#include "core/CountText.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "shortcuts/sheets/CollectionCategoryModel.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/SheetLook.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 620;
    static constexpr int height = 620;
    static constexpr int spacing = 12;
    static constexpr int rowSpacing = 10;
    static constexpr int rowInset = 3;
    static constexpr int pickerWidth = 190;
    static constexpr int pickerCharacters = 16;   // the category box's room before a long name is cut short
    static constexpr int badgePoints = 8;
    static constexpr int badgeHorizontal = 9;
    static constexpr int badgeVertical = 5;
    static constexpr double badgeFill = 0.1;
};

}  // namespace

// The collections and definitions are moved into the model, a child of the dialog, so the body
// reads them through m_model. The defaults are passed by reference.
CollectionCategoryManagerSheet::CollectionCategoryManagerSheet(QStringList collections,
                                                               QList<CollectionDefinition> definitions,
                                                               SaveCallback save, Defaults& defaults, QWidget* parent)
    : QDialog(parent),
      m_model(new CollectionCategoryModel(std::move(collections), std::move(definitions), defaults, this)),
      m_save(std::move(save)) {
    setWindowTitle(QStringLiteral("Collection categories"));
    setModal(true);
    setFixedSize(Look::width, Look::height);

    auto* column = sheetColumn(this, Look::spacing, QStringLiteral("Collection categories"),
                               QStringLiteral("Collections are automatically categorized by name. Change a custom "
                                              "collection\u2019s category to move it. System collections stay "
                                              "locked in System generated."),
                               0.92);

    auto* form = new QHBoxLayout;
    m_newCategory = new QLineEdit(this);
    m_newCategory->setPlaceholderText(QStringLiteral("Add your own category\u2026"));
    m_newCategory->setAccessibleName(QStringLiteral("Add your own category\u2026"));
    form->addWidget(m_newCategory, 1);
    m_add = new QPushButton(QStringLiteral("Add category"), this);
    // Return in the field adds the category; "Done" is a button of its own.
    m_add->setAutoDefault(false);
    // Needed besides the line above: turning auto-default off only stops the button from becoming
    // the default by focus, and this makes it the default outright.
    m_add->setDefault(true);
    m_add->setIcon(symbolIcon(QStringLiteral("plus"), Theme::of(this).color(Theme::Role::BrandInk), 14));
    form->addWidget(m_add);
    column->addLayout(form);
    // textEdited reports typing but not setText(), so the handler below can write to the field
    // without sending the text round again.
    connect(m_newCategory, &QLineEdit::textEdited, m_model, &CollectionCategoryModel::setNewCategory);
    connect(m_add, &QPushButton::clicked, m_model, &CollectionCategoryModel::addCategory);
    connect(m_model, &CollectionCategoryModel::changed, this, [this] {
        // While the user types, the model's text normally equals the field's and setText() is
        // skipped; calling it anyway would move the cursor to the end. When the model changes the
        // text itself, the field is brought into line here.
        if (m_newCategory->text() != m_model->newCategory()) m_newCategory->setText(m_model->newCategory());
        m_add->setEnabled(m_model->canAddCategory());
    });
    // The handler above runs on changed(), which has not fired yet, so the starting state is set
    // directly.
    m_add->setEnabled(false);

    m_rows = addScrollingRows(column, this);

    auto* footer = new QHBoxLayout;
    auto* count = secondaryText(countText(m_model->collections().size(), QStringLiteral("collection")), this, 0.85);
    count->setWordWrap(false);
    footer->addWidget(count);
    footer->addStretch(1);
    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    // Keeps Done from becoming the default by focus, which would make Return close the dialog
    // instead of adding a category.
    doneButton->setAutoDefault(false);
    doneButton->setStyleSheet(prominentButtonStyle(this));
    connect(doneButton, &QPushButton::clicked, this, &CollectionCategoryManagerSheet::finish);
    footer->addWidget(doneButton);
    column->addLayout(footer);

    showRows();
}

void CollectionCategoryManagerSheet::showRows() {
    // Clears first, so a repeated call replaces the rows and does not add a second set.
    clearRows(m_rows);
    for (const QString& name : m_model->collections()) m_rows->addWidget(collectionRow(name));
}

QWidget* CollectionCategoryManagerSheet::collectionRow(const QString& name) {
    auto* row = new QWidget;
    row->setAccessibleName(isolatedText(name));
    auto* line = new QHBoxLayout(row);
    line->setSpacing(Look::rowSpacing);
    line->setContentsMargins(0, Look::rowInset, 0, Look::rowInset);
    line->addWidget(collectionSymbolLabel(name, row));
    // Cut to the row, the whole name in its tool tip: a long one kept every picker out of view.
    line->addWidget(new ElidedLabel(name, row));
    line->addStretch(1);
    // The row of a built-in collection ends here with a badge naming the system category; having
    // no picker is what keeps its category fixed in this dialog.
    if (CollectionCategoryModel::isBuiltIn(name)) {
        line->addWidget(capsuleBadge(CollectionCategoryModel::systemCategory, collectionColor(name, row),
                                     Look::badgeFill, Look::badgePoints, Look::badgeHorizontal, Look::badgeVertical,
                                     row));
        return row;
    }
    auto* picker = new ElidedComboBox(Look::pickerCharacters, row);
    picker->setAccessibleName(QStringLiteral("Category of ") + isolatedText(name));
    picker->setToolTip(QStringLiteral("Category"));
    picker->setFixedWidth(Look::pickerWidth);
    const QStringList categories = m_model->pickerCategories();
    picker->addItems(categories);
    // A stored category outside the offered list still shows as the current one.
    const QString current = m_model->category(name);
    // setCurrentText() on a list that cannot be edited selects an existing entry and does nothing
    // when the text is missing. With "A" and "B" offered and "C" stored, "C" is appended first;
    // otherwise the picker would go on showing "A".
    if (!categories.contains(current)) picker->addItem(current);
    picker->setCurrentText(current);
    // activated fires when the user picks an entry, not when code sets one, so filling the picker
    // above leaves the model alone. The text is read from the picker because an appended category
    // has no place in the offered list.
    connect(picker, &QComboBox::activated, m_model,
            [this, picker, name](int index) { m_model->setCategory(name, picker->itemText(index)); });
    line->addWidget(picker);
    return row;
}

void CollectionCategoryManagerSheet::finish() {
    const QList<CollectionDefinition> edited = m_model->done();
    // The save callback is called from here alone, so closing the dialog with Escape does not run
    // it. An empty callback is skipped, as calling it would throw.
    if (m_save) m_save(edited);
    accept();
}

}  // namespace nubo
