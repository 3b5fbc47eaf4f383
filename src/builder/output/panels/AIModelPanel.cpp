/*
 * Builds the model card and keeps it in step with the shared builder state. What the user picks or
 * types goes to the panel's model, and the state's changed signal leads back to refresh(), which
 * rewrites the picker, the fields and the tooltips and then asks for a new cost line. That line is
 * measured from the external prompt at a limited rate, with long prompts counted on another
 * thread, and a generation number decides which count may be shown.
 */
#include "builder/output/panels/AIModelPanel.h"

#include "ai/AddCollectionModelSheet.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorWidgets.h"
#include "builder/editor/BuilderOutputMembers.h"
#include "builder/output/panels/AIModelPanelModel.h"
#include "core/KeyStore.h"
#include "core/TextCharacters.h"
#include "core/WhenFinished.h"
#include "ui/ElidedComboBox.h"
#include "ui/SymbolIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

using namespace builderEditorWidgets;

namespace {

const QString keyPlaceholder = QStringLiteral("API key \u00B7 saved in the system keyring");
// The model box's room before a long profile name is cut short.
constexpr int pickerCharacters = 16;

}  // namespace

// The state is kept by reference and must outlive the panel. An empty externalPrompt is allowed
// and is measured as an empty prompt.
AIModelPanel::AIModelPanel(AIUtilityBuilderState& state, std::function<QString()> externalPrompt, QWidget* parent)
    : OutputPanelCard(parent), m_state(state), m_externalPrompt(std::move(externalPrompt)),
      m_model(new AIModelPanelModel(state, this)), m_picker(new ElidedComboBox(pickerCharacters, this)),
      m_modelID(new QLineEdit(this)), m_key(new QLineEdit(this)), m_costRow(new QWidget(this)), m_cost(nullptr) {
    setObjectName(QStringLiteral("aiModelPanel"));
    setAccessibleName(QStringLiteral("AI model"));
    const auto theme = Theme::of(this);

    auto* header = panelHeader(QStringLiteral("sparkles"), QStringLiteral("AI model"), this);
    auto* add = new QToolButton(this);
    add->setAutoRaise(true);
    add->setIcon(symbolIcon(QStringLiteral("plus.circle.fill"), theme.color(Theme::Role::BrandInk), 20));
    add->setToolTip(QStringLiteral("Add AI model"));
    add->setAccessibleName(QStringLiteral("Add AI model"));
    add->setCursor(Qt::PointingHandCursor);
    header->addWidget(add);
    body()->addLayout(header);

    m_picker->setAccessibleName(QStringLiteral("Shared model"));
    body()->addWidget(m_picker);
    m_modelID->setPlaceholderText(QStringLiteral("Model ID"));
    m_modelID->setAccessibleName(QStringLiteral("Model ID"));
    body()->addWidget(m_modelID);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(keyPlaceholder);
    m_key->setAccessibleName(QStringLiteral("API key"));
    body()->addWidget(m_key);

    auto* manage = new QPushButton(QStringLiteral("Manage API configuration"), this);
    manage->setFlat(true);
    manage->setCursor(Qt::PointingHandCursor);
    manage->setIcon(symbolIcon(QStringLiteral("key.horizontal"), theme.color(Theme::Role::BrandInk), 14));
    auto manageFont = manage->font();
    manageFont.setPointSizeF(manageFont.pointSizeF() * 0.9);
    manageFont.setWeight(QFont::DemiBold);
    manage->setFont(manageFont);
    manage->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }")
                              .arg(theme.css(Theme::Role::BrandInk)));
    body()->addWidget(manage, 0, Qt::AlignLeft);

    auto* costLine = new QHBoxLayout(m_costRow);
    costLine->setContentsMargins(0, 0, 0, 0);
    costLine->setSpacing(6);
    auto* info = new QLabel(m_costRow);
    info->setPixmap(symbolIcon(QStringLiteral("info.circle"), theme.color(Theme::Role::SecondaryText), 13).pixmap(13));
    costLine->addWidget(info);
    m_cost = panelLabel(QString(), PanelText::Caption, m_costRow, QFont::DemiBold);
    m_cost->setAccessibleName(QStringLiteral("Cost estimate"));
    m_cost->setWordWrap(true);
    costLine->addWidget(m_cost, 1);
    body()->addWidget(m_costRow);
    body()->addWidget(panelLabel(QStringLiteral("Shared with Collection Builder."), PanelText::Caption2, this));

    connect(add, &QToolButton::clicked, this, &AIModelPanel::openAddModel);
    // activated fires for a user's choice only, so the setCurrentIndex call in refresh() does not
    // select a profile again.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_model->selectProfile(m_picker->itemData(index).toString()); });
    connect(m_modelID, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // A dropped edit leaves the field showing the profile's model again.
        if (!m_model->editModelID(typed)) showText(m_modelID, selectedModel(m_state.values()).model);
    });
    // Only the user's own typing reaches the keyring; a loaded key is just shown.
    // Return or leaving the field (editingFinished) writes a waiting key at once.
    connect(m_key, &QLineEdit::textEdited, m_model, &AIModelPanelModel::editAPIKey);
    connect(m_key, &QLineEdit::editingFinished, m_model, &AIModelPanelModel::storePendingKey);
    connect(manage, &QPushButton::clicked, this, [] { AIModelPanelModel::openAPIConfiguration(); });

    m_costTimer.setSingleShot(true);
    connect(&m_costTimer, &QTimer::timeout, this, &AIModelPanel::updateCost);
    connect(&m_state, &AIUtilityBuilderState::changed, this, &AIModelPanel::refresh);
    // These calls write to the picker, the fields and the cost label, so they come after all of
    // them are built.
    refresh();
    updateCost();
}

