/*
 * Writes shortcuts and their media into a zip package and reads such packages back as new
 * shortcuts. Exporting runs through makeArchive, which turns each shortcut into JSON with
 * sharedShortcut and ends with a collection.json that repeats them all. Importing unpacks into a
 * temporary folder, decodes the whole JSON, and only then makes the media folder and lets
 * importShortcut copy files into it. The functions keep no state between calls; the list of files
 * copied so far is handed along so that a failed import can delete them.
 */
#include "marketplace/WexaShortcutShare.h"

#include "core/AtomicFile.h"
#include "core/JsonStrings.h"
#include "core/RegularFile.h"
#include "core/TriggerGrammar.h"
#include "trigger/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <memory>

namespace nubo {

namespace WexaShortcutShare {

namespace {

// A package's JSON is read whole; real ones stay far below this.
constexpr qint64 maxJsonBytes = qint64(64) << 20;

// A random 36-character name part that keeps work folders, package folders and copied media from
// colliding. Its first 8 characters come before the first hyphen, which packageFileName relies on.
QString upperUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// The format must take exactly one int. A width such as %03d is a minimum: 7 gives "007" and 1000
// gives "1000".
QString numbered(const char* format, int n) { return QString::asprintf(format, n); }

Failure failure(int code, const QString& message) { return Failure{domain, code, message}; }

// The code tells an absent key from one of the wrong type. Callers pass isUndefined(), so a
// required key holding null counts as mistyped, not missing.
Failure recordFailure(const QString& key, bool missing) {
    return Failure{QStringLiteral("WexaRecord"), missing ? recordKeyMissing : recordKeyMistyped,
                   missing ? QStringLiteral("The key \"%1\" is missing.").arg(key)
                           : QStringLiteral("The key \"%1\" has the wrong type.").arg(key)};
}

QJsonArray stringArray(const QStringList& list) {
    QJsonArray array;
    for (const QString& item : list) array.append(item);
    return array;
}

// The caller passes the names the media have inside the package, because clip.files holds paths on
// this machine.
QJsonObject sharedShortcut(const Clip& clip, const QStringList& media) {
    QJsonObject object{{"key", clip.key},     {"name", clip.name},           {"text", clip.text},
                       {"group", clip.group}, {"media", stringArray(media)}, {"groups", stringArray(clip.allGroups())}};
    // An unset option leaves its key out instead of writing null; decodeShortcut reads both as no
    // value.
    if (clip.directMediaPaste) object.insert("directMediaPaste", *clip.directMediaPaste);
    const std::pair<const char*, const std::optional<QString>*> optional[] = {
        {"appBundleIdentifier", &clip.appBundleIdentifier},
        {"appPath", &clip.appPath},
        {"webURL", &clip.webURL},
        {"defaultMediaArticle", &clip.defaultMediaArticle}};
    for (const auto& [key, value] : optional)
        if (*value) object.insert(key, **value);
    return object;
}

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A shortcut as a package holds it; its media are names inside its Media folder.
struct SharedShortcut {
    // Holds only the decoded fields; its id and files are set in importShortcut.
    Clip clip;
    QStringList media;
};

// The first bad key ends the decoding. "key", "name", "text", "group" and "media" are required;
// the others may be absent or null, but a wrong type still fails, so a webURL of 5 refuses the
// whole package. Unknown keys are ignored.
Result<SharedShortcut> decodeShortcut(const QJsonObject& object) {
    SharedShortcut shared;
    Clip& clip = shared.clip;
    for (auto [key, out] : {std::pair{"key", &clip.key}, {"name", &clip.name}, {"text", &clip.text}, {"group", &clip.group}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString()) return recordFailure(key, value.isUndefined());
        *out = value.toString();
    }
    const QJsonValue media = object.value("media");
    const auto names = jsonStrings(media);
    if (!names) return recordFailure("media", media.isUndefined());
    shared.media = *names;
    auto absent = [](const QJsonValue& value) { return value.isUndefined() || value.isNull(); };
    const QJsonValue direct = object.value("directMediaPaste");
    // Left unset when the package says nothing, which importShortcut must be able to tell from an
    // explicit false.
    clip.directMediaPaste.reset();
    if (!absent(direct)) {
        if (!direct.isBool()) return recordFailure("directMediaPaste", false);
        clip.directMediaPaste = direct.toBool();
    }
    const QJsonValue groups = object.value("groups");
    if (!absent(groups)) {
        clip.groups = jsonStrings(groups);
        if (!clip.groups) return recordFailure("groups", false);
    }
    const std::pair<const char*, std::optional<QString>*> optional[] = {
        {"appBundleIdentifier", &clip.appBundleIdentifier},
        {"appPath", &clip.appPath},
        {"webURL", &clip.webURL},
        {"defaultMediaArticle", &clip.defaultMediaArticle}};
    for (const auto& [key, out] : optional) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (absent(value)) continue;
        if (!value.isString()) return recordFailure(key, false);
        *out = value.toString();
    }
    return shared;
}

// Launch fields come from a stranger: only values that cannot start anything
// unexpected are kept.
void keepSafeLaunchFields(Clip& clip) {
    // Each field is judged by itself, and a refused one is emptied while the rest of the shortcut
    // is still imported. Strict parsing makes a malformed address invalid instead of repairing it;
    // a file: or mailto: address is dropped by the scheme test.
    if (clip.webURL) {
        const QUrl url(*clip.webURL, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) clip.webURL.reset();
    }
    if (clip.appBundleIdentifier) {
        const QString& id = *clip.appBundleIdentifier;
        // With a slash, a backslash or ".." in it, the id could name a path rather than an
        // application.
        if (id.isEmpty() || id.contains(u'/') || id.contains(QStringLiteral("..")) || id.contains(u'\\'))
            clip.appBundleIdentifier.reset();
    }
    if (clip.appPath) {
        // The path is kept only if looking up its file name among this machine's desktop entries
        // leads to the very same path. A package from a machine that keeps the entry elsewhere
        // therefore loses its appPath.
        const QString path = *clip.appPath;
        const QString id = QFileInfo(path).fileName();
        const bool installed = QFileInfo(path).isAbsolute() && id.endsWith(QStringLiteral(".desktop")) &&
                               !DesktopEntry::locate(id).isEmpty() &&
                               QDir::cleanPath(DesktopEntry::locate(id)) == QDir::cleanPath(path);
        if (!installed) clip.appPath.reset();
    }
}

// Copies the listed media of one packaged shortcut into `target` and makes
// the imported shortcut. Only regular files inside `mediaFolder` are taken.
Result<Clip> importShortcut(SharedShortcut shared, const QString& mediaFolder, const QString& target,
                            QStringList& copies) {
    // Only the clip is moved out; shared.media stays intact for the loop below.
    Clip clip = std::move(shared.clip);
    // A new id each time, so importing one package twice gives two separate shortcuts.
    clip.id = QUuid::createUuid();
    clip.key = normalizedTrigger(clip.key);
    clip.isMathResult.reset();
    clip.files.clear();
    for (const QString& name : std::as_const(shared.media)) {
        // Drops any folder part, so "../../a.png" becomes "a.png" and the source stays directly
        // inside mediaFolder. A name ending in a slash comes out empty and is skipped.
        const QString last = QFileInfo(name).fileName();
        if (last.isEmpty() || last == u"." || last == u"..") continue;
        const QFileInfo source(QDir(mediaFolder).filePath(last));
        // isFile() follows links, so links need their own test. A listed file that is absent is
        // passed over without failing the import.
        if (source.isSymLink() || !source.isFile()) continue;
        // The UUID in front lets media of the same name, from this or an earlier import, lie side
        // by side in the folder.
        const QString destination = QDir(target).filePath(upperUuid() + u'-' + last);
        QString reason;
        if (!AtomicFile::copy(source.filePath(), destination, &reason))
            return Failure{domain, 4, QStringLiteral("%1: %2").arg(last, reason)};
        // Listed once the copy has succeeded, for the caller to delete if a later step fails.
        copies.append(destination);
        clip.files.append(destination);
    }
    // Must follow the loop, because it counts the files really copied. Empty text with one copied
    // file gives true; any text, or no copied file, gives false.
    if (!clip.directMediaPaste) clip.directMediaPaste = clip.text.isEmpty() && !clip.files.isEmpty();
    keepSafeLaunchFields(clip);
    return clip;
}

// The package unpacked into a private work folder that goes when this goes.
struct Unpacked {
    QString work;
    std::optional<QString> found;   // the folder holding the looked-for file
    ~Unpacked() {
        // An empty path would mean the current directory, so nothing is removed until a work
        // folder has been named.
        if (!work.isEmpty()) QDir(work).removeRecursively();
    }
};

// Unpacks and finds `file`; a package that is not one fails with `code`.
Result<bool> unpackPackage(Unpacked& unpacked, const QString& zipPath, const QString& prefix, const QString& file,
                           int code, const QString& message, const ZipLimits& limits) {
    // Stored before the folder is made, so the destructor also clears up after a failure halfway.
    unpacked.work = QDir(QDir::tempPath()).filePath(prefix + upperUuid());
    QString reason;
    if (!AtomicFile::makeFolder(unpacked.work, &reason)) return Failure{domain, 5, reason};
    const Result<bool> unpack = ZipArchive::unpack(zipPath, unpacked.work, limits);
    if (!unpack) {
        // Only an unreadable archive becomes the caller's "not a package" message; other unpacking
        // failures keep their own code and text.
        if (unpack.failure().code == ZipArchive::invalidArchive) return failure(code, message);
        return unpack.failure();
    }
    // A file at the top wins. Otherwise the folders below are searched, which is how a package
    // from makeArchive is found, since it puts everything under one top folder.
    const QFileInfo atTop(QDir(unpacked.work).filePath(file));
    unpacked.found = atTop.isFile() ? std::optional(unpacked.work) : ZipArchive::firstFolderWith(unpacked.work, file);
    if (!unpacked.found || QFileInfo(QDir(*unpacked.found).filePath(file)).size() > maxJsonBytes) return failure(code, message);
    return true;
}

// No value when the file cannot be read; a decoding failure when it is no JSON object.
std::optional<Result<QJsonObject>> readObject(const QString& path) {
    // The record came out of someone's package: read only as a regular file of a record's size.
    const std::unique_ptr<RegularFile> file = RegularFile::open(path, maxJsonBytes);
    if (!file) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file->readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return Result<QJsonObject>(Failure{QStringLiteral("WexaRecord"), 0, error.errorString()});
    if (!document.isObject()) return Result<QJsonObject>(Failure{QStringLiteral("WexaRecord"), 0, QStringLiteral("The data is not a JSON object.")});
    return Result<QJsonObject>(document.object());
}

// Called after the JSON has been decoded, so a malformed package leaves no new media folder
// behind.
Result<bool> makeTarget(const QString& target) {
    QString reason;
    if (AtomicFile::makeFolder(target, &reason)) return true;
    return Failure{domain, 5, reason + u'.'};   // the folder and the system's reason
}

}  // namespace

QString packageFileName(const QString& title) {
    // Each run of other characters becomes one hyphen: "My set: 2/3" gives "My-set-2-3". A title
    // written wholly in another script shrinks to a single hyphen, and the UUID part still tells
    // the files apart.
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_-]+"));
    QString slug = title;
    slug.replace(outside, QStringLiteral("-"));
    return QStringLiteral("Nubo-") + slug + u'-' + upperUuid().left(8) + QStringLiteral(".zip");
}

