/*
 * Builds the output card once and from then on redraws it from the editor state. The widgets'
 * handlers write into the state or call the host and leave the drawing to refresh(), which the
 * state's change signal triggers and which also runs once at the end of construction. Because
 * refresh() runs so often, its costly parts are kept behind remembered inputs: the scan for
 * destination collections, the generate check with its key lookup, and the style sheet and icon
 * updates. A background key lookup reports through refresh() too, so button and hint are settled
 * in one place.
 */
#include "builder/output/panels/OutputActionPanel.h"

#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/CollectionMultiSelectDropdown.h"
#include "builder/output/ModelSelection.h"
#include "builder/output/panels/OutputActionRules.h"
#include "core/KeyStore.h"
#include "ui/SymbolIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

// m_imageModel is created inside m_imageRow, so the row must be declared before it in the class:
// members are initialised in declaration order. Hiding the row then hides the picker and its note
// together.
OutputActionPanel::OutputActionPanel(AIUtilityBuilderState& state, const BuilderEditorHost& host,
                                     std::function<void()> generate, QWidget* parent)
    : OutputPanelCard(parent), m_state(state), m_host(host), m_generate(std::move(generate)),
      m_format(new QComboBox(this)), m_imageRow(new QWidget(this)), m_imageModel(new QComboBox(m_imageRow)),
      m_destinations(new CollectionMultiSelectDropdown(this)),
      m_generateButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("outputActionPanel"));
    setAccessibleName(QStringLiteral("Output file"));
    const auto theme = Theme::of(this);

    auto* header = panelHeader(QStringLiteral("arrow.down.doc.fill"), QStringLiteral("Output file"), this);
    m_badge = panelLabel(QString(), PanelText::Caption, this, QFont::DemiBold);
    m_badge->setAccessibleName(QStringLiteral("File kind"));
    header->addWidget(m_badge);
    body()->addLayout(header);

    m_format->setAccessibleName(QStringLiteral("Output format"));
    // The entries' texts are the format values themselves; the handler below puts the chosen text
    // into the state unchanged.
    m_format->addItems(outputAction::formats());
    body()->addWidget(m_format);

    auto* imageColumn = new QVBoxLayout(m_imageRow);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->setSpacing(4);
    m_imageModel->setAccessibleName(QStringLiteral("Image model"));
    imageColumn->addWidget(m_imageModel);
    auto* imageNote = panelLabel(QStringLiteral("Uses this image provider\u2019s saved API key. Your action alone can "
                                                "create the first image; configured inputs refine it."),
                                 PanelText::Caption2, m_imageRow);
    imageNote->setWordWrap(true);
    imageColumn->addWidget(imageNote);
    body()->addWidget(m_imageRow);

    m_destinations->setAccessibleName(QStringLiteral("Destination collections"));
    body()->addWidget(m_destinations);

    m_generateButton->setObjectName(QStringLiteral("generateOutput"));
    m_generateButton->setCursor(Qt::PointingHandCursor);
    m_generateButton->setMinimumHeight(34);
    m_generateButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 6px 12px; font-weight: 600; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent), theme.css(Theme::Role::Brand, 0.35),
                 theme.css(Theme::Role::OnAccent, 0.85)));
    body()->addWidget(m_generateButton);

    // No name of its own: the words it shows are what a screen reader reads.
    m_hint = panelLabel(QString(), PanelText::Caption2, this);
    m_hint->setObjectName(QStringLiteral("generateHint"));
    m_hint->setWordWrap(true);
    body()->addWidget(m_hint);

    // activated comes only from a choice by the user. With currentIndexChanged, the
    // setCurrentIndex() calls of refresh() would write back into the state they were read from.
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        const auto format = m_format->itemText(index);
        m_state.edit([&](BuilderEditorValues& v) { v.outputFormat = format; });
    });
    // The entry's data holds the profile id; its text is only for show.
    connect(m_imageModel, &QComboBox::activated, this,
            [this](int index) { outputAction::chooseImageProfile(m_state, m_imageModel->itemData(index).toString()); });
    connect(m_destinations, &CollectionMultiSelectDropdown::selectionChanged, this, [this](const QSet<QString>& chosen) {
        m_state.edit([&](BuilderEditorValues& v) { v.selectedOutputCollections = chosen; });
    });
    connect(m_destinations, &CollectionMultiSelectDropdown::createRequested, this,
            [this](const QString& name) { outputAction::createDestination(m_state, m_host, name); });
    // This callback and the generate function below may be empty, and calling an empty
    // std::function throws.
    connect(m_destinations, &CollectionMultiSelectDropdown::openBuilderRequested, this, [this] {
        if (m_host.onOpenCollectionBuilder) m_host.onOpenCollectionBuilder();
    });
    connect(m_generateButton, &QPushButton::clicked, this, [this] {
        if (m_generate) m_generate();
    });
    connect(&m_state, &AIUtilityBuilderState::changed, this, &OutputActionPanel::refresh);
    refresh();
}

// Reads the label, so it gives what is shown and not a fresh result from the state.
QString OutputActionPanel::badge() const { return m_badge->text(); }

