/*
 * Builds the dialog in which the user edits a prompt, picks image or video and starts generating
 * an app's cover. The work itself is done by a function passed to the constructor, which reports
 * back through a completion callback. The chosen format, the busy flag, the last error and the
 * prompt text make up the sheet's state; whatever changes one of them then has refresh() bring the
 * widgets into line. Success closes the sheet, while a failure leaves it open with the error shown
 * and the prompt intact for another try.
 */
#include "builder/views/AppCoverGeneratorSheet.h"

#include "core/BuiltInCollections.h"
#include "ui/IsolatedText.h"
#include "ui/ManyLineBoxes.h"
#include "ui/MonospaceFont.h"
#include "ui/SegmentedControl.h"
#include "ui/SheetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int width = 610;
    static constexpr int inset = 22;
    static constexpr int spacing = 14;
    static constexpr int promptHeight = 170;
    static constexpr int promptInset = 9;   // the text's distance from the prompt's border, inside its text area
    static constexpr int promptRadius = 10;
    static constexpr int titlePoints = 17;   // the title-2 text style
    static constexpr int titleSymbolPixels = 24;
    static constexpr double captionScale = 0.85;
};

// These strings are the button labels, the values of m_format and the format passed to the
// generate function, so rewording a label also changes what that function receives.
const QString imageFormat = QStringLiteral("Image");
const QString videoFormat = QStringLiteral("Video");

// Shrinks the label's own font, so a 12-point interface font gives 10.2 points, and wraps by
// default; callers that need a single line turn wrapping off.
QLabel* caption(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * Look::captionScale);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(color)));
    return label;
}

}  // namespace

