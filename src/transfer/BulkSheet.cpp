/*
 * Builds the window for adding shortcuts in bulk and keeps it in step with its model. The
 * constructor lays out the widgets once and connects them: edits go to the model, its changed()
 * signal runs refresh(), and refresh() writes the model's state back into the widgets. The round
 * trip ends because the model ignores a text or checkbox value it already holds. While an import
 * runs, the inputs are disabled and reject() is blocked; the model's finished() signal then closes
 * the dialog.
 */
#include "transfer/BulkSheet.h"

#include "transfer/BulkSheetModel.h"
#include "ui/ManyLineBoxes.h"
#include "ui/Mnemonics.h"
#include "ui/MonospaceFont.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// The menu symbol size is shared by the constructor and rebuildMenu(), so the button and its
// entries match.
struct Look {
    static constexpr int width = 640;
    static constexpr int height = 650;
    static constexpr int editorHeight = 170;
    static constexpr int menuSymbol = 16;
    static constexpr double tintOpacity = 0.08;
};

}  // namespace

// The model is held by reference and not owned, so it must outlive the dialog.
BulkSheet::BulkSheet(BulkSheetModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(QStringLiteral("Add shortcuts in bulk"));
    setModal(true);
    resize(Look::width, Look::height);
    auto* column = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Add shortcuts in bulk"), this);
    QFont titleFont = title->font();
    // Scaled from the label's own font, so the title follows the user's font size: 10 pt becomes
    // 16 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addWidget(secondaryText(
        QStringLiteral(
            "Columns: shortcut, phrase or website URL, name, collection, media URL(s). Nubo adds / if missing. Choose "
            "Websites & URLs for website shortcuts (.web). Put downloadable file links in the phrase column or column "
            "5, separated by semicolons. Downloaded media is attached to that row and pastes directly when its "
            "shortcut is selected."),
        this));

    auto* heading = new QLabel(QStringLiteral("Add each imported shortcut to collections"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);

    m_collections = new QToolButton(this);
    // The button has no action of its own; a single press opens the menu.
    m_collections->setPopupMode(QToolButton::InstantPopup);
    const Theme theme = Theme::of(this);
    const QColor tint = theme.color(Theme::Role::Selection);
    m_collections->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_collections->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), tint, Look::menuSymbol));
    m_collections->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The built-in menu indicator is hidden because the chevron added below takes its place.
    m_collections->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 6px; border-radius: 6px;"
                                                " background: %1; } QToolButton::menu-indicator { image: none; }")
                                     .arg(theme.css(Theme::Role::Selection, Look::tintOpacity)));
    // The chevron stands at the trailing edge, after a flexible space.
    auto* chevronRow = new QHBoxLayout(m_collections);
    // This layout places just the chevron; the button still paints its own icon and text. The
    // right margin keeps the chevron off the edge.
    chevronRow->setContentsMargins(0, 0, 8, 0);
    chevronRow->addStretch(1);
    auto* chevron = new QLabel(m_collections);
    chevron->setObjectName(QStringLiteral("collectionsChevron"));
    chevron->setPixmap(symbolIcon(QStringLiteral("chevron.down"), tint, Look::menuSymbol).pixmap(Look::menuSymbol));
    chevronRow->addWidget(chevron);
    // Starts empty; the refresh() at the end of the constructor fills it through rebuildMenu().
    m_collections->setMenu(new QMenu(m_collections));
    column->addWidget(m_collections);
    column->addWidget(secondaryText(
        QStringLiteral(
            "If no collections are selected, rows go into Imported only. Selected collections apply to every imported "
            "row. A collection in the row\u2019s collection column is added to the selected collections; separate "
            "multiple row collections with semicolons."),
        this));

    m_download = new QCheckBox(QStringLiteral("Download media URLs and attach them to each shortcut"), this);
    column->addWidget(m_download);
    // Created without text, because refresh() chooses the wording by the state of the checkbox.
    m_downloadCaption = secondaryText(QString(), this);
    column->addWidget(m_downloadCaption);

    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(QStringLiteral("Rows to import"));
    splitsAtTabs(m_editor);   // rows pasted from a spreadsheet come tab-separated
    m_editor->setFont(monospaceFont());
    m_editor->setFixedHeight(Look::editorHeight);
    // Filled before textChanged is connected, so loading the text is not reported as an edit. From
    // then on text flows from the editor to the model; refresh() does not write it back, which
    // would reset the cursor and undo history.
    m_editor->setPlainText(m_model.text());
    column->addWidget(m_editor);
    setFocusProxy(m_editor);   // typing starts in the rows
    m_editor->setFocus();
    column->addWidget(secondaryText(
        QStringLiteral(
            "Examples:\n"
            "ty, Thanks for your help!, Warm thank you, Personal\n"
            "site, https://example.com, Example, Websites & URLs\n"
            "intro, , Intro clip, Media files, https://example.com/intro.mp4; https://example.com/poster.png"),
        this));

    // One container for spinner and text, so refresh() shows or hides both with a single call.
    m_progress = new QWidget(this);
    m_progress->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: 500;")
                                  .arg(theme.css(Theme::Role::Selection, Look::tintOpacity), Theme::css(tint)));
    auto* progressRow = new QHBoxLayout(m_progress);
    auto* spinner = new QProgressBar(m_progress);
    // An equal minimum and maximum put the bar into its busy state, which moves without claiming a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(60);
    progressRow->addWidget(spinner);
    auto* progressText = new QLabel(
        QStringLiteral("Downloading media and attaching files\u2026 Keep this window open until the import finishes."),
        m_progress);
    progressText->setWordWrap(true);
    progressRow->addWidget(progressText, 1);
    column->addWidget(m_progress);
    // Takes up the spare height, so the buttons stay at the bottom whether or not the progress row
    // is visible.
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_import = new QPushButton(this);
    // Enter presses this button, except in the row editor, where it starts a new line.
    m_import->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_import);
    column->addLayout(buttons);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_model.setText(m_editor->toPlainText()); });
    connect(m_download, &QCheckBox::toggled, &m_model, &BulkSheetModel::setDownloadMediaURLs);
    // reject() is virtual, so this reaches the override below and Cancel follows the same rule as
    // Escape.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, &m_model, &BulkSheetModel::startImport);
    connect(&m_model, &BulkSheetModel::changed, this, &BulkSheet::refresh);
    connect(&m_model, &BulkSheetModel::finished, this, &QDialog::accept);
    // The model has not signalled anything yet, so the first state has to be fetched by hand.
    refresh();
}

