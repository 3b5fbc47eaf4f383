/*
 * Lays out the template step of the builder and keeps its widgets in step with the shared state.
 * User actions go into the state through m_state.edit, and the changed signal brings refresh(),
 * which writes the values back into the widgets. Handlers therefore listen to signals of user
 * action, or compare first, so that a refresh doesn't turn into a new edit. The save alert and the
 * default question follow the same path: a flag in the state opens and closes them. Copying a logo
 * and reading its text run off the window's thread and edit the state when they finish.
 */
#include "builder/output/template/TemplateDesignPane.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderAttachments.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/editor/FormulaOrderModel.h"
#include "builder/output/panels/MediaCreativeSettings.h"
#include "builder/output/template/BrandLogoAsset.h"
#include "builder/output/template/DocumentText.h"
#include "builder/output/template/ExternalPromptBox.h"
#include "builder/output/template/ReferenceTemplatesRow.h"
#include "builder/output/template/TemplateDesign.h"
#include "builder/output/template/TemplateDraftRow.h"
#include "builder/output/template/TemplateLibrary.h"
#include "builder/richtext/RichTemplateEditor.h"
#include "builder/richtext/TemplateRichEditorController.h"
#include "core/CountText.h"
#include "core/Defaults.h"
#include "core/WhenFinished.h"
#include "speech/VoiceDictationButton.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/FlowLayout.h"
#include "ui/IsolatedText.h"
#include "ui/Mnemonics.h"
#include "ui/SidewaysWheel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

// Sizes in pixels, apart from captionPointSize, which is in points.
struct Metrics {
    static constexpr int templatePickerWidth = 250;
    static constexpr int toolbarSpacing = 9;
    static constexpr int fontSizeWidth = 115;
    static constexpr int colorWellWidth = 135;
    static constexpr int editorHeight = 260;
    static constexpr int detailsHeight = 70;
    static constexpr int captionPointSize = 8;
    static constexpr int iconSize = 16;
    static constexpr int chipStripHeight = 36;
};

const auto saveAlertMessage = QStringLiteral(
    "This adds a reusable template. It will not change the active default until you choose Set as Default.");
const auto defaultQuestionMessage = QStringLiteral(
    "New shortcut outputs for this app will use this template. The previous default will remain saved in your "
    "template library.");

// Takes the font by value, so the caller's weight and family carry over and the widget's own font
// changes only when the result is set on it.
QFont captionFont(QFont font) {
    font.setPointSize(Metrics::captionPointSize);
    return font;
}

QLabel* symbolLabel(const QString& symbol, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, color, Metrics::iconSize).pixmap(Metrics::iconSize));
    return label;
}

QPushButton* symbolButton(const QString& text, const QString& symbol, const Theme& theme, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, theme.color(Theme::Role::Text), Metrics::iconSize), text, parent);
    button->setAccessibleName(text);
    return button;
}

// An invisible one-pixel-high widget that asks for spare width. It stands between the left and
// right groups of the rows laid out by FlowLayout.
QWidget* flexibleSpace(QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    space->setFixedHeight(1);
    return space;
}