// Creates the widgets from top to bottom, connects them and calls refresh() last, because
// refresh() writes to widgets from nearly every part of the layout. Labels created with empty text
// get their words there.
AppCoverGeneratorSheet::AppCoverGeneratorSheet(const QString& appName, const QString& description,
                                               const QString& provider, const QString& apiKey,
                                               const QString& imageModelID, const QString& videoModelID,
                                               Generate generate, QWidget* parent)
    : QDialog(parent), m_appName(appName), m_description(description), m_provider(provider), m_apiKey(apiKey),
      m_imageModelID(imageModelID), m_videoModelID(videoModelID), m_generate(std::move(generate)) {
    setWindowTitle(QStringLiteral("Generate app cover"));
    setFixedWidth(Look::width);
    const Theme theme = Theme::of(this);
    const QColor purple = theme.named(AccentColor::purple);
    const QColor secondary = theme.color(Theme::Role::SecondaryText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Look::inset, Look::inset, Look::inset, Look::inset);
    column->setSpacing(Look::spacing);

    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolIcon(QStringLiteral("sparkles.rectangle.stack.fill"), purple, Look::titleSymbolPixels)
                          .pixmap(Look::titleSymbolPixels, Look::titleSymbolPixels));
    header->addWidget(symbol, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(titleText(QStringLiteral("Generate app cover"), this, Look::titlePoints));
    titles->addWidget(secondaryText(QStringLiteral("Cover for ") + isolatedText(appName) + QStringLiteral(" · uses your selected API profile"),
                                    this));
    header->addLayout(titles, 1);
    // Closing never waits for a running generation: it finishes and saves on its own.
    auto* close = new QToolButton(this);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondary, Look::titleSymbolPixels));
    close->setIconSize(QSize(Look::titleSymbolPixels, Look::titleSymbolPixels));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* mediaType = new QWidget(this);
    mediaType->setAccessibleName(QStringLiteral("Media type"));
    auto* segments = new QHBoxLayout(mediaType);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one segment unchecks the other, so
    // setFormat() only has to check the one it wants.
    auto* group = new QButtonGroup(mediaType);
    m_image = new QPushButton(imageFormat, mediaType);
    m_video = new QPushButton(videoFormat, mediaType);
    for (QPushButton* segment : {m_image, m_video}) {
        segment->setCheckable(true);
        group->addButton(segment);
        segments->addWidget(segment, 1);
    }
    m_image->setChecked(true);
    styleSegments({m_image, m_video});
    column->addWidget(mediaType);

    m_explanation = secondaryText(QString(), this);
    column->addWidget(m_explanation);

    m_prompt = new QPlainTextEdit(this);
    m_prompt->setAccessibleName(QStringLiteral("Prompt"));
    m_prompt->setFixedHeight(Look::promptHeight);
    m_prompt->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: %2px; }")
                                .arg(theme.css(Theme::Role::Separator))
                                .arg(Look::promptRadius));
    setTextInset(m_prompt, Look::promptInset);
    m_prompt->setFocus();   // the keyboard starts here, not on the close button before it
    column->addWidget(m_prompt);

    auto* modelRow = new QHBoxLayout;
    auto* model = caption(QStringLiteral("Model"), theme.color(Theme::Role::Text), this);
    // Starts from the caption's own font so that the bold word keeps the reduced size.
    QFont semibold = model->font();
    semibold.setWeight(QFont::DemiBold);
    model->setFont(semibold);
    modelRow->addWidget(model);
    m_modelID = caption(QString(), secondary, this);
    m_modelID->setObjectName(QStringLiteral("modelID"));
    m_modelID->setWordWrap(false);
    QFont mono = monospaceFont();
    // Takes the caption's size, so the model ID matches the word beside it despite the different
    // typeface.
    mono.setPointSizeF(m_modelID->font().pointSizeF());
    m_modelID->setFont(mono);
    modelRow->addWidget(m_modelID);
    modelRow->addStretch(1);
    const QColor orange = theme.color(Theme::Role::WarningText);
    auto* key = new QLabel(this);
    key->setPixmap(symbolIcon(QStringLiteral("key.fill"), orange, 12).pixmap(12, 12));
    m_keyNeeded = caption(QStringLiteral("API key needed"), orange, this);
    m_keyNeeded->setWordWrap(false);
    modelRow->addWidget(key);
    modelRow->addWidget(m_keyNeeded);
    // The symbol and its note are shown or hidden here once, from the key passed in; refresh()
    // does not touch them.
    key->setVisible(apiKey.isEmpty());
    m_keyNeeded->setVisible(apiKey.isEmpty());
    column->addLayout(modelRow);

    m_videoWarning = caption(QStringLiteral("Video covers need a Google Gemini profile. Change the selected profile "
                                            "in API configuration first."),
                             orange, this);
    column->addWidget(m_videoWarning);
    column->addWidget(caption(QStringLiteral("AI provider charges may apply. Review the prompt before generating."),
                              secondary, this));
    m_errorLine = caption(QString(), theme.color(Theme::Role::Danger), this);
    m_errorLine->setObjectName(QStringLiteral("error"));
    column->addWidget(m_errorLine);

    auto* buttons = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    // An empty range makes the bar a moving busy indicator, which suits a task that reports only
    // its end.
    m_progress->setRange(0, 0);
    m_progress->setFixedWidth(60);
    m_progress->setTextVisible(false);
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_generateButton = new QPushButton(this);
    m_generateButton->setIcon(symbolIcon(QStringLiteral("sparkles"), theme.color(Theme::Role::OnAccent)));
    // Return inside the prompt still starts a new line, because the text edit handles that key
    // itself.
    m_generateButton->setDefault(true);
    // The colours apply only while the button is enabled, so a disabled one does not look ready to
    // press.
    m_generateButton->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; }")
                                        .arg(theme.css(Theme::Role::AccentFill), theme.css(Theme::Role::OnAccent)));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_generateButton);
    column->addLayout(buttons);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_generateButton, &QPushButton::clicked, this, &AppCoverGeneratorSheet::generate);
    // Listens to clicked, not toggled: setFormat() checks the button from code, which emits
    // toggled but not clicked, so it cannot call itself again through this connection.
    connect(m_image, &QPushButton::clicked, this, [this] { setFormat(imageFormat); });
    connect(m_video, &QPushButton::clicked, this, [this] { setFormat(videoFormat); });
    // Runs on each edit so that the generate button follows whether the prompt has any text.
    // refresh() never writes to the prompt, so this does not loop.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, &AppCoverGeneratorSheet::refresh);
    refresh();
}

// Replaces the words only. Whether they are visible was settled in the constructor, so with a key
// present the note stays hidden.
void AppCoverGeneratorSheet::setKeyNote(const QString& text) {
    m_keyNeeded->setText(text);
    m_keyNeeded->setWordWrap(true);   // a sentence rather than two words
}