void BulkSheet::reject() {
    // QDialog routes its close event through reject() as well, so the window's close button is
    // also held back during an import.
    if (!m_model.importing()) QDialog::reject();
}

void BulkSheet::rebuildMenu() {
    QMenu* menu = m_collections->menu();
    // Deletes the entries the menu owns together with their connections, so no old entry can still
    // toggle a collection.
    menu->clear();
    // Read again at each rebuild, so the entries take the colours of the current theme.
    const Theme theme = Theme::of(this);
    const QColor tint = theme.color(Theme::Role::Selection);
    const QColor secondary = theme.color(Theme::Role::SecondaryText);
    // The entry's symbol says whether it is ticked.
    const QIcon ticked = symbolIcon(QStringLiteral("checkmark.circle.fill"), tint, Look::menuSymbol);
    const QIcon unticked = symbolIcon(QStringLiteral("circle"), secondary, Look::menuSymbol);
    for (const QString& name : m_model.collections()) {
        const bool selected = m_model.isSelected(name);
        // A plain "&" would be taken as the mark of a keyboard mnemonic, as in a collection called
        // "Websites & URLs".
        QAction* action = menu->addAction(selected ? ticked : unticked, escapeMnemonics(name));
        action->setCheckable(true);   // screen readers still hear the ticked state
        // setChecked() does not emit triggered, so showing the tick does not toggle the collection
        // in the model.
        action->setChecked(selected);
        // The name is captured by value, since the entry is chosen long after the loop has ended.
        connect(action, &QAction::triggered, &m_model, [this, name] { m_model.toggleCollection(name); });
    }
    // Offered when at least one listed collection is ticked, the same list the button's label is
    // made from.
    if (!m_model.chosenCollections().isEmpty()) {
        menu->addSeparator();
        connect(menu->addAction(symbolIcon(QStringLiteral("xmark.circle"), secondary, Look::menuSymbol),
                                QStringLiteral("Clear selection")),
                &QAction::triggered, &m_model, &BulkSheetModel::clearSelection);
    }
}

// Writes the state in full without asking what changed, so it can follow any signal from the
// model. This includes each edit of the rows, which may enable or disable the import button.
void BulkSheet::refresh() {
    const bool busy = m_model.importing();
    m_collections->setText(escapeMnemonics(m_model.collectionLabel()));
    // Read as the field it is, then what it shows now.
    m_collections->setAccessibleName(QStringLiteral("Collections: %1").arg(m_model.collectionLabel()));
    m_collections->setEnabled(!busy);
    rebuildMenu();
    // toggled is emitted on a real change only, and the model already holds this value, so the
    // call does not loop.
    m_download->setChecked(m_model.downloadMediaURLs());
    m_download->setEnabled(!busy);
    m_downloadCaption->setText(m_model.downloadCaption());
    m_editor->setReadOnly(busy);
    m_editor->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_cancel->setEnabled(!busy);
    m_import->setText(escapeMnemonics(m_model.mainButtonTitle()));
    // canImport() is false during an import as well as for blank text, so one call covers both.
    m_import->setEnabled(m_model.canImport());
}

}  // namespace nubo
