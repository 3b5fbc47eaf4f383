/*
 * Builds the whole page once, in the constructor, and then keeps it in step with one
 * MediaResizerModel. Clicks and typed text go to the model; its changed signal runs refresh(),
 * which reads the state back and rewrites the list, the size controls, the status line and the
 * buttons. Pictures take a second path: showPictures() asks ScaledPictures for what the page needs
 * now, and the arrived signal runs it again when one is ready. A capture handed in from outside
 * waits behind m_captureDue until the page is visible. Stack pages are chosen by number, so the
 * order in which the builders add them matters.
 */
#include "studio/resizer/MediaResizerPage.h"
#include "studio/resizer/StudioPageParts.h"
#include "ui/AccessibleControls.h"

#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "studio/resizer/ResizerRules.h"
#include "studio/resizer/ScaledPictures.h"
#include "ui/EmptyStateView.h"
#include "ui/FocusInSight.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/MonospaceFont.h"
#include "ui/ReturnPresses.h"
#include "ui/SegmentedControl.h"
#include "ui/SheetLook.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int sourceWidth = 210;
    static constexpr int settingsWidth = 310;
    static constexpr int minimumHeight = 620;
    // One size for both the list's icon area and the thumbnails ScaledPictures is set up to make.
    static constexpr QSize thumbnail{58, 50};
    static constexpr int titlePoints = 22;
    static constexpr int commandMaxWidth = 320;
    // Counted in the unit of characterCount(), not in QString::size(). The caption in
    // buildSettings() spells the number out as text, so the two have to change together.
    static constexpr int codeLimit = 20;
};

// Shared because showPictures() replaces the label's accessible name with the reason when a
// picture has no preview, and has to put this one back for the next picture.
const QString previewName = QStringLiteral("Source preview");

// The title is read as UTF-8, since it holds characters such as ×, the ratio as Latin-1. refresh()
// checks the segment whose text equals the model's ratio, so a ratio here needs exactly the
// spelling used in resizer::ratios to be shown as chosen.
struct Preset {
    const char* title;
    int width;
    int height;
    const char* ratio;
};
// Size and ratio reach the model together and have to agree: for 4:5, 1080 / 4 and 1350 / 5 both
// give 270. The title repeats the size as text and changes with the numbers.
constexpr Preset presets[] = {
    {"Square 1024 · 1024 × 1024", 1024, 1024, "1:1"},
    {"HD landscape · 1920 × 1080", 1920, 1080, "16:9"},
    {"HD portrait · 1080 × 1920", 1080, 1920, "9:16"},
    {"Social portrait · 1080 × 1350", 1080, 1350, "4:5"},
};

// The value is what the model stores and compares; the entry is what the user reads, so wording
// can change in the entry alone.
struct ModeEntry {
    const char* value;
    const char* entry;
};
// The values have to equal createMode, replaceMode and desktopMode of the model letter for letter.
// The first entry is also the one the combo box starts on, and nothing selects another from the
// model, so it has to stay the model's default mode.
constexpr ModeEntry modes[] = {
    {"Create new shortcuts", "Shortcut(s)"},
    {"Replace source media", "Replace source media"},
    {"Save to Desktop", "Desktop file(s)"},
};

// Captions are a little smaller than the page's text.
constexpr double captionScale = 0.85;

