/*
 * Lays out the dialog once, in the constructor, and afterwards keeps it in step with the model.
 * Edits go from the widgets to the model's setters; the model's changed signal comes back to
 * refresh, which sets texts, enabled states and the visible page. The pendingChanged signal
 * rebuilds the draft rows instead, so a plain refresh leaves their editors in place. Rows of
 * picked files are rebuilt within refresh, but just when the list differs from the one shown.
 * While the model works the sheet refuses to be dismissed, and once it finishes unsaved the model
 * is told to clean up.
 */
#include "transfer/BulkMediaSheet.h"

#include "core/TextCharacters.h"
#include "transfer/BulkMediaSheetModel.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/MonospaceFont.h"
#include "ui/SegmentedControl.h"
#include "ui/SheetLook.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <set>

namespace nubo {

namespace {

// Lengths are in pixels; the exceptions are the collection box's room in characters, the title's
// factor on the font size and the tint's opacity.
struct Look {
    static constexpr int width = 590;
    static constexpr int padding = 22;
    static constexpr int spacing = 12;
    static constexpr int collectionCharacters = 20;   // the collection box's room before a long name is cut short
    static constexpr int reviewListHeight = 235;
    static constexpr int fileListHeight = 150;
    static constexpr int urlEditorHeight = 150;
    static constexpr int emptyPanelHeight = 130;
    static constexpr int draftLineSpacing = 7;
    static constexpr int headerSymbol = 28;
    static constexpr int rowSymbol = 16;
    static constexpr int emptySymbol = 34;
    static constexpr double titleScale = 1.6;
    static constexpr double tintOpacity = 0.08;
};

QLabel* symbolLabel(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(name, color, size).pixmap(size));
    return label;
}

// The closing semicolon lets a caller append further declarations, as the progress label does with
// its font weight.
QString colored(const QColor& color) { return QStringLiteral("color: %1;").arg(Theme::css(color)); }

// A list of rows inside a scroll area of fixed height.
QVBoxLayout* fixedList(QWidget* holder, int height) {
    // The layout returned is the one inside the scroll area, so rows added to it scroll while the
    // holder keeps its height.
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(holder);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(height);
    auto* content = new QWidget(scroll);
    auto* rows = new QVBoxLayout(content);
    // Without this a few rows would spread out over the whole fixed height.
    rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return rows;
}

}  // namespace

