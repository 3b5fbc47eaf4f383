/*
 * Keeps the list of links in memory and mirrors it to the defaults as a JSON array. The
 * constructor loads it, falling back to a seed link; each later change updates the list, emits
 * itemsChanged and then writes the whole list. Listeners therefore run before the new value is
 * stored.
 */
#include "apps/links/WexaAppLinks.h"

#include "core/Defaults.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nubo {

namespace {

// The order must match both the fields of WexaAppLink and the values in encode(), which are paired
// by index.
const QString members[] = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("url"),
                           QStringLiteral("category")};

// All four members must be strings, or the entry counts as broken; an empty string passes.
std::optional<WexaAppLink> linkFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    for (const QString& member : members)
        if (!object.value(member).isString()) return std::nullopt;
    return WexaAppLink{object.value(members[0]).toString(), object.value(members[1]).toString(),
                       object.value(members[2]).toString(), object.value(members[3]).toString()};
}

}  // namespace

WexaAppLinks::WexaAppLinks(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) { load(); }

QByteArray WexaAppLinks::encode(const QList<WexaAppLink>& items) {
    // Written member by member: a JSON object would sort the members, and the
    // stored text keeps the order id, name, url, category.
    const auto jsonString = [](const QString& text) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);   // ["…"] -> "…"
    };
    QByteArray out = "[";
    for (const WexaAppLink& link : items) {
        // Longer than "[" means a link is already written. An empty list gives "[]".
        if (out.size() > 1) out += ',';
        const QString values[] = {link.id, link.name, link.url, link.category};
        for (int m = 0; m < 4; ++m) out += (m == 0 ? "{" : ",") + jsonString(members[m]) + ':' + jsonString(values[m]);
        out += '}';
    }
    return out + ']';
}

void WexaAppLinks::load() {
    // A stored "[]" is an array and stays an empty list, so a user who deleted every link does not
    // get the seed back.
    const auto stored = m_defaults.bytesValue(key);
    const QJsonDocument document = stored ? QJsonDocument::fromJson(*stored) : QJsonDocument();
    bool unreadable = false;
    if (document.isArray()) {
        // Entry by entry: one broken link must not cost the others.
        for (const QJsonValue& value : document.array()) {
            if (auto link = linkFromJson(value)) m_items << *link;
            else unreadable = true;
        }
    } else {
        // Nothing stored is a normal first start; a value that is no array is unreadable.
        unreadable = stored.has_value();
        m_items = {WexaAppLink{.name = seedName, .url = seedAddress, .category = QStringLiteral("Home")}};
    }
    if (unreadable) {
        // The stored value stays readable by hand before anything replaces it.
        const QString aside = key + QStringLiteral(".unreadable-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        m_defaults.setBytes(aside, *stored);
        m_notice = QStringLiteral("Some saved links could not be read; the stored list was kept as ") + aside + u'.';
    }
    // Also fixes the seed's random id, which would otherwise differ at each start.
    save();
}

void WexaAppLinks::save() { m_defaults.setBytes(key, encode(m_items)); }

void WexaAppLinks::setItems(QList<WexaAppLink> items) {
    m_items = std::move(items);
    emit itemsChanged();
    save();
}

void WexaAppLinks::append(WexaAppLink link) {
    m_items.append(std::move(link));
    emit itemsChanged();
    save();
}

bool WexaAppLinks::replace(const WexaAppLink& link) {
    // Stops at the first match, unlike remove().
    for (WexaAppLink& item : m_items) {
        if (item.id != link.id) continue;
        item = link;
        emit itemsChanged();
        save();
        return true;
    }
    return false;
}

void WexaAppLinks::remove(const QString& id) {
    // An unknown id neither signals nor writes.
    if (m_items.removeIf([&id](const WexaAppLink& link) { return link.id == id; }) == 0) return;
    emit itemsChanged();
    save();
}

}  // namespace nubo