// Busy wins over the mode. The last title serves as the fallback: a mode that is neither create
// nor replace reads as saving a file, so a further mode needs its own line here.
QString resizeButtonTitle(const QString& mode, bool busy) {
    if (busy) return QStringLiteral("Resizing…");
    if (mode == MediaResizerModel::createMode) return QStringLiteral("Resize & save shortcut");
    if (mode == MediaResizerModel::replaceMode) return QStringLiteral("Resize & replace source");
    return QStringLiteral("Resize & save file");
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// m_captureDue reads m_initialPath, so that one has to be declared first; the parameter itself has
// been moved from by then. The capture is not loaded here but at the first show.
MediaResizerPage::MediaResizerPage(QList<Clip> clips, QString attachmentDirectory, ResizerActions actions,
                                   FileChooser& files, QString initialPath, QWidget* parent)
    : QWidget(parent),
      m_model(std::move(clips), std::move(attachmentDirectory), std::move(actions), files),
      m_initialPath(std::move(initialPath)),
      m_captureDue(!m_initialPath.isEmpty()),
      m_pictures(new ScaledPictures(Look::thumbnail, this)) {
    setMinimumHeight(Look::minimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(buildSources());
    body->addWidget(buildPreview(), 1);
    body->addWidget(buildSettings());
    column->addLayout(body, 1);
    // Connected after the four builders, because refresh() touches widgets from all of them and
    // would meet unset pointers earlier.
    connect(&m_model, &MediaResizerModel::changed, this, &MediaResizerPage::refresh);
    // An arriving picture needs no full refresh(): the rows stay as they are, and just icons and
    // preview are looked up again.
    connect(m_pictures, &ScaledPictures::arrived, this, &MediaResizerPage::showPictures);
    // The first fill of the controls. The page is not visible yet, so showPictures() sets
    // placeholders and asks for no picture.
    refresh();
}

QWidget* MediaResizerPage::buildHeader() {
    auto* header = new QWidget(this);
    m_header = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 13, 20, 13);
    row->addWidget(boldLabel(QStringLiteral("Crop Image"), header, Look::titlePoints));
    m_command = new QLineEdit(header);
    m_command->setPlaceholderText(QStringLiteral("Shortcut · e.g. celeb1! or /photo1&photo2"));
    m_command->setAccessibleName(QStringLiteral("Shortcut"));
    m_command->setMaximumWidth(Look::commandMaxWidth);
    row->addWidget(m_command, 1);
    m_load = new QPushButton(QStringLiteral("Load"), header);
    m_load->setIcon(symbolIcon(QStringLiteral("arrow.down.to.line"), Theme::of(this).color(Theme::Role::OnAccent)));
    m_load->setStyleSheet(prominentButtonStyle(this));
    row->addWidget(m_load);
    row->addStretch();
    row->addWidget(secondaryLabel(QStringLiteral("Nubo Studio · Media Resizer"), header, captionScale));
    // The text is stored before matchedClips() is asked, so that Load is enabled or disabled by
    // the new command and not by the one before the keystroke.
    connect(m_command, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.command = text;
        m_load->setEnabled(!m_model.matchedClips().isEmpty());
    });
    connect(m_load, &QPushButton::clicked, this, [this] {
        // The status a Load posts, far below, comes as near as it can with
        // this row, the page's top, still in view.
        m_loadAsked = m_model.messageCount();
        // The count has to be noted before this call, which may post its message at once. Noted at
        // 4, a message makes it 5, and refresh() takes the difference as the answer to this Load.
        m_model.loadTypedShortcuts();
    });
    pressOnReturn(m_load, {m_command});
    return header;
}

QWidget* MediaResizerPage::buildSources() {
    const Theme theme = Theme::of(this);
    auto* panel = tintedPanel(this, Look::sourceWidth, 0.68);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 14, 12, 14);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(boldLabel(QStringLiteral("Images"), panel));
    top->addStretch();
    auto* import = new QToolButton(panel);
    import->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), theme.color(Theme::Role::BrandInk)));
    import->setToolTip(QStringLiteral("Import images from this computer"));
    import->setAccessibleName(import->toolTip());
    top->addWidget(import);
    m_fromShortcut = new QToolButton(panel);
    m_fromShortcut->setIcon(symbolIcon(QStringLiteral("plus"), theme.color(Theme::Role::BrandInk)));
    m_fromShortcut->setToolTip(QStringLiteral("Add images from a shortcut"));
    m_fromShortcut->setAccessibleName(m_fromShortcut->toolTip());
    m_fromShortcut->setFixedSize(28, 28);
    attachShortcutMenu(
        m_fromShortcut, [this] { return m_model.candidateShortcuts(); },
        [this](const Clip& shortcut) { m_model.loadShortcut(shortcut); },
        QStringLiteral("No shortcut holds images yet. Attach an image to a shortcut, or import files."));
    top->addWidget(m_fromShortcut);
    column->addLayout(top);

    // Page 0 is the empty state and page 1 the list. refresh() picks them by these numbers, so the
    // order of the two addWidget() calls below has to hold.
    m_sourceStack = new QStackedWidget(panel);
    auto* empty = new EmptyStateView(QStringLiteral("photo.on.rectangle.angled"), m_sourceStack);
    empty->setTexts(QStringLiteral("No images"), QStringLiteral("Import files or add them from a shortcut."));
    m_sourceStack->addWidget(empty);
    m_list = new QListWidget(m_sourceStack);
    m_list->setIconSize(Look::thumbnail);
    m_list->setSpacing(4);
    fitFileNames(m_list);
    m_list->setAccessibleName(QStringLiteral("Images"));
    m_sourceStack->addWidget(m_list);
    column->addWidget(m_sourceStack, 1);
    m_count = secondaryLabel(QString(), panel, captionScale);
    column->addWidget(m_count);

    connect(import, &QToolButton::clicked, &m_model, &MediaResizerModel::importImages);
    chooseFilesBy(m_list, [this](const QString& path) { m_model.setSelectedPath(path); });
    return panel;
}

