#include "picker/ImageReference.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"
#include "media/PictureReader.h"
#include "picker/PickerSearch.h"
#include "picker/PickerSettings.h"

#include <QFileInfo>

#include <array>

namespace nubo {

namespace {

constexpr qsizetype maxReferencePaths = 10;

constexpr std::array<QLatin1StringView, 10> imageExtensions{
    QLatin1StringView("png"),  QLatin1StringView("jpg"),  QLatin1StringView("jpeg"),
    QLatin1StringView("gif"),  QLatin1StringView("tif"),  QLatin1StringView("tiff"),
    QLatin1StringView("heic"), QLatin1StringView("heif"), QLatin1StringView("webp"),
    QLatin1StringView("bmp")};

bool hasImageExtension(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    for (QLatin1StringView accepted : imageExtensions) {
        if (extension == accepted)
            return true;
    }
    return false;
}

// A reference must open as an image; a missing or foreign file is dropped
// without a word, since the user only typed a code. Its headers tell: the
// resolver runs on the window's thread at every change of the query.
bool opensAsImage(const QString& path) { return pictureSize(path).isValid(); }

bool allCollectionsHidden(const Clip& clip, const QStringList& hidden) {
    if (!hidden.contains(clip.group, Qt::CaseInsensitive))
        return false;
    if (clip.groups) {
        for (const QString& name : *clip.groups) {
            if (!hidden.contains(name, Qt::CaseInsensitive))
                return false;
        }
    }
    return true;
}

// imageKey(code) == key without building the key: the resolver runs on every
// query change of the image command and compares against every shortcut.
bool hasImageKey(const QString& code, const QString& key) {
    QStringView view = QStringView(code).trimmed();
    if (!view.isEmpty() && (view.front() == u'/' || view.front() == u'\\'))
        view = view.mid(1);
    for (QChar c : view) {
        if (c.unicode() >= 0x80)
            return imageKey(code) == key;   // lower-casing may change the length
    }
    view.chop(typeSuffixLength(view));
    if (view.size() != key.size())
        return false;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != key[i].unicode())
            return false;
    }
    return true;
}

const Clip* findShortcut(const DB& db, const QString& key, bool includeHidden) {
    const QStringList& hidden = db.hiddenCollections();
    for (const Clip& clip : db.clips()) {
        if (!hasImageKey(clip.key, key))
            continue;
        if (!includeHidden && !hidden.isEmpty() && allCollectionsHidden(clip, hidden))
            continue;
        return &clip;
    }
    return nullptr;
}

}  // namespace

QString imageKey(const QString& code) {
    QString key = code.trimmed().toLower();
    if (key.startsWith(u'/') || key.startsWith(u'\\'))
        key.remove(0, 1);
    key.chop(typeSuffixLength(key));
    return key;
}

ImageCommandResolution resolveImageExpression(const QString& expression, const DB* db) {
    return resolveImageExpression(expression, db, Defaults::shared());
}

ImageCommandResolution resolveImageExpression(const QString& expression, const DB* db,
                                              const Defaults& defaults) {
    ImageCommandResolution result;
    if (!db || expression.isEmpty())
        return result;

    QStringList texts;
    QStringList words;
    const QStringList tokens = expression.split(u'-', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        const QString code = QStringLiteral("/") + token;
        QStringList codes;
        if (const std::optional<ShortcutBatchRequest> request = parseBatchTrigger(code))
            codes = request->keys;
        else
            codes = {normalizedTrigger(code)};

        bool found = false;
        for (const QString& each : codes) {
            const bool includeHidden =
                pickerSettings::showHiddenCollections.read(defaults);
            const Clip* clip = findShortcut(*db, imageKey(each), includeHidden);
            if (!clip)
                continue;
            found = true;
            const QString text = clip->text.trimmed();
            if (!text.isEmpty())
                texts.append(text);
            for (const QString& path : clip->files) {
                // Past the tenth image nothing more is kept, so nothing more is opened.
                if (result.paths.size() >= maxReferencePaths)
                    break;
                if (hasImageExtension(path) && !result.paths.contains(path) && opensAsImage(path))
                    result.paths.append(path);
            }
        }
        if (!found)
            words.append(QString(token).replace(u'_', u' '));
    }
    result.shortcutText = texts.join(QStringLiteral("\n\n"));
    result.promptWords = words.join(u' ').trimmed();
    return result;
}

}  // namespace nubo
