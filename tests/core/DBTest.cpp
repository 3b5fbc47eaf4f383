/*
 * Tests the store against real files in temporary folders: what a first start writes, what a later
 * start reads back, repairs or sets aside, and what it cleans up. Most tests prepare files or
 * settings, construct a store, which loads before its constructor returns unless background
 * loading is asked for, and then compare its lists, its notice and the folder. The fast JSON
 * reader and writers are checked against the plain JSON document forms of the same records. The
 * last group covers background loading, where a test has to wait for the load before it changes
 * anything and flush before it reads a file.
 */
#include "core/DB.h"

#include "core/AtomicFile.h"
#include "core/ClipArrayReader.h"
#include "core/ClipArrayWriter.h"
#include "core/ParallelJsonArray.h"
#include "core/Defaults.h"
#include "core/ProfileActivation.h"
#include "core/support/ClipLists.h"
#include "core/support/FileBytes.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimeZone>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace nubo;
using nubo::test::clipsJson;
using nubo::test::keysOf;

namespace {

// The order matters: tests compare by position, and index 11 has to stay "Work" for the test that
// removes that definition.
const QStringList builtIns = {
    "Applications", "AI Engines", "Websites & URLs", "Media files", "Emoticons", "GIFs",
    "Invoices",     "Customers",  "Products",        "AI Utilities", "Personal", "Work",
    "Writing",      "Live & dynamic", "Sound & media", "Imported"};

using nubo::test::readBytes;
using nubo::test::writeBytes;

// A missing file, bad JSON or a value that is not an array all give an empty array, so a failed
// write shows up as a wrong size.
QJsonArray readArray(const QString& path) { return QJsonDocument::fromJson(readBytes(path)).array(); }

// Each test gets an empty folder and empty settings, so a store built without further preparation
// sees a first start.
class DBTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    // Lists the names under which damaged versions of `name` were kept, whatever their time stamp.
    QStringList setAside(const QString& name) const {
        return QDir(folder.path()).entryList({name + ".unreadable-*"}, QDir::Files);
    }

    QTemporaryDir folder;
    Defaults defaults;   // in memory
};

// With neither files nor settings, the store has to come up with the sixteen built-in collections
// and four default shortcuts, and have them on disk as soon as the constructor returns.
TEST_F(DBTest, FirstStartSeedsBuiltInsDefaultShortcutsAndWritesEveryFile) {
    DB db(defaults, folder.path());

    EXPECT_EQ(db.collections(), builtIns);
    EXPECT_EQ(defaults.stringList("wexaShortcutCollections"), builtIns);
    EXPECT_TRUE(db.hiddenCollections().isEmpty());
    EXPECT_EQ(keysOf(db.clips()), (QStringList{"/ty", "/date", "/time", "/intro"}));
    EXPECT_EQ(db.clips()[3].text, QString::fromUtf8("Hi, I\u2019m Rell. Great to connect!"));
    EXPECT_EQ(db.clips()[1].name, "Today's date");
    EXPECT_EQ(db.clips()[1].group, "Live & dynamic");

    const QJsonArray stored = readArray(path("clips.json"));
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0].toObject()["key"].toString(), "/ty");
    // The fallback is true, so a key left out of the file fails this as well: false has to be
    // written explicitly.
    EXPECT_FALSE(stored[0].toObject()["directMediaPaste"].toBool(true));
    EXPECT_EQ(readArray(path("collections.json")).size(), 16);

    ASSERT_EQ(db.collectionDefinitions().size(), 16);
    for (qsizetype i = 0; i < 16; ++i) {
        const CollectionDefinition& d = db.collectionDefinitions()[i];
        EXPECT_EQ(d.name, builtIns[i]);
        EXPECT_TRUE(d.fields.isEmpty() && d.description.isEmpty() && !d.category);
        // Ids are upper-case UUIDs with hyphens and without braces: 32 digits and 4 hyphens make
        // 36 characters.
        EXPECT_EQ(d.id, d.id.toUpper());
        EXPECT_EQ(d.id.size(), 36);
    }
    EXPECT_TRUE(db.collectionRecords().isEmpty());   // no default shortcut is record-like
    EXPECT_EQ(readArray(path("collection-definitions.json")).size(), 16);
    // The file is written even though there are no records. A later start then finds an empty list
    // and not a missing file, which would start the conversion from shortcuts.
    EXPECT_TRUE(QFile::exists(path("collection-records.json")));
    EXPECT_TRUE(db.notice().isEmpty());
    EXPECT_EQ(db.dir(), QDir::cleanPath(folder.path()));
}