QWidget* MediaResizerPage::buildPreview() {
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    // Narrow side margins: the three columns fit the smallest window.
    column->setContentsMargins(6, 11, 6, 11);
    column->setSpacing(16);
    // showPictures() selects by index: 0 is the invitation to open an image, 1 the source picture
    // or the reason it has none, 2 the resized output with its row of controls. Adding a page
    // anywhere but at the end shifts those numbers.
    m_previewStack = new QStackedWidget(area);
    auto* empty = new EmptyStateView(QStringLiteral("photo.badge.plus"), m_previewStack);
    empty->setTexts(QStringLiteral("Open an image to start"),
                    QStringLiteral("Import or add images from a shortcut to start resizing."));
    // Its title wraps too, so the preview narrows in the smallest window.
    for (QLabel* label : empty->findChildren<QLabel*>())
        label->setWordWrap(true);
    m_previewStack->addWidget(empty);
    m_sourceImage = new QLabel(m_previewStack);
    m_sourceImage->setAlignment(Qt::AlignCenter);
    m_sourceImage->setAccessibleName(previewName);
    // A QLabel otherwise takes its pixmap's size as its minimum. With a large preview in it, the
    // page could then not be made smaller again.
    m_sourceImage->setMinimumSize(1, 1);
    m_sourceImage->setWordWrap(true);   // why a picture has no preview
    m_sourceImage->setTextFormat(Qt::PlainText);   // the reason holds the file's name
    m_previewStack->addWidget(m_sourceImage);
    auto* output = new QWidget(m_previewStack);
    auto* outputColumn = new QVBoxLayout(output);
    m_outputImage = new QLabel(output);
    m_outputImage->setAlignment(Qt::AlignCenter);
    m_outputImage->setAccessibleName(QStringLiteral("Resized output"));
    m_outputImage->setMinimumSize(1, 1);
    outputColumn->addWidget(m_outputImage, 1);
    auto* outputRow = new QHBoxLayout;
    auto* done = new QLabel(QStringLiteral("Resized output"), output);
    done->setStyleSheet(QStringLiteral("color: %1").arg(Theme::of(this).css(Theme::Role::SuccessText)));
    outputRow->addWidget(done);
    outputRow->addStretch();
    auto* back = new QPushButton(QStringLiteral("Back to source"), output);
    outputRow->addWidget(back);
    outputColumn->addLayout(outputRow);
    m_previewStack->addWidget(output);
    column->addWidget(m_previewStack, 1);
    auto* import = new QPushButton(QStringLiteral("Import Images…"), area);
    import->setIcon(symbolIcon(QStringLiteral("plus"), Theme::of(this).color(Theme::Role::OnAccent)));
    import->setStyleSheet(prominentButtonStyle(this));
    column->addWidget(import, 0, Qt::AlignHCenter);
    m_message = secondaryLabel(QString(), area, captionScale);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setAccessibleName(QStringLiteral("Status"));
    // Read by its message, as the window's notice is; the name stays for an empty line.
    markAsNotice(m_message);
    m_message->setAccessibleDescription(QStringLiteral("Status"));
    column->addWidget(m_message);
    // Switches the preview flag alone. The Show resized output button depends on outputPaths(),
    // not on this flag, so the way back to the result does not hang on what is previewed.
    connect(back, &QPushButton::clicked, this, [this] { m_model.setOutputPreview(false); });
    connect(import, &QPushButton::clicked, &m_model, &MediaResizerModel::importImages);
    return area;
}

