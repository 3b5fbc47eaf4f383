/*
 * Asks for a new collection name and hands it to a callback. The constructor lays out a note, an
 * input holding the current name and the footer; saveName() has collectionRenameError() judge the
 * input, and an empty answer lets the name through. The sheet does no renaming of its own: that is
 * left to the callback, which runs before the dialog accepts.
 */
#include "collections/CollectionRenameSheet.h"

#include "collections/CollectionForms.h"
#include "collections/CollectionLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 480;
    static constexpr int margin = 24;
    static constexpr int spacing = 14;
    static constexpr double titleSize = 15;
};

}  // namespace

CollectionRenameSheet::CollectionRenameSheet(QString currentName, QStringList existing,
                                             std::function<void(const QString&)> onSave, QWidget* parent)
    : QDialog(parent), m_currentName(std::move(currentName)), m_existing(std::move(existing)), m_onSave(std::move(onSave)) {
    setWindowTitle(QStringLiteral("Rename collection"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Look::width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::margin, Look::margin, Look::margin, Look::margin);
    column->setSpacing(Look::spacing);
    auto* title = new QLabel(QStringLiteral("Rename collection"), this);
    title->setFont(collectionFont(Look::titleSize, QFont::Bold));
    column->addWidget(title);
    QLabel* note = captionLabel(
        QStringLiteral("Shortcuts, records, and builder references in this collection will keep their assignments."), this,
        true, 9.5);
    // A wrapped label's height depends on its width, which is why the width is fixed above and the
    // height is fitted at the end of the constructor, once the footer is in.
    note->setWordWrap(true);
    column->addWidget(note);
    m_name = new QLineEdit(m_currentName, this);
    m_name->setPlaceholderText(QStringLiteral("Collection name"));
    m_name->setAccessibleName(QStringLiteral("Collection name"));
    column->addWidget(m_name);
    QPushButton* save = addSheetFooter(this, column, m_error, QStringLiteral("Save name"));
    connect(save, &QPushButton::clicked, this, &CollectionRenameSheet::saveName);
    fitSheetHeight(this);
}

QString CollectionRenameSheet::error() const { return m_error->text(); }

void CollectionRenameSheet::saveName() {
    const QString error = collectionRenameError(m_name->text(), m_currentName, m_existing);
    if (!error.isEmpty()) {
        m_error->setText(error);
        m_error->show();
        fitSheetHeight(this);
        return;
    }
    // Spaces around the name are dropped here, after the check: " Ada " is handed on as "Ada".
    // Without a callback the sheet just closes.
    if (m_onSave) m_onSave(m_name->text().trimmed());
    accept();
}

}  // namespace nubo
