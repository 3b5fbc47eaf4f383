/*
 * Builds the image studio's widgets around an ImageStudioModel and keeps the two in step. User
 * input goes straight to the model's setters; the model answers with changed, which reruns refresh
 * over the whole view, and promptChanged, which runs showPrompt. The m_shown… fields remember what
 * is on screen, so costly updates are skipped and the editor's own text does not come back to it.
 * Pictures are read asynchronously, and their callbacks fill the tiles, the result or the
 * clipboard. Typed prompt input is taken only between showEvent and hideEvent. The
 * autoSaveOnGenerate setting decides at construction which of two widget sets exists.
 */
#include "studio/image/ImageStudioView.h"

#include "core/CountText.h"
#include "core/KeyStore.h"
#include "core/NotificationCenter.h"
#include "core/SessionWork.h"
#include "media/PictureReader.h"
#include "speech/VoiceDictationButton.h"
#include "ui/DesktopOpen.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/IsolatedText.h"
#include "ui/SegmentedControl.h"
#include "ui/ShareMenu.h"
#include "ui/StatusReveal.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Shown whenever the stored key is not loading; refresh swaps it with KeyStore::loadingPlaceholder
// and back.
const QString keyPlaceholder = QStringLiteral("OpenAI API key (saved in the system keyring)");

// A pixelSize of 0 keeps the inherited font size. Word wrap is on by default, so a caller that
// needs a single line turns it off afterwards.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 0, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont font = l->font();
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

// The colour is read from the theme once, at the call. A later setStyleSheet on the same label
// replaces it rather than adding to it.
void secondary(QLabel* l) {
    l->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(l).css(Theme::Role::SecondaryText)));
}

// An empty symbol gives a button without an icon. The prominent style spells out its own disabled
// colours, because the fixed background would otherwise look the same on a disabled button.
QPushButton* button(const QString& text, const QString& symbol, QWidget* parent, bool prominent = false) {
    auto* b = new QPushButton(text, parent);
    if (!symbol.isEmpty()) b->setIcon(symbolIcon(symbol, Theme::of(parent).color(prominent ? Theme::Role::OnAccent : Theme::Role::Text), 16));
    if (prominent) {
        const Theme theme = Theme::of(parent);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; }"
                                        "QPushButton:disabled { background: %3; color: %4; }")
                             .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent),
                                  theme.css(Theme::Role::Separator), theme.css(Theme::Role::SecondaryText)));
    }
    return b;
}

// The sizes pictures are drawn at: the result's width, and a reference's tile.
constexpr int resultWidth = 650;
// Used three times per tile and has to agree in all of them: the label's fixed size, the box the
// picture is read for, and the rectangle cut out of it.
constexpr QSize referenceTile(82, 72);
// The collection box's room before a long name is cut short.
constexpr int collectionCharacters = 20;

// Only the file name is shown, not its folder: "show", "/home/a/cat.png" and "no access" give
// "Could not show cat.png: no access." The three values are filled in by one arg call, so a "%1"
// inside a file name stays as it is.
QString couldNot(const QString& what, const QString& path, const QString& failure) {
    return QStringLiteral("Could not %1 %2: %3.").arg(what, isolatedText(QFileInfo(path).fileName()), failure);
}

}  // namespace