QString AIModelPanel::costText() const { return m_cost->text(); }

void AIModelPanel::refresh() {
    const auto& v = m_state.values();
    const auto chosen = selectedModel(v);
    // The entries are rebuilt only when the number of profiles or some id, text or tooltip
    // differs, so other state changes leave the list alone. A differing count also keeps the loop
    // from running, which keeps both indexes in range.
    bool same = m_picker->count() == v.modelProfiles.size();
    for (int i = 0; same && i < v.modelProfiles.size(); ++i)
        same = m_picker->itemData(i).toString() == v.modelProfiles.at(i).id &&
               m_picker->itemText(i) == modelEntryText(v.modelProfiles.at(i)) &&
               m_picker->itemData(i, Qt::ToolTipRole).toString() == v.modelProfiles.at(i).pricingHelp();
    if (!same) {
        m_picker->clear();
        for (int i = 0; i < v.modelProfiles.size(); ++i) {
            const auto& profile = v.modelProfiles.at(i);
            m_picker->addItem(modelEntryText(profile), profile.id);
            m_picker->setItemData(i, profile.pricingHelp(), Qt::ToolTipRole);
        }
    }
    // An id that no entry carries gives -1, which leaves the picker with nothing selected.
    m_picker->setCurrentIndex(m_picker->findData(v.selectedModelProfileID));
    m_picker->setToolTip(chosen.pricingHelp());
    showText(m_modelID, chosen.model);
    showText(m_key, v.apiKey);
    // The field takes typing while the stored key loads: a typed key wins over the late answer.
    const QString placeholder = v.apiKeyLoading ? KeyStore::loadingPlaceholder : keyPlaceholder;
    if (m_key->placeholderText() != placeholder) m_key->setPlaceholderText(placeholder);
    m_costRow->setToolTip(modelCostTooltip(chosen));
    scheduleCost();
}

// At most one measurement per interval: the prompt carries every source record.
void AIModelPanel::scheduleCost() {
    // A waiting timer already covers this change, because the prompt is built when it fires and
    // not when it is started.
    if (m_costTimer.isActive()) return;
    // Before the first measurement the clock is invalid and counts as a full interval, so that one
    // runs at once. Later, a change 50 ms after a measurement starts the timer for 150 ms, while
    // one after 250 ms is measured immediately.
    const auto waited = m_sinceCost.isValid() ? m_sinceCost.elapsed() : qint64(costIntervalMs);
    if (waited >= costIntervalMs) updateCost();
    else m_costTimer.start(int(costIntervalMs - waited));
}

void AIModelPanel::updateCost() {
    // A direct call replaces the waiting run and restarts the clock, so it counts towards the
    // interval too.
    m_costTimer.stop();
    m_sinceCost.start();
    const auto prompt = m_externalPrompt ? m_externalPrompt() : QString();
    // Raised for short prompts as well, so an older background count cannot overwrite a newer
    // inline one: if count 4 is still running when count 5 is shown, its result is dropped because
    // 4 no longer matches.
    const auto generation = ++m_costGeneration;
    // The model is looked up when the count is shown, so a profile chosen while counting is the
    // one used for the estimate.
    const auto show = [this](qsizetype characters) {
        m_cost->setText(modelCostText(selectedModel(m_state.values()), characters));
        m_cost->setAccessibleDescription(m_cost->text());   // its name says what it is, this what it shows
    };
    // The limit is compared with the string's UTF-16 length, known without scanning it: 65,536
    // units are still counted here, 65,537 go to the background.
    if (prompt.size() <= inlineCountLimit) return show(characterCount(prompt));
    // Counting the characters of a long prompt with many records takes longer than a frame.
    whenFinished(QtConcurrent::run([prompt] { return characterCount(prompt); }), this,
                 [this, generation, show](qsizetype characters) {
                     if (generation == m_costGeneration) show(characters);   // a newer count owns the line
                 });
}

void AIModelPanel::openAddModel() {
    // One sheet at a time: a second request raises the open one. The pointer clears itself once
    // the closed sheet is deleted, and the next request then makes a new sheet.
    if (m_sheet) return m_sheet->raise();
    m_state.edit([](BuilderEditorValues& v) { v.showAddModelProfile = true; });
    auto* sheet = new AddCollectionModelSheet(
        [this](const CollectionAIModelProfile& profile, const QString& key, const AddCollectionModelSheet::Answer& answer) {
            answer(m_model->addProfile(profile, key));
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // finished is emitted for accepting and rejecting alike, so the flag set above is cleared
    // either way.
    connect(sheet, &QDialog::finished, this,
            [this] { m_state.edit([](BuilderEditorValues& v) { v.showAddModelProfile = false; }); });
    m_sheet = sheet;
    // open() returns at once, so the sheet lives on the heap and is remembered in m_sheet
    // beforehand.
    sheet->open();
}

}  // namespace nubo
