#include "core/support/FileSizeLimit.h"
#include "marketplace/MarketplaceStore.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

using namespace nubo;

using nubo::test::readFile;
using nubo::test::writeFile;

namespace {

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
    EXPECT_FALSE(store.add(MarketplaceListing{.title = "Early"}));
    EXPECT_TRUE(store.listings().isEmpty());
    const QString profile = QDir(temp.path()).filePath("Profiles/anna");
    EXPECT_FALSE(QFile::exists(QDir(profile).filePath(MarketplaceStore::fileName))) << "no file before a load";

    store.load(profile);
    const QString file = QDir(profile).filePath(MarketplaceStore::fileName);
    EXPECT_TRUE(store.listings().isEmpty());
    EXPECT_EQ(readFile(file), "[]");

    writeFile(file, oneListing);
    store.load(profile);
    ASSERT_EQ(store.listings().size(), 1);
    const MarketplaceListing& loaded = store.listings()[0];
    EXPECT_EQ(loaded.priceINR, 499.5);
    EXPECT_EQ(loaded.shortcutCount, 3);
    EXPECT_EQ(loaded.createdAt.toSecsSinceEpoch(), 978307200 + 700000000);
    EXPECT_EQ(loaded.category(), "Finance & Billing");
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)), QJsonDocument::fromJson(oneListing));

    store.add(MarketplaceListing{.title = "A"});
    store.add(MarketplaceListing{.title = "B"});
    EXPECT_EQ(titles(store), (QStringList{"B", "A", "Invoice pack"}));
    const QJsonArray written = QJsonDocument::fromJson(readFile(file)).array();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0].toObject()["title"].toString(), "B");
    EXPECT_EQ(written[0].toObject()["id"].toString(), written[0].toObject()["id"].toString().toUpper());
    const MarketplaceListing plain{.title = "Hello", .collection = "There"};
    EXPECT_EQ(plain.category(), "Utilities");
}

TEST(MarketplaceStore, AFileThatDoesNotDecodeIsSetAsideNotOverwritten) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(MarketplaceStore::fileName);
    QByteArray noSeller = oneListing;
    noSeller.replace(R"("seller":"anna",)", "");
    for (const QByteArray& content : {noSeller, QByteArray("{not json"), QByteArray(R"({"a":1})")}) {
        writeFile(file, content);
        MarketplaceStore store;
        QSignalSpy notices(&store, &MarketplaceStore::notice);
        store.load(temp.path());
        EXPECT_TRUE(store.listings().isEmpty()) << content.constData();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0][0].toString().startsWith("Could not read marketplace-listings.json. It was set aside as"));
        const QStringList aside = QDir(temp.path()).entryList({"marketplace-listings.json.unreadable-*"});
        ASSERT_EQ(aside.size(), 1) << content.constData();
        EXPECT_EQ(readFile(QDir(temp.path()).filePath(aside[0])), content);
        QFile::remove(QDir(temp.path()).filePath(aside[0]));
        EXPECT_EQ(readFile(file), "[]");
    }
}

// A full disk used to pass in silence: the listing showed, and was gone at the
// next start. The store keeps only what is on disk and gives the reason to
// the caller, which tells the user what was not published.
TEST(MarketplaceStore, AListingThatCannotBeWrittenIsNotKeptAndTheReasonIsGiven) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(MarketplaceStore::fileName);
    writeFile(file, oneListing);
    MarketplaceStore store;
    store.load(temp.path());
    QSignalSpy notices(&store, &MarketplaceStore::notice);
    QSignalSpy changes(&store, &MarketplaceStore::listingsChanged);
    QString failure;
    {
        nubo::test::FileSizeLimit full(0);
        EXPECT_FALSE(store.add(MarketplaceListing{.title = "Lost"}, &failure));
    }
    EXPECT_EQ(failure, qt_error_string(EFBIG));
    EXPECT_EQ(titles(store), QStringList{"Invoice pack"});
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(notices.isEmpty()) << "the caller tells, with what the user was doing";
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)), QJsonDocument::fromJson(oneListing));

    // Without a profile's file nothing can be kept either.
    MarketplaceStore unbound;
    EXPECT_FALSE(unbound.add(MarketplaceListing{.title = "Nowhere"}, &failure));
    EXPECT_EQ(failure, "no profile is open");
    EXPECT_TRUE(unbound.listings().isEmpty());

    // The write a load makes is still told by the store itself.
    {
        nubo::test::FileSizeLimit full(0);
        store.load(temp.path());
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "Could not save marketplace-listings.json: " + qt_error_string(EFBIG) +
                                            ". The last saved version is kept.");
    EXPECT_TRUE(store.add(MarketplaceListing{.title = "Kept"}));
    EXPECT_EQ(titles(store), (QStringList{"Kept", "Invoice pack"}));
}
