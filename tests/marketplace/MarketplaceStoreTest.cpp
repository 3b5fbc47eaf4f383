/*
 * Runs the listings store against real files in temporary profile folders. A load ties the store
 * to one folder's file; an add writes the longer list there and shows the new listing first only
 * if the write succeeded. The add's callback receives an empty string on success and the reason
 * otherwise. A store built without arguments has finished by the time add returns, so most tests
 * check at once, while one built with true writes on its queue's thread and has to be waited for.
 * A file size limit of zero plays the full disk.
 */
#include "core/support/FileSizeLimit.h"
#include "core/FileQueue.h"
#include "marketplace/MarketplaceStore.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace nubo;

using nubo::test::readFile;
using nubo::test::writeFile;

namespace {

// A complete listing as it stands in the file. One test strips the seller from it to get JSON that
// parses but does not decode.
const QByteArray oneListing =
    R"([{"id":"A1B2C3D4-0000-4000-8000-000000000001","title":"Invoice pack","collection":"Work","priceINR":499.5,)"
    R"("seller":"anna","shortcutCount":3,"createdAt":700000000.5}])";

QStringList titles(const MarketplaceStore& store) {
    QStringList result;
    for (const MarketplaceListing& listing : store.listings()) result.append(listing.title);
    return result;
}

}  // namespace

TEST(MarketplaceStore, LoadsKeepsOrderAndPutsNewListingsFirst) {
    QTemporaryDir temp;
    MarketplaceStore store;
    QString early;
    // No load has happened, so the store has no file to write to. The callback has already run
    // when add returns, which lets the reason be checked on the next line.
    store.add(MarketplaceListing{.title = "Early"}, nullptr, [&](const QString& failure) { early = failure; });
    EXPECT_EQ(early, "no profile is open");
    EXPECT_TRUE(store.listings().isEmpty());
    const QString profile = QDir(temp.path()).filePath("Profiles/anna");
    EXPECT_FALSE(QFile::exists(QDir(profile).filePath(MarketplaceStore::fileName))) << "no file before a load";

    store.load(profile);
    const QString file = QDir(profile).filePath(MarketplaceStore::fileName);
    EXPECT_TRUE(store.listings().isEmpty());
    // A missing file counts as an empty list, not as a failure, and loading it creates nothing.
    EXPECT_FALSE(QFile::exists(file)) << "no listings: nothing to write";

    writeFile(file, oneListing);
    store.load(profile);
    ASSERT_EQ(store.listings().size(), 1);
    const MarketplaceListing& loaded = store.listings()[0];
    EXPECT_EQ(loaded.priceINR, 499.5);
    EXPECT_EQ(loaded.shortcutCount, 3);
    // The file counts seconds from 978307200 in Unix time, so 700000000.5 loads as 1678307200
    // whole seconds.
    EXPECT_EQ(loaded.createdAt.toSecsSinceEpoch(), 978307200 + 700000000);
    // The file has no category field: the category is worked out from the listing itself.
    EXPECT_EQ(loaded.category(), "Finance & Billing");
    // Both sides are parsed first, so key order and spacing do not matter here.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)), QJsonDocument::fromJson(oneListing));

    store.add(MarketplaceListing{.title = "A"});
    store.add(MarketplaceListing{.title = "B"});
    // Each add goes to the front: A lands before the loaded listing, then B before A.
    EXPECT_EQ(titles(store), (QStringList{"B", "A", "Invoice pack"}));
    const QJsonArray written = QJsonDocument::fromJson(readFile(file)).array();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0].toObject()["title"].toString(), "B");
    // The listing was added without an id, so the store supplies one. Comparing it with its own
    // upper-case form catches any lower-case letter.
    EXPECT_EQ(written[0].toObject()["id"].toString(), written[0].toObject()["id"].toString().toUpper());
    const MarketplaceListing plain{.title = "Hello", .collection = "There"};
    EXPECT_EQ(plain.category(), "Utilities");
}

// Three ways to be unreadable: valid JSON lacking a required field, broken syntax, and an object
// where the list should be. Each must end as an empty store, one notice and an untouched copy
// under another name.
TEST(MarketplaceStore, AFileThatDoesNotDecodeIsSetAsideNotOverwritten) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(MarketplaceStore::fileName);
    QByteArray noSeller = oneListing;
    noSeller.replace(R"("seller":"anna",)", "");
    for (const QByteArray& content : {noSeller, QByteArray("{not json"), QByteArray(R"({"a":1})")}) {
        writeFile(file, content);
        MarketplaceStore store;
        // The notice is sent during load, so the spy has to be attached before it.
        QSignalSpy notices(&store, &MarketplaceStore::notice);
        store.load(temp.path());
        EXPECT_TRUE(store.listings().isEmpty()) << content.constData();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0][0].toString().startsWith("Could not read marketplace-listings.json. It was set aside as"));
        const QStringList aside = QDir(temp.path()).entryList({"marketplace-listings.json.unreadable-*"});
        ASSERT_EQ(aside.size(), 1) << content.constData();
        EXPECT_EQ(readFile(QDir(temp.path()).filePath(aside[0])), content);
        // The folder is shared by the three rounds. Removing the copy keeps the count of one true
        // for the next content.
        QFile::remove(QDir(temp.path()).filePath(aside[0]));
        EXPECT_FALSE(QFile::exists(file));
    }
}

