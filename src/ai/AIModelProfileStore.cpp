/*
 * Turns the stored JSON bytes into a list of model profiles and back. Bytes are decoded row by
 * row, replaced by the legacy list when nothing usable is found, filled up with the built-in rows
 * and passed through the model id migration. Adding and removing start from such a fresh load, so
 * they work on what is stored and not on a list the caller holds. Where a key is involved the
 * keyring write comes first, and the store then edits the list itself only if the asking object
 * has gone by that time.
 */
#include "ai/AIModelProfileStore.h"

#include "core/Defaults.h"
#include "core/KeyStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

#include <algorithm>

namespace nubo {

namespace {

// The two flags answer different questions. With three elements of which one is unreadable, two
// profiles come out, usable is true and complete is false: the list can be shown, but the stored
// bytes hold more than it does. Missing bytes or broken JSON leave both false.
struct Decoded {
    QList<CollectionAIModelProfile> profiles;
    bool usable = false;     // a JSON array with at least one readable profile, or an empty array
    bool complete = false;   // every element was readable
};

// Element by element, so one bad row does not cost the user the whole list.
Decoded decode(const std::optional<QByteArray>& bytes) {
    Decoded out;
    if (!bytes) return out;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return out;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        auto profile = collectionAIModelProfileFromJson(element);
        if (profile) out.profiles.append(std::move(profile).value());
    }
    out.complete = out.profiles.size() == array.size();
    // An empty array is a valid stored list, so it counts as usable and keeps the legacy list from
    // being brought in.
    out.usable = array.isEmpty() || !out.profiles.isEmpty();
    return out;
}

// Keeps a value we are about to replace, under a key no earlier backup uses.
void keepUnreadable(Defaults& defaults) {
    // With the plain backup key and "-2" both taken, the loop ends on "-3", so earlier backups
    // stay as they are.
    QString target = AIModelProfileStore::backupKey;
    for (int n = 2; defaults.contains(target); ++n)
        target = AIModelProfileStore::backupKey + QLatin1Char('-') + QString::number(n);
    // Bytes and strings are kept in their own type. Another type is wrapped in a one-element
    // array, because a JSON document needs an array or object at its top: the number 5 is kept as
    // [5].
    const QVariant stored = defaults.value(AIModelProfileStore::key);
    if (stored.typeId() == QMetaType::QByteArray) defaults.setBytes(target, stored.toByteArray());
    else if (stored.typeId() == QMetaType::QString) defaults.setString(target, stored.toString());
    else defaults.setBytes(target, QJsonDocument::fromVariant(QVariantList{stored}).toJson(QJsonDocument::Compact));
}

// Matches the whole model id, and replaces the display name along with it. The profile's id and
// key account stay, so its stored key still belongs to it.
void migrate(CollectionAIModelProfile& profile) {
    if (profile.model == QLatin1String("claude-3-7-sonnet-latest") ||
        profile.model == QLatin1String("claude-3-7-sonnet-20250219")) {
        profile.model = QStringLiteral("claude-sonnet-5-5");
        profile.name = QStringLiteral("Claude Sonnet 5.5");
    } else if (profile.model == QLatin1String("gemini-2.0-flash") ||
               profile.model == QLatin1String("gemini-2.0-flash-lite")) {
        profile.model = QStringLiteral("gemini-3.8-flash");
        profile.name = QStringLiteral("Gemini 3.8 Flash");
    }
}

// The stored list (or the legacy one) with the built-in rows added and retired
// model ids migrated: what a load gives.
QList<CollectionAIModelProfile> completed(const Defaults& defaults, const Decoded& current) {
    QList<CollectionAIModelProfile> list;
    if (current.usable) {
        list = current.profiles;
    } else {
        const Decoded legacy = decode(defaults.bytesValue(AIModelProfileStore::legacyKey));
        if (legacy.usable) list = legacy.profiles;
    }
    // Built-in rows are matched by id: a stored row with the same id keeps its place and its
    // fields, and a missing one is added at the end.
    for (const CollectionAIModelProfile& builtIn : CollectionAIModelProfile::curated()) {
        const bool present = std::any_of(list.cbegin(), list.cend(),
                                         [&](const auto& p) { return p.id == builtIn.id; });
        if (!present) list.append(builtIn);
    }
    // Runs last, so stored, legacy and built-in rows all pass through it.
    for (CollectionAIModelProfile& profile : list) migrate(profile);
    return list;
}

// `key` written (deleted when empty) on the keyring's thread; then `answered`
// while `owner` lives, or `orphaned` on a yes once it has gone.
void writeKey(const QString& key, const QString& account, QObject* owner, std::function<void(bool)> answered,
              std::function<void()> orphaned) {
    // No owner is handed to the key store, because the callback must still run after the owner has
    // gone. The guarded pointer then picks one of the two functions; a failed write without an
    // owner calls neither.
    KeyStore::saveLater(key, account, nullptr,
                        [owner = QPointer<QObject>(owner), answered = std::move(answered),
                         orphaned = std::move(orphaned)](bool ok) {
                            if (owner) answered(ok);
                            else if (ok) orphaned();
                        });
}

}  // namespace

