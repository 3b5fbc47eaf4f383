#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace nubo {

class Defaults;

// The one list of model profiles, kept as a JSON array (bytes) in the user
// defaults. Nothing is cached: every load reads the stored value, completes it
// with the built-in rows, migrates retired model ids and writes it back.
class AIModelProfileStore {
public:
    static inline const QString key = QStringLiteral("wexaAIModelProfiles");
    static inline const QString legacyKey = QStringLiteral("wexaCollectionModelProfiles");
    // A stored value that did not fully decode is kept here before it is replaced.
    static inline const QString backupKey = QStringLiteral("wexaAIModelProfiles.unreadable");

    static QList<CollectionAIModelProfile> load();
    static QList<CollectionAIModelProfile> load(Defaults& defaults);
    // The list a load would give, writing nothing.
    static QList<CollectionAIModelProfile> read(const Defaults& defaults);
    // The list stored under `storeKey` exactly as it is, when every element
    // reads; no built-in rows are added and nothing is written.
    static std::optional<QList<CollectionAIModelProfile>> storedList(const Defaults& defaults,
                                                                     const QString& storeKey);
    static void save(const QList<CollectionAIModelProfile>& profiles);
    static void save(const QList<CollectionAIModelProfile>& profiles, Defaults& defaults);
    // The stored list with `profile` added, or with the profile `id` taken out,
    // re-read first so a profile added elsewhere survives; returns it as saved.
    static QList<CollectionAIModelProfile> append(const CollectionAIModelProfile& profile, Defaults& defaults);
    static QList<CollectionAIModelProfile> remove(const QString& id, Defaults& defaults);

    // Whether a profile other than `profile` keeps its key under the same
    // keyring account, so removing `profile` must leave the key in place.
    static bool keyAccountShared(const QList<CollectionAIModelProfile>& profiles, const CollectionAIModelProfile& profile);

    // Write the key of `profile` (removeWithKey: delete it) on the keyring's
    // thread; `answered(ok)` runs on the main thread afterwards while `owner`
    // lives. When the owner (a page) has gone meanwhile, a yes still adds the
    // profile to, or removes it from, the stored list: no key is left in the
    // keyring without its profile, and no profile without its key.
    static void addWithKey(const CollectionAIModelProfile& profile, const QString& key, Defaults& defaults,
                           QObject* owner, std::function<void(bool saved)> answered);
    static void removeWithKey(const CollectionAIModelProfile& profile, Defaults& defaults, QObject* owner,
                              std::function<void(bool deleted)> answered);
};

}  // namespace nubo
