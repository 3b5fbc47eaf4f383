/*
 * Shows a modal list of collections with a checkbox each and hands the ticked names to a callback.
 * The ticks live in a CollectionAssignmentModel, not in the checkboxes, so showRows() can throw
 * the rows away and build them anew when hidden collections are switched on or off. Every tick
 * goes to the model, whose changed() signal updates the count and the confirm button through
 * showCount(). Confirming passes on the names and then closes the dialog.
 */
#include "shortcuts/sheets/CollectionAssignmentSheet.h"

#include "shortcuts/sheets/CollectionAssignmentModel.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SheetLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 480;
    static constexpr int height = 550;
    static constexpr int spacing = 14;
};

}  // namespace

CollectionAssignmentSheet::CollectionAssignmentSheet(QStringList collections, QStringList hiddenCollections,
                                                     const QString& title, const QString& actionTitle,
                                                     std::function<void(const QStringList&)> onAssign,
                                                     QWidget* parent)
    : QDialog(parent), m_model(new CollectionAssignmentModel(std::move(collections), std::move(hiddenCollections), this)),
      m_onAssign(std::move(onAssign)) {
    setWindowTitle(title);
    setModal(true);
    setFixedSize(Look::width, Look::height);

    auto* column = sheetColumn(this, Look::spacing, title,
                               QStringLiteral("Choose one or more collections. The selected shortcuts will appear in each collection."));

    auto* showHidden = new QCheckBox(QStringLiteral("Show hidden collections"), this);
    showHidden->setToolTip(QStringLiteral("Include hidden collections as move destinations"));
    // Must be connected before showRows() is connected to the same signal further down. Qt calls
    // slots in the order of connection, so the model already has the new setting when the rows are
    // rebuilt from choices().
    connect(showHidden, &QCheckBox::toggled, m_model, &CollectionAssignmentModel::setShowHiddenCollections);
    column->addWidget(showHidden);

    m_rows = addScrollingRows(column, this);

    auto* footer = new QHBoxLayout;
    m_count = secondaryText({}, this, 0.85);
    m_count->setWordWrap(false);
    footer->addWidget(m_count);
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_confirm = new QPushButton(actionTitle, this);
    m_confirm->setDefault(true);
    m_confirm->setStyleSheet(prominentButtonStyle(this));
    connect(m_confirm, &QPushButton::clicked, this, &CollectionAssignmentSheet::confirm);
    footer->addWidget(m_confirm);
    column->addLayout(footer);

    connect(showHidden, &QCheckBox::toggled, this, &CollectionAssignmentSheet::showRows);
    // A tick refreshes just the count and the button; rebuilding the rows here would delete the
    // checkbox whose signal is still being handled.
    connect(m_model, &CollectionAssignmentModel::changed, this, &CollectionAssignmentSheet::showCount);
    showRows();
    showCount();
}

void CollectionAssignmentSheet::showRows() {
    clearRows(m_rows);
    for (const QString& name : m_model->choices()) {
        // Created without a parent; adding it to m_rows at the end of the loop gives it one.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* tick = new QCheckBox(row);
        tick->setAccessibleName(isolatedText(name));
        // Restores the tick from the model before the connection exists, so rebuilding the rows
        // does not write back to the model.
        tick->setChecked(m_model->isTicked(name));
        connect(tick, &QCheckBox::toggled, m_model, [this, name](bool on) { m_model->setTicked(name, on); });
        line->addWidget(tick);
        line->addWidget(collectionSymbolLabel(name, row));
        // With a buddy set, QLabel would read an "&" in the name as a keyboard mnemonic, so it is
        // escaped first.
        auto* label = new QLabel(escapeMnemonics(name), row);
        label->setBuddy(tick);
        line->addWidget(label);
        if (m_model->isHidden(name)) {
            auto* hidden = secondaryText(QStringLiteral("Hidden"), row, 0.75);
            // setStyleSheet() replaces the whole style, so the bold weight is appended to what the
            // label already has.
            hidden->setStyleSheet(hidden->styleSheet() + QStringLiteral(" font-weight: bold;"));
            line->addWidget(hidden);
        }
        line->addStretch(1);
        m_rows->addWidget(row);
    }
}

void CollectionAssignmentSheet::showCount() {
    // Ticks on collections that are currently not listed count as well, so the number can exceed
    // the checkmarks in view.
    m_count->setText(QString::number(m_model->selectedCount()) + QStringLiteral(" selected"));
    m_confirm->setEnabled(m_model->canConfirm());
}

void CollectionAssignmentSheet::confirm() {
    // Repeats the condition behind the button's enabled state, so an empty selection never reaches
    // the callback.
    if (!m_model->canConfirm()) return;
    if (m_onAssign) m_onAssign(m_model->assignedNames());
    accept();
}

}  // namespace nubo