QList<CollectionAIModelProfile> AIModelProfileStore::load() { return load(Defaults::shared()); }

QList<CollectionAIModelProfile> AIModelProfileStore::load(Defaults& defaults) {
    const Decoded current = decode(defaults.bytesValue(key));
    QList<CollectionAIModelProfile> list = completed(defaults, current);
    // Must come before the save below, which overwrites the stored value. A key that is not there
    // yet, as on a first start, needs no backup.
    if (defaults.contains(key) && !current.complete) keepUnreadable(defaults);
    save(list, defaults);
    return list;
}

QList<CollectionAIModelProfile> AIModelProfileStore::read(const Defaults& defaults) {
    return completed(defaults, decode(defaults.bytesValue(key)));
}

std::optional<QList<CollectionAIModelProfile>> AIModelProfileStore::storedList(const Defaults& defaults,
                                                                               const QString& storeKey) {
    const Decoded decoded = decode(defaults.bytesValue(storeKey));
    // A missing value gives nothing, while a stored empty array gives an empty list, so a caller
    // can tell the two apart.
    if (!decoded.usable || !decoded.complete) return std::nullopt;
    return decoded.profiles;
}

void AIModelProfileStore::save(const QList<CollectionAIModelProfile>& profiles) {
    save(profiles, Defaults::shared());
}

void AIModelProfileStore::save(const QList<CollectionAIModelProfile>& profiles, Defaults& defaults) {
    QJsonArray array;
    for (const CollectionAIModelProfile& profile : profiles) array.append(toJson(profile));
    defaults.setBytes(key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<CollectionAIModelProfile> AIModelProfileStore::append(const CollectionAIModelProfile& profile,
                                                            Defaults& defaults) {
    QList<CollectionAIModelProfile> list = load(defaults);
    list.append(profile);
    save(list, defaults);
    return list;
}

QList<CollectionAIModelProfile> AIModelProfileStore::remove(const QString& id, Defaults& defaults) {
    QList<CollectionAIModelProfile> list = load(defaults);
    // An unknown id takes nothing out; the completed list is still saved and returned.
    list.removeIf([&](const CollectionAIModelProfile& p) { return p.id == id; });
    save(list, defaults);
    return list;
}

bool AIModelProfileStore::keyAccountShared(const QList<CollectionAIModelProfile>& profiles,
                                           const CollectionAIModelProfile& profile) {
    // Rows with the profile's own id are skipped, so it does not matter whether the list still
    // contains it.
    return std::any_of(profiles.cbegin(), profiles.cend(), [&](const CollectionAIModelProfile& p) {
        return p.id != profile.id && p.keyAccount == profile.keyAccount;
    });
}

void AIModelProfileStore::addWithKey(const CollectionAIModelProfile& profile, const QString& key, Defaults& defaults,
                                     QObject* owner, std::function<void(bool saved)> answered) {
    // While the owner lives, `answered` has to append the profile itself; the last function does
    // so only in its absence, so the row is added once. The profile is copied but `defaults` is
    // held by reference, so it must outlive the key write.
    writeKey(key, profile.keyAccount, owner, std::move(answered), [profile, &defaults] { append(profile, defaults); });
}

void AIModelProfileStore::removeWithKey(const CollectionAIModelProfile& profile, Defaults& defaults, QObject* owner,
                                        std::function<void(bool deleted)> answered) {
    // An empty key means delete. As in addWithKey, a living owner must take the profile out of the
    // list in `answered`.
    writeKey(QString(), profile.keyAccount, owner, std::move(answered),
             [id = profile.id, &defaults] { remove(id, defaults); });
}

}  // namespace nubo