// The model is a child of the view and lives as long as it does. Widgets that belong to one saving
// mode are created only in that mode, and refresh tells the modes apart by testing those pointers
// for null.
ImageStudioView::ImageStudioView(ImageStudioConfig config, QWidget* parent)
    : QWidget(parent), m_model(new ImageStudioModel(std::move(config), this)) {
    // Read back from the model, since the constructor's own config parameter has been moved from
    // by now.
    const ImageStudioConfig& c = m_model->config();
    const bool autoSave = c.autoSaveOnGenerate;
    const Theme theme = Theme::of(this);
    const QString purple = QStringLiteral("color: %1;").arg(theme.css(Theme::Role::BrandInk));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(14);
    // The same width as resultWidth, so a result drawn at full width fits the column, which has no
    // side margins.
    setMaximumWidth(650);

    if (!autoSave) column->addWidget(label(QStringLiteral("Nubo Studio"), this, 24, true));
    QLabel* subtitle = label(autoSave ? QStringLiteral("Describe the image you want Nubo to create or edit.")
                                      : QStringLiteral("Create a new image or edit an image using your instructions."),
                             this);
    secondary(subtitle);
    column->addWidget(subtitle);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(10);
    m_task = new QButtonGroup(this);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // Each pair is the visible text and the value the model stores. They differ for editing: the
    // button reads "Edit image" while the model gets "Edit", so handlers go by the "task" property
    // and not by the text.
    const std::pair<QString, QString> tasks[] = {{QStringLiteral("Generate"), QStringLiteral("Generate")},
                                                 {QStringLiteral("Edit image"), ImageStudioModel::editTask}};
    int id = 0;
    for (const auto& [text, value] : tasks) {
        auto* segment = new QPushButton(text, this);
        segment->setCheckable(true);
        segment->setAccessibleName(text);
        segment->setProperty("task", value);
        m_task->addButton(segment, id++);
        segments->addWidget(segment);
    }
    // buttonClicked comes from clicks, not from setChecked, so refresh can set the checked segment
    // without calling the model again.
    connect(m_task, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { m_model->setImageTask(b->property("task").toString()); });
    // Takes the group's button list, so it has to follow the loop that fills the group.
    styleSegments(m_task->buttons());
    auto* taskBox = new QWidget(this);
    taskBox->setLayout(segments);
    taskBox->setFixedWidth(230);
    segments->setContentsMargins(0, 0, 0, 0);
    pickers->addWidget(taskBox);
    m_imageModel = new QComboBox(this);
    m_imageModel->setAccessibleName(QStringLiteral("ChatGPT image model"));
    m_imageModel->addItem(QStringLiteral("GPT Image 2"), QStringLiteral("gpt-image-2"));
    m_imageModel->addItem(QStringLiteral("GPT Image 2.5 Flare"), QStringLiteral("gpt-image-2.5-flare"));
    m_imageModel->setFixedWidth(250);
    // activated fires for the user's choice only; the setCurrentIndex in refresh does not write
    // the model id back.
    connect(m_imageModel, &QComboBox::activated, this,
            [this](int index) { m_model->setImageModelID(m_imageModel->itemData(index).toString()); });
    pickers->addWidget(m_imageModel);
    pickers->addStretch();
    column->addLayout(pickers);

    m_editCaption = label({}, this);
    m_editCaption->setStyleSheet(purple);
    column->addWidget(m_editCaption);

    m_key = new QLineEdit(this);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(keyPlaceholder);
    m_key->setAccessibleName(m_key->placeholderText());
    // The filter lets a press in this field reach the host as onPromptBlur.
    m_key->installEventFilter(this);
    // textEdited, not textChanged: setText in showEvent and refresh must not pass for a typed key,
    // which would mark the stored key as new input.
    connect(m_key, &QLineEdit::textEdited, m_model, &ImageStudioModel::setKey);
    column->addWidget(m_key);

    auto* header = new QHBoxLayout;
    QLabel* promptTitle = label(QStringLiteral("Image prompt"), this, 0, true);
    promptTitle->setWordWrap(false);
    header->addWidget(promptTitle);
    header->addStretch();
    m_editToggle = button(QStringLiteral("Edit prompt"), QStringLiteral("pencil"), this);
    connect(m_editToggle, &QPushButton::clicked, this, &ImageStudioView::toggleEditing);
    header->addWidget(m_editToggle);
    auto* dictation = new VoiceDictationButton(this);
    dictation->setText({});
    dictation->setToolTip(QStringLiteral("Speak your image prompt"));
    // Partial and final transcripts go to the same slot, and the text before dictation is kept by
    // the model, so the view holds no dictation state of its own.
    connect(dictation, &VoiceDictationButton::started, m_model, &ImageStudioModel::startDictation);
    connect(dictation, &VoiceDictationButton::partial, m_model, &ImageStudioModel::dictationUpdate);
    connect(dictation, &VoiceDictationButton::transcript, m_model, &ImageStudioModel::dictationUpdate);
    header->addWidget(dictation);
    m_rewrite = button(QStringLiteral("Magic rewrite"), QStringLiteral("wand.and.stars"), this);
    m_rewrite->setToolTip(QStringLiteral("Rewrite and clarify the prompt with AI"));
    // The host hears onPromptFocus before the rewrite starts, whereas the reference and generate
    // buttons report onPromptBlur first.
    connect(m_rewrite, &QPushButton::clicked, this, [this] {
        if (m_model->config().onPromptFocus) m_model->config().onPromptFocus();
        m_model->rewriteImagePrompt();
    });
    header->addWidget(m_rewrite);
    column->addLayout(header);

    m_prompt = new QPlainTextEdit(this);
    m_prompt->setAccessibleName(QStringLiteral("Image prompt"));
    QFont promptFont = m_prompt->font();
    promptFont.setPixelSize(15);
    m_prompt->setFont(promptFont);
    m_prompt->setMinimumHeight(100);
    m_prompt->setMaximumHeight(150);
    m_prompt->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; }")
                                .arg(theme.css(Theme::Role::Separator)));
    // Both objects are needed: focus events arrive at the editor itself, but mouse presses arrive
    // at its viewport.
    m_prompt->installEventFilter(this);
    m_prompt->viewport()->installEventFilter(this);
    // Edits made by showPrompt are ignored through m_writingPrompt. For the user's own edits
    // m_shownPrompt is set before the model is told, so the promptChanged that follows finds
    // nothing to do and leaves the cursor where the user has it.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        if (m_writingPrompt) return;
        m_shownPrompt = m_prompt->toPlainText();
        m_model->setPrompt(m_shownPrompt);
    });
    column->addWidget(m_prompt);

    if (autoSave) {
        m_autoRow = new QWidget(this);
        auto* row = new QHBoxLayout(m_autoRow);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* title = label(QStringLiteral("Suggested shortcut"), m_autoRow, 11, true);
        title->setWordWrap(false);
        secondary(title);
        row->addWidget(title);
        m_autoCode = new QLineEdit(m_autoRow);
        m_autoCode->setPlaceholderText(QStringLiteral("Shortcut"));
        m_autoCode->setAccessibleName(QStringLiteral("Shortcut"));
        m_autoCode->installEventFilter(this);
        // Every change counts, typed or set by assistive technology: what is
        // saved is what the field holds. The model's own value coming back is no change.
        connect(m_autoCode, &QLineEdit::textChanged, m_model, &ImageStudioModel::setShortcut);
        row->addWidget(m_autoCode, 1);
        // A long suggestion ends with "…" where the row runs out, not mid-letter.
        m_suggestion = new ElidedLabel(QString(), 1, m_autoRow);
        m_suggestion->setFont(QFont(QStringLiteral("monospace"), -1));
        m_suggestion->setStyleSheet(purple);
        row->addWidget(m_suggestion);
        column->addWidget(m_autoRow);
        m_collection = new ElidedComboBox(collectionCharacters, this);
        m_collection->setAccessibleName(QStringLiteral("Save in collection"));
        // The choices are filled in once, here; refresh only moves the selection among them.
        m_collection->addItems(m_model->collectionChoices());
        connect(m_collection, &QComboBox::textActivated, m_model, &ImageStudioModel::setDestinationCollection);
        column->addWidget(m_collection);
    }

    auto* references = new QHBoxLayout;
    m_addReferences = new QPushButton(QStringLiteral("Add reference images"), this);
    // onPromptBlur goes out before the chooser opens, so the host has let go of the prompt by the
    // time a dialog takes over.
    connect(m_addReferences, &QPushButton::clicked, this, [this] {
        if (m_model->config().onPromptBlur) m_model->config().onPromptBlur();
        m_model->chooseReferences();
    });
    references->addWidget(m_addReferences);
    m_referenceCaption = label({}, this, 11);
    secondary(m_referenceCaption);
    references->addWidget(m_referenceCaption, 1);
    column->addLayout(references);

    // The scroll area takes up the width the column lacks: ten tiles of 82 pixels need at least
    // 820, and the column stops at 650.
    auto* strip = new QScrollArea(this);
    strip->setFixedHeight(100);
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    auto* stripContent = new QWidget(strip);
    m_referenceRow = new QHBoxLayout(stripContent);
    m_referenceRow->setContentsMargins(0, 0, 0, 0);
    strip->setWidget(stripContent);
    m_referenceStrip = strip;
    column->addWidget(strip);

    // Created without text because refresh names it by task and by whether a generation is
    // running.
    m_generate = button({}, {}, this, true);
    connect(m_generate, &QPushButton::clicked, this, [this] {
        if (m_model->config().onPromptBlur) m_model->config().onPromptBlur();
        m_model->generate();
    });
    column->addWidget(m_generate, 0, Qt::AlignLeft);

    m_message = label({}, this);
    column->addWidget(m_message);

    // Holds the picture together with the one row of controls for the current mode, so hiding this
    // widget hides them both.
    m_result = new QWidget(this);
    auto* result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(10);
    m_image = new QLabel(m_result);
    result->addWidget(m_image, 0, Qt::AlignLeft);
    if (autoSave) {
        m_savedRow = new QWidget(m_result);
        auto* row = new QHBoxLayout(m_savedRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_savedLabel = label({}, m_savedRow);
        m_savedLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Theme::Role::SuccessText)));
        row->addWidget(m_savedLabel, 1);
        row->addStretch();   // the buttons keep their place while the label is hidden
        QPushButton* share = button(QStringLiteral("Share image"), QStringLiteral("square.and.arrow.up"), m_savedRow);
        // The button passes itself along as the anchor the menu opens under.
        connect(share, &QPushButton::clicked, this, [this, share] { shareImage(share); });
        row->addWidget(share);
        QPushButton* done = button(QStringLiteral("Back to shortcuts"), {}, m_savedRow, true);
        connect(done, &QPushButton::clicked, this, [this] {
            if (m_model->config().onDone) m_model->config().onDone();
        });
        row->addWidget(done);
        result->addWidget(m_savedRow);
    } else {
        m_manualRow = new QWidget(m_result);
        auto* row = new QHBoxLayout(m_manualRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_manualCode = new QLineEdit(m_manualRow);
        m_manualCode->setPlaceholderText(QStringLiteral("Shortcut (without slash)"));
        m_manualCode->setAccessibleName(m_manualCode->placeholderText());
        // textChanged also fires when refresh sets the text. The echo ends there, because refresh
        // writes the field only when it differs from the model.
        connect(m_manualCode, &QLineEdit::textChanged, m_model, &ImageStudioModel::setShortcut);
        row->addWidget(m_manualCode);
        m_manualName = new QLineEdit(m_manualRow);
        m_manualName->setPlaceholderText(QStringLiteral("Shortcut name"));
        m_manualName->setAccessibleName(m_manualName->placeholderText());
        connect(m_manualName, &QLineEdit::textChanged, m_model, &ImageStudioModel::setShortcutName);
        row->addWidget(m_manualName);
        m_save = button(QStringLiteral("Add image to my shortcuts"), QStringLiteral("plus.circle.fill"), m_manualRow, true);
        connect(m_save, &QPushButton::clicked, m_model, &ImageStudioModel::saveImageAsShortcut);
        row->addWidget(m_save);
        result->addWidget(m_manualRow);
    }
    column->addWidget(m_result);

    QLabel* footer = label(QStringLiteral("Your prompt and reference images are sent to OpenAI. Image generation is "
                                          "billed to your OpenAI API account and may incur charges. The API key is "
                                          "stored in the system keyring."),
                           this, 11);
    secondary(footer);
    column->addWidget(footer);
    column->addStretch();

    // Connected after the last widget exists, since refresh uses most of them without a null test.
    // The direct call then shows the model's starting state, which no signal has announced to this
    // view.
    connect(m_model, &ImageStudioModel::changed, this, &ImageStudioView::refresh);
    connect(m_model, &ImageStudioModel::promptChanged, this, &ImageStudioView::showPrompt);
    refresh();
}

