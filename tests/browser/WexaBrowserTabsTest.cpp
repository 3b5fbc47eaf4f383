/*
 * Exercises the browser's tab and bookmark store through its public calls, with Defaults as the
 * storage beneath it. Many tests follow one path: put bytes into Defaults or start empty, build a
 * store, act on it, then read back its state, its message or the stored keys. Building a second
 * store on the same Defaults stands for a restart. persistCount() shows how many writes an action
 * cost, which the tests treat as part of the behavior. Calls such as address(), currentZoom() and
 * downloadStatus() answer for the selected tab, so the order of newTab() and select() matters
 * throughout.
 */
#include "browser/WexaBrowserTabs.h"
#include "core/CollectionDefinition.h"
#include "core/Defaults.h"
#include "core/support/FileSizeLimit.h"
#include "support/TestTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace nubo;

namespace {

const QString home = WexaBrowserTabs::homeTabID;

// Encodes an array or an object. Any other kind of value comes out as an empty object, since
// toObject() falls back to one.
QByteArray json(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject tabJson(const char* id, const char* title, const char* url) {
    return {{"id", id}, {"title", title}, {"url", url}};
}

QStringList ids(const QList<WexaBrowserTab>& tabs) {
    QStringList list;
    for (const auto& tab : tabs) list << tab.id;
    return list;
}

QStringList titles(const QList<WexaBrowserCollection>& collections) {
    QStringList list;
    for (const auto& collection : collections) list << collection.title;
    return list;
}

// The keys under which the store put away a value it could not fully read. filter() matches
// substrings, so the suffix after the marker need not be known.
QStringList asideKeys(const Defaults& defaults, const QString& key) {
    return defaults.keys().filter(key + ".unreadable-");
}

}  // namespace

// All six keys are written even though nothing was changed, and together they count as a single
// write.
TEST(WexaBrowserTabs, FirstStartSeedsTheStartPageAndWritesAllSixKeysOnce) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    ASSERT_EQ(store.tabs().size(), 1);
    EXPECT_EQ(store.tabs()[0], homeTab());
    EXPECT_EQ(store.selectedID(), home);
    EXPECT_EQ(store.address(), "nubo://home");
    EXPECT_EQ(store.saved(), QList<WexaSavedSite>{defaultFavorite()});
    EXPECT_EQ(titles(store.collections()), QStringList{"Favorites"});
    EXPECT_FALSE(store.splitEnabled());
    for (const QString& key : {WexaBrowserTabs::tabsKey, WexaBrowserTabs::collectionsKey, WexaBrowserTabs::tabGroupsKey,
                               WexaBrowserTabs::collapsedGroupsKey, WexaBrowserTabs::splitEnabledKey,
                               WexaBrowserTabs::splitSecondaryKey})
        EXPECT_TRUE(defaults.contains(key)) << key.toStdString();
    EXPECT_EQ(store.persistCount(), 1);
}