// Fills a 28 by 14 pixmap and outlines it in gray, so that a white or very pale colour still shows
// as a field. drawRect with a one-pixel pen reaches one pixel past the rectangle's width and
// height, hence the outline of 27 by 13.
QIcon swatch(const QColor& color) {
    QPixmap pixmap(28, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

}  // namespace

// The initializers depend on each other: m_editor takes m_richEditor, and m_referenceName takes
// m_reference as its parent, so the class must declare those two first. m_seenFontSize starts at
// the state's size, which keeps the first refresh() from applying that size to the text as if the
// user had just chosen it.
TemplateDesignPane::TemplateDesignPane(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent)
    : QGroupBox(QStringLiteral("5 · Template output"), parent), m_state(state), m_host(host),
      m_richEditor(new TemplateRichEditorController(this)), m_seenFontSize(state.values().templateFontSize),
      m_templatePicker(new QComboBox(this)), m_inputs(new QLabel(this)),
      m_chipScroll(new QScrollArea(this)), m_chipRow(new QHBoxLayout),
      m_fontSize(new QComboBox(this)), m_colorWell(new QPushButton(QStringLiteral("Font colour"), this)),
      m_editor(new RichTemplateEditor(m_richEditor, state.values().prompt, state.values().templateRTFData, this)),
      m_assetName(new ElidedLabel(QString(), this)),
      m_removeLogo(new QPushButton(QStringLiteral("Remove logo"), this)), m_model(new QLabel(this)),
      m_details(new QPlainTextEdit(this)), m_reference(new QWidget(this)), m_referenceName(new QLabel(m_reference)),
      m_default(new QLabel(this)) {
    const auto theme = Theme::of(this);
    const auto purple = theme.named(AccentColor::purple);
    const auto secondary = theme.css(Theme::Role::SecondaryText);
    setObjectName(QStringLiteral("templateDesignPane"));
    setToolTip(QStringLiteral("Templates + Live Preview: design the final output as a document, image, email, "
                              "WhatsApp message, HTML, or video. The preview updates as collections, variables, "
                              "formulas, and template styling change."));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignTop);

    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(new QLabel(QStringLiteral("Template"), this));
    m_templatePicker->setAccessibleName(QStringLiteral("Template"));
    m_templatePicker->setFixedWidth(Metrics::templatePickerWidth);
    choiceRow->addWidget(m_templatePicker);
    choiceRow->addWidget(note(QStringLiteral("One final template is active for this app."), this), 1);
    column->addLayout(choiceRow);

    auto inputsFont = m_inputs->font();
    inputsFont.setWeight(QFont::Medium);
    m_inputs->setFont(inputsFont);
    m_inputs->setWordWrap(true);
    m_inputs->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
    column->addWidget(m_inputs);

    // The draft row, the prompt box, the media settings and the reference row get the same state
    // and host as this pane, so they exchange data through the state and need no connections here.
    column->addWidget(new TemplateDraftRow(state, host, this));
    column->addWidget(note(QStringLiteral("AI drafts use the selected collection information, missing inputs, and "
                                          "calculated values above. They will not add extra fields. You can edit the "
                                          "result below."),
                           this));
    column->addWidget(new ExternalPromptBox(state, host, this));

    auto* chips = m_chipScroll;
    chips->setAccessibleName(QStringLiteral("Template gallery"));
    chips->setFrameShape(QFrame::NoFrame);
    chips->setWidgetResizable(true);
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setFixedHeight(Metrics::chipStripHeight);
    chips->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* chipStrip = new QWidget(chips);
    // Setting the layout on the strip also gives m_chipRow its parent widget; showChips() asks the
    // layout for it when it creates the chips.
    chipStrip->setLayout(m_chipRow);
    m_chipRow->setContentsMargins(0, 2, 0, 2);
    chips->setWidget(chipStrip);
    // Without scroll bars the wheel is the way along the strip.
    scrollSidewaysWithWheel(chips);
    column->addWidget(chips);

    column->addWidget(new MediaCreativeSettings(state, host, this));

    auto* insertRow = new QHBoxLayout;
    auto* table = symbolButton(QStringLiteral("Insert table"), QStringLiteral("tablecells"), theme, this);
    auto* signature = symbolButton(QStringLiteral("Insert signature lines"), QStringLiteral("signature"), theme, this);
    insertRow->addWidget(table);
    insertRow->addWidget(signature);
    auto* formatHint = note(QStringLiteral("Select text, then format it. Tables export as PDF grids."), this);
    formatHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    insertRow->addWidget(formatHint, 1);
    column->addLayout(insertRow);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(Metrics::toolbarSpacing);
    // The formatting controls act on the editor's selection. A click on one
    // would leave the keyboard with the control (or, for a button that takes
    // focus only from Tab, with the pane around it), so the next letters and
    // Undo would go nowhere: each hands the keyboard back to the editor.
    const auto backToEditor = [this] { m_editor->setFocus(Qt::OtherFocusReason); };
    // Takes the controller's method as a pointer and connects it before the focus handler. Qt
    // calls direct connections in the order they were made, so the format is applied first and the
    // keyboard goes back to the editor afterwards.
    const auto formatButton = [&](const QString& name, const QString& symbol, const QString& tip, auto action) {
        auto* button = new QToolButton(this);
        button->setIcon(symbolIcon(symbol, theme.color(Theme::Role::Text), Metrics::iconSize));
        button->setText(name);
        button->setAccessibleName(name);
        button->setToolTip(tip);
        connect(button, &QToolButton::clicked, m_richEditor, action);
        connect(button, &QToolButton::clicked, this, backToEditor);
        toolbar->addWidget(button);
    };
    formatButton(QStringLiteral("Bold"), QStringLiteral("bold"), QStringLiteral("Bold selected text"),
                 &TemplateRichEditorController::toggleBold);
    formatButton(QStringLiteral("Italic"), QStringLiteral("italic"), QStringLiteral("Italicize selected text"),
                 &TemplateRichEditorController::toggleItalic);
    formatButton(QStringLiteral("Underline"), QStringLiteral("underline"), QStringLiteral("Underline selected text"),
                 &TemplateRichEditorController::toggleUnderline);
    m_fontSize->setAccessibleName(QStringLiteral("Font size"));
    m_fontSize->setToolTip(QStringLiteral("Font size"));
    m_fontSize->setFixedWidth(Metrics::fontSizeWidth);
    // The exact size goes along as item data: the handler below reads it from there and refresh()
    // finds the entry by it. The label is only its rounded form, such as "12 pt".
    for (const double size : templateDesign::fontSizes())
        m_fontSize->addItem(QStringLiteral("%1 pt").arg(qRound(size)), size);
    toolbar->addWidget(m_fontSize);
    m_colorWell->setAccessibleName(QStringLiteral("Font colour"));
    m_colorWell->setFixedWidth(Metrics::colorWellWidth);
    // The swatch shows the colour the next colour dialog starts from; setEditorColor() changes
    // both together.
    m_colorWell->setIcon(swatch(m_editorColor));
    toolbar->addWidget(m_colorWell);
    toolbar->addStretch(1);
    column->addLayout(toolbar);
    // activated comes from a choice by the user, not from setCurrentIndex, so a refresh() that
    // updates the box doesn't pull the focus into the editor.
    connect(m_fontSize, &QComboBox::activated, this, backToEditor);
    // The colour button is left out here, because its click opens a dialog; pickColor() returns
    // the focus when that dialog finishes.
    for (auto* insertButton : {table, signature}) connect(insertButton, &QPushButton::clicked, this, backToEditor);

    m_editor->setAccessibleName(QStringLiteral("Template text"));
    m_editor->setFixedHeight(Metrics::editorHeight);
    m_editor->setStyleSheet(QStringLiteral("QTextEdit { border: 1px solid %1; border-radius: 6px; }")
                                .arg(Theme::css(theme.color(Theme::Role::Brand, 0.35))));
    column->addWidget(m_editor);

    // The logo and default rows wrap rather than widen the editor's column.
    auto* logoLine = new QWidget(this);
    auto* logoRow = new FlowLayout(logoLine);
    logoRow->setContentsMargins(0, 0, 0, 0);
    auto* addLogo = symbolButton(QStringLiteral("Add logo…"), QStringLiteral("photo"), theme, this);
    logoRow->addWidget(addLogo);
    m_assetName->setFont(captionFont(m_assetName->font()));
    logoRow->addWidget(m_assetName);
    m_removeLogo->setAccessibleName(m_removeLogo->text());
    logoRow->addWidget(m_removeLogo);
    // The space pushes the model tag and its button to the right while the row has width to spare.
    logoRow->addWidget(flexibleSpace(logoLine));
    auto* modelTag = new QWidget(logoLine);   // the symbol wraps with its text
    auto* modelRow = new QHBoxLayout(modelTag);
    modelRow->setContentsMargins(0, 0, 0, 0);
    modelRow->setSpacing(4);
    modelRow->addWidget(symbolLabel(QStringLiteral("sparkles"), purple, modelTag));
    auto modelFont = captionFont(m_model->font());
    modelFont.setWeight(QFont::DemiBold);
    m_model->setFont(modelFont);
    m_model->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(purple)));
    modelRow->addWidget(m_model);
    logoRow->addWidget(modelTag);
    auto* changeModel = new QPushButton(QStringLiteral("Change model"), this);
    changeModel->setAccessibleName(changeModel->text());
    logoRow->addWidget(changeModel);
    column->addWidget(logoLine);

    column->addWidget(new ReferenceTemplatesRow(state, host, this));

    auto* detailsHeader = new QHBoxLayout;
    detailsHeader->addWidget(heading(QStringLiteral("Brand details and fixed wording"), 12, this));
    detailsHeader->addStretch(1);
    auto* dictation = new VoiceDictationButton(this);
    detailsHeader->addWidget(dictation);
    column->addLayout(detailsHeader);
    m_details->setAccessibleName(QStringLiteral("Brand details and fixed wording"));
    m_details->setFixedHeight(Metrics::detailsHeight);
    m_details->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; }")
                                 .arg(theme.css(Theme::Role::Separator)));
    column->addWidget(m_details);

    // Line with the paperclip and the asset's file name; refresh() shows it, like the logo's name
    // and remove button, while an asset is set.
    auto* referenceRow = new QHBoxLayout(m_reference);
    referenceRow->setContentsMargins(0, 0, 0, 0);
    referenceRow->addWidget(symbolLabel(QStringLiteral("paperclip"), theme.color(Theme::Role::SecondaryText), m_reference));
    m_referenceName->setFont(captionFont(m_referenceName->font()));
    m_referenceName->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
    referenceRow->addWidget(m_referenceName);
    referenceRow->addStretch(1);
    column->addWidget(m_reference);

    auto* defaultLine = new QWidget(this);
    auto* defaultRow = new FlowLayout(defaultLine);
    defaultRow->setContentsMargins(0, 0, 0, 0);
    defaultRow->addWidget(symbolLabel(QStringLiteral("checkmark.seal.fill"), purple, this));
    m_default->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(purple)));
    defaultRow->addWidget(m_default);
    defaultRow->addWidget(flexibleSpace(defaultLine));
    auto* setDefault = new QPushButton(symbolIcon(QStringLiteral("checkmark.seal"), theme.color(Theme::Role::OnAccent),
                                                  Metrics::iconSize),
                                       QStringLiteral("Set as Default"), this);
    setDefault->setAccessibleName(setDefault->text());
    setDefault->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; "
                                             "padding: 5px 12px; }")
                                  .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent)));
    defaultRow->addWidget(setDefault);
    auto* saveTemplate = symbolButton(QStringLiteral("Save Template"), QStringLiteral("square.and.arrow.down"), theme, this);
    defaultRow->addWidget(saveTemplate);
    column->addWidget(defaultLine);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    auto* hint = note(QStringLiteral("Choose the output file and generate it beside the live preview."), this);
    auto hintFont = hint->font();
    hintFont.setPointSize(13);
    hintFont.setWeight(QFont::Medium);
    hint->setFont(hintFont);
    column->addWidget(hint);

    // Copied, since the handlers below keep it by value and run long after the constructor has
    // returned.
    const auto app = m_state.name();
    // activated rather than currentIndexChanged: refresh() sets the index itself, and that must
    // not count as choosing a template, which edits the values.
    connect(m_templatePicker, &QComboBox::activated, this, [this, app](int index) {
        const auto choice = m_templatePicker->itemText(index);
        m_state.edit([&](BuilderEditorValues& v) { templateLibrary::selectTemplate(v, app, m_state.defaults(), choice); });
    });
    // Takes one of the block builders as a function pointer. The variables are read inside the
    // edit, at the time of the click, so a block names the inputs that exist then and not those
    // from when the pane was built.
    const auto insert = [this](QString (*block)(const QStringList&)) {
        m_state.edit([&](BuilderEditorValues& v) { templateDesign::appendToTemplate(v, block(variableList(v))); });
    };
    connect(table, &QPushButton::clicked, this, [insert] { insert(&templateDesign::tableBlock); });
    connect(signature, &QPushButton::clicked, this, [insert] { insert(&templateDesign::signatureBlock); });
    // Only the state is changed here. The selected text gets its new size in refresh(), which
    // treats a size from this menu like one set elsewhere.
    connect(m_fontSize, &QComboBox::activated, this, [this](int index) {
        const auto size = m_fontSize->itemData(index).toDouble();
        m_state.edit([&](BuilderEditorValues& v) { v.templateFontSize = size; });
    });
    connect(m_colorWell, &QPushButton::clicked, this, &TemplateDesignPane::pickColor);
    // Text and RTF go into the state in a single edit. Apart, a listener could see a new text
    // beside an old rich copy, and appendToTemplate would drop a rich copy that doesn't match.
    connect(m_editor, &RichTemplateEditor::templateEdited, this,
            [this](const QString& text, const std::optional<QByteArray>& rtf) {
                m_state.edit([&](BuilderEditorValues& v) {
                    v.prompt = text;
                    v.templateRTFData = rtf;
                });
            });
    connect(addLogo, &QPushButton::clicked, this, &TemplateDesignPane::chooseAppAsset);
    connect(m_removeLogo, &QPushButton::clicked, this, [this, app] {
        m_state.edit([&](BuilderEditorValues& v) { brandLogo::removeAppAsset(v, app, m_state.defaults()); });
    });
    // Leads the user to the Action tab, where the model is chosen. The tab's name is also added to
    // the expanded sections, so the section is open on arrival.
    connect(changeModel, &QPushButton::clicked, this, [this] {
        m_state.edit([](BuilderEditorValues& v) {
            v.selectedSetupTab = QStringLiteral("Action");
            v.expandedBuilderSections.insert(v.selectedSetupTab);
        });
    });
    // The phrase goes into the state and not into the text box; refresh() then shows it there.
    connect(dictation, &VoiceDictationButton::transcript, this, [this](const QString& text) {
        m_state.edit([&](BuilderEditorValues& v) { templateDesign::appendDictatedDetails(v, text); });
    });
    connect(m_details, &QPlainTextEdit::textChanged, this, [this] {
        const auto text = m_details->toPlainText();
        // textChanged also fires when refresh() puts the state's text into the box. The texts are
        // equal then, and the test ends the loop between box and state.
        if (text != m_state.values().predefinedDetails)
            m_state.edit([&](BuilderEditorValues& v) { v.predefinedDetails = text; });
    });
    // Raises the flag and leaves the rest to refresh(), which opens the question; nothing becomes
    // the default before it is confirmed.
    connect(setDefault, &QPushButton::clicked, this,
            [this] { m_state.edit([](BuilderEditorValues& v) { v.showSetDefaultConfirm = true; }); });
    connect(saveTemplate, &QPushButton::clicked, this, [this, app] {
        // The suggested name and the flag are set in one edit, since openSaveAlert() fills its
        // field from the name as soon as the flag is seen.
        m_state.edit([&](BuilderEditorValues& v) {
            v.newTemplateName = templateLibrary::savePrefill(v, app);
            v.showSaveTemplateAlert = true;
        });
    });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &TemplateDesignPane::refresh);
    // Comes last because refresh() touches nearly all the widgets and fills in what the code above
    // left empty.
    refresh();
}