// The returned function shares ownership of the chooser, so the chooser lives as long as some copy
// of the function does. Suffixes png and jpg would give the filter "Images (*.png *.jpg)".
std::function<QStringList()> ImageStudioView::referenceChooser(std::shared_ptr<FileChooser> files) {
    return [files] {
        QStringList patterns;
        for (const QByteArray& suffix : pictureSuffixes())
            patterns << "*." + QString::fromLatin1(suffix);
        return files->openFiles(QStringLiteral("Add reference images"), QDir::homePath(),
                                QStringLiteral("Images (%1)").arg(patterns.join(u' ')));
    };
}

// The start values are taken on the first show only, so hiding and showing again keeps what the
// user entered. The subscription to typed prompt input is renewed on each show after a hide.
void ImageStudioView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
        // Written without the focus test refresh applies. A key still on its way from the keyring
        // is not here yet and reaches the field later through refresh.
        m_key->setText(m_model->key());
        // Only the auto-saving studio takes focus by itself. The timer has the view as its
        // context, so it does nothing if the view is destroyed first.
        if (m_model->config().autoSaveOnGenerate)
            QTimer::singleShot(autoFocusDelayMs, this, [this] { m_prompt->setFocus(Qt::OtherFocusReason); });
    }
    // Every studio on screen takes the typed keys; a hidden one takes none.
    if (!m_input)
        m_input = notifications::observe<notifications::ImagePromptInput>(
            this, [this](const notifications::ImagePromptInput& input) {
                // The clipboard is handed over as a function, so it is read only if the model asks
                // for pasted text and not for each typed key.
                m_model->applyPromptInput(input.text, [] { return QApplication::clipboard()->text(); });
            });
}