TEST_F(DBTest, StoredCollectionListKeepsItsOrderAndGainsMissingBuiltIns) {
    struct Case { QStringList stored; QStringList expectedStart; };
    const Case cases[] = {
        {{"Work", "Clients"}, {"Work", "Clients", "Applications", "AI Engines"}},
        // Appending compares with case: "applications" does not stand for "Applications".
        {{"applications"}, {"applications", "Applications", "AI Engines"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Defaults stored;
        // The list is given through the settings only. The folder has no collections.json, which
        // would take precedence.
        stored.setStringList("wexaShortcutCollections", c.stored);
        DB db(stored, dir.path());
        EXPECT_EQ(db.collections().mid(0, c.expectedStart.size()), c.expectedStart) << c.stored.join(",").toStdString();
        // Both cases end at 17: two stored names of which "Work" is built in give 2 + 15, and
        // "applications", which matches none exactly, gives 1 + 16.
        EXPECT_EQ(db.collections().size(), c.stored.size() + (c.stored == QStringList{"Work", "Clients"} ? 15 : 16));
        EXPECT_EQ(stored.stringList("wexaShortcutCollections"), db.collections());
    }
}

TEST_F(DBTest, StoredShortcutsLoadAndAnEmptyFileGivesTheDefaults) {
    const Clip mine{.key = "/mine", .name = "Mine", .text = "mine", .group = "Work"};
    // An unknown key survives because a file that loaded cleanly is not rewritten at start.
    QByteArray withExtra = clipsJson({mine});
    // Adds a key that no shortcut has. Writing the file again from the loaded clips would drop it,
    // so equal bytes prove that the file was left alone.
    withExtra.replace("\"key\"", "\"future\":1,\"key\"");
    writeBytes(path("clips.json"), withExtra);
    {
        DB db(defaults, folder.path());
        ASSERT_EQ(db.clips().size(), 1);
        EXPECT_EQ(db.clips()[0].id, mine.id);
        EXPECT_EQ(readBytes(path("clips.json")), withExtra);
    }
    // An empty array reads well but holds no shortcuts, so the defaults replace it without a copy
    // being set aside.
    writeBytes(path("clips.json"), "[]");
    DB db(defaults, folder.path());
    EXPECT_EQ(keysOf(db.clips()), (QStringList{"/ty", "/date", "/time", "/intro"}));
    EXPECT_EQ(readArray(path("clips.json")).size(), 4);
    EXPECT_TRUE(setAside("clips.json").isEmpty());
}

TEST_F(DBTest, UnreadableFilesAreSetAsideBeforeDefaultsReplaceThem) {
    struct Case { const char* file; QByteArray content; };
    // A file can fail as a whole, as text that is no JSON or an object where an array belongs, or
    // through one element that lacks a required key.
    const Case cases[] = {
        {"clips.json", "{not json"},
        {"clips.json", R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","key":"/a","name":"a","text":"a","files":[]}])"},  // no "group"
        {"clips.json", R"({"key":"/a"})"},
        {"collection-definitions.json", "\x00\x01garbage"},
        {"collection-records.json", R"([{"id":"x"}])"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // New settings for each round keep the collection list of one case from reaching the next.
        Defaults fresh;
        const QString file = dir.path() + "/" + c.file;
        writeBytes(file, c.content);
        DB db(fresh, dir.path());

        const QStringList kept = QDir(dir.path()).entryList({QString(c.file) + ".unreadable-*"});
        ASSERT_EQ(kept.size(), 1) << c.file;
        // The suffix is a UTC time to the second, as in ".unreadable-20250101T000000Z".
        EXPECT_TRUE(QRegularExpression(R"(\.unreadable-\d{8}T\d{6}Z$)").match(kept[0]).hasMatch()) << kept[0].toStdString();
        // The kept file must hold the very bytes that could not be read, since they are all that
        // is left of the user's data.
        EXPECT_EQ(readBytes(dir.path() + "/" + kept[0]), c.content) << c.file;
        EXPECT_TRUE(db.notice().contains(c.file)) << db.notice().toStdString();
        EXPECT_TRUE(db.notice().contains(kept[0]));
        // Defaults went on, and the new file is sound.
        EXPECT_TRUE(QJsonDocument::fromJson(readBytes(file)).isArray()) << c.file;
    }
    DB db(defaults, folder.path());
    EXPECT_EQ(db.clips().size(), 4);
}

// The default store writes before its setters return, so each file is read right after the change
// without a flush.
TEST_F(DBTest, EveryChangeRewritesItsFileOrDefaultsValue) {
    DB db(defaults, folder.path());
    // Connected after construction, so the count covers only the setClips() call below and not the
    // load.
    QSignalSpy clipsSpy(&db, &DB::clipsChanged);

    QList<Clip> clips = db.clips();
    clips.append(Clip{.key = "/new", .name = "New", .text = "fresh"});
    db.setClips(clips);
    EXPECT_EQ(clipsSpy.count(), 1);
    const QJsonArray stored = readArray(path("clips.json"));
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[4].toObject()["text"].toString(), "fresh");

    db.setCollections({"Work", "Mine"});
    // The collection list goes to two places, the settings and collections.json, and both have to
    // follow a change.
    EXPECT_EQ(defaults.stringList("wexaShortcutCollections"), (QStringList{"Work", "Mine"}));
    EXPECT_EQ(readArray(path("collections.json")), QJsonArray::fromStringList({"Work", "Mine"}));

    db.setHiddenCollections({"Work"});
    EXPECT_EQ(defaults.stringList("wexaHiddenCollections"), QStringList{"Work"});

    db.setCollectionRecords({CollectionRecord{.collection = "Customers", .name = "Acme", .alias = "acme"}});
    EXPECT_EQ(readArray(path("collection-records.json")).size(), 1);
    // `auto` takes a copy, so the store's own list stays as it is until the setter is called.
    auto definitions = db.collectionDefinitions();
    definitions.removeLast();
    db.setCollectionDefinitions(definitions);
    EXPECT_EQ(readArray(path("collection-definitions.json")).size(), 15);

    // No temporary file is left behind by the atomic writes.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// When collection-records.json is missing, shortcuts in record-like groups become records. One
// shortcut gives a record for each such group, so "Slashes" appears under Products and vendors but
// not under Work, and "Plain" gives none.
TEST_F(DBTest, MissingRecordsAreConvertedFromRecordLikeShortcuts) {
    const QString fifty(50, 'x');
    const QList<Clip> clips = {
        Clip{.key = "/Acme Corp", .name = "Acme", .text = "Main office", .group = "Customers"},
        Clip{.key = "/beta.e", .name = "Beta", .text = "b", .group = "Contacts"},
        Clip{.key = "//acme//", .name = "Slashes", .text = "s", .group = "Products", .groups = QStringList{"vendors", "Work"}},
        Clip{.key = "/" + fifty, .name = "Long", .text = "l", .group = "Suppliers"},
        Clip{.key = "/plain", .name = "Plain", .text = "p", .group = "Work"},
    };
    writeBytes(path("clips.json"), clipsJson(clips));
    DB db(defaults, folder.path());

    struct Expected { const char* collection; const char* name; QString alias; };
    // The alias is the key without its outer slashes and style suffix, cut to 40 characters:
    // "//acme//" gives "acme", "/beta.e" gives "beta", and the fifty x's become forty.
    const Expected expected[] = {
        {"Customers", "Acme", "Acme Corp"}, {"Contacts", "Beta", "beta"}, {"Products", "Slashes", "acme"},
        {"vendors", "Slashes", "acme"},     {"Suppliers", "Long", fifty.left(40)},
    };
    const auto& records = db.collectionRecords();
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(records[i].collection, expected[i].collection);
        EXPECT_EQ(records[i].name, expected[i].name);
        EXPECT_EQ(records[i].alias, expected[i].alias);
    }
    // The shortcut's text becomes the record's one value, under the name "Content".
    EXPECT_EQ(records[0].values, (QMap<QString, QString>{{"Content", "Main office"}}));
    EXPECT_EQ(readArray(path("collection-records.json")).size(), 5);
}

TEST_F(DBTest, LibraryFilesAreKeptAndOnlyMissingDefinitionsAppended) {
    DB first(defaults, folder.path());
    // A definition that differs only in case counts as present; "Work" goes missing.
    auto definitions = first.collectionDefinitions();
    // Index 11 is "Work" in the built-in order. That leaves 15 definitions, and the next start has
    // to append just this one.
    definitions.removeAt(11);
    definitions[0].name = "APPLICATIONS";
    const CollectionRecord record{.collection = "Customers", .name = "Acme", .alias = "acme"};
    first.setCollectionDefinitions(definitions);
    first.setCollectionRecords({record});

    // A second store on the same folder stands for the next start. It can read at once because the
    // first one has already written its changes.
    DB db(defaults, folder.path());
    ASSERT_EQ(db.collectionDefinitions().size(), 16);
    EXPECT_EQ(db.collectionDefinitions()[0].name, "APPLICATIONS");
    // The missing definition is added at the end and not put back at its old position.
    EXPECT_EQ(db.collectionDefinitions().last().name, "Work");
    EXPECT_EQ(db.collectionRecords(), QList<CollectionRecord>{record});

    // Reloading replaces whatever records the store held with the file's.
    db.setCollectionRecords({});
    // Written behind the store's back, so the record can only come back by way of the reload.
    writeBytes(path("collection-records.json"),
               QJsonDocument(QJsonArray{toJson(record)}).toJson(QJsonDocument::Compact));
    db.loadCollectionLibrary();
    EXPECT_EQ(db.collectionRecords(), QList<CollectionRecord>{record});
}

// A shortcut disappears only when each of its collections is hidden: /a is in Work alone and goes,
// while /b is also in Personal and stays.
TEST_F(DBTest, HiddenCollectionsShapeTheViewsAndSearchFindsShortcuts) {
    DB db(defaults, folder.path());
    db.setClips({
        Clip{.key = "/a", .name = "Alpha", .text = "first", .group = "Work"},
        Clip{.key = "/b", .name = "Beta", .text = "second", .group = "Work", .groups = QStringList{"Personal"}},
        Clip{.key = "/c", .name = "Gamma", .text = "third", .group = "Writing"},
        Clip{.key = "/ps1", .name = "Series one", .text = "1", .group = "Writing"},
        Clip{.key = "/ps2", .name = "Series two", .text = "2", .group = "Writing"},
    });
    // Hidden names match without regard to case, so "work" hides the built-in "Work" and leaves 15
    // of 16 visible.
    db.setHiddenCollections({"work"});
    EXPECT_TRUE(db.isCollectionHidden("WORK"));
    EXPECT_FALSE(db.visibleCollections().contains("Work"));
    EXPECT_EQ(db.visibleCollections().size(), 15);
    EXPECT_EQ(keysOf(db.availableClips()), (QStringList{"/b", "/c", "/ps1", "/ps2"}));

    struct Case { const char* search; QStringList keys; };
    // The search ignores case and looks at names, texts and keys. "gamma-b" is searched as
    // "gamma", and "ps!" finds the numbered series /ps1 and /ps2.
    const Case cases[] = {
        {"", {"/b", "/c", "/ps1", "/ps2"}},
        {"SECOND", {"/b"}},
        {"gamma-b", {"/c"}},   // style suffixes do not take part in the search
        {"first", {}},         // only in a hidden collection
        {"ps!", {"/ps1", "/ps2"}},
    };
    for (const Case& c : cases) {
        db.setSearch(c.search);
        EXPECT_EQ(keysOf(db.found()), c.keys) << c.search;
    }
}

// Texts that trip up JSON writers and any scanner that cuts an array into runs.
QList<Clip> trickyClips(int count) {
    // Seven texts share no factor with the periods 2 to 6 used below, so each text meets each mix
    // of optional fields, and the pattern repeats only after 420 clips.
    const QString texts[] = {
        "plain", "quote \" and \\ backslash \\\"", "[{\"not\": \"an element\"}],", "line\nbreak\ttab\r\x01\x1f",
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \u2028 and \u00e9"), "ends with backslash \\", ""};
    QList<Clip> clips;
    for (int i = 0; i < count; ++i) {
        // The 200 n's make the array large and give the damage test a long run to cut into. Clip
        // 6, for example, has an empty text and the name "plain" followed by the n's.
        Clip clip{.key = QStringLiteral("/k%1").arg(i), .name = texts[(i + 1) % 7] + QString(200, 'n'), .text = texts[i % 7],
                  .group = i % 2 ? "Work" : "Customers"};
        if (i % 3 == 0) clip.files = {"/a/b.png", texts[i % 7]};
        // An empty list is not the same as no list: both forms have to survive writing and
        // reading.
        if (i % 5 == 0) clip.groups = QStringList{};
        if (i % 5 == 1) clip.groups = QStringList{"Personal", texts[i % 7]};
        // Covers the three states of the flag: absent for i % 4 == 0, true for 1, and the member's
        // default for 2 and 3.
        if (i % 4 == 0) clip.directMediaPaste = std::nullopt;
        if (i % 4 == 1) clip.directMediaPaste = true;
        if (i % 6 == 0) {
            clip.appBundleIdentifier = "org.example.app";
            clip.appPath = texts[i % 7];
            clip.isMathResult = false;
            clip.webURL = "https://example.com/?q=\"x\"";
            clip.defaultMediaArticle = "";
        }
        clips.append(clip);
    }
    return clips;
}

// Compares parsed values and not bytes, so the writer may choose its own key order but must not
// lose or change a field.
TEST(ClipArrayWriter, WritesWhatTheRecordsOwnJsonFormSays) {
    const QList<Clip> clips = trickyClips(60);
    const QJsonDocument written = QJsonDocument::fromJson(encodeClipArray(clips));
    ASSERT_TRUE(written.isArray());
    QJsonArray expected;
    for (const Clip& clip : clips) expected.append(toJson(clip));
    EXPECT_EQ(written.array(), expected);
    EXPECT_EQ(encodeClipArray({}), "[]");
}

// Runs the hand-made reader and the generic decoder over the same texts, good and bad. They must
// agree on success, on the result and on what is left in the output list.
TEST(ClipArrayReader, ReadsExactlyWhatTheJsonDocumentReads) {
    const QByteArray base = R"("id":"6F1E3D0A-1111-4222-8333-944455556666","key":"/a","name":"n","text":"t","group":"W","files":[])";
    // Extra keys go behind the base ones, so a repeated "key" or "name" comes second and shows
    // which of the two counts.
    const auto one = [&](const QByteArray& more) { return "[{" + base + more + "}]"; };
    QJsonArray indented;
    for (const Clip& clip : trickyClips(20)) indented.append(toJson(clip));
    // The second entry is used again by index after the loop, so new texts belong behind it.
    const QByteArray texts[] = {
        encodeClipArray(trickyClips(60)),
        encodeClipArray(trickyClips(6000)),   // read in several runs at once
        QJsonDocument(indented).toJson(QJsonDocument::Indented),
        one(""),
        one(R"(,"groups":null,"appPath":null,"isMathResult":true,"directMediaPaste":null)"),
        one(R"(,"webURL":"caf\u00e9 \/ \b\f \u0001 \ud83d\ude00 \udc00")"),   // surrogate escapes, lone or paired
        one(R"(,"extra":{"a":[1,2]})"),                                          // a key no shortcut has
        one(R"(,"key":"/b")"),                                                   // a key twice
        one(",\"name\":\"caf\xc3\xa9\""),
        one(",\"name\":\"bad \xff byte\""),
        one(",\"name\":\"raw \x01 control\""),
        one(R"(,"groups":["a",2])"),
        "[{" + base.sliced(0, base.size() - 11) + "}]",   // no "files"
        R"([{"id":"{6F1E3D0A-1111-4222-8333-944455556666}"," key":"/a"}])",
        "[]", " [ ] ", "", "{}", "[1]", "[" + one("").sliced(1, one("").size() - 2) + ",]", one("") + " x",
    };
    for (const QByteArray& text : texts) {
        // Both outputs start as copies of one clip, ids included. The comparison thus also covers
        // what a failed read does to a list that was not empty.
        const QList<Clip> sentinel{Clip{.key = "/untouched"}};
        QList<Clip> expected = sentinel;
        QList<Clip> read = sentinel;
        const bool expectedOk = ParallelJsonArray::decode(text, clipFromJson, expected);
        EXPECT_EQ(decodeClipArray(text, read), expectedOk) << text.left(200).toStdString();
        EXPECT_EQ(encodeClipArray(read), encodeClipArray(expected)) << text.left(200).toStdString();
        // On success the fields are compared directly too, among them whether `groups` is absent
        // or merely empty.
        if (expectedOk) {
            ASSERT_EQ(read.size(), expected.size());
            for (qsizetype i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].id, expected[i].id);
                EXPECT_EQ(read[i].groups.has_value(), expected[i].groups.has_value());
                EXPECT_EQ(read[i].directMediaPaste, expected[i].directMediaPaste);
            }
        }
    }
    QList<Clip> roundTrip;
    // Reading and writing 6000 clips has to reproduce the text byte for byte, which also proves
    // that runs read at the same time are joined in order.
    ASSERT_TRUE(decodeClipArray(texts[1], roundTrip));
    EXPECT_EQ(encodeClipArray(roundTrip), texts[1]);
}

TEST(ClipArrayWriter, WritesCollectionRecordsAsTheirJsonDocumentDoes) {
    const QDateTime reference = QDateTime::fromMSecsSinceEpoch(978307200000, QTimeZone::utc());
    QList<CollectionRecord> records;
    // The dates cover whole and fractional seconds, on both sides of `reference` and far from it.
    const QDateTime dates[] = {reference, reference.addSecs(1), reference.addMSecs(1500), reference.addMSecs(-250),
                               QDateTime::fromMSecsSinceEpoch(1733900000123, QTimeZone::utc()),
                               reference.addSecs(400000000), reference.addSecs(-7)};
    for (int i = 0; i < 30; ++i) {
        CollectionRecord record{.collection = i % 2 ? "Clients" : QString::fromUtf8("Caf\u00e9 \"quoted\""),
                                .name = "Acme " + QString::number(i), .alias = i % 3 ? "acme" : "",
                                .updatedAt = dates[i % 7]};
        // The map sorts its keys, so they come out as Address, Email, zeta, whatever order they
        // are given in here.
        if (i % 2) record.values = {{"Email", "a@b.c"}, {"Address", "Line 1\nLine 2\x01\t\\"}, {"zeta", ""}};
        if (i % 4 == 1) record.files = {"/a/b.png", QString::fromUtf8("/\U0001F600.gif")};
        records.append(record);
    }
    QJsonArray expected;
    for (const CollectionRecord& record : records) expected.append(toJson(record));
    // Stricter than the test for clips: the bytes must match, and so must key order, number form
    // and escapes.
    EXPECT_EQ(encodeCollectionRecordArray(records), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    EXPECT_EQ(encodeCollectionRecordArray({}), "[]");
}

// The blocks are eight characters long, so the cases put an escape on the eighth character, on the
// first one after a full block, and among text that is not ASCII.
TEST(ClipArrayWriter, QuotesTextsAsJsonStringsOfTheirUtf8) {
    // Half of a surrogate pair has no UTF-8 form of its own. The expected bytes are therefore
    // whatever QString::toUtf8() puts in its place.
    const QString loneSurrogate(QChar(0xD800));
    const struct {
        QString text;
        QByteArray json;
    } cases[] = {
        {"", R"("")"},
        {"12345678", R"("12345678")"},
        {"1234567\"tail", R"("1234567\"tail")"},   // an escape at the end of an eight-unit block
        {"12345678\\", R"("12345678\\")"},
        {"tab\there\x01\x1f\x7f", "\"tab\\there\\u0001\\u001f\x7f\""},
        {QString::fromUtf8("caf\u00e9 \U0001F600 \u2028 plain ascii after"),
         "\"caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8 plain ascii after\""},
        {"ab" + loneSurrogate + "cd", '"' + QString("ab" + loneSurrogate + "cd").toUtf8() + '"'},
    };
    for (const auto& c : cases) {
        // Starts with a character already in the buffer to show that the function appends and does
        // not overwrite.
        QByteArray out = "[";
        appendJsonString(out, c.text);
        EXPECT_EQ(out, "[" + c.json) << c.text.toStdString();
    }
}

TEST_F(DBTest, LargeShortcutFilesRoundTripAndStayAllOrNothing) {
    // Enough shortcuts that saving and loading split the work across threads.
    const QList<Clip> clips = trickyClips(9000);
    {
        DB db(defaults, folder.path());
        db.setClips(clips);
    }
    // Read after the store's scope has ended. These bytes are the sound file from which each
    // damaged one below is made.
    const QByteArray saved = readBytes(path("clips.json"));
    {
        DB db(defaults, folder.path());
        ASSERT_EQ(db.clips().size(), clips.size());
        for (qsizetype i = 0; i < clips.size(); ++i) EXPECT_EQ(toJson(db.clips()[i]), toJson(clips[i])) << i;
        EXPECT_TRUE(db.notice().isEmpty());
    }

    // One broken element deep inside, or a hole between elements, fails the whole file.
    const int middle = saved.indexOf("\"key\":\"/k4500\"");
    // indexOf() gives -1 when the key is not found, and the edits below would then land in the
    // wrong place.
    ASSERT_GT(middle, 0);
    QByteArray withoutGroup = saved;
    // Both names are seven bytes long with their quotes, so only one required key is lost and
    // everything else keeps its position. The closing quote keeps "groups" from matching.
    withoutGroup.replace(saved.indexOf("\"group\"", middle), 7, "\"grouq\"");
    QByteArray withHole = saved;
    // Searches backwards from the middle for the boundary before that clip and adds a comma behind
    // the existing one, which turns "},{" into "},,{".
    withHole.insert(saved.lastIndexOf("},{", middle) + 2, ",");
    // A block of zeros, as a power loss leaves one, from inside one name to
    // inside a later one: read leniently it is one long name in place of the
    // shortcuts it cut through.
    const qsizetype zeroFrom = saved.indexOf("nnnn", middle) + 100;
    // Names end in 200 n's, so 100 bytes past the first "nnnn" is still inside the run. The zeros
    // thus start and end within a name.
    const qsizetype zeroTo = saved.indexOf("nnnn", saved.indexOf("\"key\":\"/k4520\"")) + 100;
    QByteArray zeroed = saved;
    zeroed.replace(zeroFrom, zeroTo - zeroFrom, QByteArray(zeroTo - zeroFrom, '\0'));
    // Besides the edits above, one file has a stray character after the array and one has lost its
    // closing bracket.
    for (const QByteArray& broken : {withoutGroup, withHole, saved + "x", saved.left(saved.size() - 1), zeroed}) {
        QTemporaryDir dir;
        Defaults fresh;
        writeBytes(dir.path() + "/clips.json", broken);
        DB db(fresh, dir.path());
        // Four defaults and not some 8999 clips: a file is taken whole or not at all, so that a
        // partial list is never saved over it.
        EXPECT_EQ(db.clips().size(), 4);
        const QStringList kept = QDir(dir.path()).entryList({"clips.json.unreadable-*"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readBytes(dir.path() + "/" + kept[0]), broken);
        EXPECT_TRUE(db.notice().contains(kept[0])) << db.notice().toStdString();
    }
}

}  // namespace

namespace {

TEST_F(DBTest, TheFoldersOwnCollectionListWinsOverTheSettingsCopy) {
    // After a kill the settings may hold an older list than the file.
    defaults.setStringList("wexaShortcutCollections", {"Old"});
    writeBytes(path("collections.json"), R"(["Newer","Work"])");
    {
        DB db(defaults, folder.path());
        EXPECT_EQ(db.collections().mid(0, 2), (QStringList{"Newer", "Work"}));
        // The settings copy is brought up to the merged list, built-ins included.
        EXPECT_EQ(defaults.stringList("wexaShortcutCollections"), db.collections());
    }

    // A profile's list survives settings that were lost.
    const QString profile = folder.path() + "/Profiles/" + wexaProfileSlug("alice");
    writeBytes(profile + "/clips.json", "[]");
    writeBytes(profile + "/collections.json", R"(["Mine"])");
    Defaults lost;
    DB db(lost, folder.path());
    db.activateProfile("alice");
    // A profile's list is taken as it stands. Unlike the main folder's list, it does not gain the
    // built-in collections.
    EXPECT_EQ(db.collections(), QStringList{"Mine"});
    EXPECT_EQ(readBytes(profile + "/collections.json"), R"(["Mine"])");
    EXPECT_EQ(lost.stringList("wexaShortcutCollections." + wexaProfileSlug("alice")), QStringList{"Mine"});

    // A list that does not read is set aside like the other files.
    writeBytes(profile + "/collections.json", R"(["Mine", 3])");
    db.activateProfile("alice");
    EXPECT_EQ(QDir(profile).entryList({"collections.json.unreadable-*"}).size(), 1);
    EXPECT_TRUE(db.notice().contains("collections.json"));
    EXPECT_EQ(db.collections(), QStringList{"Mine"});   // the settings' copy, made above
}

// A pipe held the load (and the quit) for good, a link to a device was read
// without end, and a huge sparse file filled the memory before it was set aside.
TEST_F(DBTest, WhatIsNoRegularFileOfASaneSizeIsSetAsideUnread) {
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. A store that simply opened it would hang the test.
    const auto pipe = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto device = [](const QString& path) { return QFile::link("/dev/zero", path); };
    const auto sparse = [](const QString& path) {
        QFile file(path);
        // One byte over the limit is enough. Growing the file by resize() gives it its size
        // without writing that much data.
        return file.open(QIODevice::WriteOnly) && file.resize(AtomicFile::listLimit + 1);
    };
    // `make` puts the odd file in place and reports whether it could, so a failed set-up is not
    // mistaken for a failed load.
    struct Case { const char* file; std::function<bool(const QString&)> make; };
    const Case cases[] = {
        {"clips.json", pipe}, {"clips.json", device}, {"clips.json", sparse},
        {"collections.json", pipe}, {"collection-records.json", device},
        {"config/defaults.json", pipe}, {"config/defaults.json", device},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(c.file);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(c.make(path)) << c.file;
        // The settings read their file in this constructor, so the two config cases are dealt with
        // before the store exists.
        Defaults settings(dir.filePath("config/defaults.json"));
        DB db(settings, dir.path());
        const QString name = QFileInfo(path).fileName();
        // QDir leaves out pipes and devices unless System is given, and the files kept here are
        // just that.
        const QStringList kept = QFileInfo(path).dir().entryList({name + ".unreadable-*"}, QDir::System | QDir::AllEntries);
        EXPECT_EQ(kept.size(), 1) << c.file;
        EXPECT_TRUE(db.notice().contains(name)) << c.file << ": " << db.notice().toStdString();
        if (name == "clips.json") EXPECT_EQ(db.clips().size(), 4);
    }
}

TEST_F(DBTest, ADamagedSettingsFileIsSetAsideAndTheUserIsTold) {
    const QString settings = folder.path() + "/config/defaults.json";
    // The text breaks off in the middle of a value, as after an interrupted write.
    writeBytes(settings, "{\"wexaLocalSignedIn\": {\"t\":");
    Defaults damaged(settings);
    // Checked before the store is built: the settings set their file aside on their own, and the
    // store only passes the notice on.
    EXPECT_EQ(QDir(folder.path() + "/config").entryList({"defaults.json.unreadable-*"}).size(), 1);
    EXPECT_FALSE(QFile::exists(settings));
    EXPECT_TRUE(damaged.notice().contains("defaults.json"));
    DB db(damaged, folder.path() + "/data");
    EXPECT_TRUE(db.notice().contains("defaults.json"));
}

// Shortcuts, records and media are private: older versions left them readable by every user.
TEST_F(DBTest, TheDataFolderAndEverythingBelowItAreTheOwnersOnly) {
    using nubo::test::fileMode;
    const QString older = path("Profiles/old/Attachments/photo.png");
    writeBytes(older, "png");
    // Opens up the folders first, so that the start has to tighten existing entries deep below it
    // and not just create new ones properly.
    for (const QString& entry : {folder.path(), path("Profiles"), path("Profiles/old"), path("Profiles/old/Attachments")})
        chmod(QFile::encodeName(entry).constData(), 0755);
    chmod(QFile::encodeName(older).constData(), 0644);

    DB db(defaults, folder.path());
    db.activateProfile("anna@example.com");
    // Makes the new profile write once more after it has loaded, so that files replaced by a later
    // save are checked as well.
    db.setCollectionRecords({});
    db.flush();

    int files = 0;
    // Hidden entries are included, since a dot file with wider rights would otherwise go
    // unnoticed.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        files += entry.isFile();
        EXPECT_EQ(fileMode(entry.filePath()), entry.isDir() ? 0700u : 0600u) << entry.filePath().toStdString();
    }
    EXPECT_GE(files, 9);   // both folders' shortcuts, collections, definitions and records, and the photo
    // The iterator gives what is below the folder but not the folder itself, so this one needs its
    // own check.
    EXPECT_EQ(fileMode(folder.path()), 0700u);
}

TEST_F(DBTest, StaleTemporariesOfOurOwnFilesAreRemovedAndNothingElse) {
    // A stale temporary is the name of one of the store's files, a dot and exactly six letters or
    // digits.
    const QStringList stale = {"clips.json.a1B2c3", "collections.json.XyZ789", "collection-records.json.000000"};
    // Each name misses the pattern by one thing: a longer or shorter ending, a character that is
    // no letter or digit, or a base name that is not removed here.
    const QStringList kept = {"clips.json.unreadable-20250101T000000Z", "clips.json.tmp", "clips.json.a1B2c3d",
                              "notes.txt.a1B2c3", "clips.json.a1-2c3", "marketplace-listings.json.a1B2c3"};
    for (const QString& name : stale + kept) writeBytes(path(name), "x");
    DB db(defaults, folder.path());
    for (const QString& name : stale) EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
}

// Downloads and generated GIFs cut short by a killed process leave files
// under our own temporary names in the media folders: the start removes them,
// never one still being written, nor any other name.
TEST_F(DBTest, UnfinishedFilesAKilledProcessLeftInTheMediaAreRemoved) {
    const QString hex(32, u'a');
    // Two patterns count as unfinished: ".download-" with six letters or digits, and a marketplace
    // GIF with ".part-" and 32 hex digits.
    const QStringList stale = {"Attachments/.download-AbCdEf", "Attachments/Generated/.download-Qw3rTy",
                               "Attachments/marketplace-x.gif.part-" + hex};
    // Near misses: five or seven characters, no leading dot, an underscore, other base names, 31
    // digits, and a proper name outside the media folder.
    const QStringList kept = {"Attachments/.download-AbCdE", "Attachments/.download-AbCdEfg",
                              "Attachments/download-AbCdEf", "Attachments/.download-Ab_dEf",
                              "Attachments/X-photo.png", "Attachments/notes.part-" + hex,
                              "Attachments/x.gif.part-" + hex.left(31), ".download-AbCdEf"};
    // An hour ago is before this test process started. With a fresh time the stale files could
    // pass for ones still being written.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString& name : stale + kept) {
        writeBytes(path(name), "x");
        QFile file(path(name));
        // setFileTime() works only on an open file. The time is set after the content, as a later
        // write would renew it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(before, QFileDevice::FileModificationTime));
    }
    // Files still being written: a download holds its file's lock, a GIF is newer than this process.
    QString failure;
    // Must stay alive until after the store has started, because the lock that protects the file
    // belongs to this object.
    const auto running = AtomicFile::createUnfinished(path("Attachments"), &failure);
    ASSERT_TRUE(running) << failure.toStdString();
    const QString runningPath = running->fileName();   // named now, as a download once whole
    const QString writing = "Attachments/marketplace-y.gif.part-" + hex;
    // Gets the current time and so is newer than the process. Its name alone would match the
    // pattern for removal.
    writeBytes(path(writing), "x");

    DB db(defaults, folder.path());
    for (const QString& name : stale) EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    for (const QString& name : kept + QStringList{writing}) EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(runningPath));
}