// Called with the colour picked in the dialog. It keeps the colour for the swatch and for the next
// dialog, colours the text through the controller, and records the style's colour as "Custom" in
// the state, which doesn't store the colour value in this step.
void TemplateDesignPane::setEditorColor(const QColor& color) {
    m_editorColor = color;
    m_colorWell->setIcon(swatch(color));
    m_richEditor->setColor(color);
    m_state.edit([](BuilderEditorValues& v) { v.templateFontColor = QStringLiteral("Custom"); });
}

// Writes the state into the widgets, then opens or closes the two dialogs. It runs after each
// change of the state, however small, so its steps compare first where rewriting would cost the
// user something: the picker's list, the chips, the font size and the dialogs.
void TemplateDesignPane::refresh() {
    const auto& v = m_state.values();
    const auto& app = m_state.name();
    const auto choices = templateLibrary::templateChoices(m_state.defaults(), app);
    // The picker's entries are compared with the choices and refilled only if they differ, for
    // example after a template was saved. An unchanged list keeps its items.
    QStringList listed;
    for (int i = 0; i < m_templatePicker->count(); ++i) listed << m_templatePicker->itemText(i);
    if (listed != choices) {
        m_templatePicker->clear();
        m_templatePicker->addItems(choices);
    }
    // A style that isn't among the choices gives index -1, which leaves the picker without a
    // selection instead of showing a wrong one.
    m_templatePicker->setCurrentIndex(choices.indexOf(v.templateStyle));
    m_inputs->setText(QStringLiteral("Configured inputs: %1 · %2 · live values (date, "
                                     "time, and sync) are available automatically.")
                          .arg(countText(v.selectedCollections.size(), QStringLiteral("source collection")),
                               countText(variableList(v).size(), QStringLiteral("variable"))));
    // Runs on each refresh, but showChips() returns at once while names and selection are
    // unchanged.
    showChips(templateLibrary::galleryChoices(choices), v.templateStyle);

    // A size set by any means also sizes the selection, as the menu does.
    m_fontSize->setCurrentIndex(m_fontSize->findData(v.templateFontSize));
    // Example: going from 12 to 14 points sizes the selection once; the next refresh finds 14 in
    // m_seenFontSize and leaves the text alone. The new size is noted even while the pane is
    // hidden, so it isn't applied late, to whatever is selected when the pane is shown again. It
    // is noted before the controller is called, so a refresh caused by that call doesn't apply it
    // twice.
    if (v.templateFontSize != m_seenFontSize) {
        m_seenFontSize = v.templateFontSize;
        if (isVisible()) m_richEditor->setFontSize(v.templateFontSize);
    }
    m_editor->setTemplate(v.prompt, v.templateRTFData);

    // An empty path gives an empty name; the widgets that would show it are hidden below in that
    // case.
    const auto assetName = QFileInfo(v.assetPath).fileName();
    const bool hasAsset = !v.assetPath.isEmpty();
    m_assetName->setFullText(assetName);
    m_assetName->setVisible(hasAsset);
    m_removeLogo->setVisible(hasAsset);
    // A file name may be written right to left; isolating it keeps its direction from reordering
    // the label around it.
    m_referenceName->setText(QStringLiteral("Reference: ") + isolatedText(assetName));
    m_reference->setVisible(hasAsset);
    m_model->setText(QStringLiteral("AI draft uses ") + isolatedText(selectedModel(v).name));
    showText(m_details, v.predefinedDetails);
    m_default->setText(templateLibrary::defaultTemplateLabel(m_state.defaults(), app));

    // Flag and dialog are compared as two truth values. Flag on and no dialog: open one. Flag off
    // and a dialog still there: reject it. If they agree, nothing happens, so typing a name, which
    // edits the state with each letter, doesn't open a second alert.
    if (v.showSaveTemplateAlert != bool(m_saveAlert)) {
        if (m_saveAlert) m_saveAlert->reject();
        else openSaveAlert();
    }
    // The same comparison for the default question; rejecting it here doesn't set a default, since
    // that hangs on a click of its confirm button.
    if (v.showSetDefaultConfirm != bool(m_defaultQuestion)) {
        if (m_defaultQuestion) m_defaultQuestion->reject();
        else openDefaultQuestion();
    }
}

