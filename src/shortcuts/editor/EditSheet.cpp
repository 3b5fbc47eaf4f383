/*
 * Presents one shortcut as a form over EditSheetModel, which holds the data and the rules. Edits
 * go from the widgets to the model, and its changed signal runs refresh, which writes the model's
 * state back to the widgets. Files arrive through the chooser, a drop or a URL download, and the
 * model's file list then drives the thumbnail strip. Saving asks the model for a refusal first,
 * and without one emits saveRequested with the handed-over result and closes the dialog.
 */
#include "shortcuts/editor/EditSheet.h"

#include "apps/media/MediaPreview.h"
#include "ui/ElidedComboBox.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "shortcuts/editor/EditSheetModel.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

// The strip is 160 high and each thumbnail 105, with two gaps of 5 in a cell. That leaves 45
// pixels for the file name and the Remove button, less when a horizontal scroll bar shows.
// Vertical scrolling is off there, so raising one of these numbers means checking the sum.
struct Look {
    static constexpr int width = 560;
    static constexpr int height = 570;
    static constexpr int columnSpacing = 14;
    static constexpr int columnPadding = 24;
    static constexpr int footerPadding = 16;
    static constexpr int textMinHeight = 100;
    static constexpr int textMaxHeight = 150;
    static constexpr int stripHeight = 160;
    static constexpr int stripSpacing = 12;
    static constexpr int thumbSpacing = 5;
    static constexpr int thumbWidth = 150;
    static constexpr int thumbHeight = 105;
    static constexpr int thumbRadius = 8;
    static constexpr double captionScale = 0.85;
    // The collection box's room before a long name is cut short.
    static constexpr int groupCharacters = 16;
};

// Scales the label's own font instead of setting a fixed size, so a 10 point font becomes 8.5. The
// font must be sized in points, because pointSizeF gives -1 for one sized in pixels.
QLabel* caption(const QString& text, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return label;
}

// The placeholder doubles as the accessible name, because it disappears from view once something
// is typed and there is no separate label.
QLineEdit* field(const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    return edit;
}

// Keeps just the URLs that point to existing files on this machine. Dropping a photo, a folder and
// a web link together yields one path, the photo's. Null data gives an empty list, which both drag
// handlers take as nothing to attach.
QStringList localFiles(const QMimeData* data) {
    QStringList paths;
    if (!data) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) paths << url.toLocalFile();
    return paths;
}

}  // namespace

EditSheet::EditSheet(EditSheetModel* model, QWidget* parent) : QDialog(parent), m_model(model) {
    // The sheet becomes the model's parent and deletes it with itself, so the caller must pass a
    // non-null model created with new and must not delete it afterwards.
    m_model->setParent(this);
    // Held as a callable so that attach does not depend on a particular dialog. A new chooser is
    // created for each call, with this sheet as its parent.
    m_pickFiles = [this] {
        return DialogFileChooser(this).openFiles(
            QStringLiteral("Attach files"), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.tif *.tiff *.heic);;"
                           "Movies (*.mp4 *.mov *.m4v *.webm *.mkv *.avi);;"
                           "Audio (*.mp3 *.m4a *.wav *.aac *.ogg *.flac);;PDF (*.pdf);;All files (*)"));
    };
    setWindowTitle(m_model->title());
    setFixedSize(Look::width, Look::height);
    setAcceptDrops(true);
    build();
    // refresh uses the widgets that build creates, so it must not be reachable before build has
    // run. The direct call afterwards shows the starting state, for which no change signal has
    // arrived here.
    connect(m_model, &EditSheetModel::changed, this, &EditSheet::refresh);
    refresh();
}

EditSheet::~EditSheet() = default;