void OutputActionPanel::refresh() {
    const auto& v = m_state.values();
    const auto theme = Theme::of(this);
    if (const QString badge = outputAction::fileKindBadge(v.outputFormat); badge != m_badge->text()) {
        m_badge->setText(badge);
        m_badge->setAccessibleDescription(badge);   // its name says what it is, this what it shows
    }
    // A stored format of elsewhere marks no entry.
    m_format->setCurrentIndex(m_format->findText(v.outputFormat, Qt::MatchExactly | Qt::MatchCaseSensitive));

    const bool image = v.outputFormat == u"Image";
    m_imageRow->setVisible(image);
    if (image) {
        const auto profiles = imageModelProfiles(v.modelProfiles);
        // Compares the ids in the picker with those of the profiles, order included, and refills
        // it only on a difference. clear() drops the current entry, so the index is set after this
        // step in either case.
        QStringList ids, shown;
        for (const auto& p : profiles) ids << p.id;
        for (int i = 0; i < m_imageModel->count(); ++i) shown << m_imageModel->itemData(i).toString();
        if (ids != shown) {
            m_imageModel->clear();
            for (const auto& p : profiles) m_imageModel->addItem(p.name + QStringLiteral(" \u00B7 ") + p.provider, p.id);
        }
        const auto current = imageModelProfile(v.modelProfiles, v.imageModelProfileID);
        // When no profile is found, -1 leaves the picker without a current entry.
        m_imageModel->setCurrentIndex(current ? m_imageModel->findData(current->id) : -1);
    }

    const auto clips = m_state.clips();
    // The data pointer and the length stand in for comparing the list item by item. The count
    // starts at -1, which no real list has, so the first run scans even when there are no clips.
    if (clips.constData() != m_scan.clipsData || clips.size() != m_scan.clipsCount ||
        v.outputCollectionsText != m_scan.listed) {
        m_scan.clipsData = clips.constData();
        m_scan.clipsCount = clips.size();
        m_scan.listed = v.outputCollectionsText;
        m_scan.options = builderCollections::outputCollectionOptions(v, clips, m_state.name());
    }
    m_destinations->setTitle(outputAction::destinationTitle(v.selectedOutputCollections, m_state.name()));
    m_destinations->setOptions(m_scan.options);
    if (m_destinations->selection() != v.selectedOutputCollections)
        m_destinations->setSelection(v.selectedOutputCollections);

    // Asked again only when what it reads changed: a locked keyring must not be asked at every keystroke.
    auto readFrom = std::make_tuple(v.outputFormat, v.modelProfiles, v.imageModelProfileID, v.apiKey, v.storedKeyRevision);
    // An empty optional differs from every value, so the first run and the run after a reset()
    // both go through the check.
    if (m_check.readFrom != readFrom) {
        // Remembered before the lookup starts: a refresh() while the key is on its way finds the
        // same values and starts no second lookup.
        m_check.readFrom = std::move(readFrom);
        m_check.canGenerate = outputAction::canGenerate(v);
        m_check.imageKeyUnreadable = false;
        m_check.imageKeyReading = false;
        // The image profile's key is read in the background; the check runs again when it is known.
        const auto imageProfile = imageModelProfile(v.modelProfiles, v.imageModelProfileID);
        if (image && imageProfile && !KeyStore::cached(imageProfile->keyAccount)) {
            m_check.imageKeyReading = true;
            KeyStore::lookupLater(imageProfile->keyAccount, this, [this](const KeyStore::Lookup& found) {
                m_check.imageKeyReading = false;
                // An unreadable keyring is asked again only when what the check reads changes.
                if (found.status == SecretStore::Status::Error) {
                    // readFrom stays filled, so the refresh() that follows shows the failure
                    // without another lookup.
                    m_check.imageKeyUnreadable = true;
                    return refresh();
                }
                // Forgetting the inputs makes refresh() work out canGenerate again, now that the
                // lookup has answered; the cached() test then decides whether another lookup is
                // started.
                m_check.readFrom.reset();
                refresh();
            });
        }
    }
    const bool can = m_check.canGenerate;
    // While a generation runs the button is off whatever the check says; the hint follows the
    // check and the key flags, not `busy`.
    m_generateButton->setEnabled(!v.busy && can);
    // The key that was not read is the one the format needs: a video goes through the selected Gemini profile.
    const bool video = v.outputFormat == u"Video";
    // Example: the format is "Video" and the selected profile's key could not be read. With a
    // Gemini profile this is true and the hint names the key. With another provider it is false,
    // since reading that key would not make a video possible.
    const bool keyUnreadable =
        image ? m_check.imageKeyUnreadable
              : v.apiKeyUnreadable &&
                    (!video || isGeminiProvider(selectedModel(v.modelProfiles, v.selectedModelProfileID).provider));
    const bool keyReading = image ? m_check.imageKeyReading : v.apiKeyLoading;
    const auto hint = outputAction::generateHint(can, v.outputFormat, keyUnreadable, keyReading);
    m_hint->setText(hint.text);
    // Style sheets and symbols are redrawn only when they change: this runs on every keystroke of the editor.
    if (m_shown.busy != v.busy) {
        // The remembered value starts empty, which equals neither true nor false, so the first
        // refresh() sets text and icon even when nothing is running.
        m_shown.busy = v.busy;
        m_generateButton->setText(v.busy ? QStringLiteral("Generating\u2026") : QStringLiteral("Generate Output"));
        m_generateButton->setAccessibleName(m_generateButton->text());
        m_generateButton->setIcon(symbolIcon(v.busy ? QStringLiteral("hourglass") : QStringLiteral("sparkles"),
                                             theme.color(Theme::Role::OnAccent), 16));
    }
    // Only the colour hangs on this flag. The text is set above on each run, because two warnings
    // can carry different words.
    if (m_shown.warning != hint.warning) {
        m_shown.warning = hint.warning;
        m_hint->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                  .arg(theme.css(hint.warning ? Theme::Role::WarningText : Theme::Role::SecondaryText)));
    }
}

}  // namespace nubo
