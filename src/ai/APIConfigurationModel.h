#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace nubo {

// The API configuration page's state and actions: the shared profile list,
// keys read and written through the key store, and the status line.
class APIConfigurationModel : public QObject {
    Q_OBJECT
public:
    explicit APIConfigurationModel(QObject* parent = nullptr);

    const QList<CollectionAIModelProfile>& profiles() const { return m_profiles; }
    QString message() const { return m_message; }

    // Both re-read the stored list first, so a profile added elsewhere survives.
    // A key the keyring refuses adds nothing; the reason is returned (empty
    // when added) and becomes the message.
    QString add(const CollectionAIModelProfile& profile, const QString& key);
    void remove(const QString& id);

    // The stored key when the keyring has given it already; nothing while it must be asked.
    std::optional<QString> knownKey(const CollectionAIModelProfile& profile) const;
    // Asks the keyring in the background; keyChanged(account) follows.
    void readKey(const QString& account);
    // Stores the typed key (trimmed; cleared when empty) in the background.
    // False, with the message saying why, when it cannot be stored; a refusal
    // of the keyring becomes the message when it comes.
    bool setKey(const CollectionAIModelProfile& profile, const QString& typed);
    // Posts the billing page of the profile's provider for the built-in browser.
    void openBilling(const CollectionAIModelProfile& profile) const;

    static bool canRemove(const CollectionAIModelProfile& profile);
    static QString billingURL(const QString& provider);
    static QString tileSymbol(const QString& provider);

signals:
    void profilesChanged();
    void messageChanged();
    void keyChanged(const QString& account);

private:
    void setMessage(const QString& message);

    QList<CollectionAIModelProfile> m_profiles;
    QString m_message;
    bool m_showsKeyFailure = false;
    // Accounts the keyring could not read at the last try.
    QSet<QString> m_unreadable;
};

}  // namespace nubo