Result<QString> makeArchive(const QList<Clip>& clips, const QString& title, const QString& folder,
                            std::optional<double> priceINR) {
    // An empty folder would resolve to the current directory, so it is refused before anything is
    // created.
    if (folder.isEmpty()) return failure(prepareFailed, prepareFailedMessage);
    const QString top = QStringLiteral("WexaCollectionShare-") + upperUuid();
    const QString zipPath = QDir(folder).filePath(packageFileName(title));
    ZipArchive archive(zipPath, ZipArchive::Mode::exclusive);
    // Turns false at the first failed write. The loops and the && chains then stop, and the one
    // error branch near the end reports the archive's reason.
    bool complete = archive.addFolder(top);
    QJsonArray shortcuts;
    for (qsizetype i = 0; i < clips.size() && complete; ++i) {
        const Clip& clip = clips[i];
        // Numbered from 1 by position: clips[0] goes to "Shortcut-001". importBundle rebuilds this
        // name from the place in the "shortcuts" array, so folder numbers and array order must
        // agree.
        const QString entry = top + u'/' + numbered("Shortcut-%03d", int(i + 1));
        complete = archive.addFolder(entry) && archive.addFolder(entry + QStringLiteral("/Media"));
        QStringList media;
        for (qsizetype n = 0; n < clip.files.size() && complete; ++n) {
            const QFileInfo source(clip.files[n]);
            if (!source.isFile()) continue;   // a missing file still uses up its number
            // The number keeps files of the same name apart: a second "a.png" is stored as
            // "02-a.png".
            const QString name = numbered("%02d-", int(n + 1)) + source.fileName();
            // Media are mostly compressed already: stored, they cost no time.
            complete = archive.addFile(entry + QStringLiteral("/Media/") + name, source.filePath(),
                                       ZipArchive::Compression::store);
            media.append(name);
        }
        // Goes into the package twice: in collection.json, which importBundle reads, and beside
        // the media, where importArchive can find it.
        const QJsonObject shared = sharedShortcut(clip, media);
        shortcuts.append(shared);
        complete = complete && archive.addData(entry + QStringLiteral("/shortcut.json"), compact(shared));
    }
    QJsonObject bundle{{"title", title}, {"shortcuts", shortcuts}};
    // JSON has no NaN or infinity, so such a price is left out.
    if (priceINR && std::isfinite(*priceINR)) bundle.insert("priceINR", *priceINR);
    complete = complete && archive.addData(top + QStringLiteral("/collection.json"), compact(bundle));
    if (!complete || !archive.commit()) {
        // The system's reason (a full disk, a vanished media file) follows the usual sentence.
        QString reason = archive.errorString().trimmed();
        if (reason.isEmpty()) return failure(prepareFailed, prepareFailedMessage);
        if (!reason.endsWith(u'.')) reason += u'.';
        return failure(prepareFailed, prepareFailedMessage + u' ' + reason);
    }
    return zipPath;
}