// Rebuilds the strip from the names. The selection is part of the comparison because it decides a
// chip's icon, colour and checked state, so a new selection needs new chips even when the names
// are the same.
void TemplateDesignPane::showChips(const QStringList& chips, const QString& selected) {
    if (chips == m_shownChips && selected == m_shownChipStyle) return;
    m_shownChips = chips;
    m_shownChipStyle = selected;
    // Has to be read before the layout is cleared, while the old chips still hold their places.
    // The result is a position, which is used on the new chips at the end.
    const int focused = focusedItem(m_chipRow);   // a chip chosen by keyboard keeps it
    clearLayout(m_chipRow);   // later: the clicked chip may still be on the stack
    const auto theme = Theme::of(this);
    const auto purple = theme.named(AccentColor::purple);
    const auto app = m_state.name();
    for (const auto& name : chips) {
        const bool isSelected = name == selected;
        auto* chip = new QToolButton(m_chipRow->parentWidget());
        chip->setObjectName(QStringLiteral("templateChip"));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setText(escapeMnemonics(name));   // a saved template's name, shown as written
        chip->setAccessibleName(isolatedText(name));
        chip->setCheckable(true);
        chip->setChecked(isSelected);
        chip->setIcon(symbolIcon(isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.text"),
                                 isSelected ? purple : theme.color(Theme::Role::SecondaryText), 14));
        // The selected chip has the purple at an alpha of 46 out of 255, about 18 percent, so the
        // text on it stays readable.
        chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; "
                                           "padding: 4px 10px; }")
                                .arg(Theme::css(isSelected ? QColor(purple.red(), purple.green(), purple.blue(), 46)
                                                           : theme.color(Theme::Role::Separator))));
        // The name is captured by value, because the click comes after the loop and the list it
        // runs over are gone. The click goes the same way as the picker above, and the refresh
        // that follows updates both.
        connect(chip, &QToolButton::clicked, this, [this, app, name] {
            m_state.edit([&](BuilderEditorValues& v) { templateLibrary::selectTemplate(v, app, m_state.defaults(), name); });
        });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
    // Focus is restored only if a chip had it before; a rebuild caused by something else must not
    // take the keyboard away from the editor.
    if (focused >= 0) refocusItem(m_chipRow, focused, QStringLiteral("templateChip"), m_templatePicker);
}

