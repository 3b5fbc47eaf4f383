#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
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

    // Both write or delete the key on the keyring's thread first; the list
    // changes only once the keyring said yes, re-read so that a profile added
    // elsewhere survives. A key the keyring refuses adds nothing: the reason
    // goes to `done` (empty when added) and becomes the message. A page closed
    // meanwhile still gets its profile stored or removed with the key.
    void add(const CollectionAIModelProfile& profile, const QString& key,
             std::function<void(const QString& failure)> done = {});
    // Does nothing while an earlier removal waits for the keyring.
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
    void added(const CollectionAIModelProfile& profile);
    void removed(const CollectionAIModelProfile& profile);
    // `said` once the profile list is in the settings file, else why it is not.
    void setMessageOnceWritten(quint64 since, const QString& said);

    QList<CollectionAIModelProfile> m_profiles;
    QString m_message;
    bool m_showsKeyFailure = false;
    bool m_removing = false;
    // Accounts the keyring could not read at the last try.
    QSet<QString> m_unreadable;
};

}  // namespace nubo
