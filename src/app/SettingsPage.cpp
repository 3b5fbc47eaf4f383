/*
 * Builds the settings column box by box and keeps its theme picker and text colours in step with
 * the application. The theme choice lives in Defaults: a click writes it there, and
 * showStoredTheme reads it back into the segments, as it also does when the key changes elsewhere.
 * Colours are applied apart from the building, by restyle, which runs once at the end of the
 * constructor and again when the palette turns from light to dark or back. Account and backup
 * buttons pass their clicks straight on to the store or to the given callbacks.
 */
#include "app/SettingsPage.h"

#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "ui/FocusInSight.h"
#include "ui/Mnemonics.h"
#include "ui/MonospaceFont.h"
#include "ui/SegmentedControl.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

using Role = Theme::Role;

struct Look {
    static constexpr int spacing = 18;
    static constexpr int maxWidth = 680;
    static constexpr int titlePixels = 22;
    static constexpr int headlinePixels = 14;
    static constexpr int captionPixels = 11;
    static constexpr int boxInset = 8;
};

// The segments of the "Theme" picker and the values they store.
struct ThemeSegment {
    const char* label;
    const char* stored;
};
// Label and stored value differ for the last segment: "Follow system" is kept as "System". Code
// that compares with the setting must therefore use the stored value, not the button's text.
constexpr ThemeSegment themeSegments[] = {{"Light", "Light"}, {"Dark", "Dark"}, {"Follow system", "System"}};

QPushButton* borderedButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    return button;
}

// Word wrap makes the label's height depend on its width, which is why the constructor takes care
// how the column's width is limited.
QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(Look::headlinePixels));
    return label;
}

// A group box title treats "&" as a shortcut mark, so "Google backup & Contacts" would lose its
// sign without the escaping. The object name keeps the plain title, so look-ups use the unescaped
// text.
QGroupBox* box(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(escapeMnemonics(title), parent);
    group->setObjectName(title);
    return group;
}

// Installs the layout on the box itself. A widget holds one layout, so call this once for a box
// and add further rows to the column it returns.
QVBoxLayout* insetColumn(QWidget* box, int spacing) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Look::boxInset, Look::boxInset, Look::boxInset, Look::boxInset);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

