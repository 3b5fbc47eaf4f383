/*
 * Checks how the list of links is seeded, parsed, rewritten and edited. A case either leaves its
 * own Defaults without a list or puts raw bytes under WexaAppLinks::key, builds a WexaAppLinks
 * over it, and compares the list in memory with what Defaults then holds. Reading, repairing and
 * seeding happen in that construction, so the bytes have to be set before it.
 */
#include "apps/links/WexaAppLinks.h"

#include "core/Defaults.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace nubo;

namespace {

// A missing value and broken JSON both come out as an empty array here, so a size of 0 does not
// tell them from a stored "[]".
QJsonArray stored(const Defaults& defaults) {
    return QJsonDocument::fromJson(defaults.bytesValue(WexaAppLinks::key).value_or(QByteArray())).array();
}

// filter() matches a substring, so the part of the key after "unreadable-" may be anything; the
// cases count the matching keys and use the first.
QStringList setAside(const Defaults& defaults) {
    return defaults.keys().filter(WexaAppLinks::key + ".unreadable-");
}

}  // namespace

TEST(WexaAppLinks, FirstStartSeedsOneLinkAndAnEmptyListStaysEmpty) {
    Defaults defaults;
    {
        WexaAppLinks links(defaults);
        ASSERT_EQ(links.items().size(), 1);
        EXPECT_EQ(links.items()[0].category, "Home");
        EXPECT_EQ(links.items()[0].name, "NUBO");
        EXPECT_EQ(QUrl(links.items()[0].url).scheme(), "https");
        EXPECT_FALSE(links.items()[0].url.contains("wexa", Qt::CaseInsensitive));
        EXPECT_EQ(stored(defaults).size(), 1);
        EXPECT_EQ(links.items()[0].id.size(), 36);
        links.remove(links.items()[0].id);
    }
    // The raw bytes are compared because the key itself must remain: "[]" means the user emptied
    // the list, while an absent value would bring the seed back at the next construction.
    EXPECT_EQ(defaults.bytesValue(WexaAppLinks::key), QByteArray("[]"));
    WexaAppLinks again(defaults);
    EXPECT_TRUE(again.items().isEmpty());
    EXPECT_TRUE(again.notice().isEmpty());
}

TEST(WexaAppLinks, WritesCompactMembersInOrderAndKeepsTheGoodEntriesOfABadList) {
    Defaults defaults;
    // The first entry has an unknown member, which is dropped; the second has no url and is left
    // out; the third has its members in another order and comes back as id, name, url, category.
    defaults.setBytes(WexaAppLinks::key, R"([{"id":"1","name":"A","url":"https://a.example","category":"Apps","extra":7},
        {"id":"2","name":"B","category":"Apps"},
        {"category":"Tools","url":"https://c.example","name":"C \"q\"","id":"3"}])");
    WexaAppLinks links(defaults);
    ASSERT_EQ(links.items().size(), 2);
    EXPECT_EQ(links.items()[1].name, "C \"q\"");
    EXPECT_EQ(defaults.bytesValue(WexaAppLinks::key),
              QByteArray(R"([{"id":"1","name":"A","url":"https://a.example","category":"Apps"},)"
                         R"({"id":"3","name":"C \"q\"","url":"https://c.example","category":"Tools"}])"));
    // The original stays readable by hand, and the user hears of it.
    ASSERT_EQ(setAside(defaults).size(), 1);
    EXPECT_TRUE(defaults.bytesValue(setAside(defaults)[0])->contains("\"id\":\"2\""));
    EXPECT_FALSE(links.notice().isEmpty());
}

TEST(WexaAppLinks, AValueThatIsNoListIsSetAsideBeforeTheSeedReplacesIt) {
    // A valid object, a list cut off in the middle and a bare number: each parses differently, and
    // each must end as one seeded link plus one untouched copy.
    for (const QByteArray& value : {QByteArray("{\"id\":\"1\"}"), QByteArray("[{\"id\":"), QByteArray("42")}) {
        Defaults defaults;
        defaults.setBytes(WexaAppLinks::key, value);
        WexaAppLinks links(defaults);
        ASSERT_EQ(links.items().size(), 1) << value.constData();
        EXPECT_EQ(links.items()[0].category, "Home");
        ASSERT_EQ(setAside(defaults).size(), 1) << value.constData();
        EXPECT_EQ(defaults.bytesValue(setAside(defaults)[0]), value);
    }
}

TEST(WexaAppLinks, EditsReplaceInPlaceAndDeleteRemovesEveryCopyOfAnId) {
    Defaults defaults;
    WexaAppLinks links(defaults);
    // Two entries share the id "A" on purpose. Replacing "B" must keep the list's length,
    // replacing the unknown "Z" must add nothing, and removing "A" must take both copies, which
    // leaves 1 of 3.
    links.setItems({WexaAppLink{.id = "A", .name = "One", .url = "https://1.example"},
                    WexaAppLink{.id = "B", .name = "Two", .url = "https://2.example"},
                    WexaAppLink{.id = "A", .name = "One again", .url = "https://1.example"}});
    EXPECT_TRUE(links.replace(WexaAppLink{.id = "B", .name = "Deux", .url = "https://2.example", .category = ""}));
    EXPECT_FALSE(links.replace(WexaAppLink{.id = "Z", .name = "Gone", .url = "https://z.example"}));
    links.remove("A");
    ASSERT_EQ(links.items().size(), 1);
    EXPECT_EQ(links.items()[0].name, "Deux");
    EXPECT_EQ(links.items()[0].category, "");
    EXPECT_EQ(stored(defaults).size(), 1);
}