// The journal of unsaved copies as an earlier process would have left it.
void writeEarlierNotes(const QString& journal, const QStringList& paths) {
    QJsonArray notes;
    for (const QString& path : paths) notes.append(QJsonObject{{"path", path}, {"process", "an earlier process"}});
    writeBytes(journal, QJsonDocument(notes).toJson());
}

// The journal of unsaved attachments can make a start remove only what a copy
// made: a direct child of the profile's media folder named as a copy is
// named, a file or a folder and no link, that no list of the profile names.
TEST_F(DBTest, AStartRemovesOnlyUnsavedCopiesWhateverTheirJournalNames) {
    const QString media = path("Attachments");
    const QString id = "0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D";
    const QString kept = "5A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D";
    // Gives absolute paths, the only form under which a note may lead to a removal. The relative
    // entry below has to stay.
    const auto at = [&](const QString& name) { return media + "/" + name; };
    QTemporaryDir elsewhere;
    writeBytes(elsewhere.filePath("target.png"), "the user's");
    // A row puts one path in the journal and one file or folder on the disk. `goes` says whether
    // the start must remove it, and an empty `made` means that both paths are the same.
    struct Entry {
        QString noted;     // as the journal gives it
        QString made;      // what is on the disk, when it is not `noted`
        bool folder;
        bool goes;
    };
    // The ids have to be upper-case version 4 UUIDs: the one with "1A6B" as its third group fails
    // on its version digit. Paths with "." or ".." stay although they lead to a direct child, so
    // there `made` gives the plain path.
    const QList<Entry> entries = {
        {at(id + "-note.txt"), {}, false, true},                  // a sheet's copy
        {at(id + "-Pasted"), {}, true, true},                      // a pasted folder's copy
        {at("studio-" + id + "-clip.mp4"), {}, false, true},       // the cutter's import
        {at("resizer-" + id + "-photo.png"), {}, false, true},     // the resizer's import
        {at("resized-" + id + ".png"), {}, false, true},           // the resizer's output
        {at("resized-" + kept + ".png"), {}, false, false},        // an output a shortcut took
        {at("resized-" + id + ".jpg"), {}, false, false},          // not a name the resizer gives
        {at(id + "-named.png"), {}, false, false},                 // a saved shortcut's
        {at(id + "-record.png"), {}, false, false},                // a collection record's
        {at(id + "-logo.png"), {}, false, false},                  // the builder's, in the settings
        {at("studio-" + id + "-saved.mp4"), {}, false, false},     // an import a shortcut names
        {at("Generated"), {}, true, false},                        // the builder's generated media
        {at("CreateImage"), {}, true, false},                      // the image studio's
        {at(id + "-Designs"), {}, true, false},                    // the image studio's, for a collection
        {at("Sub"), {}, true, false},                              // the user's own
        {at("app-icon-" + id + ".png"), {}, false, false},         // the builder's, named otherwise
        {at(id.toLower() + "-lower.png"), {}, false, false},       // not a UUID we make
        {at("1A1B2C3D-4E5F-1A6B-8C7D-8E9F0A1B2C3D-v1.png"), {}, false, false},
        {at("other-" + id + "-x.png"), {}, false, false},
        {at("Sub/" + id + "-deep.png"), {}, false, false},         // not a direct child
        {at("Sub/../" + id + "-dots.png"), at(id + "-dots.png"), false, false},
        {at("./" + id + "-dot.png"), at(id + "-dot.png"), false, false},
        {"Attachments/" + id + "-relative.png", at(id + "-relative.png"), false, false},
        {path(id + "-profile.png"), {}, false, false},             // beside the media, not in it
        {elsewhere.filePath(id + "-away.png"), {}, false, false},
    };
    QStringList noted;
    for (const Entry& entry : entries) {
        const QString made = entry.made.isEmpty() ? entry.noted : entry.made;
        // Folders get a file inside, so removing the pasted one takes more than deleting an empty
        // folder.
        if (entry.folder) writeBytes(made + "/inside.png", "x");
        else writeBytes(made, "x");
        noted << entry.noted;
    }
    // A link of a copy's name, and media reached through a linked folder.
    const QString link = at(id + "-link.png");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target.png"), link));
    ASSERT_TRUE(QFile::link(media, path("Linked")));
    // The file itself lies in the media folder under a copy's name, but the journal reaches it
    // through the link "Linked", which must not count as the media folder.
    writeBytes(at(id + "-through.png"), "x");
    noted << link << path("Linked/" + id + "-through.png");
    writeEarlierNotes(path(DB::unsavedCopiesFile), noted);

    // Naming a file inside "Generated" protects nothing with a copy's name. The other three would
    // go if these shortcuts did not name them.
    writeBytes(path("clips.json"), clipsJson({Clip{.key = "/named", .group = "Work", .files = {at(id + "-named.png"), at("Generated/inside.png")}},
                                              Clip{.key = "/saved", .files = {at("studio-" + id + "-saved.mp4"), at("resized-" + kept + ".png")}}}));
    // The second collection gives the folder "-Designs" its owner: its name without the "!" is the
    // folder's name. That folder otherwise looks just like a pasted one.
    writeBytes(path("collections.json"), QJsonDocument(QJsonArray{"Work", id + "-Designs!"}).toJson());
    writeBytes(path("collection-records.json"),
               QJsonDocument(QJsonArray{toJson(CollectionRecord{.collection = "Work", .name = "R", .alias = "r",
                                                                .files = {at(id + "-record.png")}})})
                   .toJson());
    // Media can also be held by the settings alone. No shortcut or record names the logo, so it
    // stays only because of this list.
    defaults.setStringList("wexaBuilderMediaReferences.Logo App", {at(id + "-logo.png")});

    { DB db(defaults, folder.path()); }
    for (const Entry& entry : entries) {
        const QString made = entry.made.isEmpty() ? entry.noted : entry.made;
        // The store is already destroyed at this point, so nothing of its start is still under
        // way.
        EXPECT_EQ(QFileInfo::exists(made), !entry.goes) << entry.noted.toStdString();
    }
    // The link must remain a link and its target must keep its content: removal neither deletes
    // the link nor follows it.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(elsewhere.filePath("target.png")), "the user's");
    EXPECT_TRUE(QFile::exists(at(id + "-through.png")));
    EXPECT_FALSE(QFile::exists(path(DB::unsavedCopiesFile)));   // every note dealt with
}

