/*
 * Draws the collection manager from its model and sends every click and keystroke back to it. The
 * model answers with changed(), on which the sheet rebuilds all rows and refreshes the form, so no
 * widget holds state that the model lacks. Only finish() runs the two callbacks; closing the
 * dialog any other way drops the model, a child of the sheet, along with its edits.
 */
#include "shortcuts/sheets/CollectionManagerSheet.h"

#include "ui/IsolatedText.h"
#include "ui/MonospaceFont.h"
#include "ui/SymbolIcons.h"
#include "shortcuts/sheets/CollectionManagerModel.h"
#include "ui/SheetLook.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 540;
    static constexpr int height = 590;
    static constexpr int spacing = 14;
    static constexpr int badgePoints = 9;
    static constexpr int badgeHorizontal = 7;
    static constexpr int badgeVertical = 4;
    static constexpr double builtInFill = 0.1;
    static constexpr double hiddenFill = 0.12;
};

}  // namespace

CollectionManagerSheet::CollectionManagerSheet(QStringList collections, QSet<QString> inUse,
                                               QStringList hiddenCollections, NamesCallback save,
                                               NamesCallback saveHidden, QWidget* parent)
    : QDialog(parent),
      m_model(new CollectionManagerModel(std::move(collections), std::move(inUse), std::move(hiddenCollections), this)),
      m_save(std::move(save)), m_saveHidden(std::move(saveHidden)) {
    setWindowTitle(QStringLiteral("Collections"));
    setModal(true);
    setFixedSize(Look::width, Look::height);

    auto* column = sheetColumn(this, Look::spacing, QStringLiteral("Collections"),
                               QStringLiteral("Hide a collection to remove all of its shortcuts from search and "
                                              "expansion. Hidden collections remain here so you can unhide them later."));

    m_rows = addScrollingRows(column, this);

    auto* form = new QHBoxLayout;
    m_newName = new QLineEdit(this);
    m_newName->setPlaceholderText(QStringLiteral("New collection name"));
    m_newName->setAccessibleName(QStringLiteral("New collection name"));
    // textEdited reports typing only, not setText(), so when showForm() writes to the field the
    // text does not travel back into the model.
    connect(m_newName, &QLineEdit::textEdited, m_model, &CollectionManagerModel::setNewName);
    form->addWidget(m_newName, 1);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    // Return in the field adds the collection; "Done" is a button of its own.
    m_add->setAutoDefault(false);
    // Makes Add the button that Return presses. While the name is blank showForm() keeps it
    // disabled, and Return then does nothing.
    m_add->setDefault(true);
    m_add->setStyleSheet(prominentButtonStyle(this));
    connect(m_add, &QPushButton::clicked, m_model, &CollectionManagerModel::add);
    form->addWidget(m_add);
    column->addLayout(form);

    m_message = new QLabel(this);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::Warning)));
    column->addWidget(m_message);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setAutoDefault(false);
    doneButton->setStyleSheet(prominentButtonStyle(this));
    connect(doneButton, &QPushButton::clicked, this, &CollectionManagerSheet::finish);
    footer->addWidget(doneButton);
    column->addLayout(footer);

    // Connected once the field, button and message label exist, since showForm() uses all three.
    connect(m_model, &CollectionManagerModel::changed, this, [this] {
        showRows();
        showForm();
    });
    // The model emits nothing while it is constructed, so the first fill has to be asked for.
    showRows();
    showForm();
}

