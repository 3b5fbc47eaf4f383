/*
 * Builds a form from a collection's definition and turns what is typed into a record. The
 * constructor fills m_values from the record being edited or from the field defaults, and the
 * inputs write their edits straight back into that map, so saving need not look up the field
 * widgets; name and alias are read from their own line edits. saveRecord() passes it all to
 * recordFromForm(), which answers with a record or an error text. A record goes to the save
 * callback before the dialog accepts; an error keeps the sheet open.
 */
#include "collections/CollectionRecordEditor.h"

#include "collections/CollectionForms.h"
#include "collections/CollectionLook.h"
#include "ui/IsolatedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 550;
    static constexpr int margin = 24;
    static constexpr int spacing = 13;
    static constexpr int multilineHeight = 70;
    static constexpr double titleSize = 17;
};

}  // namespace

CollectionRecordEditor::CollectionRecordEditor(CollectionDefinition definition, std::optional<CollectionRecord> record,
                                               QList<CollectionRecord> existingRecords, SaveCallback save, QWidget* parent)
    : QDialog(parent),
      m_definition(std::move(definition)),
      m_record(std::move(record)),
      m_existingRecords(std::move(existingRecords)),
      m_save(std::move(save)) {
    const QList<CollectionFieldDefinition> fields = recordFormFields(m_definition);
    if (m_record) {
        // The record's values are taken whole, so one stored under a name the form has no field
        // for stays in the map and reaches recordFromForm(). A field the record lacks starts
        // empty, not with its default.
        m_values = m_record->values;
    } else {
        // Two fields of one name share a value; the first one's default wins.
        for (const CollectionFieldDefinition& field : fields)
            if (!m_values.contains(field.name)) m_values.insert(field.name, field.defaultValue);
    }
    const QString title = m_record ? QStringLiteral("Edit record") : QStringLiteral("Add a record");
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Look::width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::spacing);
    auto* heading = new QLabel(title, this);
    heading->setFont(collectionFont(Look::titleSize, QFont::Bold));
    column->addWidget(heading);
    column->addWidget(captionLabel(QStringLiteral("Collection · ") + isolatedText(m_definition.name), this, true, 9.5));
    m_name = new QLineEdit(m_record ? m_record->name : QString(), this);
    m_name->setPlaceholderText(QStringLiteral("Record name"));
    m_name->setAccessibleName(QStringLiteral("Record name"));
    m_alias = new QLineEdit(m_record ? m_record->alias : QString(), this);
    m_alias->setPlaceholderText(QStringLiteral("Shortcut alias (e.g. ast)"));
    m_alias->setAccessibleName(QStringLiteral("Shortcut alias"));
    column->addWidget(m_name);
    column->addWidget(m_alias);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from the alias straight to the first field: a focusable scroll
    // area would be an invisible stop that swallows what is typed there.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* inputs = new QWidget(scroll);
    auto* inputColumn = new QVBoxLayout(inputs);
    inputColumn->setContentsMargins(0, 0, 0, 0);
    inputColumn->setSpacing(Look::spacing);
    for (const CollectionFieldDefinition& field : fields) {
        auto* label = new QLabel(field.name, inputs);
        // QLabel guesses the format by default; as plain text, angle brackets in a field name show
        // as typed instead of being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setFont(collectionFont(9.5, QFont::DemiBold));
        inputColumn->addWidget(label);
        const QString name = field.name;
        if (isMultilineField(field)) {
            auto* editor = new QPlainTextEdit(m_values.value(name), inputs);
            editor->setAccessibleName(isolatedText(name));
            editor->setFixedHeight(Look::multilineHeight);
            editor->setTabChangesFocus(true);   // Tab moves on to the next field, as in the rest of the form
            // Connected after the initial text is set, so filling the editor writes nothing back.
            // `name` is captured by value because `field` is gone once the constructor ends.
            connect(editor, &QPlainTextEdit::textChanged, this,
                    [this, editor, name] { m_values.insert(name, editor->toPlainText()); });
            inputColumn->addWidget(editor);
        } else {
            auto* editor = new QLineEdit(m_values.value(name), inputs);
            editor->setAccessibleName(isolatedText(name));
            // An empty input shows the field's default as a hint; the hint itself does not enter
            // m_values.
            editor->setPlaceholderText(field.defaultValue.isEmpty() ? name : field.defaultValue);
            connect(editor, &QLineEdit::textEdited, this, [this, name](const QString& text) { m_values.insert(name, text); });
            inputColumn->addWidget(editor);
        }
    }
    inputColumn->addStretch();
    scroll->setWidget(inputs);
    // The stretch gives the fields the extra height of a taller sheet, and a form longer than the
    // sheet scrolls while name and alias stay in view.
    column->addWidget(scroll, 1);

    QPushButton* saveButton = addSheetFooter(this, column, m_error, QStringLiteral("Save record"));
    connect(saveButton, &QPushButton::clicked, this, &CollectionRecordEditor::saveRecord);
}

QString CollectionRecordEditor::error() const { return m_error->text(); }

void CollectionRecordEditor::saveRecord() {
    const RecordFormOutcome outcome =
        recordFromForm(m_definition, m_record, m_existingRecords, m_name->text(), m_alias->text(), m_values);
    if (!outcome.record) {
        m_error->setText(outcome.error);
        m_error->show();
        growSheetToFit(this);
        return;
    }
    // The callback may be empty; then the sheet simply closes. It runs before accept(), so the
    // record has been handed over when accepted() is emitted.
    if (m_save) m_save(*outcome.record);
    accept();
}

}  // namespace nubo