TEST(WexaBrowserTabs, LoadingPutsTheStartPageFirstSelectedAndFillsMissingFields) {
    Defaults defaults;
    // S1 has only an id and an address, to show which defaults are filled in. The second record
    // uses the start page's id with edited content, and loading replaces it with the standard
    // favorite.
    QJsonArray saved{QJsonObject{{"id", "S1"}, {"url", "https://a.example/"}},
                     QJsonObject{{"id", home}, {"title", "Edited"}, {"url", "https://edited.example/"}}};
    // The start page is stored second and under another title, and B is stored as selected.
    // Loading moves the start page to the front, restores its title and selects it. Tab C only
    // shares the old address, so it stays a separate tab and just has that address rewritten.
    defaults.setBytes(WexaBrowserTabs::tabsKey,
                      json(QJsonObject{{"tabs", QJsonArray{tabJson("A", "a", "https://a.example/"),
                                                           tabJson("wexa-default-home", "Renamed", "wexa://home"),
                                                           tabJson("B", "b", "https://b.example/"),
                                                           tabJson("C", "Home", "wexa://home")}},
                                       {"saved", saved},
                                       {"selectedID", "B"}}));
    defaults.setBytes(WexaBrowserTabs::collectionsKey,
                      json(QJsonArray{QJsonObject{{"id", "W"}, {"title", "Work"}, {"createdAt", 10.5}}}));
    WexaBrowserTabs store(defaults);
    EXPECT_EQ(ids(store.tabs()), (QStringList{home, "A", "B", "C"}));
    EXPECT_EQ(store.tabs()[0].title, "Home");
    EXPECT_EQ(store.tabs()[3].url, "nubo://home") << "saved at the start page's former address";
    EXPECT_EQ(store.selectedID(), home);
    ASSERT_EQ(store.saved().size(), 2);
    EXPECT_EQ(store.saved()[0], defaultFavorite());
    const WexaSavedSite& site = store.saved()[1];
    EXPECT_EQ(site.title, "Saved link");
    EXPECT_TRUE(site.tags.isEmpty());
    EXPECT_EQ(site.note, "");
    EXPECT_EQ(site.collection, "Favorites");
    // Favorites is not in the stored list, so loading adds it in front of Work.
    EXPECT_EQ(titles(store.collections()), (QStringList{"Favorites", "Work"}));
    EXPECT_EQ(store.collections()[1].createdAt, dateFromReferenceSeconds(QJsonValue(10.5)));
    // Missing optional fields are not damage: nothing may be put aside for them.
    EXPECT_TRUE(defaults.keys().filter(".unreadable-").isEmpty());

    // A stored "favorites" already counts as the Favorites collection regardless of case. No
    // second one is added and the stored spelling stays.
    defaults.setBytes(WexaBrowserTabs::collectionsKey,
                      json(QJsonArray{QJsonObject{{"id", "F"}, {"title", "favorites"}, {"createdAt", 0}}}));
    WexaBrowserTabs again(defaults);
    EXPECT_EQ(titles(again.collections()), QStringList{"favorites"});
}

TEST(WexaBrowserTabs, ABadStoredRecordCostsOnlyItselfAndTheRawValueIsKeptAside) {
    // One damaged value and what should be left of it; the counts include what the store adds by
    // itself.
    struct Case {
        const char* name;
        QString key;
        QByteArray stored;
        int tabs;          // tabs after loading, the start page included
        int collections;
    };
    // Tab B has no url, and the saved link has a string where its tags should be a list. Tab A is
    // intact, so two tabs remain: the start page and A.
    const QByteArray oneBadTab =
        json(QJsonObject{{"tabs", QJsonArray{tabJson("A", "a", "https://a.example/"), QJsonObject{{"id", "B"}}}},
                         {"saved", QJsonArray{QJsonObject{{"id", "S"}, {"tags", "not a list"}}}},
                         {"selectedID", "A"}});
    // Work is readable and the record titled 3 is not, which leaves Work and the added Favorites.
    const QByteArray oneBadCollection =
        json(QJsonArray{QJsonObject{{"id", "W"}, {"title", "Work"}, {"createdAt", 1}}, QJsonObject{{"title", 3}}});
    const Case cases[] = {
        {"one tab without url", WexaBrowserTabs::tabsKey, oneBadTab, 2, 1},
        {"tabs not JSON", WexaBrowserTabs::tabsKey, "{not json", 1, 1},
        {"one bad collection", WexaBrowserTabs::collectionsKey, oneBadCollection, 1, 2},
    };
    for (const Case& c : cases) {
        Defaults defaults;
        defaults.setBytes(c.key, c.stored);
        WexaBrowserTabs store(defaults);
        EXPECT_EQ(store.tabs().size(), c.tabs) << c.name;
        EXPECT_EQ(store.collections().size(), c.collections) << c.name;
        const QStringList aside = asideKeys(defaults, c.key);
        // One copy per damaged key, not per bad record: the first case has two bad records and
        // still yields one. The check must be an ASSERT, since the next line indexes the list.
        ASSERT_EQ(aside.size(), 1) << c.name;
        // The copy is the stored value byte for byte, including the records that could be read, so
        // nothing is lost when the key is written again.
        EXPECT_EQ(defaults.bytesValue(aside[0]), c.stored) << c.name;
        EXPECT_TRUE(store.browserMessage().has_value()) << c.name;
    }
}