QWidget* MediaResizerPage::buildSettings() {
    const Theme theme = Theme::of(this);
    auto* panel = tintedPanel(this, Look::settingsWidth, 0.72);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(16);

    auto* ratioBox = new QGroupBox(QStringLiteral("Aspect ratios"), panel);
    auto* ratioColumn = new QVBoxLayout(ratioBox);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A QButtonGroup is exclusive by default: checking one segment unchecks the one before it, and
    // the checked one cannot be unchecked directly. refresh() relies on this when it sets the
    // segments one after the other.
    m_ratios = new QButtonGroup(ratioBox);
    for (const QString& ratio : resizer::ratios) {
        auto* button = new QPushButton(ratio, ratioBox);
        button->setCheckable(true);
        button->setAccessibleName(QStringLiteral("Aspect ") + ratio);
        m_ratios->addButton(button);
        segments->addWidget(button);
    }
    // Six segments share the column: little room beside their words.
    styleSegments(m_ratios->buttons(), SegmentPadding::Narrow);
    ratioColumn->addLayout(segments);
    m_lock = new QCheckBox(QStringLiteral("Lock aspect"), ratioBox);
    ratioColumn->addWidget(m_lock);
    column->addWidget(ratioBox);

    auto* sizeBox = new QGroupBox(QStringLiteral("Frame size"), panel);
    auto* sizeColumn = new QVBoxLayout(sizeBox);
    auto* fields = new QHBoxLayout;
    // Returns the caption and field as a layout, and hands the field itself back through the
    // reference, which is how m_width and m_height get set. Both have to exist before the
    // connections further down.
    const auto dimensionField = [&](const QString& label, QLineEdit*& field) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(5);
        stack->addWidget(secondaryLabel(label, sizeBox, captionScale, true));
        field = new QLineEdit(sizeBox);
        field->setPlaceholderText(QStringLiteral("1024"));
        field->setAccessibleName(label);
        stack->addWidget(field);
        return stack;
    };
    fields->addLayout(dimensionField(QStringLiteral("Width"), m_width));
    m_link = new QLabel(sizeBox);
    fields->addWidget(m_link, 0, Qt::AlignBottom);
    fields->addLayout(dimensionField(QStringLiteral("Height"), m_height));
    sizeColumn->addLayout(fields);
    auto* presetButton = new QPushButton(QStringLiteral("Size presets"), sizeBox);
    presetButton->setIcon(symbolIcon(QStringLiteral("rectangle.expand.vertical"), theme.color(Theme::Role::Text)));
    auto* presetMenu = new QMenu(presetButton);
    // The action's lambda holds its own copy of the preset, so it does not depend on the loop
    // variable when the menu is used later.
    for (const Preset& preset : presets)
        presetMenu->addAction(QString::fromUtf8(preset.title), this, [this, preset] {
            m_model.setSize(preset.width, preset.height, QString::fromLatin1(preset.ratio));
        });
    presetButton->setMenu(presetMenu);
    sizeColumn->addWidget(presetButton);
    column->addWidget(sizeBox);

    auto* outputBox = new QGroupBox(QStringLiteral("Name your output"), panel);
    auto* outputColumn = new QVBoxLayout(outputBox);
    outputColumn->setSpacing(9);
    auto* codeCaption = secondaryLabel(QStringLiteral("Shortcut code · up to 20 characters"), outputBox, captionScale, true);
    codeCaption->setWordWrap(true);
    outputColumn->addWidget(codeCaption);
    m_outputShortcut = new QLineEdit(outputBox);
    m_outputShortcut->setPlaceholderText(QStringLiteral("e.g. resized-photo"));
    m_outputShortcut->setAccessibleName(QStringLiteral("Shortcut code"));
    QFont mono = monospaceFont();
    mono.setBold(true);
    m_outputShortcut->setFont(mono);
    outputColumn->addWidget(m_outputShortcut);
    outputColumn->addWidget(secondaryLabel(QStringLiteral("Displayed name"), outputBox, captionScale, true));
    m_outputName = new QLineEdit(outputBox);
    m_outputName->setPlaceholderText(QStringLiteral("Name shown for the saved image shortcut"));
    m_outputName->setAccessibleName(QStringLiteral("Displayed name"));
    outputColumn->addWidget(m_outputName);
    m_mode = new QComboBox(outputBox);
    m_mode->setAccessibleName(QStringLiteral("Save as"));
    // The visible entry is the item's text and the model's value its data; the mode is read back
    // from the data, so the two may differ.
    for (const ModeEntry& mode : modes)
        m_mode->addItem(QString::fromUtf8(mode.entry), QString::fromLatin1(mode.value));
    outputColumn->addWidget(m_mode);
    // The button's own row holds the keyboard while the button is disabled by its batch.
    m_resizeRow = new QWidget(outputBox);
    auto* resizeRow = new QHBoxLayout(m_resizeRow);
    resizeRow->setContentsMargins(0, 0, 0, 0);
    m_resize = new QPushButton(m_resizeRow);
    m_resize->setIcon(symbolIcon(QStringLiteral("arrow.down.right.and.arrow.up.left"), theme.color(Theme::Role::OnAccent)));
    m_resize->setStyleSheet(prominentButtonStyle(this));
    resizeRow->addWidget(m_resize);
    outputColumn->addWidget(m_resizeRow);
    column->addWidget(outputBox);

    m_showOutput = new QPushButton(QStringLiteral("Show resized output"), panel);
    m_showOutput->setIcon(symbolIcon(QStringLiteral("eye"), theme.color(Theme::Role::Text)));
    m_reset = new QPushButton(QStringLiteral("Reset editor"), panel);
    m_reset->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), theme.color(Theme::Role::Text)));
    column->addWidget(m_showOutput);
    column->addWidget(m_reset);
    auto* note = secondaryLabel(QStringLiteral("Images and animated GIF first frames · videos open in Video Cutter"), panel, captionScale);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch();

    // buttonClicked comes from a click, not from setChecked(), so refresh() can mark a segment
    // without sending the ratio back to the model. The segment's text is the value itself, which
    // is why it must stay the plain ratio.
    connect(m_ratios, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { m_model.setRatio(button->text()); });
    // Unlike the ratio's signal, toggled also fires when refresh() sets the box. What it passes on
    // then is the value just read from the model.
    connect(m_lock, &QCheckBox::toggled, &m_model, &MediaResizerModel::setLocked);
    // textEdited fires for the user's typing but not for setText(). If the model follows a typed
    // width with a new height, refresh() writes that height into its field without it counting as
    // typed, so the two sides do not chase each other. textChanged here would break that.
    connect(m_width, &QLineEdit::textEdited, &m_model, &MediaResizerModel::setWidth);
    connect(m_height, &QLineEdit::textEdited, &m_model, &MediaResizerModel::setHeight);
    connect(m_outputShortcut, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText() fires textChanged again from inside this call. Paste 23 characters: the outer
        // run cuts them to 20, the nested run stores those 20 in the model, and the return keeps
        // the outer run from storing the 23 over them.
        if (characterCount(text) > Look::codeLimit) {
            m_outputShortcut->setText(leftCharacters(text, Look::codeLimit));
            return;
        }
        m_model.outputShortcut = text;
    });
    connect(m_outputName, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.outputName = text; });
    // Connected after the entries are in: adding the first one changes the index, and refresh()
    // would then run before m_resize exists.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
        m_model.outputMode = m_mode->currentData().toString();
        // outputMode is a plain field that emits no changed signal, so the page refreshes itself
        // to give the resize button the title of the new mode.
        refresh();
    });
    connect(m_resize, &QPushButton::clicked, &m_model, &MediaResizerModel::resizeSelected);
    connect(m_showOutput, &QPushButton::clicked, this, [this] { m_model.setOutputPreview(true); });
    connect(m_reset, &QPushButton::clicked, &m_model, &MediaResizerModel::reset);
    // These two fields are filled from the model here and not in refresh(); from now on their text
    // goes from field to model. Set after the connections, the text passes through the length rule
    // as well.
    m_outputShortcut->setText(m_model.outputShortcut);
    m_outputName->setText(m_model.outputName);
    return panel;
}

