/*
 * Lays out the renamer's controls and keeps them in step with the model it owns. An edit in any
 * control sends all the inputs to the model, the model signals a change, and the page redraws its
 * list, fields, status and buttons from the model's state. The redraw changes the visibility and
 * labels of the input fields but not their text, so it does not set off another round. Buttons
 * call the model directly, and their results come back along the same path.
 */
#include "studio/renamer/FileRenamerPage.h"

#include "core/CountText.h"
#include "ui/AccessibleControls.h"
#include "ui/EmptyStateView.h"
#include "ui/SheetLook.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Sizes are in pixels, except titlePoints, which is a font size in points.
struct Look {
    static constexpr int maximumWidth = 1000;
    static constexpr int minimumHeight = 620;
    static constexpr int listHeight = 280;
    static constexpr int emptyHeight = 120;
    static constexpr int modeWidth = 230;
    static constexpr int titlePoints = 24;
};

}  // namespace

// The model keeps a reference to `files`, so the chooser has to outlive this page.
FileRenamerPage::FileRenamerPage(FileChooser& files, QWidget* parent) : QWidget(parent), m_model(files) {
    const Theme theme = Theme::of(this);
    setMinimumHeight(Look::minimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolIcon(QStringLiteral("doc.badge.gearshape"), theme.color(Theme::Role::BrandInk), 28).pixmap(28, 28));
    header->addWidget(symbol);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("File Renamer"), this);
    QFont font = title->font();
    font.setPointSize(Look::titlePoints);
    font.setBold(true);
    title->setFont(font);
    titles->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Bulk rename files in place. Original extensions stay unchanged."), this);
    subtitle->setStyleSheet(QStringLiteral("color: %1").arg(theme.css(Theme::Role::SecondaryText)));
    titles->addWidget(subtitle);
    header->addLayout(titles);
    header->addStretch();
    auto* choose = new QPushButton(QStringLiteral("Choose files…"), this);
    choose->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), theme.color(Theme::Role::OnAccent)));
    choose->setStyleSheet(prominentButtonStyle(this));
    header->addWidget(choose);
    column->addLayout(header);

    auto* box = new QGroupBox(QStringLiteral("Choose files"), this);
    auto* boxColumn = new QVBoxLayout(box);
    m_listStack = new QStackedWidget(box);
    auto* empty = new EmptyStateView(QStringLiteral("doc.on.doc"), m_listStack);
    empty->setTexts(QStringLiteral("No files selected"),
                    QStringLiteral("Select files from Desktop or any folder. Names change only after you apply the preview."));
    empty->setMinimumHeight(Look::emptyHeight);
    // The order of adding sets the stack's indexes, which refresh() relies on: 0 is the empty
    // state, 1 the list.
    m_listStack->addWidget(empty);
    m_list = new QTreeWidget(m_listStack);
    // The columns are the current name, an arrow, the new name and the remove icon. The two name
    // columns share the free width, while the icon columns stay as narrow as their content.
    m_list->setColumnCount(4);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // Lets the tree measure one row instead of each, which matters for long lists.
    m_list->setUniformRowHeights(true);
    m_list->setAccessibleName(QStringLiteral("Files to rename"));
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    m_list->setMaximumHeight(Look::listHeight);
    m_listStack->addWidget(m_list);
    boxColumn->addWidget(m_listStack);
    column->addWidget(box);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    m_mode = new QComboBox(this);
    m_mode->setAccessibleName(QStringLiteral("Rename action"));
    // Filling an empty combo box selects its first entry. The model is not told, as nothing is
    // connected yet, so its initial mode has to be that same entry for the box and the fields to
    // agree.
    m_mode->addItems(renamer::modes);
    m_mode->setFixedWidth(Look::modeWidth);
    controls->addWidget(m_mode);
    m_value = new QLineEdit(this);
    m_replacement = new QLineEdit(this);
    m_replacement->setPlaceholderText(QStringLiteral("Replace with"));
    m_replacement->setAccessibleName(m_replacement->placeholderText());
    // Seeded from the model because readInputs() sends all the fields together: with an empty box,
    // the first edit elsewhere would wipe the default starting number.
    m_start = new QLineEdit(m_model.inputs.numberingStart, this);
    m_start->setPlaceholderText(QStringLiteral("Starting number"));
    m_start->setAccessibleName(m_start->placeholderText());
    controls->addWidget(m_value);
    controls->addWidget(m_replacement);
    controls->addWidget(m_start);
    controls->addStretch();
    column->addLayout(controls);

    auto* note = new QLabel(QStringLiteral("Preview shows the new names while preserving each file extension. Files are renamed in their current folders."), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1").arg(theme.css(Theme::Role::SecondaryText)));
    column->addWidget(note);
    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("Status"));
    // Read by its message, as the window's notice is; the name stays for an empty line.
    markAsNotice(m_status);
    m_status->setAccessibleDescription(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    auto* footer = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setStyleSheet(QStringLiteral("color: %1").arg(theme.css(Theme::Role::SecondaryText)));
    footer->addWidget(m_count);
    footer->addStretch();
    m_clear = new QPushButton(QStringLiteral("Clear list"), this);
    m_clear->setIcon(symbolIcon(QStringLiteral("trash"), theme.color(Theme::Role::Text)));
    footer->addWidget(m_clear);
    m_rename = new QPushButton(this);
    m_rename->setIcon(symbolIcon(QStringLiteral("pencil"), theme.color(Theme::Role::OnAccent)));
    m_rename->setStyleSheet(prominentButtonStyle(this));
    footer->addWidget(m_rename);
    column->addLayout(footer);
    column->addStretch();
    setMaximumWidth(Look::maximumWidth);

    connect(choose, &QPushButton::clicked, &m_model, &FileRenamerModel::chooseFiles);
    // Connected only now that all the input fields exist, since readInputs() reads each of them
    // and an earlier signal would meet a null pointer.
    connect(m_mode, &QComboBox::currentTextChanged, this, &FileRenamerPage::readInputs);
    for (QLineEdit* field : {m_value, m_replacement, m_start})
        connect(field, &QLineEdit::textChanged, this, &FileRenamerPage::readInputs);
    // Only a click in the remove column acts. The path is taken out of the row as its own string
    // first, because removeFile() leads to refresh(), which deletes the row while this handler is
    // still running.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        if (column == 3)
            m_model.removeFile(row->data(0, Qt::UserRole).toString());
    });
    connect(m_clear, &QPushButton::clicked, &m_model, &FileRenamerModel::clearList);
    connect(m_rename, &QPushButton::clicked, &m_model, &FileRenamerModel::renameFiles);
    connect(&m_model, &FileRenamerModel::changed, this, &FileRenamerPage::refresh);
    // The model has signalled nothing yet, so the first state is drawn by hand.
    refresh();
}

