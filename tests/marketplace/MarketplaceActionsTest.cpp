/*
 * Runs the marketplace actions against a real library and listing store in a temporary folder,
 * with a recording share menu and a fake GIF writer. What the actions tell the user arrives in
 * plain strings: the notice, the section to open and the collection to filter by. The tests
 * compare these with what the library, the store and the disk then hold. Share packages and failed
 * writes are reported later, so the tests wait for a condition or call the step that hears the
 * outcome. Disk trouble is real: a file size limit of zero, or a file and a folder swapped for one
 * another.
 */
#include "core/DB.h"
#include "core/support/FileSizeLimit.h"
#include "core/Defaults.h"
#include "core/ReasonText.h"
#include "marketplace/MarketplaceActions.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/WexaShortcutShare.h"
#include "marketplace/support/RecordingShareMenu.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"
#include "ui/ShareMenu.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <optional>

using namespace nubo;
using nubo::test::RecordingShareMenu;

namespace {

// Holds one library, one store and the sinks that the callbacks write to. The members that the
// actions refer to come before them, because members are built in order and destroyed in reverse.
// Library files live in folder, while temp is the place for temporary files.
class MarketplaceActionsTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    MarketplaceStore store;
    RecordingShareMenu menu;
    QString notice;
    QString section;
    QString filter;
    QStringList rendered;
    bool renderFails = false;
    int rendersLeft = -1;   // renders that succeed before the rest fail; -1: all do
    // The last callback takes the place of the GIF writer. It fails before recording anything, so
    // rendered lists just the drawings that got past the two failure switches. With rendersLeft at
    // 5, five calls succeed and the sixth returns noRoom.
    MarketplaceActions actions{MarketplaceActions::Parts{
        db, store, menu, [] { return QStringLiteral("anna"); }, [this](const QString& text) { notice = text; },
        [this](const QString& s) { section = s; }, [this](const QString& c) { filter = c; },
        [this](const QString& emoji, const QString& path) -> Result<bool> {
            if (renderFails || rendersLeft == 0) return Failure{{}, 0, noRoom};
            if (rendersLeft > 0) --rendersLeft;
            rendered.append(emoji);
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("GIF89a") == 6;
        }}};
    // Static, so it is ready for the callback above although it is declared after the actions.
    static inline const QString noRoom = qt_error_string(ENOSPC);

    void SetUp() override {
        // Qt takes its temporary path from TMPDIR on Unix, so temporary files made there go away
        // with the fixture. TearDown unsets it before the folder is removed.
        qputenv("TMPDIR", temp.path().toUtf8());
        store.load(db.dir());
        // Starts from an empty list, so the counts in the tests are exact.
        db.setClips({});
    }
    void TearDown() override { qunsetenv("TMPDIR"); }
    QStringList keys() const {
        QStringList result;
        for (const Clip& clip : db.clips()) result.append(clip.key);
        return result;
    }
    // An empty name gives the folder itself with a trailing slash, which is why a test below chops
    // one character to get the bare folder path.
    QString media(const QString& name) const { return QDir(db.dir()).filePath("Attachments/" + name); }
};

}  // namespace