Result<QList<Clip>> importBundle(const QString& zipPath, const QString& mediaFolder, const ZipLimits& limits) {
    // Its destructor deletes the work folder on every return, so paths under unpacked.found hold
    // only within this call.
    Unpacked unpacked;
    const QString file = QStringLiteral("collection.json");
    const Result<bool> found = unpackPackage(unpacked, zipPath, QStringLiteral("WexaImportCollection-"), file,
                                             notCollectionPackage, notCollectionPackageMessage, limits);
    if (!found) return found.failure();
    const auto read = readObject(QDir(*unpacked.found).filePath(file));
    if (!read) return failure(notCollectionPackage, notCollectionPackageMessage);
    if (!*read) return read->failure();
    const QJsonObject* object = &read->value();
    // The title and the price are only checked for type and not returned, yet a wrong type in
    // either refuses the package.
    const QJsonValue title = object->value("title");
    if (!title.isString()) return recordFailure("title", title.isUndefined());
    const QJsonValue list = object->value("shortcuts");
    if (!list.isArray()) return recordFailure("shortcuts", list.isUndefined());
    const QJsonValue price = object->value("priceINR");
    if (!price.isUndefined() && !price.isNull() && !price.isDouble()) return recordFailure("priceINR", false);
    // Every entry is decoded before a file is copied, so a bad tenth shortcut fails without
    // touching mediaFolder.
    QList<SharedShortcut> entries;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject()) return recordFailure("shortcuts", false);
        Result<SharedShortcut> entry = decodeShortcut(value.toObject());
        if (!entry) return entry.failure();
        entries.append(std::move(entry).value());
    }
    if (const Result<bool> made = makeTarget(mediaFolder); !made) return made.failure();
    QStringList copies;
    // Runs on each early return below. It holds `copies` by reference and so sees files added
    // after this point.
    auto removeCopies = qScopeGuard([&] {
        for (const QString& copy : std::as_const(copies)) QFile::remove(copy);
    });
    QList<Clip> clips;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString media = QDir(*unpacked.found).filePath(numbered("Shortcut-%03d", int(i + 1)) + QStringLiteral("/Media"));
        Result<Clip> clip = importShortcut(std::move(entries[i]), media, mediaFolder, copies);
        if (!clip) return clip.failure();
        clips.append(std::move(clip).value());
    }
    // From here the copied files belong to the returned shortcuts.
    removeCopies.dismiss();
    return clips;
}