void FileRenamerPage::readInputs() {
    // The values are matched to RuleInputs by position, so this order must follow its fields.
    // Hidden fields are sent too, and their text is still there when the user switches back to a
    // mode that shows them.
    m_model.setInputs({m_mode->currentText(), m_value->text(), m_replacement->text(), m_start->text()});
}

void FileRenamerPage::refresh() {
    const Theme theme = Theme::of(this);
    const QString mode = m_model.inputs.mode;
    // The number of labels decides the fields: none hides both text fields, one shows m_value, two
    // add m_replacement. Numbering shows m_start instead, and is recognised by its text, which
    // must match the entry in the mode list. value(0) gives an empty string when there are no
    // labels.
    const QStringList labels = renamer::fieldLabels(mode);
    const bool numbering = mode == u"Sequential numbering";
    m_value->setVisible(!labels.isEmpty() && !numbering);
    m_value->setPlaceholderText(labels.value(0));
    m_value->setAccessibleName(labels.value(0));
    m_replacement->setVisible(labels.size() == 2);
    m_start->setVisible(numbering);

    m_list->clear();
    const QColor accent = theme.color(Theme::Role::BrandInk);
    const QIcon remove = symbolIcon(QStringLiteral("xmark.circle.fill"), theme.color(Theme::Role::SecondaryText));
    const QIcon arrow = symbolIcon(QStringLiteral("arrow.right"), theme.color(Theme::Role::SecondaryText));
    for (const FileRenamerModel::Preview& preview : m_model.previews()) {
        const QString fileName = QFileInfo(preview.source).fileName();
        // Giving the tree as parent appends the row and hands over its ownership, so the next
        // clear() deletes it.
        auto* row = new QTreeWidgetItem(m_list);
        row->setIcon(0, symbolIcon(renamer::iconFor(fileName), accent));
        row->setText(0, fileName);
        row->setIcon(1, arrow);
        row->setText(2, QFileInfo(FileRenamerModel::targetOf(preview)).fileName());
        // A plain icon cell rather than a button widget per row: lists of thousands stay quick to rebuild.
        row->setIcon(3, remove);
        row->setToolTip(3, QStringLiteral("Remove from the list"));
        // The full path identifies the entry on removal; the visible name would not, as files from
        // two folders can share it.
        row->setData(0, Qt::UserRole, preview.source);
    }
    m_listStack->setCurrentIndex(m_model.files().isEmpty() ? 0 : 1);

    const QString status = m_model.status();
    showStatus(m_status, status);
    // The colour hangs on the first word of the model's message: "Renamed" gives the success
    // colour, while anything else, such as "Stopped after" or the hint shown once files are added,
    // gets the warning colour. Rewording the success message in the model would change its colour
    // here.
    m_status->setStyleSheet(QStringLiteral("color: %1").arg(
        theme.css(status.startsWith(u"Renamed") ? Theme::Role::SuccessText : Theme::Role::WarningText)));
    m_count->setText(countText(m_model.files().size(), QStringLiteral("file")) + QStringLiteral(" selected"));
    m_clear->setEnabled(!m_model.files().isEmpty() && !m_model.busy());
    m_rename->setText(m_model.busy() ? QStringLiteral("Renaming…") : QStringLiteral("Rename files"));
    // The model decides, so the button is off for an empty list, during a rename, and while the
    // chosen mode still lacks its value.
    m_rename->setEnabled(m_model.canRename());
}

}  // namespace nubo