// The boxes are built from top to bottom, and showStoredTheme and restyle come last because they
// use the picker's button group and the two note labels without checking for null.
SettingsPage::SettingsPage(WexaAccountStore& account, Defaults& defaults, Actions actions, QWidget* parent)
    : QWidget(parent), m_defaults(defaults) {
    // The column keeps its width limit inside a full-width row: a layout asks a
    // page's height for the width it offers, not for the page's narrower maximum,
    // and wrapped texts would then get too little height.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    page->setMaximumWidth(Look::maxWidth);
    row->addWidget(page, 1);
    // Takes the width the page may not use, so the column stays at the leading edge: a 900-pixel
    // row leaves 220 pixels beside the 680-pixel page.
    row->addStretch(0);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Look::spacing);

    auto* title = new QLabel(QStringLiteral("Personalize Nubo"), this);
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold;").arg(Look::titlePixels));
    column->addWidget(title);
    auto* line = wrapped(QStringLiteral("Choose a clear popup theme and manage your local data."), this);
    // Labels gathered in m_secondary get the secondary text colour from restyle. A new grey line
    // must be added here too, or it keeps the default colour.
    m_secondary << line;
    column->addWidget(line);

    auto* accountBox = box(QStringLiteral("Local account"), this);
    auto* accountRow = new QHBoxLayout(accountBox);
    auto* symbol = new QLabel(symbolGlyph(QStringLiteral("person.crop.circle.fill")), accountBox);
    symbol->setFont(symbolFont(18));
    accountRow->addWidget(symbol);
    auto* username = new QLabel(account.currentUsername(), accountBox);
    username->setObjectName(QStringLiteral("settingsUsername"));
    // The label is the receiver, so the connection ends with it when the page is rebuilt while the
    // account store lives on.
    connect(&account, &WexaAccountStore::currentUsernameChanged, username, &QLabel::setText);
    accountRow->addWidget(username);
    accountRow->addStretch(1);
    auto* signOut = borderedButton(QStringLiteral("Sign out"), accountBox);
    // The page's first control: one Space on arrival must not sign out.
    keepKeyboardFromLanding(signOut);
    connect(signOut, &QPushButton::clicked, &account, &WexaAccountStore::signOut);
    accountRow->addWidget(signOut);
    column->addWidget(accountBox);

    auto* backupBox = box(QStringLiteral("Back up this account"), this);
    auto* backupRow = new QHBoxLayout(backupBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* what = wrapped(QStringLiteral("Save or restore shortcuts and attached media."), backupBox);
    auto* caption =
        wrapped(QStringLiteral("Backup files stay on this computer unless you move them elsewhere."), backupBox);
    m_secondary << caption;
    // The sentences wrap so that the buttons always stay in the window.
    texts->addWidget(what);
    texts->addWidget(caption);
    backupRow->addLayout(texts, 1);
    auto* exportButton = borderedButton(QStringLiteral("Export backup\u2026"), backupBox);
    auto* importButton = borderedButton(QStringLiteral("Import backup\u2026"), backupBox);
    // The callback is copied into the lambda because the actions parameter is gone once the
    // constructor returns. It may be empty, and calling an empty std::function throws, hence the
    // test before the call.
    connect(exportButton, &QPushButton::clicked, this, [exportBackup = actions.exportProfileBackup] {
        if (exportBackup) exportBackup();
    });
    connect(importButton, &QPushButton::clicked, this, [importBackup = actions.importProfileBackup] {
        if (importBackup) importBackup();
    });
    backupRow->addWidget(exportButton);
    backupRow->addWidget(importButton);
    column->addWidget(backupBox);

    auto* appearance = box(QStringLiteral("Appearance"), this);
    // Sets m_themes as a side effect, so it has to run before showStoredTheme is called or
    // connected below.
    insetColumn(appearance, 0)->addWidget(themePicker(appearance));
    column->addWidget(appearance);

    // The system offers no Google backup or contact import: the box only informs.
    auto* google = box(QStringLiteral("Google backup & Contacts"), this);
    auto* googleColumn = insetColumn(google, 8);
    auto* googleTitle = new QHBoxLayout;
    auto* googleSymbol = new QLabel(symbolGlyph(QStringLiteral("person.crop.circle.badge.check")), google);
    googleSymbol->setFont(symbolFont(Look::headlinePixels + 2));
    googleTitle->addWidget(googleSymbol);
    googleTitle->addWidget(headline(QStringLiteral("Google connection setup"), google), 1);
    googleColumn->addLayout(googleTitle);
    auto* googleNeeds = wrapped(QStringLiteral("Google sign-in requires Nubo\u2019s Google OAuth client ID, with Drive "
                                               "and People APIs enabled. Add the app\u2019s client ID before backup "
                                               "or Contacts can connect."),
                                google);
    m_secondary << googleNeeds;
    googleColumn->addWidget(googleNeeds);
    // Left out of m_secondary because restyle gives this note a smaller size and the warning
    // colour. The OpenAI note is handled the same way with the success colour.
    m_googleNote = wrapped(QStringLiteral("Google backup and contact import are not connected in this build."), google);
    googleColumn->addWidget(m_googleNote);
    column->addWidget(google);

    auto* openAI = box(QStringLiteral("OpenAI tools"), this);
    auto* openAIColumn = insetColumn(openAI, 6);
    openAIColumn->addWidget(headline(QStringLiteral("Image generation setup"), openAI));
    auto* openAINeeds = wrapped(QStringLiteral("Nubo Studio and AI Collection Builder use your OpenAI API key. It is "
                                               "stored in the system keyring; choose the model in AI Collection "
                                               "Builder."),
                                openAI);
    m_secondary << openAINeeds;
    openAIColumn->addWidget(openAINeeds);
    m_openAINote = wrapped(
        QStringLiteral("Use Nubo Studio for images and AppBuilder for collections and reusable utility apps."), openAI);
    openAIColumn->addWidget(m_openAINote);
    column->addWidget(openAI);

    auto* live = box(QStringLiteral("Useful live values"), this);
    auto* tokens = wrapped(liveValues, live);
    tokens->setObjectName(QStringLiteral("liveValues"));
    QFont mono = monospaceFont();
    mono.setPixelSize(Look::captionPixels + 1);
    tokens->setFont(mono);
    // Selectable so that a token can be copied, never edited.
    tokens->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    insetColumn(live, 0)->addWidget(tokens);
    column->addWidget(live);

    // The privacy actions are moved out, which works because this is the last use of the parameter
    // and the backup callbacks were copied before.
    column->addWidget(new PrivacySection(std::move(actions.privacy), this));
    column->addStretch(1);

    // The signal names the key that changed, and other settings pass through it as well, so only
    // the theme's key refreshes the picker.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == Theme::setting.key) showStoredTheme();
    });
    showStoredTheme();
    restyle();
}