TEST_F(MarketplaceActionsTest, InstallsEachStarterPackOnce) {
    actions.installMarketplacePack("emoticons");
    ASSERT_EQ(db.clips().size(), 10);
    EXPECT_EQ(db.clips()[0].key, "/pray.e");
    EXPECT_EQ(db.clips()[0].text, QString::fromUtf8("\U0001F64F"));
    EXPECT_EQ(db.clips()[0].group, "Emoticons");
    EXPECT_EQ(notice, "Added 10 Emoticons shortcuts to your collection.");
    EXPECT_EQ(section, "Collections");
    EXPECT_EQ(filter, "Emoticons");
    // Cleared so that the check below proves that a repeated install opens the section again, even
    // though it adds nothing.
    section.clear();
    actions.installMarketplacePack("emoticons");
    EXPECT_EQ(db.clips().size(), 10);
    EXPECT_EQ(notice, "This free collection is already in your shortcuts.");
    EXPECT_EQ(section, "Collections");

    // One of the ten codes is taken, in capitals. Codes are compared without regard to case, so
    // nine are added and "/SMILE.E" keeps its place.
    db.setClips({Clip{.key = "/SMILE.E"}});
    actions.installMarketplacePack("emoticons");
    EXPECT_EQ(notice, "Added 9 Emoticons shortcuts to your collection.");
    // The collection exists from the first install, so a second install must not list it twice.
    EXPECT_EQ(db.collections().filter("Emoticons").size(), 1);

    // GIFs: rendered once, reused after the shortcut is deleted, collection "gifs" kept.
    QStringList collections = db.collections();
    // The user's collection now has the pack's name in lower case. The install has to recognise it
    // and must not add "GIFs" beside it.
    collections.removeAll("GIFs");
    db.setCollections(collections << "gifs");
    actions.installMarketplacePack("gifs");
    EXPECT_EQ(rendered.size(), 8);
    EXPECT_EQ(notice, "Added 8 GIFs shortcuts to your collection.");
    const Clip& congrats = db.clips()[0];
    EXPECT_EQ(congrats.key, "/congrats.gif");
    EXPECT_EQ(congrats.name, "Congratulations GIF");
    EXPECT_EQ(congrats.text, "");
    EXPECT_EQ(congrats.files, QStringList{media("marketplace-congrats.gif")});
    EXPECT_EQ(congrats.directMediaPaste, true);
    EXPECT_FALSE(db.collections().contains("GIFs"));
    QList<Clip> without = db.clips();
    // Drops the shortcut but leaves its file on disk. The next install finds seven codes present,
    // adds the eighth and points it at the old file without drawing.
    without.removeFirst();
    db.setClips(without);
    actions.installMarketplacePack("gifs");
    EXPECT_EQ(rendered.size(), 8) << "the earlier GIF is reused";
    EXPECT_EQ(notice, "Added 1 GIFs shortcut to your collection.");

    // With the files gone none can be reused, and with the clips gone all eight are missing, so
    // the install has to call the writer.
    for (const QString& name : QDir(media("")).entryList({"marketplace-*.gif"})) QFile::remove(media(name));
    db.setClips({});
    renderFails = true;
    actions.installMarketplacePack("gifs");
    EXPECT_EQ(notice, "Some GIF files could not be created: " + noRoom + ". Try again.");

    // What could not be made is said beside what was added, and a media
    // folder that cannot be made says why before anything is drawn.
    renderFails = false;
    // Five of eight drawings succeed, so the notice has to report five added and three failed,
    // with the reason for the failures.
    rendersLeft = 5;
    actions.installMarketplacePack("gifs");
    EXPECT_EQ(notice, "Added 5 GIFs shortcuts to your collection. 3 GIF files could not be created: " + noRoom + ".");
    for (const QString& name : QDir(media("")).entryList({"marketplace-*.gif"})) QFile::remove(media(name));
    db.setClips({});
    ASSERT_TRUE(QDir(media("")).removeRecursively());
    // A plain file takes the media folder's name. Making the folder then fails with EEXIST, and
    // the notice has to carry that reason.
    QFile blocker(media("").chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Remembered to show that the writer is not called once the folder has failed.
    const qsizetype drawn = rendered.size();
    actions.installMarketplacePack("gifs");
    EXPECT_EQ(notice, "Could not create the media folder: " + media("").chopped(1) + ": " + qt_error_string(EEXIST) + ".");
    EXPECT_EQ(rendered.size(), drawn);
    EXPECT_TRUE(db.clips().isEmpty());
}

TEST_F(MarketplaceActionsTest, PublishesAndSharesListingsWithValidPrices) {
    // "/b" belongs to Work only through its groups, and in lower case. Counting Work must
    // therefore give 2, and counting Home gives 2 as well, "/b" and "/c".
    db.setClips({Clip{.key = "/a", .group = "Work"}, Clip{.key = "/b", .group = "Home", .groups = QStringList{"Home", "work"}},
                 Clip{.key = "/c", .group = "Home"}});
    struct Case {
        const char* name;
        QString collection;
        QString title;
        double price;
        QString notice;
    };
    const QString invalid = "Enter a title and a valid INR price.";
    // NaN needs its own case because comparisons such as price < 0 and price > 1e9 are both false
    // for it, so a range check alone would let it through. One rupee above a billion tests the
    // upper end. The title " \n " is blank once trimmed.
    const Case refused[] = {
        {"empty collection", "Empty", "T", 1, "That collection has no shortcuts to publish."},
        {"blank title", "Work", " \n ", 1, invalid},
        {"negative", "Work", "T", -1, invalid},
        {"not a number", "Work", "T", std::numeric_limits<double>::quiet_NaN(), invalid},
        {"infinite", "Work", "T", std::numeric_limits<double>::infinity(), invalid},
        {"above a billion", "Work", "T", 1e9 + 1, invalid},
    };
    for (const Case& c : refused) {
        actions.publishMarketplaceCollection(c.collection, c.title, c.price);
        EXPECT_EQ(notice, c.notice) << c.name;
        EXPECT_TRUE(store.listings().isEmpty()) << c.name;
    }
    // Zero is the lowest price accepted, and the title is stored without its outer blanks and line
    // break.
    actions.publishMarketplaceCollection("Work", "  Work pack \n", 0);
    ASSERT_EQ(store.listings().size(), 1);
    EXPECT_EQ(store.listings()[0].title, "Work pack");
    EXPECT_EQ(store.listings()[0].shortcutCount, 2);
    EXPECT_EQ(store.listings()[0].seller, "anna");
    EXPECT_EQ(notice, QString::fromUtf8("Listing saved. Preparing a shareable collection package\u2026"));
    // The listing is saved at once, but its package is built in the background. The notice changes
    // a second time when the package reaches the share menu.
    ASSERT_TRUE(nubo::test::waitFor([&] { return menu.shared.size() == 1; }, 10'000));
    EXPECT_EQ(notice, QString::fromUtf8("Collection package ready \u00B7 \u20B90 \u00B7 choose how to share it."));

    // "home" has to find the collection "Home". The price 499.99 is announced as 499, so the
    // fraction is cut off and not rounded up.
    MarketplaceListing listing{.title = "Home", .collection = "home", .priceINR = 499.99};
    actions.shareMarketplaceListing(listing);
    ASSERT_TRUE(nubo::test::waitFor([&] { return menu.shared.size() == 2; }, 10'000));
    EXPECT_EQ(notice, QString::fromUtf8("Collection package ready \u00B7 \u20B9499 \u00B7 choose how to share it."));
    QTemporaryDir into;
    // Reading the shared package back shows that it holds the two shortcuts of Home and not just a
    // name and a price.
    EXPECT_EQ(WexaShortcutShare::importBundle(menu.shared[1], into.path())->size(), 2);
    // A collection without shortcuts is refused before any package is begun, so this notice is
    // there without a wait.
    listing.collection = "Gone";
    actions.shareMarketplaceListing(listing);
    EXPECT_EQ(notice, "The shortcuts in this listing are no longer available.");
}

// A listing's package the disk cannot hold says "package" once, with the reason.
TEST_F(MarketplaceActionsTest, AListingPackageThatCannotBeWrittenSaysWhy) {
    db.setClips({Clip{.key = "/a", .group = "Work"}});
    {
        // The limit has to last until the background write has failed and been reported, so the
        // wait is inside the block. The checks follow once writing works again.
        nubo::test::FileSizeLimit full(0);
        actions.shareMarketplaceListing(MarketplaceListing{.title = "Work", .collection = "Work"});
        ASSERT_TRUE(nubo::test::waitFor([&] { return !notice.isEmpty(); }, 10'000));
    }
    EXPECT_TRUE(menu.shared.isEmpty());
    EXPECT_TRUE(notice.startsWith(WexaShortcutShare::prepareFailedMessage + " ")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(qt_error_string(EFBIG))) << notice.toStdString();
}

TEST_F(MarketplaceActionsTest, NothingIsCommittedWhileTheLibraryLoads) {
    // A second library over the same folder that loads in the background. The rest of the test
    // means something only while it is still loading, hence the assertion on isLoaded before the
    // first action.
    DB loading{defaults, folder.path(), DB::Loading::Background};
    MarketplaceActions early{MarketplaceActions::Parts{
        loading, store, menu, [] { return QStringLiteral("anna"); }, [this](const QString& text) { notice = text; },
        [](const QString&) {}, [](const QString&) {}, [this](const QString& emoji, const QString& path) {
            rendered.append(emoji);
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("GIF89a") == 6;
        }}};
    ASSERT_FALSE(loading.isLoaded());
    // An empty list of codes tells the caller that nothing was added, and the reason goes to the
    // notice.
    EXPECT_TRUE(early.commitGeneratedCollection({Clip{.key = "/late"}}, "Sales", std::nullopt, 0).isEmpty());
    EXPECT_EQ(notice, DB::saveFailedMessage(DB::notLoadedReason()));
    // The builder hears the same reason, to show instead of "Added".
    QList<Clip> late{Clip{.key = "/late"}};
    QString refusal;
    EXPECT_TRUE(early.storeGeneratedShortcuts(late, "Sales", &refusal).isEmpty());
    EXPECT_EQ(refusal, DB::saveFailedMessage(DB::notLoadedReason()));

    // A starter pack is refused whole: no "Added", and no GIF drawn for shortcuts that will not exist.
    for (const char* pack : {"emoticons", "gifs"}) {
        notice.clear();
        early.installMarketplacePack(pack);
        EXPECT_EQ(notice, DB::saveFailedMessage(DB::notLoadedReason())) << pack;
    }
    EXPECT_TRUE(rendered.isEmpty());
    // The refusal has to come before the media files too, so the attachments folder is checked as
    // well as the writer's record.
    EXPECT_TRUE(QDir(QDir(loading.dir()).filePath(DB::attachmentsFolder)).entryList(QDir::Files).isEmpty());
}

TEST_F(MarketplaceActionsTest, CommitsGeneratedShortcutsWithNewIdsAndFreeCodes) {
    // The first key clashes with an incoming code only if case is ignored. The second is 27
    // characters long, so making it unique means shortening it.
    db.setClips({Clip{.key = "/ABC"}, Clip{.key = "/abcdefghijklmnopqrstuvwxyz"}});
    QList<Clip> generated = {Clip{.key = "abc"}, Clip{.key = "x"}, Clip{.key = "/x"},
                             Clip{.key = "/abcdefghijklmnopqrstuvwxyz"},
                             Clip{.key = "/extra", .group = "Other", .groups = QStringList{"Sales"}}};
    const QUuid incoming = generated[0].id;
    // "abc" gains a slash, clashes with "/ABC" and becomes "/abc-2". "x" becomes "/x", so the next
    // "/x" in the same batch has to be "/x-2". The alphabet code is cut to 18 characters before
    // "-2" is added, which makes 20 in total. "/extra" is free and stays as it is.
    const QStringList codes = actions.commitGeneratedCollection(generated, "  Sales ", std::nullopt, 0);
    EXPECT_EQ(codes, (QStringList{"/abc-2", "/x", "/x-2", "/abcdefghijklmnopq-2", "/extra"}));
    // New shortcuts go in front of the old ones, in the order in which they were handed over.
    EXPECT_EQ(keys().mid(0, 5), codes);
    // The stored copy gets a new id, so committing the same generated clip again cannot put two
    // clips with one id in the library.
    EXPECT_NE(db.clips()[0].id, incoming);
    EXPECT_EQ(db.clips()[0].group, "Sales");
    // A clip that already names a group keeps it as its main one, and the target collection joins
    // its groups. A clip without a group, such as the first, gets the target as its group.
    EXPECT_EQ(db.clips()[4].group, "Other");
    EXPECT_EQ(db.clips()[4].groups, (QStringList{"Other", "Sales"}));
    EXPECT_TRUE(db.collections().contains("Other"));
    EXPECT_EQ(notice, "Added 5 shortcuts to Sales.");
    EXPECT_EQ(section, "Collections");
    EXPECT_EQ(filter, "Sales");

    // "-2" is taken now: the eighth clash reaches "-10", and the base is cut to 17 characters.
    QList<Clip> many(8, Clip{.key = "/abcdefghijklmnopqrstuvwxyz"});
    EXPECT_EQ(actions.commitGeneratedCollection(many, "Sales", std::nullopt, 0).last(), "/abcdefghijklmnop-10");

    // An empty title still means publish; only nullopt means add without publishing. The price -5
    // is stored as 0 on this path, whereas publishMarketplaceCollection refuses a negative price.
    const QStringList published = actions.commitGeneratedCollection({Clip{.key = "/p"}}, "Sales", QString(), -5);
    EXPECT_EQ(published, QStringList{"/p"});
    ASSERT_EQ(store.listings().size(), 1);
    EXPECT_EQ(store.listings()[0].title, "");
    EXPECT_EQ(store.listings()[0].priceINR, 0);
    EXPECT_EQ(section, "Marketplace");
    EXPECT_EQ(notice, "Added 1 shortcut and published the collection package.");
    actions.commitGeneratedCollection({Clip{.key = "/q"}}, "Sales", QString("Inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.listings()[0].priceINR, 0);
    // Both packages are written before the temporary folder goes.
    EXPECT_TRUE(nubo::test::waitFor([&] { return menu.shared.size() == 2; }, 10'000));

    actions.commitGeneratedCollection({}, "Sales", std::nullopt, 0);
    EXPECT_EQ(notice, "There are no generated shortcuts to add.");
    // A collection name of blanks is refused with the same words as an empty list.
    actions.commitGeneratedCollection({Clip{.key = "/z"}}, " ", std::nullopt, 0);
    EXPECT_EQ(notice, "There are no generated shortcuts to add.");
}

// A full disk used to pass as success: "Listing saved", a package to share, and
// a shelf showing a listing the file did not hold. Nothing says saved, added or
// published unless it is on disk.
TEST_F(MarketplaceActionsTest, NothingSaysSavedOrPublishedWhatIsNotOnDisk) {
    db.setClips({Clip{.key = "/a", .group = "Work"}});
    // The path is kept because the test looks at this file twice: once to see that a failed write
    // left none, and later to put a folder in its place.
    const QString listings = QDir(db.dir()).filePath(MarketplaceStore::fileName);
    const QString full = qt_error_string(EFBIG);
    // The store's line names the files it could not write, so it is read once the failure has landed.
    const auto notSaved = [&](bool publishing) {
        const QString clipsNotSaved = DB::saveFailedMessage(full);
        return publishing ? reasonSentence(clipsNotSaved) + " The listing was not published." : clipsNotSaved;
    };
    {
        // From here to the closing brace file writes fail with EFBIG, which is the reason that the
        // expected messages quote.
        nubo::test::FileSizeLimit limit(0);
        actions.publishMarketplaceCollection("Work", "Work pack", 0);
        // The listing is written before the notice is given, so a failure replaces "Listing saved"
        // and no listing stays in memory.
        EXPECT_EQ(notice, "Could not save marketplace-listings.json: " + full +
                              ". The last saved version is kept. The listing was not published.");
        EXPECT_TRUE(store.listings().isEmpty());

        struct Case {
            const char* name;
            std::function<void()> act;
            bool publishing;
        };
        const Case cases[] = {
            {"builder publish", [&] { actions.commitGeneratedCollection({Clip{.key = "/p"}}, "Sales", QString("P"), 5); },
             true},
            {"builder add", [&] { actions.commitGeneratedCollection({Clip{.key = "/q"}}, "Sales", std::nullopt, 0); },
             false},
            {"starter pack", [&] { actions.installMarketplacePack("emoticons"); }, false},
        };
        for (const Case& c : cases) {
            // Emptied so that a message from the case before cannot satisfy the check.
            notice.clear();
            section.clear();
            c.act();
            EXPECT_EQ(notice, notSaved(c.publishing)) << c.name;
            EXPECT_TRUE(notice.startsWith("Could not save ") && notice.contains(DB::clipsFile)) << c.name;
        }
        EXPECT_TRUE(store.listings().isEmpty());
        // The builder keeps what it handed over as drafts: the window stays on it, and
        // the store holds no copy that a second try would double.
        const QList<Clip> builders = actions.clipsOf(db.clips(), "Sales");
        EXPECT_TRUE(builders.isEmpty()) << builders.value(0).key.toStdString();
        // Starts with a word, so a callback that never ran can be told from one that ran with an
        // empty reason.
        QString heard = "nothing";
        QList<Clip> again{Clip{.key = "/p"}};
        // The order matters: the mark is taken before the shortcuts are stored, so the write they
        // cause comes after it and showStoredCollection can judge that write.
        const FileQueue::Mark before = db.writeMark();
        // Storing succeeds in memory and returns codes even though the disk is full. The failure
        // is heard in the next step, which then takes the shortcuts out again.
        ASSERT_FALSE(actions.storeGeneratedShortcuts(again, "Sales").isEmpty());
        section.clear();
        actions.showStoredCollection(again, "Sales", QString("P"), 5, before, [&](const QString& why) { heard = why; });
        EXPECT_EQ(heard, notSaved(true));
        // No section is opened after a failure, so the user stays where the drafts are.
        EXPECT_EQ(section, "");
        EXPECT_TRUE(actions.clipsOf(db.clips(), "Sales").isEmpty());
    }
    EXPECT_FALSE(QFile::exists(listings));

    // The builder's shortcuts are kept while the listing is not: the collection
    // shows them, and the notice says the listing was not published.
    ASSERT_TRUE(QDir().mkpath(listings));   // a folder in its place: the write fails
    // The limit is lifted, so the shortcut can be saved and only the listing's write fails. The
    // notice therefore has two parts, and the section is Collections, not Marketplace.
    actions.commitGeneratedCollection({Clip{.key = "/r"}}, "Sales", QString("R"), 5);
    EXPECT_TRUE(notice.startsWith("Added 1 shortcut to Sales. Could not save marketplace-listings.json: "))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(". The listing was not published.")) << notice.toStdString();
    EXPECT_EQ(section, "Collections");
    EXPECT_EQ(filter, "Sales");
    EXPECT_TRUE(store.listings().isEmpty());
    EXPECT_TRUE(keys().contains("/r"));
}

// A failed Add or Publish of the builder took its shortcuts back but left the
// collection it had made: the sidebar listed "Ghost Terms \u00B7 0", and a quit
// saved it. The names it added go with its shortcuts; a collection that was
// there before, or that holds something else of the user's by then, stays.
TEST_F(MarketplaceActionsTest, AFailedBuilderAddTakesBackTheCollectionsItMade) {
    // Work exists before any case runs, so taking back a failed add must not remove it.
    db.setCollections(db.collections() + QStringList{"Work"});
    // One failed add each. The meanwhile step runs after the shortcuts are stored and before the
    // failure is heard; gone and kept name the collections expected to be missing or present at
    // the end.
    struct Case {
        const char* name;
        Clip clip;
        QString collection;
        std::optional<QString> publish;
        std::function<void()> meanwhile;   // before the failed write is heard
        QStringList gone;
        QStringList kept;
    };
    // The third case brings a new name, Other, along with Work, so just one of the two may go. In
    // the fourth a record under "clients" has to protect "Clients" despite the case. In the fifth
    // the user's own "/mine" keeps Notes alive.
    const Case cases[] = {
        {"add", Clip{.key = "/g1"}, "Ghost Terms", std::nullopt, {}, {"Ghost Terms"}, {}},
        {"publish", Clip{.key = "/g2"}, "Ghost Pack", QString("Pack"), {}, {"Ghost Pack"}, {}},
        {"one new, one there before", Clip{.key = "/g3", .group = "Other", .groups = QStringList{"Other", "Work"}},
         "Work", std::nullopt, {}, {"Other"}, {"Work"}},
        {"a record put in meanwhile", Clip{.key = "/g4"}, "Clients", std::nullopt,
         [&] { db.setCollectionRecords({CollectionRecord{.collection = "clients", .name = "Acme"}}); }, {}, {"Clients"}},
        {"a shortcut put in meanwhile", Clip{.key = "/g5"}, "Notes", std::nullopt,
         [&] { db.setClips(db.clips() + QList<Clip>{Clip{.key = "/mine", .group = "Notes"}}); }, {}, {"Notes"}},
    };
    {
        nubo::test::FileSizeLimit full(0);
        for (const Case& c : cases) {
            QList<Clip> clips{c.clip};
            QStringList added;
            const FileQueue::Mark before = db.writeMark();
            // The last argument receives the collection names that this call created. They are
            // handed on to showStoredCollection, which needs them to tell a new collection from
            // one that was there before.
            ASSERT_FALSE(actions.storeGeneratedShortcuts(clips, c.collection, nullptr, &added).isEmpty()) << c.name;
            if (c.meanwhile) c.meanwhile();
            QString heard;
            actions.showStoredCollection(clips, c.collection, c.publish, 0, before,
                                         [&](const QString& why) { heard = why; }, added);
            EXPECT_TRUE(heard.contains(qt_error_string(EFBIG))) << c.name;
        }
    }
    // With room again, the way out writes what the window shows.
    db.finishWrites();
    // The names are read from the file as well as from memory, because a collection could be gone
    // from the window and still come back at the next start.
    QStringList written;
    for (const QJsonValue& name : QJsonDocument::fromJson(nubo::test::readFile(QDir(db.dir()).filePath(DB::collectionsFile))).array())
        written << name.toString();
    for (const Case& c : cases) {
        for (const QString& name : c.gone) {
            EXPECT_FALSE(db.collections().contains(name)) << c.name;
            EXPECT_FALSE(written.contains(name)) << c.name;
        }
        for (const QString& name : c.kept) {
            EXPECT_TRUE(db.collections().contains(name)) << c.name;
            EXPECT_TRUE(written.contains(name)) << c.name;
        }
    }
    // The five builder shortcuts begin with "/g" and must all be gone, while "/mine" is not caught
    // by this filter.
    EXPECT_TRUE(keys().filter("/g").isEmpty()) << keys().join(", ").toStdString();
}