// A journal that does not read removes nothing and is kept aside, as every
// damaged file of the profile is, and the user hears of it.
TEST_F(DBTest, AnUnreadableJournalOfUnsavedCopiesRemovesNothingAndIsSetAside) {
    // Named just as a copy is and used by no shortcut, so a journal that read well could have it
    // removed.
    const QString copy = path("Attachments/0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D-note.txt");
    writeBytes(copy, "x");
    // The three fail in different ways: text cut off after a complete path, an object where an
    // array belongs, and a path that is a number.
    for (const QByteArray& damaged : {QByteArray("[{\"path\": \"") + QFile::encodeName(copy) + "\"", QByteArray("{}"),
                                      QByteArray("[{\"path\": 1, \"process\": \"p\"}]")}) {
        writeBytes(path(DB::unsavedCopiesFile), damaged);
        DB db(defaults, folder.path());
        EXPECT_TRUE(QFile::exists(copy)) << damaged.toStdString();
        ASSERT_EQ(setAside(DB::unsavedCopiesFile).size(), 1) << damaged.toStdString();
        // The kept journal has to hold the damaged bytes unchanged.
        EXPECT_EQ(readBytes(path(setAside(DB::unsavedCopiesFile).value(0))), damaged);
        EXPECT_TRUE(db.notice().contains("Could not read unsaved-attachments.json. It was set aside as "
                                         "unsaved-attachments.json.unreadable-"))
            << db.notice().toStdString();
        // Clears the way for the next round, which again expects exactly one file set aside in the
        // same folder.
        QFile::remove(path(setAside(DB::unsavedCopiesFile).value(0)));
    }
}

}  // namespace

