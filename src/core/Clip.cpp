/*
 * Turns a shortcut into a JSON object and back, and answers which collections it belongs to.
 * clipFromJson lets one Reader check the keys in turn; the first key that fails ends the chain,
 * and the Failure kept in the Reader becomes the result. toJson writes the same keys but leaves
 * out optional fields without a value, so "no value" survives a round trip. ClipArrayReader.cpp
 * and ClipArrayWriter.cpp spell out the same keys for whole arrays, so a field added or renamed
 * here has to change there too.
 */
#include "core/Clip.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace nubo {

// Tests the primary collection first, then the further ones, and stops at the first match. It has
// to agree with allGroups() on what counts as equal: both ignore case and nothing else, so
// surrounding spaces make a different name.
bool Clip::inCollection(QStringView collection) const {
    if (QStringView(group).compare(collection, Qt::CaseInsensitive) == 0) return true;
    if (!groups) return false;
    return std::any_of(groups->cbegin(), groups->cend(), [&](const QString& name) {
        return QStringView(name).compare(collection, Qt::CaseInsensitive) == 0;
    });
}

// Compares each further collection with those already kept, so the order stays as stored. With
// group "Work" and groups {"work", "Home", "HOME"} the result is {"Work", "Home"}. The primary one
// is in the list even when it is empty.
QStringList Clip::allGroups() const {
    QStringList result{group};
    if (!groups)
        return result;
    for (const QString& extra : *groups) {
        bool seen = false;
        for (const QString& kept : result) {
            if (kept.compare(extra, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        }
        if (!seen)
            result.append(extra);
    }
    return result;
}

namespace {

// QUuid writes lower-case digits, hence toUpper(); the array writer produces the same upper-case
// form from the id's raw fields.
QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonArray stringArray(const QStringList& list) {
    QJsonArray array;
    for (const QString& s : list)
        array.append(s);
    return array;
}

Failure missing(QLatin1StringView key) {
    return {QStringLiteral("WexaRecord"), recordKeyMissing,
            QStringLiteral("The key \"%1\" is missing.").arg(key)};
}

Failure mistyped(QLatin1StringView key) {
    return {QStringLiteral("WexaRecord"), recordKeyMistyped,
            QStringLiteral("The key \"%1\" has the wrong type.").arg(key)};
}

// Reads one key into `out`. Required keys must be present; optional ones may be
// absent or null (leaving `out` untouched). Returns the failure, if any.
class Reader {
public:
    // Keeps a reference, not a copy: the object must outlive the Reader.
    explicit Reader(const QJsonObject& object) : m_object(object) {}

    bool string(QLatin1StringView key, QString& out) {
        const QJsonValue v = m_object.value(key);
        // An absent key yields an undefined value, which is no string either, so this one test
        // catches absent, null and wrongly typed alike. fail() then tells them apart: null in a
        // required key counts as mistyped, not missing.
        if (!v.isString())
            return fail(key, v);
        out = v.toString();
        return true;
    }
    bool strings(QLatin1StringView key, QStringList& out) {
        const QJsonValue v = m_object.value(key);
        if (!v.isArray())
            return fail(key, v);
        return toStrings(key, v.toArray(), out);
    }
    bool uuid(QLatin1StringView key, QUuid& out) {
        const QJsonValue v = m_object.value(key);
        if (!v.isString())
            return fail(key, v);
        const QString s = v.toString();
        // Only the bare 36-character form; fromString would also take braces.
        if (s.size() != 36)
            return fail(key, v);
        out = QUuid::fromString(s);
        // fromString answers the null id for text it cannot parse, so a null result is accepted
        // only when the text really spells that id.
        if (out.isNull() && s != QLatin1StringView("00000000-0000-0000-0000-000000000000"))
            return fail(key, v);
        return true;
    }
    bool optionalString(QLatin1StringView key, std::optional<QString>& out) {
        const QJsonValue v = m_object.value(key);
        // Absent and null both clear `out`, whatever it held before.
        if (v.isUndefined() || v.isNull()) {
            out.reset();
            return true;
        }
        if (!v.isString())
            return fail(key, v);
        out = v.toString();
        return true;
    }
    bool optionalBool(QLatin1StringView key, std::optional<bool>& out) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            out.reset();
            return true;
        }
        if (!v.isBool())
            return fail(key, v);
        out = v.toBool();
        return true;
    }
    bool optionalStrings(QLatin1StringView key, std::optional<QStringList>& out) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            out.reset();
            return true;
        }
        if (!v.isArray())
            return fail(key, v);
        // Filled aside first, so a list with a wrong element leaves `out` as it was.
        QStringList list;
        if (!toStrings(key, v.toArray(), list))
            return false;
        out = std::move(list);
        return true;
    }

    Failure failure() const { return m_failure; }