// Rebuilds what the page shows from the model's state and may run at any moment, also in the
// middle of typing. So it restores the list's current row, leaves a field alone when its text
// already agrees, and hands the keyboard on with care when the resize button is disabled.
void MediaResizerPage::refresh() {
    const Theme theme = Theme::of(this);
    const QStringList paths = m_model.allPaths();
    m_load->setEnabled(!m_model.matchedClips().isEmpty());
    m_sourceStack->setCurrentIndex(m_model.loadedClips().isEmpty() ? 0 : 1);
    // Remembered before clear(), which takes the current row with it, and given to the new rows
    // below by file rather than by row number, since rows can have come or gone.
    const QString current = currentFile(m_list);
    m_list->clear();
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(AttachmentCopy::pickedName(resizer::importPrefix, path), m_list);
        // The row shows a name, while the path travels with it as data: showPictures() finds the
        // thumbnail by it.
        item->setData(Qt::UserRole, path);
        // Marks the model's selected image with a tint. This is separate from the list's current
        // row, which is restored after the loop.
        if (path == m_model.selectedPath()) item->setBackground(theme.color(Theme::Role::Selection, 0.14));
    }
    setCurrentFile(m_list, current);
    m_count->setText(QStringLiteral("Count: %1").arg(paths.size()));
    // The rows are new and have no icons yet, so this has to follow the loop.
    showPictures();
    // True once the message count has moved on from the one noted at the Load click. A refresh
    // that comes without a new message leaves m_loadAsked set and the answer still awaited; the
    // first message clears it, so later ones are shown without holding the header in view.
    const bool loadAnswered = m_loadAsked && *m_loadAsked != m_model.messageCount();
    showStatus(m_message, m_model.message(), m_model.messageCount(), loadAnswered ? m_header : nullptr);
    if (loadAnswered) m_loadAsked.reset();

    for (QAbstractButton* button : m_ratios->buttons())
        button->setChecked(button->text() == m_model.ratio());
    m_lock->setChecked(m_model.locked());
    // Written only on a difference: setText() moves the cursor to the end and drops the undo
    // history. Deleting the 0 from the middle of 1024 leaves 124 in both field and model, and the
    // cursor stays where the user is typing.
    if (m_width->text() != m_model.width())
        m_width->setText(m_model.width());
    if (m_height->text() != m_model.height())
        m_height->setText(m_model.height());
    m_link->setPixmap(symbolIcon(m_model.locked() ? QStringLiteral("link") : QStringLiteral("link.slash"),
                                 theme.color(Theme::Role::Selection))
                          .pixmap(18, 18));
    m_link->setAccessibleName(m_model.locked() ? QStringLiteral("link") : QStringLiteral("link.slash"));
    // The titles hold an ampersand, which Qt would otherwise take as the mark of a shortcut key
    // and not draw as itself.
    m_resize->setText(escapeMnemonics(resizeButtonTitle(m_model.outputMode, m_model.busy())));
    // Waits for both conditions: no batch under way and at least one image to resize.
    keepKeyboardOnResize(!m_model.busy() && !paths.isEmpty());
    const bool resized = !m_model.outputPaths().isEmpty();
    m_showOutput->setVisible(resized);
    m_reset->setVisible(resized);
}