// The handle is cleared as well as disconnected, because showEvent subscribes again only when it
// is empty. The flush writes a key whose delayed save has not run yet.
void ImageStudioView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    disconnect(m_input);
    m_input = {};
    m_model->flushKey();
}

// Only watches: the hooks are called and the event then goes on to its widget as usual.
bool ImageStudioView::eventFilter(QObject* watched, QEvent* event) {
    const ImageStudioConfig& c = m_model->config();
    if (event->type() == QEvent::MouseButtonPress) {
        if ((watched == m_key || watched == m_autoCode) && c.onPromptBlur) c.onPromptBlur();
        // Quiet during direct editing, when the editor takes the keys itself. Outside it, a click
        // that also brings focus can meet both this test and the FocusIn one, so the host may hear
        // onPromptFocus twice.
        if (watched == m_prompt->viewport() && !m_model->editingPrompt() && c.onPromptFocus) c.onPromptFocus();
    } else if (event->type() == QEvent::FocusIn && watched == m_prompt && !m_model->editingPrompt() &&
               c.onPromptFocus) {
        c.onPromptFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// The model is told before the editor is focused, so eventFilter already sees editing as on and
// does not report the focus to the host. refresh derives the read-only flag from the same state.
void ImageStudioView::toggleEditing() {
    const bool on = !m_model->editingPrompt();
    m_model->setEditingPrompt(on);
    if (on)
        QTimer::singleShot(editFocusDelayMs, this, [this] { m_prompt->setFocus(Qt::OtherFocusReason); });
}

// Brings the editor from m_shownPrompt to the model's prompt. From "a cat", the prompt "a cat s"
// inserts " s" at the end, "a ca" removes everything after position 4, an empty prompt removes it
// all, and "a dog" replaces the whole text.
void ImageStudioView::showPrompt() {
    const QString& prompt = m_model->prompt();
    if (prompt == m_shownPrompt) return;
    // textChanged fires during the edits below, so the flag has to stay up until the last of them;
    // otherwise half-made text would go back to the model as typed input.
    m_writingPrompt = true;
    // Typed keys change only the end: the editor takes that change, not the
    // whole text again, so a long prompt stays quick to type into.
    QTextCursor cursor(m_prompt->document());
    if (prompt.startsWith(m_shownPrompt)) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(prompt.mid(m_shownPrompt.size()));
    } else if (m_shownPrompt.startsWith(prompt)) {
        cursor.setPosition(int(prompt.size()));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        // Besides being slower on long text, this drops the editor's undo history, which the two
        // cursor edits above keep.
        m_prompt->setPlainText(prompt);
    }
    m_shownPrompt = prompt;
    m_prompt->moveCursor(QTextCursor::End);
    m_writingPrompt = false;
}

// Copies the model's whole state into the widgets on each changed signal. Setting a field here can
// call a model setter and lead back into this function, so text fields are compared before they
// are written.
void ImageStudioView::refresh() {
    const ImageStudioModel& m = *m_model;
    const bool edit = m.isEdit();
    // Any task other than "Edit" checks the Generate segment, so one of the two is checked
    // whatever default task the host configured.
    for (QAbstractButton* b : m_task->buttons()) b->setChecked(b->property("task").toString() == (edit ? ImageStudioModel::editTask : QStringLiteral("Generate")));
    // An id that is not in the list gives -1, which leaves the box with nothing selected.
    m_imageModel->setCurrentIndex(m_imageModel->findData(m.imageModelID()));
    m_editCaption->setVisible(edit);
    m_editCaption->setText(m.references().isEmpty()
                               ? QStringLiteral("Add at least one source image, then describe the edits you want.")
                               : QStringLiteral("Editing %1 with your instructions.").arg(countText(m.references().size(), QStringLiteral("source image"))));
    // A field with focus is left alone, so a late answer from the keyring cannot replace what the
    // user is typing.
    if (m_key->text() != m.key() && !m_key->hasFocus()) m_key->setText(m.key());
    // The field takes typing while the stored key loads: a typed key wins over the late answer.
    const QString placeholder = m.keyLoading() ? KeyStore::loadingPlaceholder : keyPlaceholder;
    if (m_key->placeholderText() != placeholder) m_key->setPlaceholderText(placeholder);

    // Icons and style sheets are costly to set: only when they change, not per typed key.
    if (const bool editing = m.editingPrompt(); m_shownEditing != editing) {
        m_shownEditing = editing;
        m_editToggle->setText(editing ? QStringLiteral("Done editing") : QStringLiteral("Edit prompt"));
        m_editToggle->setIcon(symbolIcon(editing ? QStringLiteral("checkmark") : QStringLiteral("pencil"),
                                         Theme::of(this).color(Theme::Role::Text), 16));
        m_editToggle->setToolTip(editing ? QStringLiteral("Finish direct prompt editing")
                                         : QStringLiteral("Place the cursor and edit anywhere in the prompt"));
    }
    // While the keys typed anywhere fill the prompt, its editor takes none itself,
    // so each key arrives exactly once.
    m_prompt->setReadOnly(m.config().autoSaveOnGenerate && !m.editingPrompt());
    m_rewrite->setText(m.polishingPrompt() ? QStringLiteral("Rewriting…") : QStringLiteral("Magic rewrite"));
    m_rewrite->setEnabled(m.canRewrite());

    if (m_autoCode) {
        if (m_autoCode->text() != m.shortcut()) m_autoCode->setText(m.shortcut());
        m_suggestion->setFullText(u'\\' + m.suggestedShortcut());
        m_collection->setCurrentText(m.destinationCollection());
    }
    // Goes dead at ten references; removing one brings it back on the next refresh.
    m_addReferences->setEnabled(m.references().size() < ImageStudioModel::maxReferences);
    m_referenceCaption->setText(m.referenceCaption());
    rebuildReferences();

    m_generate->setText(m.busy() ? (edit ? QStringLiteral("Editing image…") : QStringLiteral("Creating image…"))
                                 : (edit ? QStringLiteral("Edit image") : QStringLiteral("Generate image")));
    m_generate->setEnabled(m.canGenerate());

    // The count goes along with the text so that the same message set a second time can be told
    // from one that has not changed.
    showStatus(m_message, m.message(), m.messageCount());
    if (m_shownSaved != int(m.savedAutomatically())) {
        m_shownSaved = int(m.savedAutomatically());
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(
            Theme::of(this).css(m.savedAutomatically() ? Theme::Role::SuccessText : Theme::Role::SecondaryText)));
    }

    // No result yet becomes an empty path, which the code below treats like a missing picture.
    const QString path = m.imagePath().value_or(QString());
    // An unchanged path with its file in place is not read again. A file that has vanished goes
    // through showResultImage too, which clears the old picture.
    if (path != m_shownImage || (!path.isEmpty() && !QFileInfo::exists(path))) {
        m_shownImage = path;
        showResultImage();
    }
    // A result whose file went away hides with its save controls.
    m_result->setVisible(!m_image->pixmap().isNull() && QFileInfo::exists(path));
    if (m_savedLabel) {
        // Only a shortcut on disk is "saved"; the image can be shared either way.
        m_savedLabel->setText(QStringLiteral("Shortcut saved · \\") + m.shortcut());
        m_savedLabel->setVisible(m.savedAutomatically());
    }
    if (m_manualCode) {
        if (m_manualCode->text() != m.shortcut()) m_manualCode->setText(m.shortcut());
        if (m_manualName->text() != m.shortcutName()) m_manualName->setText(m.shortcutName());
        // A code of nothing but spaces counts as empty and cannot be saved.
        m_save->setEnabled(!m.shortcut().trimmed().isEmpty());
    }
}