// The form column sits in a scroll area that takes the spare height, while the footer stays
// outside it, so Save and Cancel remain visible in a sheet of fixed size. Text fields and the
// collection box get their starting values before their signals are connected, so filling them
// does not count as an edit.
void EditSheet::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard starts in the first field, the code: a focusable scroll
    // area would be an invisible first stop that swallows what is typed.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(Look::columnSpacing);
    column->setContentsMargins(Look::columnPadding, Look::columnPadding, Look::columnPadding, Look::columnPadding);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* title = new QLabel(m_model->title(), content);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Add a phrase, link, instruction, or media attachment. Media-only shortcuts "
                                            "are available from the backslash popup."),
                             content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::SecondaryText)));
    column->addWidget(intro);

    m_key = field(QStringLiteral("Shortcut · e.g. \\thanks"), content);
    m_key->setText(m_model->key());
    // textEdited fires for the user's typing but not for setText, so when refresh writes to the
    // field nothing is sent back to the model.
    connect(m_key, &QLineEdit::textEdited, m_model, &EditSheetModel::setKey);
    column->addWidget(m_key);
    m_name = field(QStringLiteral("Shortcut name"), content);
    m_name->setText(m_model->name());
    connect(m_name, &QLineEdit::textEdited, m_model, &EditSheetModel::setName);
    column->addWidget(m_name);
    // m_webURL is assigned just in this branch, so other code must not use it without the same
    // condition. refresh leaves it alone.
    if (m_model->showsWebURL()) {
        m_webURL = field(QStringLiteral("Website URL"), content);
        m_webURL->setText(m_model->webURL());
        connect(m_webURL, &QLineEdit::textEdited, m_model, &EditSheetModel::setWebURL);
        column->addWidget(m_webURL);
    }

    column->addWidget(caption(QStringLiteral("EXPANDS TO"), content, true));
    m_text = new QPlainTextEdit(content);
    m_text->setAccessibleName(QStringLiteral("Expands to"));
    m_text->setMinimumHeight(Look::textMinHeight);
    m_text->setMaximumHeight(Look::textMaxHeight);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; }")
                              .arg(Theme::of(this).css(Theme::Role::Separator)));
    m_text->setPlainText(m_model->text());
    // QPlainTextEdit has no signal for user edits alone, so this also runs when refresh calls
    // setPlainText. The model then gets back the text just shown, and the comparison in refresh
    // finds nothing more to write.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model->setText(m_text->toPlainText()); });
    column->addWidget(m_text);

    column->addWidget(caption(QStringLiteral("INSERT LIVE VALUE"), content, true));
    for (const auto& row : EditSheetModel::tokenRows()) {
        auto* line = new QHBoxLayout;
        for (const auto& token : row) {
            auto* button = new QPushButton(token.title, content);
            button->setAccessibleName(token.title);
            // The token is copied into the lambda because the loop's reference may not outlive
            // build, while the button does. The click changes the model and leaves the editor to
            // refresh.
            connect(button, &QPushButton::clicked, m_model, [this, t = token.token] { m_model->insertToken(t); });
            line->addWidget(button);
        }
        line->addStretch(1);
        column->addLayout(line);
    }

    auto* groupRow = new QHBoxLayout;
    auto* groupLabel = new QLabel(QStringLiteral("Primary collection"), content);
    m_group = new ElidedComboBox(Look::groupCharacters, content);
    m_group->setAccessibleName(QStringLiteral("Primary collection"));
    groupLabel->setBuddy(m_group);
    // The empty string stored with this entry stands for no collection; choosing it passes an
    // empty group to the model.
    m_group->addItem(QStringLiteral("Choose collection (optional)"), QString());
    for (const QString& name : m_model->collections()) m_group->addItem(name, name);
    // findData gives -1 for a name that is not in the box, and max turns that into 0, the empty
    // choice. With a group "Work" that is not offered, the box first lands on entry 0, its data
    // differs from "Work", and the block below appends the name and selects it.
    m_group->setCurrentIndex(std::max(0, m_group->findData(m_model->group())));
    if (m_group->currentData().toString() != m_model->group()) {
        // A primary collection that is not among the offered names stays chosen.
        m_group->addItem(m_model->group(), m_model->group());
        m_group->setCurrentIndex(m_group->count() - 1);
    }
    // Connected after the box is filled and set, since currentIndexChanged also fires for changes
    // made by code and would report them as a choice.
    connect(m_group, &QComboBox::currentIndexChanged, this,
            [this](int) { m_model->setGroup(m_group->currentData().toString()); });
    groupRow->addWidget(groupLabel);
    groupRow->addWidget(m_group, 1);
    column->addLayout(groupRow);
    m_collectionCaption = caption(QString(), content);
    column->addWidget(m_collectionCaption);
    m_dropdown = new QToolButton(content);
    m_dropdown->setPopupMode(QToolButton::InstantPopup);
    m_dropdown->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_dropdown->setIcon(symbolIcon(QStringLiteral("chevron.down"), Theme::of(this).color(Theme::Role::SecondaryText)));
    // Reversing the direction puts the chevron after the text instead of before it.
    m_dropdown->setLayoutDirection(Qt::RightToLeft);
    m_dropdown->setMenu(new QMenu(m_dropdown));
    // The menu is filled each time it is about to open, so its names and ticks match the model at
    // that moment and refresh need not maintain them.
    connect(m_dropdown->menu(), &QMenu::aboutToShow, this, &EditSheet::rebuildDropdownMenu);
    column->addWidget(m_dropdown);

    auto* attachRow = new QHBoxLayout;
    m_attach = new QPushButton(QStringLiteral("+ Attach images, audio, video, or files"), content);
    m_attach->setAccessibleName(QStringLiteral("Attach images, audio, video, or files"));
    connect(m_attach, &QPushButton::clicked, this, &EditSheet::attach);
    m_counter = caption(QString(), content);
    m_counter->setAccessibleName(QStringLiteral("Attachments"));
    attachRow->addWidget(m_attach);
    attachRow->addWidget(m_counter);
    attachRow->addStretch(1);
    column->addLayout(attachRow);

    auto* mediaRow = new QHBoxLayout;
    m_mediaURL = field(QStringLiteral("Paste media URL"), content);
    connect(m_mediaURL, &QLineEdit::textEdited, m_model, &EditSheetModel::setMediaURL);
    m_download = new QPushButton(content);
    connect(m_download, &QPushButton::clicked, this, &EditSheet::downloadMediaURL);
    mediaRow->addWidget(m_mediaURL, 1);
    mediaRow->addWidget(m_download);
    column->addLayout(mediaRow);
    m_mediaNotice = caption(QString(), content);
    column->addWidget(m_mediaNotice);

    m_directPaste = new QCheckBox(QStringLiteral("Paste attached media directly when this shortcut is selected"), content);
    // toggled fires just when the state really changes, so refresh can set the box to the model's
    // value without starting a loop.
    connect(m_directPaste, &QCheckBox::toggled, m_model, &EditSheetModel::setDirectMediaPaste);
    column->addWidget(m_directPaste);
    m_strip = new QScrollArea(content);
    m_strip->setFixedHeight(Look::stripHeight);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollSidewaysWithWheel(m_strip);
    m_strip->setWidgetResizable(true);
    column->addWidget(m_strip);
    column->addStretch(1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    outer->addWidget(divider);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(Look::footerPadding, Look::footerPadding, Look::footerPadding, Look::footerPadding);
    // Why the last save was refused; the sheet stays open so nothing typed is lost.
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("saveRefusalLabel"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::WarningText)));
    footer->addWidget(m_refusal, 1);   // empty, it keeps the buttons on the right
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(QStringLiteral("Save shortcut"), this);
    // Enter in a single-line field presses this button, and does nothing while it is disabled. In
    // the expansion editor Enter starts a new line.
    m_save->setDefault(true);
    const Theme theme = Theme::of(this);
    // The arguments are matched by number, not by position in the text: %1 is the normal fill, %2
    // the disabled fill and %3 the text colour.
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %3; border-radius: 6px; padding: 5px 14px; }"
                       "QPushButton:disabled { background: %2; }")
            .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::Brand, 0.45), theme.css(Theme::Role::OnAccent)));
    connect(m_save, &QPushButton::clicked, this, &EditSheet::saveAndClose);
    footer->addWidget(cancel);
    footer->addWidget(m_save);
    outer->addLayout(footer);
}