// Runs on every refresh, so it has to bear repeated calls with the same value. m_keyboardParked
// remembers across them that the row stands in for the button; while it does, the row's name is
// set anew, so a batch that ends with no image left changes it from busy to nothing to resize.
void MediaResizerPage::keepKeyboardOnResize(bool enabled) {
    // Disabled with the keyboard, the button passed it on out of the page (the
    // list, then the window's floating buttons) for the whole batch: it waits
    // on the button's row, and comes back once the button does, unless the
    // user moved it meanwhile. The window's own focus is read: it may not be
    // the active one.
    const bool parking = !enabled && window()->focusWidget() == m_resize;
    if (parking) m_keyboardParked = true;
    // The row says why the button is not there: a batch under way, or none
    // left to resize. Named before the keyboard comes: a screen reader reads
    // what it lands on, and heard a nameless part of its group, then the row again.
    if (m_keyboardParked && !enabled)
        m_resizeRow->setAccessibleName(m_model.busy() ? QStringLiteral("Busy resizing images")
                                                      : QStringLiteral("No images to resize"));
    if (parking) m_resizeRow->setFocus(Qt::OtherFocusReason);
    // Has to stand between the two focus moves. Disabling a button that still has the focus makes
    // Qt pass it on, so the row takes it first; and a disabled button cannot take focus, so it is
    // enabled before the keyboard comes back.
    m_resize->setEnabled(enabled);
    if (enabled && m_keyboardParked) {
        // Cleared even when the user has moved on and the focus stays put, or a later batch would
        // find the old state. The row's name goes too, as the row is a plain container again.
        m_keyboardParked = false;
        m_resizeRow->setAccessibleName(QString());
        if (window()->focusWidget() == m_resizeRow) giveKeyboardBack(m_resize);
    }
}