// Rebuilds the row of tiles when the list differs in content or order; refresh calls it each time,
// so an equal list returns early and keeps the pictures already read.
void ImageStudioView::rebuildReferences() {
    const QStringList& paths = m_model->references();
    m_referenceStrip->setVisible(!paths.isEmpty());
    if (paths == m_shownReferences) return;
    m_shownReferences = paths;
    // takeAt gives up the layout item but not its widget, so both are deleted. The trailing
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_referenceRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* content = m_referenceRow->parentWidget();
    for (const QString& path : paths) {
        auto* tile = new QWidget(content);
        auto* stack = new QVBoxLayout(tile);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        // The tile is empty until its picture is read; the tile's going stops the read.
        auto* picture = new QLabel(tile);
        picture->setFixedSize(referenceTile);
        stack->addWidget(picture, 0, Qt::AlignHCenter);
        // The picture is scaled to cover the tile and may overhang one side: 1640 by 720 needs the
        // larger factor, 72/720 = 0.1, and becomes 164 by 72.
        const PictureAsk ask{.box = referenceTile, .mode = Qt::KeepAspectRatioByExpanding, .enlarged = true};
        readPictureLater(picture, path, ask, [this, picture, path](const Picture& read) {
            // Only the picture is hidden on failure. The Remove button stays, so an unreadable
            // reference can still be taken off the list.
            if (!read.ok()) {
                picture->hide();
                m_model->setMessage(couldNot(QStringLiteral("show"), path, read.failure));
                return;
            }
            // Cuts the overhang from the top left corner: of a picture 164 wide, the left 82
            // pixels are kept.
            picture->setPixmap(QPixmap::fromImage(read.image.copy(QRect(QPoint(0, 0), referenceTile))));
        });
        auto* remove = new QPushButton(QStringLiteral("Remove"), tile);
        // The visible text is the same on each tile, so the file name tells assistive technology
        // which reference a button removes.
        remove->setAccessibleName(QStringLiteral("Remove ") + isolatedText(QFileInfo(path).fileName()));
        remove->setFlat(true);
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::Danger)));
        // The path is captured by value, because the model's list changes under the click.
        connect(remove, &QPushButton::clicked, m_model, [this, path] { m_model->removeReference(path); });
        stack->addWidget(remove, 0, Qt::AlignHCenter);
        m_referenceRow->addWidget(tile);
    }
    // Keeps the tiles packed to the left when the row is wider than they are.
    m_referenceRow->addStretch();
}