QString AppCoverGeneratorSheet::defaultPrompt(const QString& appName, const QString& description) {
    const QString trimmed = description.trimmed();
    // A description of nothing but spaces counts as missing and gets the general purpose; "
    // Tracks bills " becomes "App purpose: Tracks bills".
    const QString purpose = trimmed.isEmpty() ? QStringLiteral("A helpful personal productivity app") : trimmed;
    return QStringLiteral("Create polished, visually striking 16:9 cover media for the Nubo app \"") + appName
        + QStringLiteral("\". App purpose: ") + purpose
        + QStringLiteral(". Make the subject and visual style immediately communicate the app’s purpose. Use crisp, "
                         "high-contrast composition and leave safe space around the edges. Avoid text, lettering, "
                         "watermarks, and logos.");
}

// Looks for either word anywhere in the provider's name, in any letter case: "My Gemini profile"
// passes, an empty name does not.
bool AppCoverGeneratorSheet::videoSupported(const QString& provider) {
    const QString lower = provider.toLower();
    return lower.contains(QStringLiteral("google")) || lower.contains(QStringLiteral("gemini"));
}

void AppCoverGeneratorSheet::setFormat(const QString& format) {
    // Any value other than the video format falls back to image. Video is accepted even for a
    // provider that cannot make it: the warning then appears and canGenerate() keeps the button
    // disabled.
    m_format = format == videoFormat ? videoFormat : imageFormat;
    (m_format == videoFormat ? m_video : m_image)->setChecked(true);
    refresh();
}

QString AppCoverGeneratorSheet::prompt() const { return m_prompt->toPlainText(); }

// Both the button's enabled state and generate() itself rely on this test. A prompt of only
// whitespace counts as empty here, although generate() passes on the text untrimmed.
bool AppCoverGeneratorSheet::canGenerate() const {
    return !m_busy && !prompt().trimmed().isEmpty() && !m_apiKey.isEmpty()
        && (m_format != videoFormat || videoSupported(m_provider));
}

void AppCoverGeneratorSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fills in the default only when the prompt is completely empty, so text set or edited earlier
    // survives the sheet being shown again. Setting it fires textChanged, and the resulting
    // refresh() updates the generate button.
    if (prompt().isEmpty()) m_prompt->setPlainText(defaultPrompt(m_appName, m_description));
}

void AppCoverGeneratorSheet::generate() {
    if (!canGenerate() || !m_generate) return;
    // Set before the call below, so that a completion arriving at once, before m_generate returns,
    // still ends with the flag cleared. While it is set, canGenerate() refuses a second start.
    m_busy = true;
    // Removes the message of an earlier failed attempt while the new one runs.
    m_error.clear();
    refresh();
    // The generation may finish after the sheet has gone; the guard keeps the
    // completion from reaching a sheet that no longer exists.
    m_generate(prompt(), m_format, this, [sheet = QPointer<AppCoverGeneratorSheet>(this)](Result<QUrl> result) {
        if (!sheet) return;
        if (result) {
            sheet->accept();
        } else {
            sheet->m_error = result.error();
        }
        // Cleared after success and failure alike; otherwise the Cancel and generate buttons would
        // stay disabled.
        sheet->m_busy = false;
        sheet->refresh();
    });
}

// Derives what the widgets show from the current state and changes none of that state, so it can
// be called at any time after construction and any number of times.
void AppCoverGeneratorSheet::refresh() {
    const bool video = m_format == videoFormat;
    m_explanation->setText(video ? QStringLiteral("Create a 16:9 cover video from the app name and description. "
                                                  "Video generation can take several minutes.")
                                 : QStringLiteral("Create a 16:9 cover image from the app name and description."));
    m_modelID->setText(video ? m_videoModelID : m_imageModelID);
    // Depends on format and provider only, so it appears as soon as Video is picked, whatever the
    // prompt or key.
    m_videoWarning->setVisible(video && !videoSupported(m_provider));
    m_errorLine->setText(m_error);
    // Hidden when there is no error, so the layout keeps no empty row for it.
    m_errorLine->setVisible(!m_error.isEmpty());
    m_progress->setVisible(m_busy);
    // Only Cancel is disabled during a run; the close button in the header keeps working.
    m_cancel->setEnabled(!m_busy);
    m_generateButton->setText(m_busy ? QStringLiteral("Generating…") : QStringLiteral("Generate cover"));
    m_generateButton->setEnabled(canGenerate());
}

}  // namespace nubo