private:
    bool toStrings(QLatin1StringView key, const QJsonArray& array, QStringList& out) {
        out.clear();
        out.reserve(array.size());
        for (const QJsonValue& item : array) {
            // One element that is not a string fails the whole list, and the failure names the
            // list's key, not the element.
            if (!item.isString()) {
                m_failure = mistyped(key);
                return false;
            }
            out.append(item.toString());
        }
        return true;
    }
    bool fail(QLatin1StringView key, const QJsonValue& v) {
        m_failure = v.isUndefined() ? missing(key) : mistyped(key);
        return false;
    }

    const QJsonObject& m_object;
    // Means something only after a method has answered false.
    Failure m_failure;
};

}  // namespace

QJsonObject toJson(const Clip& clip) {
    QJsonObject o;
    o.insert(QLatin1StringView("id"), uuidText(clip.id));
    o.insert(QLatin1StringView("key"), clip.key);
    o.insert(QLatin1StringView("name"), clip.name);
    o.insert(QLatin1StringView("text"), clip.text);
    o.insert(QLatin1StringView("group"), clip.group);
    o.insert(QLatin1StringView("files"), stringArray(clip.files));
    // Tests whether there is a value, not what it is: a stored false or an empty list is still
    // written.
    if (clip.directMediaPaste)
        o.insert(QLatin1StringView("directMediaPaste"), *clip.directMediaPaste);
    if (clip.groups)
        o.insert(QLatin1StringView("groups"), stringArray(*clip.groups));
    if (clip.appBundleIdentifier)
        o.insert(QLatin1StringView("appBundleIdentifier"), *clip.appBundleIdentifier);
    if (clip.appPath)
        o.insert(QLatin1StringView("appPath"), *clip.appPath);
    if (clip.isMathResult)
        o.insert(QLatin1StringView("isMathResult"), *clip.isMathResult);
    if (clip.webURL)
        o.insert(QLatin1StringView("webURL"), *clip.webURL);
    if (clip.defaultMediaArticle)
        o.insert(QLatin1StringView("defaultMediaArticle"), *clip.defaultMediaArticle);
    return o;
}

Result<Clip> clipFromJson(const QJsonObject& object) {
    // Every field is set explicitly, so no random id is drawn for a record
    // that is about to receive its stored one (start-up decodes many).
    Clip clip{.id = QUuid(), .group = QString(), .directMediaPaste = std::nullopt};
    Reader r(object);
    // The && chain stops at the first failure, so the error names the first bad key in this order:
    // with both "id" and "text" missing, it is "id". Going on would let a later failure overwrite
    // the earlier one.
    const bool ok = r.uuid(QLatin1StringView("id"), clip.id)
        && r.string(QLatin1StringView("key"), clip.key)
        && r.string(QLatin1StringView("name"), clip.name)
        && r.string(QLatin1StringView("text"), clip.text)
        && r.string(QLatin1StringView("group"), clip.group)
        && r.strings(QLatin1StringView("files"), clip.files)
        && r.optionalBool(QLatin1StringView("directMediaPaste"), clip.directMediaPaste)
        && r.optionalStrings(QLatin1StringView("groups"), clip.groups)
        && r.optionalString(QLatin1StringView("appBundleIdentifier"), clip.appBundleIdentifier)
        && r.optionalString(QLatin1StringView("appPath"), clip.appPath)
        && r.optionalBool(QLatin1StringView("isMathResult"), clip.isMathResult)
        && r.optionalString(QLatin1StringView("webURL"), clip.webURL)
        && r.optionalString(QLatin1StringView("defaultMediaArticle"), clip.defaultMediaArticle);
    if (!ok)
        return r.failure();
    return clip;
}

}  // namespace nubo