namespace {

// The limit of ten seconds turns a load that never ends into a failed assertion.
bool waitLoaded(DB& db) { return nubo::test::waitFor([&] { return db.isLoaded(); }, 10000); }

class DBBackgroundTest : public ::testing::Test {
protected:
    // A folder below the temporary one, which the store or writeBytes() has to create first.
    QString data() const { return folder.path() + "/data"; }
    QTemporaryDir folder;
    Defaults defaults;   // in memory
};

TEST_F(DBBackgroundTest, LoadsBehindTheCallerAndRefusesChangesUntilReady) {
    writeBytes(data() + "/clips.json", clipsJson({Clip{.key = "/a", .text = "a"}, Clip{.key = "/b", .text = "b"}}));
    DB db(defaults, data(), DB::Loading::Background);
    QSignalSpy loaded(&db, &DB::loadedChanged);
    EXPECT_FALSE(db.isLoaded());
    EXPECT_TRUE(db.clips().isEmpty());
    // Refused and not postponed: /early must not turn up once the load is done.
    db.setClips({Clip{.key = "/early", .text = "x"}});   // would replace a file not read yet
    ASSERT_TRUE(waitLoaded(db));
    // One signal for the whole load, after which the lists are complete.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(keysOf(db.clips()), (QStringList{"/a", "/b"}));

    // A change, then a reload of the same folder: the reload reads what the change wrote.
    db.setClips({Clip{.key = "/c", .text = "c"}});
    // The new profile has a folder of its own. The switch empties the lists at once and loads
    // again in the background.
    db.activateProfile("alice");
    EXPECT_FALSE(db.isLoaded());
    EXPECT_TRUE(db.clips().isEmpty());   // nothing of the last profile shows while the next loads
    ASSERT_TRUE(waitLoaded(db));
    db.setClips({Clip{.key = "/mine", .text = "m"}});
    // Loads the same profile again while its last change may still be on its way to the disk.
    // Reading the file too early would miss /mine.
    db.activateProfile("alice");
    ASSERT_TRUE(waitLoaded(db));
    EXPECT_EQ(keysOf(db.clips()), QStringList{"/mine"});
    // The file is read directly below, past the store, so pending writes have to land first.
    db.flush();
    EXPECT_TRUE(readBytes(data() + "/clips.json").contains("/c"));
}

TEST_F(DBBackgroundTest, AFailedWriteIsReportedWithItsFileAndReason) {
    // Both ways of loading must report a failed write alike, through the signal and through
    // whenWritten().
    for (const auto loading : {DB::Loading::Blocking, DB::Loading::Background}) {
        QTemporaryDir dir;
        const QString profile = dir.path() + "/data";
        DB db(defaults, profile, loading);
        ASSERT_TRUE(waitLoaded(db));
        QSignalSpy failed(&db, &DB::writeFailed);
        // The folder is gone and a file stands in its place: no write can land.
        db.flush();
        // The first start's files were flushed just before. If they failed here as well, there
        // would be more than the one signal expected below.
        QDir(profile).removeRecursively();
        writeBytes(profile, "not a folder");

        // The mark comes before the change, so the outcome covers the write that setClips() brings
        // about.
        const FileQueue::Mark mark = db.writeMark();
        std::optional<QString> outcome;
        db.setClips({Clip{.key = "/x", .text = "x"}});
        db.whenWritten(mark, &db, [&](const QString& failure) { outcome = failure; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return outcome.has_value(); }, 5000));
        EXPECT_FALSE(outcome->isEmpty());
        // One change to the shortcuts touches one file, so it gives one report, with the bare file
        // name and not the full path.
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][0].toString(), "clips.json");
        EXPECT_EQ(DB::saveFailedMessage(*outcome), AtomicFile::notSavedMessage(DB::clipsFile, *outcome));
    }
}

TEST_F(DBBackgroundTest, DestroyingTheStoreLandsPendingWrites) {
    QList<Clip> many;
    for (int i = 0; i < 5000; ++i) many << Clip{.key = QString("/k%1").arg(i), .text = QString(200, 'x')};
    {
        DB db(defaults, data(), DB::Loading::Background);
        ASSERT_TRUE(waitLoaded(db));
        // The scope ends with this write just handed over. The destructor has to finish it, as
        // nothing here flushes.
        db.setClips(many);
    }
    // A file cut short would not parse and would count as 0, so 5000 means that the whole list
    // arrived.
    EXPECT_EQ(QJsonDocument::fromJson(readBytes(data() + "/clips.json")).array().size(), 5000);
}

}  // namespace
