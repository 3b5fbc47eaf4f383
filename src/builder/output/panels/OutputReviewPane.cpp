/*
 * Shows the generated result, lets its text be edited or its file be shared, and saves it as a
 * shortcut. The editor state is the single source: controls write to it, its change signal runs
 * refresh, and refresh brings the widgets in line. The preview sheet follows the same path, opened
 * and closed through a flag in the state rather than directly by the button. The pane keeps a
 * reference to the state, which must outlive it, and its own copy of the host.
 */
#include "builder/output/panels/OutputReviewPane.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/output/document/OutputFilePreview.h"
#include "builder/output/panels/OutputPanelLook.h"
#include "builder/output/panels/OutputReview.h"
#include "ui/DesktopOpen.h"
#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

struct Look {
    static constexpr int rowSpacing = 10;
    static constexpr int textMinimumHeight = 140;
    static constexpr int symbolSize = 16;
};

}  // namespace

// The symbol, name and share button are children of the file row, so hiding the row hides them
// too. The caption belongs to the pane and has to be switched separately.
OutputReviewPane::OutputReviewPane(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QGroupBox(QStringLiteral("Step 5 \u00B7 Review and save"), parent), m_state(state), m_host(host),
      m_text(new QPlainTextEdit(this)), m_fileRow(new QWidget(this)), m_fileSymbol(new QLabel(m_fileRow)),
      m_fileName(new QLabel(m_fileRow)), m_fileCaption(new QLabel(this)), m_share(new QToolButton(m_fileRow)),
      m_shareMenu(new QMenu(this)), m_key(new QLabel(this)) {
    const auto theme = Theme::of(this);
    setObjectName(QStringLiteral("outputReviewStep"));
    setAccessibleName(title());
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Look::rowSpacing);

    m_text->setAccessibleName(QStringLiteral("Generated output"));
    m_text->setMinimumHeight(Look::textMinimumHeight);
    m_text->setFrameShape(QFrame::StyledPanel);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        // Text that refresh puts into the box also raises this signal. The comparison ends the
        // round trip, since only text that differs from the state is written back.
        if (text != m_state.values().output) m_state.edit([&](BuilderEditorValues& v) { v.output = text; });
    });
    column->addWidget(m_text);

    auto* fileRow = new QHBoxLayout(m_fileRow);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(m_fileSymbol);
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_fileName);
    fileRow->addStretch(1);
    auto* preview = prominentOutputButton(QStringLiteral("Preview full output"), QStringLiteral("doc.viewfinder"),
                                          theme.color(Theme::Role::Brand), m_fileRow);
    connect(preview, &QPushButton::clicked, this,
            [this] { m_state.edit([](BuilderEditorValues& v) { v.showPreview = true; }); });
    fileRow->addWidget(preview);
    m_share->setText(QStringLiteral("Share output"));
    m_share->setAccessibleName(m_share->text());
    m_share->setToolTip(m_share->text());
    m_share->setIcon(symbolIcon(QStringLiteral("square.and.arrow.up"), theme.color(Theme::Role::BrandInk), Look::symbolSize));
    // The button has no action of its own: a click opens the menu at once.
    m_share->setPopupMode(QToolButton::InstantPopup);
    m_share->setMenu(m_shareMenu);
    m_shareMenu->setAccessibleName(m_share->text());
    // The menu actions read the path when they are triggered, because the result may have been
    // replaced since the pane was built.
    m_shareMenu->addAction(copyFileLabel, this, [this] { copyFile(m_state.values().outputPath); });
    // A desktop that opens nothing says nothing: the editor's status line says it, and where the file is.
    m_shareMenu->addAction(openLabel, this, [this] {
        const QString file = QFileInfo(m_state.values().outputPath).absoluteFilePath();
        if (!openOnDesktop(file)) m_state.setStatus(noApplicationMessage(file));
    });
    m_shareMenu->addAction(showInFolderLabel, this, [this] {
        DesktopShareMenu::showInFolder(QFileInfo(m_state.values().outputPath).absoluteFilePath(), this,
                                       [this](const QString& said) { m_state.setStatus(said); });
    });
    fileRow->addWidget(m_share);
    column->addWidget(m_fileRow);
    m_fileCaption->setFont(scaledFont(m_fileCaption->font(), captionScale));
    m_fileCaption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SecondaryText)));
    column->addWidget(m_fileCaption);

    auto* saveRow = new QHBoxLayout;
    m_key->setFont(scaledFont(monospaced(m_key->font()), captionScale));
    m_key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saveRow->addWidget(m_key);
    saveRow->addStretch(1);
    m_save = prominentOutputButton(QStringLiteral("Save result as shortcut"), QStringLiteral("plus.circle.fill"),
                                   theme.color(Theme::Role::Brand), this);
    connect(m_save, &QPushButton::clicked, this, [this] { outputReview::saveResultAsShortcut(m_state, m_host); });
    saveRow->addWidget(m_save);
    column->addLayout(saveRow);

    connect(&m_state, &AIUtilityBuilderState::changed, this, &OutputReviewPane::refresh);
    // The signal reports later changes only, so the first state has to be applied by hand.
    refresh();
}