// Runs on every changed signal, including those caused by typing, so each step has to be harmless
// when repeated. The website field and the primary collection are not written here; they take the
// model's value once, in build.
void EditSheet::refresh() {
    // Text fields are only written when the model differs, so typing keeps its cursor.
    if (m_key->text() != m_model->key()) m_key->setText(m_model->key());
    if (m_name->text() != m_model->name()) m_name->setText(m_model->name());
    // setPlainText puts the cursor back at the start, so it is moved to the end, where typing can
    // continue after an inserted token.
    if (m_text->toPlainText() != m_model->text()) {
        m_text->setPlainText(m_model->text());
        m_text->moveCursor(QTextCursor::End);
    }
    if (m_mediaURL->text() != m_model->mediaURL()) m_mediaURL->setText(m_model->mediaURL());
    m_collectionCaption->setText(m_model->collectionCaption());
    m_dropdown->setText(m_model->dropdownTitle());
    m_dropdown->setAccessibleName(m_model->dropdownTitle());
    m_counter->setText(m_model->attachmentCounter());
    m_counter->setAccessibleDescription(m_counter->text());   // named for what it counts; the count itself
    // Busy but enabled while a copy runs: a disabled button passed the keyboard
    // on (into the media URL field) for the whole of a large copy. A press
    // meanwhile does nothing (the model's rule); the notice below shows the progress.
    m_attach->setEnabled(m_model->canAttach() || m_model->copyingFiles());
    // Written only when it differs, so repeated refreshes during a copy leave the description
    // untouched.
    if (const QString busy = m_model->copyingFiles() ? QStringLiteral("Busy attaching files") : QString();
        m_attach->accessibleDescription() != busy)
        m_attach->setAccessibleDescription(busy);
    const QString download = m_model->downloadingURL() ? QStringLiteral("Downloading…") : QStringLiteral("Download & attach");
    // Button text treats a single ampersand as a shortcut-key marker, so "Download & attach" has
    // to be escaped for the sign to show.
    m_download->setText(escapeMnemonics(download));
    m_download->setAccessibleName(download);   // read as shown, not as the mnemonic-escaped text
    m_download->setEnabled(m_model->canDownload());
    m_mediaNotice->setText(m_model->mediaNotice());
    m_mediaNotice->setVisible(!m_model->mediaNotice().isEmpty());
    // Without files the checkbox and the strip are hidden, but the checkbox still follows the
    // model's value.
    const bool hasFiles = !m_model->files().isEmpty();
    m_directPaste->setChecked(m_model->directMediaPaste());
    m_directPaste->setVisible(hasFiles);
    m_strip->setVisible(hasFiles);
    // Comparing with the list last shown keeps the thumbnails in place while the user types
    // elsewhere in the form; rebuildStrip updates that list.
    if (m_shownFiles != m_model->files()) rebuildStrip();
    m_save->setEnabled(m_model->canSave());
    m_refusal->clear();   // an edit answers it; the next save checks again
}