// The model and the file chooser are kept as references, so both must outlive the sheet. The model
// may already hold files or drafts whose signals went out before anyone here listened, which is
// why the constructor ends by filling the widgets itself.
BulkMediaSheet::BulkMediaSheet(BulkMediaSheetModel& model, FileChooser& files, QWidget* parent)
    : QDialog(parent), m_model(model), m_files(files) {
    setWindowTitle(QStringLiteral("Create shortcuts from media"));
    // Blocks the windows the sheet belongs to and leaves unrelated windows of the program usable.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Look::width);
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    const QColor secondary = theme.color(Theme::Role::SecondaryText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::padding, Look::padding, Look::padding, Look::padding);
    column->setSpacing(Look::spacing);

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->addWidget(symbolLabel(QStringLiteral("photo.stack"), purple, Look::headerSymbol, this), 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Create shortcuts from media"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * Look::titleScale);
    titleFont.setBold(true);
    title->setFont(titleFont);
    heading->addWidget(title);
    heading->addWidget(secondaryText(QStringLiteral("Each file gets its own editable shortcut."), this));
    header->addLayout(heading, 1);
    column->addLayout(header);

    // 2. Media source.
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Media source"), this));
    m_source = new QButtonGroup(this);
    // A click checks one segment and unchecks the other at once, before the model has answered.
    m_source->setExclusive(true);
    auto* segments = new QHBoxLayout;   // joined, as one picker
    segments->setSpacing(0);
    for (const auto& [label, value] : {std::pair{QStringLiteral("Choose files"), BulkMediaSheetModel::filesMode},
                                       std::pair{QStringLiteral("Paste URLs"), BulkMediaSheetModel::urlsMode}}) {
        auto* segment = new QPushButton(label, this);
        segment->setCheckable(true);
        // Push buttons in a dialog are auto-default, and a focused one would take over Return. The
        // sheet's other secondary buttons are set the same way.
        segment->setAutoDefault(false);
        // The mode travels with its button, so the click handler and refresh read it back from
        // there and neither depends on the order of the segments.
        segment->setProperty("sourceMode", value);
        m_source->addButton(segment);
        segments->addWidget(segment);
    }
    styleSegments(m_source->buttons());
    sourceRow->addLayout(segments);
    sourceRow->addStretch();
    column->addLayout(sourceRow);

    // 3-4. Collection and its caption.
    auto* collectionRow = new QHBoxLayout;
    collectionRow->addWidget(new QLabel(QStringLiteral("Collection"), this));
    m_collection = new ElidedComboBox(Look::collectionCharacters, this);
    m_collection->setAccessibleName(QStringLiteral("Collection"));
    // The model is given an item's data and not its visible text, so this prompt never reaches it
    // as the name of a collection.
    m_collection->addItem(QStringLiteral("Choose collection (optional)"), QString());
    for (const QString& name : m_model.collections()) m_collection->addItem(name, name);
    collectionRow->addWidget(m_collection, 1);
    column->addLayout(collectionRow);
    m_caption = secondaryText(QString(), this);
    column->addWidget(m_caption);

    // 5. The work area: review, files or URLs.
    m_work = new QStackedWidget(this);
    // Refresh picks the page by pointer, so the order in which the three are added to the stack
    // carries no meaning.
    m_reviewPage = new QWidget(m_work);
    auto* review = new QVBoxLayout(m_reviewPage);
    review->setContentsMargins(0, 0, 0, 0);
    review->addWidget(secondaryText(QStringLiteral("Review and edit each item before saving. Shortcut keys are limited "
                                                   "to 20 characters, including /."),
                                    m_reviewPage));
    auto* draftList = new QWidget(m_reviewPage);
    m_draftRows = fixedList(draftList, Look::reviewListHeight);
    review->addWidget(draftList);
    m_work->addWidget(m_reviewPage);

    m_filesPage = new QWidget(m_work);
    auto* filesColumn = new QVBoxLayout(m_filesPage);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    auto* chooseRow = new QHBoxLayout;
    m_choose = new QPushButton(QStringLiteral("+ Choose up to 10 files"), m_filesPage);
    m_choose->setStyleSheet(prominentButtonStyle(this));
    m_choose->setAutoDefault(false);
    chooseRow->addWidget(m_choose);
    m_fileCounter = secondaryText(QString(), m_filesPage, 0.85);
    m_fileCounter->setObjectName(QStringLiteral("fileCounter"));
    // The accessible name is the count itself, set anew by refresh, so what is being counted has
    // to go into the description.
    m_fileCounter->setAccessibleDescription(QStringLiteral("Picked files"));
    chooseRow->addWidget(m_fileCounter);
    chooseRow->addStretch();
    filesColumn->addLayout(chooseRow);
    // This panel and the file list below share the column; refresh shows one or the other,
    // depending on whether files are picked.
    m_emptyFiles = new QWidget(m_filesPage);
    m_emptyFiles->setMinimumHeight(Look::emptyPanelHeight);
    auto* empty = new QVBoxLayout(m_emptyFiles);
    empty->setAlignment(Qt::AlignCenter);
    empty->addWidget(symbolLabel(QStringLiteral("photo.on.rectangle.angled"), secondary, Look::emptySymbol, m_emptyFiles),
                     0, Qt::AlignHCenter);
    auto* emptyTitle = new QLabel(QStringLiteral("No files selected"), m_emptyFiles);
    QFont bold = emptyTitle->font();
    bold.setBold(true);
    emptyTitle->setFont(bold);
    empty->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyText =
        secondaryText(QStringLiteral("Choose images, audio, or video files. Each becomes one shortcut."), m_emptyFiles);
    emptyText->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyText);
    filesColumn->addWidget(m_emptyFiles);
    m_fileList = new QWidget(m_filesPage);
    m_fileRows = fixedList(m_fileList, Look::fileListHeight);
    filesColumn->addWidget(m_fileList);
    filesColumn->addStretch();
    m_work->addWidget(m_filesPage);

    m_urlsPage = new QWidget(m_work);
    auto* urlsColumn = new QVBoxLayout(m_urlsPage);
    urlsColumn->setContentsMargins(0, 0, 0, 0);
    urlsColumn->addWidget(secondaryText(
        QStringLiteral("Paste up to 10 direct media URLs, one per line or separated with semicolons."), m_urlsPage, 0.9));
    m_urls = new QPlainTextEdit(m_urlsPage);
    m_urls->setAccessibleName(QStringLiteral("Media URLs"));
    m_urls->setFont(monospaceFont());
    m_urls->setFixedHeight(Look::urlEditorHeight);
    m_urls->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; }")
                              .arg(theme.css(Theme::Role::Separator)));
    urlsColumn->addWidget(m_urls);
    m_urlCounter = new QLabel(m_urlsPage);
    m_urlCounter->setObjectName(QStringLiteral("urlCounter"));
    m_urlCounter->setAccessibleDescription(QStringLiteral("Pasted URLs"));
    // Also the font of the status line further down.
    QFont small = m_urlCounter->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_urlCounter->setFont(small);
    urlsColumn->addWidget(m_urlCounter);
    urlsColumn->addStretch();
    m_work->addWidget(m_urlsPage);
    column->addWidget(m_work);

    // 6. Progress.
    const QColor blue = theme.color(Theme::Role::Selection);
    m_progressRow = new QWidget(this);
    // The style sheet selects by this name, so the tint and the round corners stay on the row and
    // do not pass to the bar and label inside it.
    m_progressRow->setObjectName(QStringLiteral("progressRow"));
    m_progressRow->setStyleSheet(QStringLiteral("#progressRow { background: %1; border-radius: 9px; }")
                                     .arg(theme.css(Theme::Role::Selection, Look::tintOpacity)));
    auto* progressLine = new QHBoxLayout(m_progressRow);
    progressLine->setContentsMargins(9, 9, 9, 9);
    auto* spinner = new QProgressBar(m_progressRow);
    // With minimum and maximum both 0 the bar shows that something is going on, without a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(60);
    progressLine->addWidget(spinner);
    m_progress = new QLabel(m_progressRow);
    m_progress->setStyleSheet(colored(blue) + QStringLiteral(" font-weight: 500;"));
    progressLine->addWidget(m_progress, 1);
    column->addWidget(m_progressRow);

    // 7. Status.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAccessibleDescription(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    m_status->setFont(small);
    column->addWidget(m_status);
    column->addStretch();

    // 8. Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_primary = new QPushButton(this);
    m_primary->setStyleSheet(prominentButtonStyle(this));
    m_primary->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_primary);
    column->addLayout(buttons);

    // This signal follows clicks and not setChecked, so refresh can check a segment without
    // calling back into the model.
    connect(m_source, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* segment) { m_model.setSourceMode(segment->property("sourceMode").toString()); });
    // Unlike the segments' signal, this one also fires when refresh moves the index. For a listed
    // collection the name handed back is then the one the model already has.
    connect(m_collection, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.setSelectedCollection(m_collection->itemData(index).toString()); });
    connect(m_choose, &QPushButton::clicked, this, &BulkMediaSheet::chooseFiles);
    // Also fires when refresh sets the text; the comparison there keeps the two from calling each
    // other in a circle.
    connect(m_urls, &QPlainTextEdit::textChanged, this, [this] { m_model.setUrlsText(m_urls->toPlainText()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The test has to stand before the cleanup: reject would keep the sheet open during work,
        // but by then the cleanup would have run. Closing emits finished, whose handler asks for a
        // cleanup again, so the model's cleanup must bear a second call.
        if (m_model.isWorking()) return;
        m_model.cleanup();
        reject();
    });
    connect(m_primary, &QPushButton::clicked, &m_model, &BulkMediaSheetModel::submit);
    connect(&m_model, &BulkMediaSheetModel::changed, this, &BulkMediaSheet::refresh);
    connect(&m_model, &BulkMediaSheetModel::pendingChanged, this, &BulkMediaSheet::rebuildDrafts);
    // didSave has to be true by the time saved is emitted. Accepting leads straight to finished,
    // and its handler would otherwise clean up after a save that succeeded.
    connect(&m_model, &BulkMediaSheetModel::saved, this, &QDialog::accept);
    // However the sheet goes, unsaved drafts take their files with them.
    connect(this, &QDialog::finished, &m_model, [this] {
        if (!m_model.didSave()) m_model.cleanup();
    });
    // Drafts come first, because refresh fills in the counters of the rows made here.
    rebuildDrafts();
    refresh();
    // The sheet starts at choosing; no other button takes Return from the primary one.
    m_choose->setFocus();
}