TEST(WexaBrowserTabs, TheWorkspaceOutlivesARestartButZoomDoesNot) {
    Defaults defaults;
    {
        // The inner scope destroys this store before the next one is built, so whatever the second
        // one knows came through defaults.
        WexaBrowserTabs store(defaults);
        store.newTab("https://a.example/");
        const QString a = store.selectedID();
        store.assignGroup(a, QString("Work"));
        store.toggleGroup("Work");
        store.setSecondaryID(a);
        store.setSplitEnabled(true);
        store.setZoom(2.0);
        // The collection name is trimmed, and since no collection is called Reading yet, saving
        // the link also creates it.
        store.saveCurrent("A", "https://a.example/", {"x"}, "note", " Reading ");
    }
    WexaBrowserTabs store(defaults);
    ASSERT_EQ(store.tabs().size(), 2);
    const QString a = store.tabs()[1].id;
    EXPECT_EQ(store.tabGroups().value(a), "Work");
    EXPECT_TRUE(store.collapsedTabGroups().contains("Work"));
    EXPECT_TRUE(store.splitEnabled());
    EXPECT_EQ(store.secondaryID(), a);
    // Zoom was 2.0 on this tab before the restart and is back at the normal 1.0.
    EXPECT_EQ(store.zoomFor(a), 1.0);
    EXPECT_EQ(store.saved().last().collection, "Reading");
    EXPECT_EQ(titles(store.collections()), (QStringList{"Favorites", "Reading"}));
}

TEST(WexaBrowserTabs, ClosingKeepsTheStartPageAndAValidSelection) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.newTab("https://a.example/");
    const QString a = store.selectedID();
    store.newTab("https://b.example/");
    const QString b = store.selectedID();
    store.assignGroup(a, QString("Work"));

    // Closing the start page does nothing: it and the two opened tabs remain.
    store.close(home);
    EXPECT_EQ(store.tabs().size(), 3);
    // Tab a is not the selected one, so the selection stays on b. Its group entry has to go with
    // it, or tabGroups() would keep an id that no tab has.
    store.close(a);
    EXPECT_EQ(store.selectedID(), b);
    EXPECT_FALSE(store.tabGroups().contains(a));
    // Closing the selected tab moves the selection to the one tab left, and the address line has
    // to follow.
    store.close(b);
    EXPECT_EQ(store.selectedID(), home);
    EXPECT_EQ(store.address(), "nubo://home");
}

// Each tab has its own download line: a new tab starts without one, and
// switching back shows the first tab's again. What a tab's download says after
// it finishes in a closed tab goes nowhere.
TEST(WexaBrowserTabs, EachTabKeepsItsOwnDownloadLine) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.newTab("https://a.example/");
    const QString a = store.selectedID();
    store.setDownloadStatus(a, QString("Downloaded to Desktop · a.pdf"));
    store.setLastDownloadPath(a, "/desk/a.pdf");
    store.newTab("https://b.example/");
    const QString b = store.selectedID();
    EXPECT_FALSE(store.downloadStatus().has_value());
    EXPECT_EQ(store.lastDownloadPath(), "");
    // Marks b while b is selected; going to a and back then shows that the two lines do not
    // overwrite each other.
    store.refuseDownload(b);
    store.select(a);
    EXPECT_EQ(store.downloadStatus(), "Downloaded to Desktop · a.pdf");
    EXPECT_EQ(store.lastDownloadPath(), "/desk/a.pdf");
    store.select(b);
    EXPECT_EQ(store.downloadStatus(), WexaBrowserTabs::refusedDownloadStatus);

    store.close(b);
    // A late report for a closed tab is dropped. It must not turn up on the tab that is opened
    // next.
    store.setDownloadStatus(b, QString("Downloaded to Desktop · late.pdf"));
    store.newTab("https://c.example/");
    EXPECT_FALSE(store.downloadStatus().has_value());
    // Incognito's start tab has the same id as the normal one.
    store.select(home);
    // Because the ids are equal, a line looked up by tab id alone would carry over from the normal
    // start tab into incognito.
    store.setDownloadStatus(home, QString("Downloaded to Desktop · home.pdf"));
    store.toggleIncognito();
    ASSERT_EQ(store.selectedID(), home);
    EXPECT_FALSE(store.downloadStatus().has_value());
}