// Clearing the menu deletes the actions it owns, and their connections with them, so reopening
// does not pile up handlers. Each tick is set before its toggled signal is connected, otherwise
// showing the menu would report the existing choices as new ones.
void EditSheet::rebuildDropdownMenu() {
    QMenu* menu = m_dropdown->menu();
    menu->clear();
    for (const QString& name : m_model->dropdownOptions()) {
        QAction* action = menu->addAction(escapeMnemonics(name));
        action->setCheckable(true);
        action->setChecked(m_model->additionalGroups().contains(name));
        connect(action, &QAction::toggled, m_model, [this, name](bool on) { m_model->setAdditionalGroup(name, on); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear selection")), &QAction::triggered, m_model,
            &EditSheetModel::clearAdditionalGroups);
    connect(menu->addAction(QStringLiteral("Open Collection Builder")), &QAction::triggered, this,
            &EditSheet::openBuilderRequested);
}

// Builds a whole new row of cells instead of patching the old one. The file list is copied first,
// because refresh compares against that copy to decide whether the strip is out of date.
void EditSheet::rebuildStrip() {
    m_shownFiles = m_model->files();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(Look::stripSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const Theme theme = Theme::of(this);
    for (const QString& path : m_shownFiles) {
        auto* cell = new QWidget(row);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setSpacing(Look::thumbSpacing);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* thumb = new MediaPreview(path, cell);
        thumb->setFixedSize(Look::thumbWidth, Look::thumbHeight);
        thumb->setClipRadius(Look::thumbRadius);
        const QString fileName = QFileInfo(path).fileName();
        auto* name = new QLabel(cell);
        QFont small = name->font();
        small.setPointSizeF(small.pointSizeF() * Look::captionScale);
        name->setFont(small);
        name->setFixedWidth(Look::thumbWidth);
        // Cut in the middle: the end of an attachment's name is the file's own name.
        name->setText(name->fontMetrics().elidedText(fileName, Qt::ElideMiddle, Look::thumbWidth));
        // The visible text may have been cut to 150 pixels, so the accessible name is made from
        // the full file name.
        name->setAccessibleName(isolatedText(fileName));
        auto* remove = new QPushButton(QStringLiteral("Remove"), cell);
        // Naming the file tells the Remove buttons apart for a screen reader when several files
        // are attached.
        remove->setAccessibleName(QStringLiteral("Remove ") + isolatedText(fileName));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::Danger)));
        // The path is captured by value because the button outlives the loop. Removing by path
        // also spares the buttons any index that would shift when an earlier file goes.
        connect(remove, &QPushButton::clicked, m_model, [this, path] { m_model->removeFile(path); });
        cellLayout->addWidget(thumb);
        cellLayout->addWidget(name);
        cellLayout->addWidget(remove, 0, Qt::AlignLeft);
        layout->addWidget(cell);
    }
    m_stripRow = row;
    m_strip->setWidget(row);   // deletes the previous row
}