// Collects the patterns in a set, which drops those that several types share and sorts the rest,
// so the text does not depend on the order the database lists its types in. With the patterns
// "*.png" and "*.mp3" the result reads "Media files (*.mp3 *.png)", the form Qt's file dialogs
// split at the spaces.
QString BulkMediaSheet::mediaFileFilter() {
    std::set<QString> patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        const QString name = type.name();
        if (!name.startsWith(QLatin1String("image/")) && !name.startsWith(QLatin1String("video/")) &&
            !name.startsWith(QLatin1String("audio/")))
            continue;
        for (const QString& glob : type.globPatterns()) patterns.insert(glob);
    }
    return QStringLiteral("Media files (%1)").arg(QStringList(patterns.begin(), patterns.end()).join(u' '));
}

// A QDialog sends both Escape and its close event through here, and ignores the close event if it
// is still visible afterwards, so leaving out the base call is enough to keep the sheet open. A
// successful save goes through accept and is not held up by this test.
void BulkMediaSheet::reject() {
    if (!m_model.isWorking()) QDialog::reject();
}

// As a public slot this can be called without the button, so it repeats the condition by which
// refresh enables the button. An empty choice leaves the model's list as it is.
void BulkMediaSheet::chooseFiles() {
    if (!m_model.canChooseFiles()) return;
    const QStringList chosen = m_files.openFiles(QStringLiteral("Choose media files"), QDir::homePath(), mediaFileFilter());
    if (!chosen.isEmpty()) m_model.addPickedFiles(chosen);
}