// A full disk used to pass in silence: the listing showed, and was gone at the
// next start. The store keeps only what is on disk and gives the reason to
// the caller, which tells the user what was not published; the file is named
// with the others not saved, and a listing said to be lost is never written
// later, by the way out's second try either.
TEST(MarketplaceStore, AListingThatCannotBeWrittenIsNotKeptAndTheReasonIsGiven) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(MarketplaceStore::fileName);
    writeFile(file, oneListing);
    MarketplaceStore store;
    store.load(temp.path());
    // The spies are attached after the load, so what they count comes from the adds and loads
    // below.
    QSignalSpy notices(&store, &MarketplaceStore::notice);
    QSignalSpy changes(&store, &MarketplaceStore::listingsChanged);
    QSignalSpy failed(&store, &MarketplaceStore::writeFailed);
    QString failure;
    {
        // The limit holds for this scope only. This store writes before add returns, so the write
        // falls inside it.
        nubo::test::FileSizeLimit full(0);
        store.add(MarketplaceListing{.title = "Lost"}, nullptr, [&](const QString& why) { failure = why; });
    }
    EXPECT_EQ(failure, qt_error_string(EFBIG));
    EXPECT_EQ(titles(store), QStringList{"Invoice pack"});
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(notices.isEmpty()) << "the caller tells, with what the user was doing";
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), MarketplaceStore::fileName);
    EXPECT_EQ(failed[0][1].toString(), qt_error_string(EFBIG));
    // The limit is gone by now, so a write still pending would succeed here and show up in the
    // file.
    store.finishWrites();
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)), QJsonDocument::fromJson(oneListing));

    // Without a profile's file nothing can be kept either.
    MarketplaceStore unbound;
    // The variable still holds the full disk's reason, so the new text proves that this callback
    // ran too.
    unbound.add(MarketplaceListing{.title = "Nowhere"}, nullptr, [&](const QString& why) { failure = why; });
    EXPECT_EQ(failure, "no profile is open");
    EXPECT_TRUE(unbound.listings().isEmpty());

    // A load on a full disk has nothing to write, so nothing to fail.
    {
        nubo::test::FileSizeLimit full(0);
        store.load(temp.path());
    }
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(failed.size(), 1);
    // Here the variable holds "no profile is open". It turns empty only if the callback reports
    // success.
    store.add(MarketplaceListing{.title = "Kept"}, nullptr, [&](const QString& why) { failure = why; });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(titles(store), (QStringList{"Kept", "Invoice pack"}));
}

// A profile's listings used to be written back, unchanged, at every load.
TEST(MarketplaceStore, ALoadLeavesTheFileAsItIs) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(MarketplaceStore::fileName);
    writeFile(file, oneListing);
    // Three days back, so that a rewrite during the test cannot carry the same modification time.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile stamped(file);
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite) && stamped.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A file replaced by renaming a new one over it gets another inode, even when its content is
    // equal. A failed stat gives 0.
    const auto inode = [&] {
        struct stat status {};
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const auto before = inode();
    MarketplaceStore store;
    store.load(temp.path());
    store.load(temp.path());
    // Unloading and then finishing the writes brings out anything the two loads might have queued
    // before the file is compared.
    store.unload();
    store.finishWrites();
    EXPECT_EQ(QFileInfo(file).lastModified().toUTC(), old);
    EXPECT_EQ(inode(), before) << "not replaced by a copy of itself";
    EXPECT_EQ(readFile(file), oneListing);
}

// A publish froze the window for the length of a slow fsync: the file is
// written on the queue's thread, and the listing shows once it is written.
TEST(MarketplaceStore, WritesOffTheWindowsThreadAndShowsAListingOnceWritten) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(MarketplaceStore::fileName);
    MarketplaceStore store(true);
    store.load(temp.path());
    // Holds the queue's thread, as a slow disk would.
    QSemaphore started, gate;
    store.files().run([&] {
        started.release();
        gate.tryAcquire(1, nubo::test::scaledMs(10000));
    });
    started.acquire();
    // An optional tells "not called yet" from "called with an empty string", which means success.
    std::optional<QString> heard;
    QObject caller;
    store.add(MarketplaceListing{.title = "Slow"}, &caller, [&](const QString& failure) { heard = failure; });
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(heard.has_value());
    EXPECT_TRUE(store.listings().isEmpty()) << "not shown before the file holds it";
    gate.release();
    ASSERT_TRUE(nubo::test::waitFor([&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, "");
    EXPECT_EQ(titles(store), QStringList{"Slow"});
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).array().size(), 1);
}
