#include "apps/desktop/DesktopAppShortcuts.h"

#include "core/Clip.h"
#include "core/DB.h"
#include "core/TriggerGrammar.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>
#include <utility>

namespace nubo::desktopAppShortcuts {

QString stem(const QString& name) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString text = name.toLower();
    text.replace(others, QStringLiteral("-"));
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u'-') ++from;
    while (to > from && text[to - 1] == u'-') --to;
    if (from == to) return QStringLiteral("app");
    return text.mid(from, std::min<qsizetype>(to - from, stemLength));
}

QList<Clip> synced(QList<Clip> clips, const QList<DesktopApp>& apps) {
    if (apps.isEmpty()) return clips;
    QHash<QString, qsizetype> byApp;
    // Read through const access: the list stays shared with the caller's (a
    // large library is not copied) unless an app is added or changed.
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const Clip& clip = clips.at(i);
        if (clip.appBundleIdentifier && !byApp.contains(*clip.appBundleIdentifier))
            byApp.insert(*clip.appBundleIdentifier, i);
    }
    // Every code in use, gathered only once an app needs a new one: on most
    // starts every app has its shortcut already.
    std::optional<QSet<QString>> usedCodes;
    for (const DesktopApp& app : apps) {
        if (const auto found = byApp.constFind(app.bundleIdentifier); found != byApp.constEnd()) {
            const Clip& known = clips.at(*found);
            if (known.name == app.name && known.appPath == app.path && known.group == collection) continue;
            Clip& clip = clips[*found];
            clip.name = app.name;
            clip.appPath = app.path;
            clip.group = collection;
            continue;
        }
        if (!usedCodes) {
            usedCodes.emplace();
            usedCodes->reserve(clips.size() + apps.size());
            for (const Clip& clip : std::as_const(clips)) usedCodes->insert(clip.key.toLower());
        }
        const QString base = stem(app.name);
        QString code = collectionTrigger(QStringLiteral("/") + base, collection);
        for (int n = 1; usedCodes->contains(code.toLower()); ++n) {
            const QString suffix = QStringLiteral("-") + QString::number(n);
            const qsizetype room = std::max<qsizetype>(1, stemLength - suffix.size());
            code = collectionTrigger(QStringLiteral("/") + base.left(room) + suffix, collection);
        }
        usedCodes->insert(code.toLower());
        Clip clip;
        clip.key = code;
        clip.name = app.name;
        clip.group = collection;
        clip.directMediaPaste = false;
        clip.appBundleIdentifier = app.bundleIdentifier;
        clip.appPath = app.path;
        byApp.insert(app.bundleIdentifier, clips.size());
        clips.append(std::move(clip));
    }
    return clips;
}

void sync(DB& db, const QList<DesktopApp>& apps) {
    if (apps.isEmpty()) return;
    if (!db.isLoaded()) {
        // The scan finished before the profile did: sync once it is read.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&db, &DB::loadedChanged, &db, [&db, apps, connection](bool loaded) {
            if (!loaded) return;
            QObject::disconnect(*connection);
            sync(db, apps);
        });
        return;
    }
    if (db.dir().isEmpty()) return;   // signed out meanwhile
    // Nothing new or changed: the list is still the store's own, and a large
    // library is not written again at every start.
    QList<Clip> clips = synced(db.clips(), apps);
    if (clips.constData() != db.clips().constData() || clips.size() != db.clips().size()) db.setClips(std::move(clips));
    for (const QString& name : db.collections())
        if (name.compare(collection, Qt::CaseInsensitive) == 0) return;
    QStringList names = db.collections();
    names << collection;
    db.setCollections(std::move(names));
}

QHash<QString, QString> storedCodes(const QList<Clip>& clips) {
    QHash<QString, QString> codes;
    for (const Clip& clip : clips)
        if (clip.appBundleIdentifier && !clip.appBundleIdentifier->isEmpty() && !codes.contains(*clip.appBundleIdentifier))
            codes.insert(*clip.appBundleIdentifier, clip.key);
    return codes;
}

}  // namespace nubo::desktopAppShortcuts