void BulkMediaSheet::rebuildPickedFiles() {
    // Refresh comes here on each change of the model, down to a typed letter. Leaving early when
    // the paths and their order are the same keeps the rows, and with them the scroll position and
    // the focus.
    if (m_shownFiles == m_model.pickedFiles()) return;
    m_shownFiles = m_model.pickedFiles();
    clearRows(m_fileRows);
    const Theme theme = Theme::of(this);
    for (const QString& path : m_shownFiles) {
        // Made without a parent: adding it to the layout hands it to the scrolled content, which
        // owns it from then on.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(symbolLabel(QStringLiteral("paperclip"), theme.named(AccentColor::purple), Look::rowSymbol, row));
        line->addWidget(new ElidedLabel(QFileInfo(path).fileName(), row), 1);
        auto* remove = new QPushButton(row);
        remove->setObjectName(QStringLiteral("removeFile"));
        remove->setAccessibleName(QStringLiteral("Remove %1").arg(isolatedText(QFileInfo(path).fileName())));
        remove->setFlat(true);
        remove->setAutoDefault(false);
        remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), theme.color(Theme::Role::Danger), Look::rowSymbol));
        // The handler holds a copy of the path, as m_shownFiles is replaced when the removal comes
        // back through refresh.
        connect(remove, &QPushButton::clicked, &m_model, [this, path] { m_model.removePickedFile(path); });
        line->addWidget(remove);
        m_fileRows->addWidget(row);
    }
}