// Returns the labelled row of segments and leaves their group in m_themes. The checked state is
// not set here: showStoredTheme does that once the page is complete.
QWidget* SettingsPage::themePicker(QWidget* parent) {
    auto* picker = new QWidget(parent);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("Theme"), picker);
    row->addWidget(label);
    row->addSpacing(12);
    // Not exclusive: a stored value that none of the segments stands for selects none.
    m_themes = new QButtonGroup(picker);
    m_themes->setExclusive(false);
    for (const ThemeSegment& segment : themeSegments) {
        auto* button = new QPushButton(QString::fromUtf8(segment.label), picker);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("themeSegment"));
        button->setAccessibleName(button->text());
        // Carries the value to store on the button itself, so the click handler and
        // showStoredTheme need no table look-up.
        button->setProperty("stored", QString::fromUtf8(segment.stored));
        m_themes->addButton(button);
        row->addWidget(button);
    }
    styleSegments(m_themes->buttons());
    row->addStretch(1);
    // buttonClicked follows a click but not setChecked, so showStoredTheme can set the segments
    // from within this handler without writing the setting again.
    connect(m_themes, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        Theme::setting.write(m_defaults, button->property("stored").toString());
        showStoredTheme();   // a click on the chosen segment must not clear it
    });
    return picker;
}

void SettingsPage::showStoredTheme() {
    const QString stored = Theme::setting.read(m_defaults);
    // Each segment is set on its own, since the group does not clear the others. With "Dark"
    // stored, the second one is checked and the first and third are cleared.
    for (QAbstractButton* button : m_themes->buttons()) button->setChecked(button->property("stored") == stored);
}

void SettingsPage::restyle() {
    const Theme theme = Theme::of(this);
    // Remembers which side the colours were made for, so that changeEvent can tell a real switch
    // from other palette changes.
    m_styledDark = theme.isDark();
    for (QLabel* label : std::as_const(m_secondary))
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.css(Role::SecondaryText)));
    m_googleNote->setStyleSheet(
        QStringLiteral("font-size: %1px; color: %2;").arg(Look::captionPixels).arg(theme.css(Role::WarningText)));
    m_openAINote->setStyleSheet(
        QStringLiteral("font-size: %1px; color: %2;").arg(Look::captionPixels).arg(theme.css(Role::SuccessText)));
}

void SettingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Palette changes also arrive when light and dark stay as they were. Comparing with
    // m_styledDark spares the labels new style sheets in that case.
    if (event->type() == QEvent::PaletteChange && Theme::of(this).isDark() != m_styledDark) restyle();
}

}  // namespace nubo