OutputReviewPane::~OutputReviewPane() {
    // The sheet is a child of the window, so it would outlive the pane if not deleted here. The
    // guarded pointer is null if the sheet has already gone.
    if (m_sheet) delete m_sheet.data();
}

void OutputReviewPane::refresh() {
    const auto& v = m_state.values();
    // Output decides whether the pane shows at all; the path only chooses between the text box and
    // the file row.
    setVisible(!v.output.isEmpty());
    const bool hasFile = !v.outputPath.isEmpty();
    m_text->setVisible(!hasFile);
    m_fileRow->setVisible(hasFile);
    m_fileCaption->setVisible(hasFile);
    if (hasFile) {
        const auto label = outputReview::fileLabel(v.outputPath);
        m_fileSymbol->setPixmap(symbolIcon(label.symbol, Theme::of(this).color(Theme::Role::BrandInk), Look::symbolSize)
                                    .pixmap(Look::symbolSize));
        m_fileName->setText(QFileInfo(v.outputPath).fileName());
        m_fileCaption->setText(QStringLiteral("Full file \u00B7 ") + label.description);
    } else {
        showText(m_text, v.output);
    }
    const QString key = shortcutKey(v);
    m_key->setText(QStringLiteral("Shortcut preview: ") + key);
    // The save itself refuses an empty key as well, so the two conditions must stay in step.
    m_save->setEnabled(!key.isEmpty());

    // Compares the wanted state with the actual one: open a missing sheet, close an unwanted one,
    // or point an open one at the current file.
    if (v.showPreview && !m_sheet) {
        // The sheet belongs to the window, so it stays while this pane hides.
        m_sheet = new OutputPreviewDialog(v.outputPath, window());
        // Deletion on close also clears the guarded pointer, which lets a later request build a
        // new sheet.
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        // However the sheet ends, the flag must be cleared; left set, it would make a refresh
        // after the deletion open the sheet again.
        connect(m_sheet, &QDialog::finished, this,
                [this] { m_state.edit([](BuilderEditorValues& values) { values.showPreview = false; }); });
        // Window-modal opening returns at once, so refresh does not wait for the sheet to close.
        m_sheet->open();
    } else if (!v.showPreview && m_sheet) {
        m_sheet->close();
    } else if (m_sheet) {
        m_sheet->preview()->setPath(v.outputPath);
    }
}

void OutputReviewPane::copyFile(const QString& path) {
    DialogFileChooser chooser;
    // The clipboard takes ownership of the data, so nothing is deleted here.
    DesktopShareMenu menu([](QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }, chooser);
    menu.copyFile(path);
}

}  // namespace nubo
