/*
 * Carries out the actions of the configuration page and reports them through signals. Adding and
 * removing first settle the key with the keyring, then change the stored list, replace the list
 * held here and set a status message once the settings are written. Reading and typing a key leave
 * the list alone and announce the account, on which listeners ask knownKey again. Keyring answers
 * come back through callbacks tied to this object, so state such as the removal flag is settled
 * there and not in the call that started the work.
 */
#include "ai/APIConfigurationModel.h"

#include "ai/AIModelProfileStore.h"
#include "ai/APIKeyText.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/NotificationCenter.h"
#include "core/SayOnceWritten.h"
#include "ui/IsolatedText.h"

#include <algorithm>

namespace nubo {

APIConfigurationModel::APIConfigurationModel(QObject* parent)
    : QObject(parent), m_profiles(AIModelProfileStore::load()) {}

void APIConfigurationModel::setMessage(const QString& message) {
    // The signal goes out even when the text is unchanged, so a failure that happens twice is
    // announced twice.
    m_message = message;
    emit messageChanged();
}

void APIConfigurationModel::add(const CollectionAIModelProfile& profile, const QString& key,
                                std::function<void(const QString& failure)> done) {
    // Cleaning has three outcomes: nothing for an unusable key, which ends here with a failure; an
    // empty text, which adds the profile without touching the keyring; and a key to store.
    const std::optional<QString> cleaned = cleanedAPIKey(key);
    if (!cleaned) {
        setMessage(keyUnusableText(profile.name));
        if (done) done(m_message);
        return;
    }
    if (cleaned->isEmpty()) {
        added(profile);
        if (done) done(QString());
        return;
    }
    // The key goes first: a profile whose key was lost would only fail later, in a builder.
    AIModelProfileStore::addWithKey(profile, *cleaned, Defaults::shared(), this, [this, profile, done](bool saved) {
        if (saved) {
            emit keyChanged(profile.keyAccount);
            added(profile);
        } else {
            setMessage(keyNotStoredText(profile.name));
        }
        // On failure setMessage has just run, so m_message holds the reason for this profile.
        if (done) done(saved ? QString() : m_message);
    });
}

void APIConfigurationModel::added(const CollectionAIModelProfile& profile) {
    // The mark is taken before the append, so that the list's own write falls after it and the
    // message can wait for that write.
    const quint64 before = Defaults::shared().writeMark();
    m_profiles = AIModelProfileStore::append(profile, Defaults::shared());
    emit profilesChanged();
    setMessageOnceWritten(before, QStringLiteral("Saved ") + isolatedText(profile.name) + QStringLiteral(". It is now available in both builders."));
}

void APIConfigurationModel::remove(const QString& id) {
    if (m_removing) return;
    // The stored list may differ from the one on show, so the id is looked up in both. The stored
    // row wins, since its key account decides which key is deleted.
    const QList<CollectionAIModelProfile> fresh = AIModelProfileStore::load();
    const auto shown = std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const auto& p) { return p.id == id; });
    const auto stored = std::find_if(fresh.cbegin(), fresh.cend(), [&](const auto& p) { return p.id == id; });
    if (shown == m_profiles.cend() && stored == fresh.cend()) return;
    const CollectionAIModelProfile gone = stored != fresh.cend() ? *stored : *shown;

    // Two profiles can share one account. Removing the first then takes out only its row, and the
    // key goes with the last profile that uses it.
    if (AIModelProfileStore::keyAccountShared(fresh, gone)) return removed(gone);
    // The key goes first: a profile whose key could not be deleted stays listed,
    // so the secret is never left behind without a card to remove it from.
    m_removing = true;
    setMessage(keyDeletingText);
    AIModelProfileStore::removeWithKey(gone, Defaults::shared(), this, [this, gone](bool deleted) {
        // Cleared before either outcome is handled, so a refusal by the keyring does not block the
        // next removal.
        m_removing = false;
        if (!deleted) {
            // The stored list is read again and announced although nothing was removed, as it may
            // have changed while the keyring was asked.
            m_profiles = AIModelProfileStore::load();
            emit profilesChanged();
            setMessage(keyNotDeletedText(gone.name));
            return;
        }
        emit keyChanged(gone.keyAccount);
        removed(gone);
    });
}