// refresh keeps the button enabled during a copy even when canAttach is false, so a press at that
// time has to be turned away here. An empty pick, or no picker set, leaves the model unchanged.
void EditSheet::attach() {
    if (!m_model->canAttach()) return;
    const QStringList picked = m_pickFiles ? m_pickFiles() : QStringList();
    if (picked.isEmpty()) return;
    m_model->addFiles(picked);
}

// Asks the model again at the click instead of relying on the button's state, which dates from the
// last refresh.
void EditSheet::downloadMediaURL() {
    if (m_model->canDownload()) m_model->downloadMediaURL();
}

// Qt delivers a drop only if the drag was accepted on entry. A drag without a local file, or one
// that comes while the model cannot attach, is left unaccepted.
void EditSheet::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty() && m_model->canAttach()) event->acceptProposedAction();
}

void EditSheet::dropEvent(QDropEvent* event) {
    // The paths are read and checked again, since a file may have gone since the drag entered; if
    // none is left, the drop stays unaccepted.
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty()) return;
    m_model->addFiles(paths);
    event->acceptProposedAction();
}

// There are two hurdles: canSave, which also controls the button, and saveRefusal, whose text is
// shown while the sheet stays open. That text lasts until the next refresh.
void EditSheet::saveAndClose() {
    if (!m_model->canSave()) return;
    if (const QString refusal = m_model->saveRefusal(); !refusal.isEmpty()) {
        m_refusal->setText(refusal);
        return;
    }
    // handOver is called only once nothing can stop the save. The signal goes out before accept,
    // so directly connected receivers have the result before the dialog reports that it has
    // finished.
    emit saveRequested(m_model->handOver());
    accept();
}

}  // namespace nubo