// A refused download stays on its tab's line, above what a download of the
// same click says after it, until the person acts in that tab or navigates.
TEST(WexaBrowserTabs, ARefusalStaysBesideLaterOutcomesUntilThePersonActs) {
    const QString refused = WexaBrowserTabs::refusedDownloadStatus;
    const QString done = "Downloaded to Desktop · export.txt";
    // The ways in which a person's action clears the refusal; the callback gets the store and the
    // id of the tab that was refused.
    struct Case {
        const char* name;
        std::function<void(WexaBrowserTabs&, const QString&)> act;
    };
    const Case cases[] = {
        {"a click or key press", [](WexaBrowserTabs& store, const QString& tab) { store.personActed(tab); }},
        {"opening an address", [](WexaBrowserTabs& store, const QString&) { store.open("https://next.example/"); }},
        {"navigating", [](WexaBrowserTabs& store, const QString&) {
             store.setAddress("next.example");
             store.navigate();
         }},
    };
    for (const Case& c : cases) {
        Defaults defaults;
        WexaBrowserTabs store(defaults);
        store.newTab("https://a.example/");
        const QString tab = store.selectedID();
        // The refusal comes first and the download's own line is added below it. Later reports
        // replace only the lower line, so "Downloading" gives way to "Downloaded" while the
        // refusal stays.
        store.refuseDownload(tab);
        store.setDownloadStatus(tab, QString("Downloading to Desktop…"));
        EXPECT_EQ(store.downloadStatus(), refused + "\nDownloading to Desktop…") << c.name;
        store.setDownloadStatus(tab, done);
        EXPECT_EQ(store.downloadStatus(), refused + "\n" + done) << c.name;
        // Acting in a different tab must leave this tab's refusal alone.
        store.personActed("another tab");
        EXPECT_EQ(store.downloadStatus(), refused + "\n" + done) << c.name;
        // Only the refusal disappears; the outcome of the finished download remains.
        c.act(store, tab);
        EXPECT_EQ(store.downloadStatus(), done) << c.name;
    }
}

TEST(WexaBrowserTabs, NavigateLoadsOnlyWebAddressesIntoTheCurrentTab) {
    struct Case {
        const char* typed;
        const char* url;   // the tab's url afterwards; "" = unchanged
    };
    const Case cases[] = {
        {"example.com/path", "https://example.com/path"},
        {"  https://a.example/x \n", "https://a.example/x"},
        {"HTTP://b.example/", "http://b.example/"},
        {"nubo://home", ""},
        {"wexa://home", ""},
        {"file:///etc/passwd", ""},
        {"ftp://files.example/", ""},
        {"javascript://alert(1)", ""},
    };
    for (const Case& c : cases) {
        Defaults defaults;
        WexaBrowserTabs store(defaults);
        store.newTab("https://start.example/");
        const int writes = store.persistCount();
        store.setAddress(c.typed);
        store.navigate();
        // An empty url in the table means the tab should still be at the address it was opened
        // with.
        const QString expected = *c.url ? QString(c.url) : QString("https://start.example/");
        EXPECT_EQ(store.current()->url, expected) << c.typed;
        // An accepted address costs exactly one write and a refused one costs none.
        EXPECT_EQ(store.persistCount(), writes + (*c.url ? 1 : 0)) << c.typed;
    }
}

// Placeholder titles depend on how the tab got its address: a new tab at the start page is "Home",
// a new tab with an address is "New tab", and open() or an update without a title gives "Web
// page".
TEST(WexaBrowserTabs, OpenAndUpdateSetTitlesAndRefuseOtherSchemes) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.newTab();
    EXPECT_EQ(store.current()->title, "Home");
    store.newTab("https://a.example/");
    EXPECT_EQ(store.current()->title, "New tab");
    const QString a = store.selectedID();

    store.update(a, "", "https://a.example/final");
    EXPECT_EQ(store.current()->title, "Web page");
    EXPECT_EQ(store.address(), "https://a.example/final");
    // The id belongs to no tab, so the call has to pass without effect.
    store.update("no-such-tab", "X", "https://x.example/");

    store.open("https://b.example/");
    EXPECT_EQ(store.current()->title, "Web page");
    // open() takes web addresses and the start page only. A refused address, the empty one
    // included, keeps the page that was open.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,hi", ""}) {
        store.open(refused);
        EXPECT_EQ(store.current()->url, "https://b.example/") << refused;
    }
    store.open("nubo://home");
    EXPECT_EQ(store.current()->title, "Home");
}

