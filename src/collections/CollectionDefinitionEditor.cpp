/*
 * Runs a window-modal dialog that turns typed text into a collection definition and hands it to a
 * callback. Editing the name or description picks a category again, and showState then brings the
 * notes and button labels in line with the inputs. Both save buttons end in finish, which sends a
 * full definition for a new name or a bare one for a name already in the list, then closes the
 * dialog. The form's state lives in the widgets and is read afresh on each call.
 */
#include "collections/CollectionDefinitionEditor.h"

#include "collections/CollectionForms.h"
#include "collections/CollectionLook.h"
#include "core/BuiltInCollections.h"
#include "ui/ElidedComboBox.h"
#include "ui/IsolatedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// With a fixed width of 520 and a margin of 24 on both sides, 472 pixels are left for the
// contents.
struct Look {
    static constexpr int width = 520;
    static constexpr int margin = 24;
    static constexpr int spacing = 16;
    static constexpr double titleSize = 15;
    static constexpr double headline = 10.5;
    static constexpr double caption = 8.5;
    static constexpr int categoryCharacters = 16;   // the category box's room before a long name is cut short
};

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(collectionFont(Look::headline, QFont::DemiBold));
    return label;
}

}  // namespace

// The list of existing names is a copy taken at opening, so collections added later are not
// noticed. The id is drawn once per dialog, which means repeated calls of saveDefinition carry the
// same id. Either callback may be empty, as each is tested before it is called.
CollectionDefinitionEditor::CollectionDefinitionEditor(QStringList existing, std::function<void()> onOpenBuilder,
                                                       SaveCallback onSave, const Defaults& defaults, QWidget* parent)
    : QDialog(parent),
      m_existing(std::move(existing)),
      m_onOpenBuilder(std::move(onOpenBuilder)),
      m_onSave(std::move(onSave)),
      m_id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {
    const Theme theme = Theme::of(this);
    setWindowTitle(QStringLiteral("Create a collection"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Look::width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::spacing);

    auto* title = new QLabel(QStringLiteral("Create a collection"), this);
    title->setFont(collectionFont(Look::titleSize, QFont::Bold));
    column->addWidget(title);
    QLabel* explanation = captionLabel(QStringLiteral("A collection is a reusable kind of information. Each company, "
                                                      "customer, or product is a record inside it."),
                                       this, true, 9.5);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Collection name (e.g. Companies)"));
    m_name->setAccessibleName(QStringLiteral("Collection name"));
    m_description = new QLineEdit(this);
    m_description->setPlaceholderText(QStringLiteral("What is it for?"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    column->addWidget(m_name);
    column->addWidget(m_description);

    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(heading(QStringLiteral("Category"), this));
    m_category = new ElidedComboBox(Look::categoryCharacters, this);
    m_category->setAccessibleName(QStringLiteral("Choose a category"));
    QStringList categories = allCollectionCategories(defaults);
    // Removal is exact and case-sensitive, and does nothing if the entry is absent.
    categories.removeAll(QStringLiteral("System generated"));
    m_category->addItems(categories);
    // In a box that is not editable this selects the entry only if the list contains it; otherwise
    // the current item stays.
    m_category->setCurrentText(QStringLiteral("Utilities"));
    categoryRow->addWidget(m_category);
    categoryRow->addStretch();
    column->addLayout(categoryRow);
    m_note = captionLabel(QString(), this, true, Look::caption);
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    // Icon and text share one row widget because showState hides both through the parent of
    // m_matchLine. Moving the label to another parent would hide that parent instead.
    auto* matchRow = new QWidget(this);
    auto* matchLayout = new QHBoxLayout(matchRow);
    matchLayout->setContentsMargins(0, 0, 0, 0);
    auto* info = new QLabel(matchRow);
    info->setPixmap(symbolIcon(QStringLiteral("info.circle"), theme.color(Theme::Role::Warning), 13).pixmap(13, 13));
    m_matchLine = captionLabel(QString(), matchRow, false, Look::caption);
    m_matchLine->setObjectName(QStringLiteral("matchLine"));
    m_matchLine->setWordWrap(true);
    m_matchLine->setStyleSheet(QStringLiteral("color: %1;").arg(theme.color(Theme::Role::Warning).name()));
    matchLayout->addWidget(info, 0, Qt::AlignTop);
    matchLayout->addWidget(m_matchLine, 1);
    column->addWidget(matchRow);

    column->addWidget(heading(QStringLiteral("Fields for each record"), this));
    // The field starts with text already in it, so the placeholder appears only once the user
    // clears it.
    m_fields = new QLineEdit(initialFieldsText, this);
    m_fields->setPlaceholderText(QStringLiteral("Name, Address, Email…"));
    m_fields->setAccessibleName(QStringLiteral("Fields for each record"));
    m_fields->setAccessibleDescription(QStringLiteral("Separate field names with commas. You can edit the fields later."));
    column->addWidget(m_fields);
    QLabel* fieldsNote =
        captionLabel(QStringLiteral("Separate field names with commas. You can edit the fields later."), this, true, Look::caption);
    column->addWidget(fieldsNote);

    auto* buttons = new QHBoxLayout;
    // The label stays empty here, as it does for the primary button, because showState sets both
    // according to the match.
    m_builder = symbolButton(QStringLiteral("sparkles"), QString(), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take Enter
    // away from the primary button.
    cancel->setAutoDefault(false);
    m_primary = symbolButton(QString(), QString(), this, true);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setDefault(true);
    buttons->addWidget(m_builder);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_primary);
    column->addLayout(buttons);

    // textEdited fires only for typing by the user, textChanged for changes made in code as well.
    // One keystroke in the name can run showState three times: from the category change, from
    // suggestCategory and from textChanged. It must therefore stay safe to repeat.
    connect(m_name, &QLineEdit::textEdited, this, &CollectionDefinitionEditor::suggestCategory);
    connect(m_description, &QLineEdit::textEdited, this, &CollectionDefinitionEditor::suggestCategory);
    connect(m_name, &QLineEdit::textChanged, this, &CollectionDefinitionEditor::showState);
    connect(m_category, &QComboBox::currentTextChanged, this, &CollectionDefinitionEditor::showState);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_primary, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_builder, &QPushButton::clicked, this, [this] { finish(true); });
    // Needs every widget above to exist. With the name still empty, this first call leaves both
    // save buttons disabled.
    showState();
}

std::optional<QString> CollectionDefinitionEditor::match() const { return matchingCollection(m_existing, m_name->text()); }

void CollectionDefinitionEditor::suggestCategory() {
    // Editing the name or description again replaces a category chosen earlier.
    m_category->setCurrentText(suggestedWexaCategory(m_name->text(), m_description->text()));
    // The box emits no change signal when the suggestion equals the current category, so this
    // direct call refreshes the dialog in that case too.
    showState();
}

// Reads the name and category but never writes them, so it cannot trigger itself through the
// connected signals.
void CollectionDefinitionEditor::showState() {
    const std::optional<QString> matched = match();
    const bool named = !m_name->text().trimmed().isEmpty();
    m_note->setText(QStringLiteral("Auto-categorized as ") + isolatedText(m_category->currentText())
                    + QStringLiteral(". You can change it here or later in Manage categories."));
    m_matchLine->parentWidget()->setVisible(matched.has_value());
    // Without a match the old text stays in the label, unseen because its row is hidden.
    if (matched)
        m_matchLine->setText(isolatedText(*matched) + QStringLiteral(" already exists. Open it to add shortcuts or records there."));
    m_builder->setText(matched ? QStringLiteral("Open existing in Builder") : QStringLiteral("Build with Collection Builder"));
    m_primary->setText(matched ? QStringLiteral("Open existing collection") : QStringLiteral("Create collection"));
    // finish does not check for a blank name itself; disabling both buttons is what keeps one from
    // reaching it.
    m_builder->setEnabled(named);
    m_primary->setEnabled(named);
    // Comes last because the new texts and the visibility of the match row change the height
    // needed.
    fitSheetHeight(this);
}

// Does not look for a match, so a caller that cares must ask match() first. The name " Companies "
// with the fields "Name, Email" gives a definition named "Companies" with two fields.
void CollectionDefinitionEditor::saveDefinition() {
    if (m_onSave)
        m_onSave(definitionFromForm(m_id, m_name->text(), m_description->text(), m_fields->text(), m_category->currentText()));
}

// On a match only the stored name is sent, so the typed description, fields, category and the new
// id are dropped. The save callback runs before the builder callback, so the builder opens after
// the definition has been handed over.
void CollectionDefinitionEditor::finish(bool openBuilder) {
    if (const std::optional<QString> matched = match()) {
        if (m_onSave) m_onSave(bareDefinition(*matched));
    } else {
        saveDefinition();
    }
    if (openBuilder && m_onOpenBuilder) m_onOpenBuilder();
    accept();
}

}  // namespace nubo