// Asks for a file, copies it into the attachment folder and makes the copy the app's asset. For a
// template document a further step reads the text and offers it to the template. The steps are
// chained by callbacks with this pane as their context, and each step reads the state anew because
// the user may go on editing in between.
void TemplateDesignPane::chooseAppAsset() {
    DialogFileChooser dialogs(window());
    FileChooser& chooser = m_host.fileChooser ? *m_host.fileChooser : dialogs;
    const auto path = chooser.openFile(QStringLiteral("Add logo"), QString(), brandLogo::chooserFilter());
    // An empty path means the dialog was cancelled; the present asset stays.
    if (path.isEmpty()) return;
    // A large file must not stall the window: it is copied, and a document's
    // text read, off the window's thread; each lands once done.
    builderAttachments::copyLater({brandLogo::assetCopy(m_host.attachmentDirectory, path)}, this,
                                  [this, path](const QList<Result<QString>>& copies) {
        // Stays false unless takeAppAsset reports success. The flag is captured by reference and
        // read right after the edit, so this relies on edit() running its function before it
        // returns.
        bool added = false;
        m_state.edit([&](BuilderEditorValues& v) {
            // One copy was requested, so the first result is the one that belongs to this file; it
            // may also hold an error, which takeAppAsset receives as it is.
            added = brandLogo::takeAppAsset(v, m_state.name(), m_state.defaults(), copies.first());
        });
        // The kind of document is judged by the file the user chose, while the text is read from
        // the copy, whose path the state now holds.
        if (!added || !brandLogo::isTemplateDocument(path)) return;
        // Kept by value as the mark of this request: if the user picks another logo or removes
        // this one while the text is read, the paths differ and the late text is dropped.
        const auto copy = m_state.values().assetPath;
        whenFinished(QtConcurrent::run(&documentText, copy), this, [this, copy](const QString& text) {
            if (m_state.values().assetPath != copy) return;   // a newer asset came meanwhile
            m_state.edit([&](BuilderEditorValues& v) { brandLogo::seedTemplateText(v, text); });
        });
    });
}

