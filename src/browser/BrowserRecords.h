#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The browser workspace's value records, stored as JSON objects keyed by their
// field names; dates are seconds since 2001-01-01 00:00:00 UTC.

// A new canonical upper-case UUID text.
QString newBrowserID();

// The start page's own address, what the address bar shows on it.
inline const QString startPageAddress = QStringLiteral("nubo://home");

// The address a new tab record and a saved link without one fall back to.
inline const QString browserFallbackAddress = QStringLiteral("https://duckduckgo.com/");

struct WexaBrowserTab {
    QString id = newBrowserID();
    QString title = QStringLiteral("New tab");
    QString url = browserFallbackAddress;

    bool operator==(const WexaBrowserTab&) const = default;
};

struct WexaBrowserCollection {
    QString id = newBrowserID();
    QString title;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    bool operator==(const WexaBrowserCollection&) const = default;
};

struct WexaSavedSite {
    QString id = newBrowserID();
    QString title;
    QString url;
    QStringList tags;
    QString note;
    QString collection = QStringLiteral("Favorites");

    bool operator==(const WexaSavedSite&) const = default;
};

// One whole workspace: what incognito and private mode set aside and what the
// private archive holds.
struct BrowserWorkspaceArchive {
    QList<WexaBrowserTab> tabs;
    QList<WexaSavedSite> saved;
    QString selectedID;
    QList<WexaBrowserCollection> collections;
    QMap<QString, QString> tabGroups;
    QStringList collapsedTabGroups;
    bool splitEnabled = false;
    QString secondaryID;

    // The default workspace, made anew at each use.
    static BrowserWorkspaceArchive empty();
    bool operator==(const BrowserWorkspaceArchive&) const = default;
};

// The start-page tab, the default favorite and a new "Favorites" collection.
WexaBrowserTab homeTab();
WexaSavedSite defaultFavorite();
WexaBrowserCollection favoritesCollection();

QJsonObject toJson(const WexaBrowserTab& tab);
QJsonObject toJson(const WexaSavedSite& site);
QJsonObject toJson(const WexaBrowserCollection& collection);
QJsonObject toJson(const BrowserWorkspaceArchive& archive);

// Compact JSON of a whole list, encoded in parallel runs for large workspaces.
QByteArray encodeTabs(const QList<WexaBrowserTab>& tabs);
QByteArray encodeSavedSites(const QList<WexaSavedSite>& saved);
QByteArray encodeCollections(const QList<WexaBrowserCollection>& collections);
// The archive's compact JSON, the same object toJson(archive) gives; with
// `savedJson`, those bytes stand for the saved links instead of `archive.saved`.
QByteArray encodeArchive(const BrowserWorkspaceArchive& archive, const QByteArray& savedJson = {});

// A record that lacks a required key or holds a value of the wrong type is absent.
std::optional<WexaBrowserTab> tabFromJson(const QJsonValue& value);
std::optional<WexaSavedSite> savedSiteFromJson(const QJsonValue& value);
std::optional<WexaBrowserCollection> collectionFromJson(const QJsonValue& value);

// A list decoded element by element: bad elements are left out and counted,
// so one damaged record never costs the others.
template <typename T>
struct DecodedList {
    QList<T> items;
    int skipped = 0;
};
DecodedList<WexaBrowserTab> tabsFromJson(const QJsonArray& array);
DecodedList<WexaSavedSite> savedSitesFromJson(const QJsonArray& array);
DecodedList<WexaBrowserCollection> collectionsFromJson(const QJsonArray& array);

// All eight keys are required; elements of the lists are decoded one by one.
std::optional<BrowserWorkspaceArchive> archiveFromJson(const QByteArray& json);

}  // namespace nubo