// An unfinished read is dropped first, so an earlier result that arrives late cannot cover the
// newer one. Deleting does nothing if there is no read.
void ImageStudioView::showResultImage() {
    delete m_resultRead.data();
    const QString path = m_shownImage;
    // A result whose file went away shows nothing; there is nothing to read.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_image->clear();
        return;
    }
    // Read off the window's thread; the earlier picture stays until this one is here.
    const QSize drawn(resultWidth, m_model->config().autoSaveOnGenerate ? 320 : 300);
    // The box is 650 pixels wide in both modes, and 320 high with auto-save or 300 without.
    const PictureAsk ask{.box = drawn, .enlarged = true};
    m_resultRead = readPictureLater(this, path, ask, [this, path](const Picture& read) {
        if (read.ok()) {
            m_image->setPixmap(QPixmap::fromImage(read.image));
        } else {
            m_image->clear();
            // Said beside what the result's line says already: its shortcut may well be saved.
            const QString why = couldNot(QStringLiteral("show"), path, read.failure);
            const QString& said = m_model->message();
            // With "Saved." already showing, the failure is added after a space. The contains test
            // keeps the same failure from being added twice when the picture is tried again.
            m_model->setMessage(said.isEmpty() || said.contains(why) ? why : said + QLatin1Char(' ') + why);
        }
        // refresh decided visibility before the read had finished, when there may have been no
        // picture, so it is decided again now that the outcome is known.
        m_result->setVisible(!m_image->pixmap().isNull() && QFileInfo::exists(path));
    });
}