Result<Clip> importArchive(const QString& zipPath, const QString& mediaFolder, const ZipLimits& limits) {
    Unpacked unpacked;
    const QString file = QStringLiteral("shortcut.json");
    const Result<bool> found = unpackPackage(unpacked, zipPath, QStringLiteral("WexaImport-"), file, notShortcutPackage,
                                             notShortcutPackageMessage, limits);
    if (!found) return found.failure();
    const auto read = readObject(QDir(*unpacked.found).filePath(file));
    if (!read) return failure(notShortcutPackage, notShortcutPackageMessage);
    if (!*read) return read->failure();
    Result<SharedShortcut> entry = decodeShortcut(read->value());
    if (!entry) return entry.failure();
    if (const Result<bool> made = makeTarget(mediaFolder); !made) return made.failure();
    QStringList copies;
    // In the single-shortcut form the Media folder lies beside shortcut.json, wherever that was
    // found.
    Result<Clip> clip = importShortcut(std::move(entry).value(), QDir(*unpacked.found).filePath(QStringLiteral("Media")),
                                       mediaFolder, copies);
    // A failure at the third file leaves two copies listed, and they are deleted before the
    // failure is returned.
    if (!clip)
        for (const QString& copy : std::as_const(copies)) QFile::remove(copy);
    return clip;
}

}  // namespace WexaShortcutShare

}  // namespace nubo
