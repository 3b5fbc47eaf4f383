/*
 * Holds what the user enters for a new model profile, suggests values for each provider and
 * decides whether the entry can be saved. The text setters store the text as typed and emit
 * changed, so that a view can read everything back. Trimming is left to the checks and to
 * makeProfile().
 */
#include "ai/AddModelSheetModel.h"

#include "ai/APIKeyText.h"
#include "ai/ProviderEndpoints.h"
#include "ai/SharedAIClient.h"

#include <QUuid>

namespace nubo {

// The label is for display; the value is what setProvider() takes, the comparisons below test and
// the profile stores. "xAI Grok" is shown, for instance, but "xAI" is kept.
const QList<AddModelSheetModel::ProviderChoice>& AddModelSheetModel::providerChoices() {
    static const QList<ProviderChoice> choices = {
        {QStringLiteral("OpenAI"), QStringLiteral("OpenAI")},
        {QStringLiteral("Anthropic Claude"), QStringLiteral("Anthropic")},
        {QStringLiteral("Google Gemini"), QStringLiteral("Google Gemini")},
        {QStringLiteral("xAI Grok"), QStringLiteral("xAI")},
        {QStringLiteral("OpenAI-compatible provider"), QStringLiteral("OpenAI-compatible")},
    };
    return choices;
}

AddModelSheetModel::AddModelSheetModel(QObject* parent) : QObject(parent) { applySuggestions(); }

void AddModelSheetModel::setProvider(const QString& provider) {
    // Choosing the current provider again must not replace edited fields with suggestions.
    if (provider == m_provider) return;
    m_provider = provider;
    applySuggestions();
    emit changed();
}

// The key is left alone, so it survives a change of provider.
void AddModelSheetModel::applySuggestions() {
    m_modelID = suggestedModel();
    m_displayName = m_provider + QStringLiteral(" model");
    m_baseURL = suggestedBaseURL();
}

void AddModelSheetModel::setDisplayName(const QString& text) { m_displayName = text; emit changed(); }
void AddModelSheetModel::setModelID(const QString& text) { m_modelID = text; emit changed(); }
void AddModelSheetModel::setKey(const QString& text) { m_key = text; emit changed(); }
void AddModelSheetModel::setBaseURL(const QString& text) { m_baseURL = text; emit changed(); }

QString AddModelSheetModel::suggestedModel() const {
    if (m_provider == QLatin1String("Anthropic")) return QStringLiteral("claude-sonnet-5-5");
    if (m_provider == QLatin1String("Google Gemini")) return QStringLiteral("gemini-3.8-flash");
    if (m_provider == QLatin1String("xAI")) return QStringLiteral("grok-4.7");
    // Serves both OpenAI and the compatible providers.
    return QStringLiteral("gpt-4.1-mini");
}

QString AddModelSheetModel::suggestedBaseURL() const {
    return m_provider == QLatin1String("xAI") ? ProviderEndpoints::xAIBase + QStringLiteral("/v1") : QString();
}

bool AddModelSheetModel::showsBaseURL() const {
    return m_provider == QLatin1String("xAI") || m_provider == QLatin1String("OpenAI-compatible");
}

// The order matters: problem() picks the key message at 0 and the address message at 1.
const QStringList& AddModelSheetModel::problemMessages() {
    static const QStringList messages = {
        QStringLiteral("The API key must not contain line breaks or other control characters."),
        QStringLiteral("The API base URL must be a full address starting with https:// "
                       "(plain http:// only for a server on this computer)."),
    };
    return messages;
}

QString AddModelSheetModel::problem() const {
    // An empty key passes this test, so a fresh sheet shows no complaint; canSave() is what holds
    // it back.
    if (!cleanedAPIKey(m_key)) return problemMessages().at(0);
    const QString base = m_baseURL.trimmed();
    // The address is judged only while its field is shown and filled, so a hidden field cannot
    // block saving.
    if (showsBaseURL() && !base.isEmpty() && !SharedAIClient::responsesURL(base)) return problemMessages().at(1);
    return {};
}

bool AddModelSheetModel::canSave() const {
    if (m_modelID.trimmed().isEmpty() || m_key.trimmed().isEmpty()) return false;
    if (showsBaseURL() && m_baseURL.isEmpty()) return false;
    return problem().isEmpty();
}

CollectionAIModelProfile AddModelSheetModel::makeProfile() const {
    // The same id ends the keyring account name below, so two profiles of one provider never share
    // a key entry.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString name = m_displayName.trimmed();
    // A blank name falls back to the suggested form, such as "xAI model".
    if (name.isEmpty()) name = m_provider + QStringLiteral(" model");
    const QString base = m_baseURL.trimmed();
    CollectionAIModelProfile profile;
    profile.id = id;
    profile.name = name;
    profile.provider = m_provider;
    profile.model = m_modelID.trimmed();
    profile.keyAccount = QStringLiteral("wexa.collection.profile.") + id;
    if (!base.isEmpty()) profile.baseURL = base;
    return profile;
}

}  // namespace nubo