// Starts an asynchronous read and fills the clipboard from its callback. A second request deletes
// a read still under way, so only the latest copy lands.
void ImageStudioView::copyImage(const QString& path) {
    delete m_copyRead.data();
    // The user asked for the copy, and closes the picker to paste it (Escape)
    // before a large picture is read: the session's work holds the read, so
    // it lands, or the notice line says why not, once the studio has gone.
    SessionWork* work = m_model->config().work;
    // The owner decides how long the read lives: the session's work outlasts the studio, while
    // without it the read ends with this view.
    QObject* owner = work ? static_cast<QObject*>(work) : this;
    // The callback may run after the view is gone, so it captures this guarded pointer, which
    // turns null by then, and not the view itself.
    const QPointer<ImageStudioView> view(this);
    // Read off the window's thread at its own size; the clipboard takes it once it is here.
    const auto copy = m_model->config().copyToClipboard;
    QObject* read = readPictureLater(owner, path, PictureAsk{}, [view, work, copy, path](const Picture& read) {
        if (!read.ok()) {
            // The reason goes to the studio's message while the view exists, and otherwise to the
            // session's work.
            const QString why = couldNot(QStringLiteral("copy"), path, read.failure);
            if (view) view->m_model->setMessage(why);
            else if (work) work->tell(why);
            return;
        }
        // Carries the pixels and the file's URL together, so a target can paste either the picture
        // or the file. Ownership passes to whichever of the host's function or the clipboard
        // receives it.
        auto* data = new QMimeData;
        data->setImageData(read.image);
        data->setUrls({QUrl::fromLocalFile(path)});
        if (copy) copy(data);
        else QApplication::clipboard()->setMimeData(data);
    });
    // A sign-out stops it: the signed-out account's picture does not reach the clipboard after.
    if (work) {
        // The stop function deletes the read, so its callback no longer runs, and returns the text
        // that tells the user the copy was stopped.
        work->add(read, [read] {
            delete read;
            return copyStoppedNotice;
        });
    }
    // Kept so the next copy can cancel this one.
    m_copyRead = read;
}

// The path is taken when the menu opens, so its actions apply to the picture the user clicked
// beside, even if a new result arrives while the menu is up.
void ImageStudioView::shareImage(QWidget* anchor) {
    const QString path = m_model->imagePath().value_or(QString());
    if (path.isEmpty()) return;
    // Opened, not run: a loop of its own would run beneath the button's click.
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to delete itself on closing; otherwise each click
    // would leave one more child on the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Copy image"), this, [this, path] { copyImage(path); });
    const auto tell = [this](const QString& failure) { m_model->setMessage(failure); };
    menu->addAction(DesktopShareMenu::showInFolderLabel, this, [this, path, tell] { DesktopShareMenu::showInFolder(path, this, tell); });
    menu->addAction(QStringLiteral("Open"), this, [path, tell] {
        if (!openOnDesktop(path)) tell(noApplicationMessage(path));
    });
    // Opens at the button's lower left corner: for a button 30 pixels high, the point (0, 30) in
    // its own coordinates turned into screen coordinates.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace nubo