// Makes all rows anew from the model's drafts. m_drafts points at widgets inside the rows, so the
// two are emptied together, or refresh would reach for editors that are gone. Text that had not
// reached the model would be lost here, which is why the editors pass on each edit at once.
void BulkMediaSheet::rebuildDrafts() {
    clearRows(m_draftRows);
    m_drafts.clear();
    const Theme theme = Theme::of(this);
    for (const BulkMediaDraft& draft : m_model.pending()) {
        auto* row = new QWidget;
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 4);
        lines->setSpacing(Look::draftLineSpacing);
        // Ties the row's widgets to the draft by its id, by which refresh later finds the text to
        // count.
        DraftRow shown{draft.id};

        auto* fileLine = new QHBoxLayout;
        fileLine->addWidget(symbolLabel(QStringLiteral("paperclip"), theme.named(AccentColor::purple), Look::rowSymbol, row));
        fileLine->addWidget(new ElidedLabel(QFileInfo(draft.mediaPath).fileName(), row), 1);
        shown.remove = new QPushButton(row);
        shown.remove->setObjectName(QStringLiteral("removeDraft"));
        // Assistive technology hears the name the user knows the file by, where there is one,
        // while the label beside it shows the name of the copy.
        shown.remove->setAccessibleName(
            QStringLiteral("Remove %1").arg(isolatedText(draft.fileName.isEmpty() ? QFileInfo(draft.mediaPath).fileName() : draft.fileName)));
        shown.remove->setFlat(true);
        shown.remove->setAutoDefault(false);
        shown.remove->setIcon(symbolIcon(QStringLiteral("trash"), theme.color(Theme::Role::Danger), Look::rowSymbol));
        fileLine->addWidget(shown.remove);
        lines->addLayout(fileLine);

        auto* codeLine = new QHBoxLayout;
        shown.shortcut = new QLineEdit(draft.shortcut, row);
        shown.shortcut->setPlaceholderText(QStringLiteral("Shortcut (max 20)"));
        shown.shortcut->setAccessibleName(QStringLiteral("Shortcut"));
        codeLine->addWidget(shown.shortcut, 1);
        shown.counter = new QLabel(row);
        QFont digits = monospaceFont();
        digits.setPointSizeF(shown.counter->font().pointSizeF() * 0.85);
        shown.counter->setFont(digits);
        // Room for the longest count is kept from the start, so the editor beside it does not
        // change width when 9/20 becomes 10/20.
        shown.counter->setMinimumWidth(QFontMetrics(digits).horizontalAdvance(QStringLiteral("20/20")));
        codeLine->addWidget(shown.counter);
        lines->addLayout(codeLine);

        shown.name = new QLineEdit(draft.name, row);
        shown.name->setPlaceholderText(QStringLiteral("Shortcut name"));
        shown.name->setAccessibleName(QStringLiteral("Shortcut name"));
        lines->addWidget(shown.name);

        // The handlers below outlive this loop, and a draft's position shifts when one before it
        // is removed, so they hold the id and neither the draft nor its index.
        const QUuid id = draft.id;
        QLineEdit* shortcut = shown.shortcut;
        // textEdited reports the user's edits and not setText, so writing the model's text back
        // cannot start this again. It is written back just when the model kept something other
        // than what was typed, because setText moves the cursor to the end and clears the undo
        // history.
        connect(shortcut, &QLineEdit::textEdited, &m_model, [this, id, shortcut](const QString& text) {
            m_model.setDraftShortcut(id, text);
            for (const BulkMediaDraft& d : m_model.pending())
                if (d.id == id && d.shortcut != text) shortcut->setText(d.shortcut);   // cut at 20
        });
        connect(shown.name, &QLineEdit::textEdited, &m_model,
                [this, id](const QString& text) { m_model.setDraftName(id, text); });
        connect(shown.remove, &QPushButton::clicked, &m_model, [this, id] { m_model.removeDraft(id); });
        m_draftRows->addWidget(row);
        // The copy kept here holds plain pointers to the same widgets; the row owns them.
        m_drafts.append(shown);
    }
    // Review starts at the first code; Return from there saves.
    if (!m_drafts.isEmpty() && !m_drafts.front().shortcut->hasFocus()) m_drafts.front().shortcut->setFocus();
}