// Opens the colour dialog without blocking the window, and not a second time while one is open.
// Nothing here resets m_colorDialog: the dialog deletes itself on closing, and the test relies on
// the pointer turning null then.
void TemplateDesignPane::pickColor() {
    if (m_colorDialog) return;
    m_colorDialog = new QColorDialog(m_editorColor, this);   // no opacity control: alpha stays off
    m_colorDialog->setWindowTitle(QStringLiteral("Font colour"));
    m_colorDialog->setAttribute(Qt::WA_DeleteOnClose);
    // colorSelected comes when the user confirms a colour, so cancelling leaves text, swatch and
    // state as they were.
    connect(m_colorDialog, &QColorDialog::colorSelected, this, &TemplateDesignPane::setEditorColor);
    // finished comes for a confirmed and for a cancelled dialog, so the keyboard returns to the
    // editor in both cases. The editor is the context object, which drops the connection if it is
    // destroyed first.
    connect(m_colorDialog, &QDialog::finished, m_editor, [this] { m_editor->setFocus(Qt::OtherFocusReason); });
    m_colorDialog->open();
}

// Called by refresh() when the flag is on and no alert exists. The alert doesn't block; its
// outcome arrives through the signals connected below, and it deletes itself on closing.
void TemplateDesignPane::openSaveAlert() {
    auto* alert = new QDialog(this);
    // Stored before the dialog is shown or anything edits the state, so a refresh in between finds
    // the alert and doesn't open another.
    m_saveAlert = alert;
    alert->setWindowTitle(QStringLiteral("Save as new template"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(alert);
    auto* message = new QLabel(saveAlertMessage, alert);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* field = new QLineEdit(m_state.values().newTemplateName, alert);
    field->setPlaceholderText(QStringLiteral("Template name"));
    field->setAccessibleName(QStringLiteral("Template name"));
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(alert);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole)->setDefault(true);
    column->addWidget(buttons);
    // Each keystroke goes into the state, because saveReusableTemplate gets the values and no text
    // from this field. textEdited reports typing, not text set by code.
    connect(field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.edit([&](BuilderEditorValues& v) { v.newTemplateName = text; }); });
    connect(buttons, &QDialogButtonBox::accepted, alert, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
    // Saves when the alert is accepted, whether by the Save button or by Return, which triggers it
    // as the default button.
    connect(alert, &QDialog::accepted, this, [this] {
        // The mark is taken before the edit, since the save writes to the defaults within it; a
        // mark taken afterwards would already include that write, and the status could no longer
        // wait for it.
        const quint64 before = m_state.defaults().writeMark();
        bool saved = false;
        m_state.edit([&](BuilderEditorValues& v) {
            saved = templateLibrary::saveReusableTemplate(v, m_state.name(), m_state.defaults());
        });
        // The status names the style found in the state after the save and is set only if the
        // template was saved.
        if (saved) m_state.setStatusOnceWritten(before, templateLibrary::savedStatus(m_state.values().templateStyle));
    });
    // Forget the alert before the flag falls, so refresh() does not close it twice.
    connect(alert, &QDialog::finished, this, [this] {
        m_saveAlert.clear();
        m_state.edit([](BuilderEditorValues& v) { v.showSaveTemplateAlert = false; });
    });
    alert->open();
}

// Like the save alert, but with a message box: refresh() opens it, and an answer, Escape or a
// lowered flag ends it.
void TemplateDesignPane::openDefaultQuestion() {
    // Created without standard buttons, because both buttons are added by hand with their own
    // labels.
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Set as default template?"),
                                     defaultQuestionMessage, QMessageBox::NoButton, this);
    m_defaultQuestion = question;
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    auto* confirm = question->addButton(QStringLiteral("Set as Default"), QMessageBox::AcceptRole);
    // Buttons added by hand have no standard code to test, so the clicked button is compared with
    // the kept pointer. Closing the box in any other way leaves the default as it is.
    connect(question, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
        if (clicked == confirm) m_state.setAsDefault();
    });
    connect(question, &QMessageBox::finished, this, [this] {
        // The pointer is cleared before the flag is lowered, as in the save alert: the edit brings
        // a refresh(), which then finds flag and pointer both off. The other way round it would
        // reject a box that is already finishing.
        m_defaultQuestion.clear();
        m_state.edit([](BuilderEditorValues& v) { v.showSetDefaultConfirm = false; });
    });
    question->open();
}

}  // namespace nubo