TEST(WexaBrowserTabs, ZoomIsClampedPerTabAndGroupsKeepTabOrder) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.setZoom(3);
    EXPECT_EQ(store.currentZoom(), 2.5);
    store.setZoom(0.2);
    EXPECT_EQ(store.currentZoom(), 0.5);
    store.resetZoom();
    // Forty steps of 0.05 from 1.0 would reach 3.0, so the limit is met on the way. The exact
    // comparison below holds because the result is the limit itself and not a sum of rounded
    // steps.
    for (int i = 0; i < 40; ++i) store.adjustZoom(0.05);
    EXPECT_EQ(store.currentZoom(), 2.5);

    store.newTab("https://a.example/");
    const QString a = store.selectedID();
    // The start page is at 2.5 by now, and a new tab still begins at 1.0.
    EXPECT_EQ(store.currentZoom(), 1.0);
    store.newTab("https://b.example/");
    store.newTab("https://c.example/");
    const QString c = store.selectedID();
    store.assignGroup(a, QString("Work"));
    store.assignGroup(c, QString("Read"));
    // Groups appear in the order of their first tab: the ungrouped start page, then a, then c.
    // Sorting by name would put Read before Work.
    EXPECT_EQ(store.orderedGroups(), (QStringList{"", "Work", "Read"}));

    // Collapsed first, so that the rename has to carry the collapsed state over to the new name.
    store.toggleGroup("Work");
    store.renameGroup("Work", "  Projects ");
    EXPECT_EQ(store.tabGroups().value(a), "Projects");
    EXPECT_TRUE(store.collapsedTabGroups().contains("Projects"));
    // A name that is blank after trimming is ignored and the group keeps its old one.
    store.renameGroup("Projects", "  ");
    EXPECT_EQ(store.tabGroups().value(a), "Projects");
    // An empty name and no name at all both take a tab out of its group.
    store.assignGroup(a, QString(""));
    store.assignGroup(c, std::nullopt);
    EXPECT_TRUE(store.tabGroups().isEmpty());
}

TEST(WexaBrowserTabs, SavingALinkUpdatesTheOneWithTheSameAddressInOneWrite) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    // The address without a trailing slash is the key for what follows: the second save matches it
    // and keeps the record's id while replacing its title, tags and collection.
    store.saveCurrent("First", "https://a.example", {"a"}, "one", "Work");
    const WexaSavedSite first = store.saved().last();
    const int writes = store.persistCount();
    store.saveCurrent("Second", "https://a.example", {"b", "c"}, "two", " reading ");
    EXPECT_EQ(store.persistCount(), writes + 1);
    ASSERT_EQ(store.saved().size(), 2);
    const WexaSavedSite second = store.saved().last();
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.title, "Second");
    EXPECT_EQ(second.tags, (QStringList{"b", "c"}));
    EXPECT_EQ(second.collection, "reading");

    // Addresses are compared as written, so the trailing slash makes this a new link. The record
    // keeps "WORK" as typed, but the list of collections ignores case and gains no second Work.
    store.saveCurrent("Slash", "https://a.example/", {}, "", "WORK");
    EXPECT_EQ(store.saved().size(), 3);
    EXPECT_EQ(store.saved().last().collection, "WORK");
    EXPECT_EQ(titles(store.collections()), (QStringList{"Favorites", "Work", "reading"}));

    // An empty title falls back to the current tab's, and a blank collection name falls back to
    // Favorites.
    store.saveCurrent("", "https://b.example/", {}, "", "  ");
    EXPECT_EQ(store.saved().last().title, "Home");   // the current tab's title
    EXPECT_EQ(store.saved().last().collection, "Favorites");

    // The standard favorite cannot be removed.
    store.removeBookmark(home);
    EXPECT_EQ(store.saved().first(), defaultFavorite());
    const int before = store.persistCount();
    // An id that matches nothing still costs one write.
    store.removeBookmark("nothing");
    EXPECT_EQ(store.persistCount(), before + 1);
    store.removeBookmark(first.id);
    // Four links were saved, counting the standard favorite, and one is now gone.
    EXPECT_EQ(store.saved().size(), 3);
}