// Reads the whole state from the model on each call, so the model need not say what changed, and a
// repeated call with nothing new ends in the same picture.
void BulkMediaSheet::refresh() {
    const Theme theme = Theme::of(this);
    const bool working = m_model.isWorking();
    const bool reviewing = m_model.isReviewing();
    const QString secondary = colored(theme.color(Theme::Role::SecondaryText));

    for (QAbstractButton* segment : m_source->buttons()) {
        segment->setChecked(segment->property("sourceMode").toString() == m_model.sourceMode());
        // The source is locked during review as well as during work, while the collection below
        // stays open to change until work starts.
        segment->setEnabled(!working && !reviewing);
    }
    // findData gives -1 for a collection the box does not list. The larger of 0 and -1 is 0, so
    // the box falls back to its prompt instead of going blank.
    m_collection->setCurrentIndex(std::max(0, m_collection->findData(m_model.selectedCollection())));
    m_collection->setEnabled(!working);
    m_caption->setText(m_model.collectionCaption());

    // Review goes before the source: while drafts are under review their page is shown, whichever
    // mode they came from.
    m_work->setCurrentWidget(reviewing ? m_reviewPage
                             : m_model.sourceMode() == BulkMediaSheetModel::filesMode ? m_filesPage
                                                                                      : m_urlsPage);
    m_choose->setEnabled(m_model.canChooseFiles());
    // Counters and the status read what they show.
    m_fileCounter->setText(m_model.fileCounter());
    m_fileCounter->setAccessibleName(m_model.fileCounter());
    // Has to run before the loop over the remove buttons below: new ones start out enabled and
    // would stay so during work.
    rebuildPickedFiles();
    m_emptyFiles->setVisible(m_model.pickedFiles().isEmpty());
    m_fileList->setVisible(!m_model.pickedFiles().isEmpty());
    for (QPushButton* remove : m_fileList->findChildren<QPushButton*>()) remove->setEnabled(!working);
    // Setting the text moves the cursor to the start and clears the undo history, so it is done
    // just when the model's text differs. Typing that the model keeps as it is leaves the editor
    // untouched.
    if (m_urls->toPlainText() != m_model.urlsText()) m_urls->setPlainText(m_model.urlsText());
    m_urlCounter->setText(m_model.urlCounter());
    m_urlCounter->setAccessibleName(m_model.urlCounter());
    m_urlCounter->setStyleSheet(m_model.urlCounterOverLimit() ? colored(theme.color(Theme::Role::Danger)) : secondary);

    // The count is taken from the model's draft, found by id, and not from the editor. A row whose
    // draft has left the model before the rows are rebuilt finds no match and shows 0/20.
    for (const DraftRow& row : std::as_const(m_drafts)) {
        QString shortcut;
        for (const BulkMediaDraft& d : m_model.pending())
            if (d.id == row.id) shortcut = d.shortcut;
        // QString's own size counts UTF-16 units, which is two for many an emoji, so it is not
        // used for the count shown.
        const qsizetype count = characterCount(shortcut);
        row.counter->setText(QStringLiteral("%1/20").arg(count));
        row.counter->setAccessibleName(row.counter->text());
        // The colour turns on reaching the limit and not on passing it: with 20 allowed, 19/20
        // keeps the secondary colour and 20/20 takes the warning one.
        row.counter->setStyleSheet(count >= BulkMediaSheetModel::maxShortcutCharacters
                                       ? colored(theme.color(Theme::Role::WarningText))
                                       : secondary);
        row.remove->setEnabled(!working);
    }

    m_progressRow->setVisible(working);
    // The fixed text fills the time in which the model is working but has no progress to tell yet.
    m_progress->setText(m_model.progress().isEmpty() ? QStringLiteral("Preparing media…") : m_model.progress());
    showStatus(m_status, m_model.status());
    m_status->setAccessibleName(m_model.status());
    m_status->setStyleSheet(colored(
        theme.color(m_model.statusIsSuccess() ? Theme::Role::SuccessText : Theme::Role::WarningText)));
    m_cancel->setEnabled(!working);
    // A button takes a single "&" in its text as the mark of a shortcut key and hides it, so one
    // in the title has to be escaped to be seen.
    m_primary->setText(escapeMnemonics(m_model.primaryTitle()));
    // This holds for the keyboard too: a dialog does not press its default button on Return while
    // that button is disabled.
    m_primary->setEnabled(m_model.canSubmit());
}

}  // namespace nubo