// Reads a picture's three states from ScaledPictures: an empty optional is still loading, a null
// pixmap means there is nothing to show, anything else is the picture. The preview tries the
// resized output first, then the selected source, then the empty state, and last the reason for a
// failure.
void MediaResizerPage::showPictures() {
    const Theme theme = Theme::of(this);
    const QIcon placeholder = symbolIcon(QStringLiteral("photo"), theme.color(Theme::Role::SecondaryText));
    // Hidden, the preview has no size to read for yet: showing the page looks again.
    const bool shown = isVisible();
    // One box for source and output alike. The margins take 40 off the width and 80 off the
    // height, so a stack of 600 × 500 asks for pictures of at most 560 × 420.
    const QSize box = m_previewStack->size().shrunkBy(QMargins(20, 20, 20, 60));
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const std::optional<QPixmap> thumbnail =
            shown ? m_pictures->thumbnail(item->data(Qt::UserRole).toString(), box) : std::nullopt;
        // A thumbnail that is still loading and one that failed get the same placeholder; the
        // reason for a failure is told in the large preview.
        item->setIcon(thumbnail && !thumbnail->isNull() ? QIcon(*thumbnail) : placeholder);
    }
    if (!shown) return;

    // Each picture is looked up for what the page shows now: one that arrives
    // for an earlier state waits in the cache.
    const auto show = [this](QLabel* label, int page, const std::optional<QPixmap>& picture) {
        if (picture) label->setPixmap(*picture);
        else label->setText(QStringLiteral("Loading image…"));
        // Undoes the reason that a failed picture may have left as the name. The output label
        // keeps the name given in buildPreview().
        if (label == m_sourceImage) label->setAccessibleName(previewName);
        m_previewStack->setCurrentIndex(page);
    };
    const QStringList outputs = m_model.outputPaths();
    // With no output asked for, the null pixmap stands for nothing to show and lets the source
    // have its turn. Of several results the first is previewed.
    const std::optional<QPixmap> output =
        m_model.outputPreview() && !outputs.isEmpty() ? m_pictures->preview(outputs.first(), box) : QPixmap();
    // An output still loading stops here too, with its loading text on page 2, so the source does
    // not flash up in between.
    if (!output || !output->isNull()) return show(m_outputImage, 2, output);
    const QString selected = m_model.selectedPath();
    const std::optional<QPixmap> source = m_pictures->preview(selected, box);
    if (!source || !source->isNull()) return show(m_sourceImage, 1, source);
    // Reached with an empty path only if preview() answers it with a null pixmap; an empty
    // optional would have shown the loading text above instead.
    if (selected.isEmpty()) return m_previewStack->setCurrentIndex(0);
    // A picture loaded but refused or unreadable: no "Open an image to start" beside a full list.
    const QString why = QStringLiteral("No preview of %1: %2.")
                            .arg(isolatedText(AttachmentCopy::pickedName(resizer::importPrefix, selected)),
                                 m_pictures->failure(selected));
    m_sourceImage->setText(why);
    // Read by its reason, which a screen reader never heard under the preview's name.
    m_sourceImage->setAccessibleName(why);
    m_previewStack->setCurrentIndex(1);
}

// Takes a capture for a page that already exists. An empty path or the one handed in last is
// ignored. On a visible page it loads at once; on a hidden one it waits for showEvent(), and if a
// second path comes before that, just the second is loaded.
void MediaResizerPage::setInitialPath(const QString& path) {
    if (path.isEmpty() || path == m_initialPath)
        return;
    m_initialPath = path;
    m_captureDue = true;
    if (isVisible())
        openCapture();
}

void MediaResizerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each capture handed in is loaded once: a later show (the window
    // restored, the section shown again) keeps what the user loaded since.
    if (m_captureDue)
        openCapture();
    else
        refresh();   // the preview scales to the size the page now has
}

void MediaResizerPage::openCapture() {
    // Cleared before the load, so a show event during it refreshes the page instead of loading the
    // capture again. m_initialPath is kept, as setInitialPath() compares against it.
    m_captureDue = false;
    m_model.loadLocalCapture(m_initialPath);
    // The crop was asked for outside the page ("+" → "Crop Screen"), where the
    // keyboard would stay. After the load's status line has been brought into
    // view below, the page shows its title again.
    giveKeyboardBackLater(this, [this] {
        // The scroll comes before the search, because the control that gets the keyboard is looked
        // for among those in view.
        bringIntoView(m_header);
        return firstControlInView(this);
    });
}

}  // namespace nubo