void APIConfigurationModel::removed(const CollectionAIModelProfile& profile) {
    const quint64 before = Defaults::shared().writeMark();
    m_profiles = AIModelProfileStore::remove(profile.id, Defaults::shared());
    emit profilesChanged();
    setMessageOnceWritten(before, QStringLiteral("Removed ") + isolatedText(profile.name) + QStringLiteral("."));
}

void APIConfigurationModel::setMessageOnceWritten(quint64 since, const QString& said) {
    sayOnceWritten(Defaults::shared(), since, this, said, [this](const QString& text) { setMessage(text); });
}

std::optional<QString> APIConfigurationModel::knownKey(const CollectionAIModelProfile& profile) const {
    // The cache is asked before the unreadable mark, so a key that has become known since a failed
    // read is the one returned.
    const auto known = KeyStore::cached(profile.keyAccount);
    if (known) return known->value;
    // An unreadable keyring shows an empty field, which still takes a new key.
    if (m_unreadable.contains(profile.keyAccount)) return QString();
    return std::nullopt;
}

void APIConfigurationModel::readKey(const QString& account) {
    KeyStore::lookupLater(account, this, [this, account](const KeyStore::Lookup& found) {
        // Only an error marks the account; any other answer clears the mark. This has to happen
        // before keyChanged, because listeners call knownKey in response and would otherwise ask
        // about an outdated mark.
        if (found.status == SecretStore::Status::Error) {
            m_unreadable.insert(account);
            setMessage(keyUnreadableText);
        } else {
            m_unreadable.remove(account);
        }
        emit keyChanged(account);
    });
}

// True means that the key was handed over for writing, not that the keyring took it. The answer
// comes later and shows up only in the message.
bool APIConfigurationModel::setKey(const CollectionAIModelProfile& profile, const QString& typed) {
    const std::optional<QString> cleaned = cleanedAPIKey(typed);
    if (!cleaned) {
        setMessage(QStringLiteral("The API key was not saved: it contains line breaks or other control characters."));
        return false;
    }
    // Written in order on the keyring's thread; the other cards follow at once.
    KeyStore::saveLater(*cleaned, profile.keyAccount, this, [this, name = profile.name](bool saved) {
        // The flag remembers that a failure was reported here. If the write of "a" fails and that
        // of "ab" succeeds, the second clears the message; further successes find the flag false
        // and leave the message alone.
        if (!saved) {
            m_showsKeyFailure = true;
            setMessage(QStringLiteral("The API key of ") + isolatedText(name) +
                       QStringLiteral(" could not be stored in the system keyring."));
        } else if (std::exchange(m_showsKeyFailure, false)) {
            setMessage(QString());
        }
    });
    emit keyChanged(profile.keyAccount);
    return true;
}

void APIConfigurationModel::openBilling(const CollectionAIModelProfile& profile) const {
    NotificationCenter::shared().post(notifications::wexaOpenAPIConfiguration,
                                      {{QStringLiteral("url"), billingURL(profile.provider)}});
}

// Compares ids, so a renamed starter profile still counts as the starter. remove() does not ask
// this itself: callers must check before offering the removal.
bool APIConfigurationModel::canRemove(const CollectionAIModelProfile& profile) {
    return profile.id != CollectionAIModelProfile::starter().id;
}

QString APIConfigurationModel::billingURL(const QString& provider) {
    // Lower-cased and matched by part, first hit wins: "Google Gemini" stops at the second test. A
    // provider that matches none gets the OpenAI page.
    const QString p = provider.toLower();
    if (p.contains(QLatin1String("anthropic"))) return QStringLiteral("https://console.anthropic.com/settings/billing");
    if (p.contains(QLatin1String("google")) || p.contains(QLatin1String("gemini")))
        return QStringLiteral("https://aistudio.google.com/plan_information");
    if (p.contains(QLatin1String("xai")) || p.contains(QLatin1String("grok")))
        return QStringLiteral("https://console.x.ai/team/default/billing");
    if (p.contains(QLatin1String("seaart"))) return QStringLiteral("https://www.seaart.ai/");
    return QStringLiteral("https://platform.openai.com/settings/organization/billing/overview");
}

QString APIConfigurationModel::tileSymbol(const QString& provider) {
    // Unlike billingURL this respects case, and Anthropic must match as a whole: "anthropic" gets
    // the general symbol.
    if (provider == QLatin1String("Anthropic")) return QStringLiteral("sun.max.fill");
    if (provider.contains(QLatin1String("Google"))) return QStringLiteral("sparkle");
    return QStringLiteral("circle.hexagongrid.fill");
}

}  // namespace nubo