// "Imported" was said while the bookmarks were still to be written to defaults.json.
TEST(WexaBrowserTabs, AnImportIsSaidDoneOnlyOnceItIsInTheSettingsFile) {
    QTemporaryDir folder;
    Defaults onDisk(folder.filePath("defaults.json"));
    WexaBrowserTabs store(onDisk);
    WexaSavedSite site;
    site.url = "https://a.example/";
    site.collection = "Work";
    {
        // While this object lives, writing the settings file fails with EFBIG, the error the
        // expected message is built from. The wait belongs inside the scope, because the write may
        // come after mergeImported() has returned.
        nubo::test::FileSizeLimit full(0);
        store.mergeImported({site});
        ASSERT_TRUE(nubo::test::waitFor([&] { return store.browserMessage().value_or("").startsWith("Could not"); }))
            << store.browserMessage().value_or("").toStdString();
    }
    EXPECT_EQ(store.browserMessage(), onDisk.saveFailedMessage(qt_error_string(EFBIG)));
    // With the limit lifted, the same import can simply be repeated, and its success message
    // replaces the failure.
    store.mergeImported({site});
    EXPECT_TRUE(nubo::test::waitFor([&] {
        return store.browserMessage() == "Imported 1 Chrome bookmark, with folders saved as Nubo collections.";
    }));
}

TEST(WexaBrowserTabs, AnImportMergesByAddressInOneWriteAndReportsTheCount) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    const auto link = [](const char* url, const char* title, const char* collection) {
        WexaSavedSite site;
        site.url = url;
        site.title = title;
        site.collection = collection;
        return site;
    };
    // The first and third links share an address, which makes two distinct bookmarks out of three.
    const QList<WexaSavedSite> links{link("https://a.example/", "A", "Work"), link("https://b.example/", "B", "Chrome imports"),
                                     link("https://a.example/", "A again", "Work")};
    const int writes = store.persistCount();
    store.mergeImported(links);
    EXPECT_EQ(store.persistCount(), writes + 1);
    ASSERT_EQ(store.saved().size(), 3);
    // The later duplicate wins the title but keeps the earlier one's place in the list.
    EXPECT_EQ(store.saved()[1].title, "A again");
    EXPECT_EQ(titles(store.collections()), (QStringList{"Favorites", "Work", "Chrome imports"}));
    // The message counts the links handed in, 3, not the 2 that were added.
    EXPECT_EQ(store.browserMessage(), "Imported 3 Chrome bookmarks, with folders saved as Nubo collections.");

    // Importing the same list again updates in place and adds nothing.
    store.mergeImported(links);
    EXPECT_EQ(store.saved().size(), 3);
    store.mergeImported({});
    EXPECT_EQ(store.browserMessage(),
              "No bookmarks found. Export Chrome bookmarks as HTML or choose a Chrome profile’s Bookmarks file.");
}

// encodeArchive() must stay equivalent to toJson(): a field added to one and not the other fails
// here.
TEST(WexaBrowserTabs, TheFastArchiveEncodingIsTheRecordsJsonAndDecodesBack) {
    BrowserWorkspaceArchive archive = BrowserWorkspaceArchive::empty();
    for (int i = 0; i < 300; ++i) {
        // Quotes, a non-ASCII letter and a line break are there to exercise string escaping in the
        // fast encoder.
        archive.saved.append({newBrowserID(), QString("Link \"%1\" é").arg(i), QString("https://s%1.example/").arg(i),
                              {"a", "b"}, "note\n", "Favorites"});
        archive.tabs.append({newBrowserID(), QString("Tab %1").arg(i), QString("https://t%1.example/").arg(i)});
    }
    archive.tabGroups.insert(archive.tabs[1].id, "Work");
    archive.collapsedTabGroups = {"Work"};
    archive.splitEnabled = true;
    archive.secondaryID = archive.tabs[2].id;
    const QByteArray encoded = encodeArchive(archive);
    // Compares parsed objects rather than bytes, so key order and spacing are free to differ.
    EXPECT_EQ(QJsonDocument::fromJson(encoded).object(), toJson(archive));
    const auto decoded = archiveFromJson(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->saved, archive.saved);
    EXPECT_EQ(decoded->tabs, archive.tabs);
    EXPECT_EQ(decoded->tabGroups, archive.tabGroups);
    EXPECT_EQ(decoded->secondaryID, archive.secondaryID);
}