QWidget* CollectionManagerSheet::sectionHeader(const QString& text) {
    // Created without a parent; the layout it is added to in showRows() gives it one.
    auto* label = secondaryText(text, nullptr, 0.9);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void CollectionManagerSheet::showRows() {
    // A click on Hide, Unhide or Delete arrives here directly through changed(), so the clicked
    // button is itself among the rows being cleared.
    clearRows(m_rows);
    m_rows->addWidget(sectionHeader(QStringLiteral("Built-in")));
    for (const QString& name : m_model->builtInNames()) m_rows->addWidget(collectionRow(name, true));
    m_rows->addWidget(sectionHeader(QStringLiteral("Your collections")));
    for (const QString& name : m_model->custom()) {
        QWidget* row = collectionRow(name, false);
        m_rows->addWidget(row);
        // A name just added joins the end of the list, which may lie below the rows in sight.
        if (m_shownCustom && !m_shownCustom->contains(name)) scrollRowIntoView(row);
    }
    // Recorded after the loop, so that the next rebuild can tell which names are new. On the first
    // fill there is nothing to compare with and no row is scrolled to. Later, with A and B
    // recorded and A, B and C in the model, only C is brought into view; a rebuild caused by
    // typing finds the same names and leaves the scroll position to the user.
    m_shownCustom = m_model->custom();
}

QWidget* CollectionManagerSheet::collectionRow(const QString& name, bool builtIn) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("collectionRow"));
    row->setAccessibleName(isolatedText(name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    const Theme theme = Theme::of(this);
    const QColor accent = collectionColor(name, this);
    line->addWidget(collectionSymbolLabel(name, row));
    auto* label = new QLabel(name, row);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    line->addWidget(label);
    if (builtIn)
        line->addWidget(capsuleBadge(QStringLiteral("System generated"), accent, Look::builtInFill, Look::badgePoints,
                                     Look::badgeHorizontal, Look::badgeVertical, row));
    const bool hidden = m_model->isHidden(name);
    if (hidden)
        line->addWidget(capsuleBadge(QStringLiteral("HIDDEN"), theme.color(Theme::Role::Warning), Look::hiddenFill,
                                     Look::badgePoints, Look::badgeHorizontal, Look::badgeVertical, row));
    line->addStretch(1);
    if (builtIn) {
        // Most built-ins have no suffix and get an empty label here.
        auto* suffix = new QLabel(CollectionManagerModel::suffix(name), row);
        suffix->setFont(monospaceFont());
        suffix->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
        line->addWidget(suffix);
    }
    auto* toggle = new QPushButton(hidden ? QStringLiteral("Unhide") : QStringLiteral("Hide"), row);
    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would take Return away from Add.
    toggle->setAutoDefault(false);
    // The visible text is the same on many rows, so the accessible name adds which collection the
    // button acts on.
    toggle->setAccessibleName((hidden ? QStringLiteral("Unhide ") : QStringLiteral("Hide ")) + isolatedText(name));
    toggle->setIcon(symbolIcon(hidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"),
                               theme.color(Theme::Role::SecondaryText), 14));
    // The name is captured by value, because the click comes long after the reference passed to
    // this method has gone.
    connect(toggle, &QPushButton::clicked, m_model, [this, name] { m_model->toggleHidden(name); });
    line->addWidget(toggle);
    if (!builtIn) {
        auto* remove = new QPushButton(row);
        remove->setAutoDefault(false);
        remove->setAccessibleName(QStringLiteral("Delete ") + isolatedText(name));
        remove->setToolTip(QStringLiteral("Delete"));
        const QIcon trash = symbolIcon(QStringLiteral("trash"), theme.color(Theme::Role::Danger), 14);
        // Without an icon the button would be blank, so it falls back to a word.
        if (trash.isNull())
            remove->setText(QStringLiteral("Delete"));
        else
            remove->setIcon(trash);
        remove->setEnabled(m_model->canRemove(name));
        connect(remove, &QPushButton::clicked, m_model, [this, name] { m_model->remove(name); });
        line->addWidget(remove);
    }
    return row;
}

void CollectionManagerSheet::showForm() {
    // setText() moves the cursor to the end, so it is skipped while the field already matches, as
    // it does during typing. After a successful add() the model's name is empty and the field is
    // cleared here.
    if (m_newName->text() != m_model->newName()) m_newName->setText(m_model->newName());
    m_add->setEnabled(m_model->canAdd());
    m_message->setText(m_model->message());
    m_message->setVisible(!m_model->message().isEmpty());
}

void CollectionManagerSheet::finish() {
    // The names go first: the host's saveHidden() keeps only hidden names found among the
    // collections stored by then.
    if (m_save) m_save(m_model->resultCollections());
    if (m_saveHidden) m_saveHidden(m_model->resultHidden());
    accept();
}

}  // namespace nubo
