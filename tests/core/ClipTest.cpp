/*
 * Checks the JSON form of a clip in both directions and the grouping of its names. Clips built in
 * code go through toJson, while literals go through clipFromJson, which returns either a clip or a
 * failure with a code and a message. The central distinction is between an optional that is absent
 * and one that holds an empty or false value: each must survive the trip as it is.
 */
#include "core/Clip.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace nubo;

namespace {

// Text that is not valid JSON gives an empty object, so a typo in a literal shows up as missing
// keys.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Carries no optional key, one unknown key and an id in lower case; the tests below rely on all
// three.
constexpr const char* minimalJson =
    R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","key":"/hi","name":"Hi","text":"Hello",)"
    R"("group":"Work","files":["/a.png"],"unknown":42})";

}  // namespace

TEST(Clip, ConstructedRecordEncodesDefaultsAndOnlyTheOptionalsItHolds) {
    const Clip clip{.key = "/hi", .name = "Hi", .text = "Hello"};
    const QJsonObject o = toJson(clip);
    EXPECT_EQ(o.value("group").toString(), "Personal");
    EXPECT_EQ(o.value("files").toArray().size(), 0);
    // toArray() also returns an empty array for a missing key, so this check is what proves that
    // "files" is written as [].
    ASSERT_TRUE(o.value("files").isArray());
    // Comparing JSON values checks the type too, so a missing key or a 0 would not pass as false.
    EXPECT_EQ(o.value("directMediaPaste"), QJsonValue(false));
    for (const char* absent :
         {"groups", "appBundleIdentifier", "appPath", "isMathResult", "webURL", "defaultMediaArticle"})
        EXPECT_FALSE(o.contains(absent)) << absent;
    const QString id = o.value("id").toString();
    // A UUID without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
}

// The empty list, the false and the empty string are all set on purpose: code that tests for
// emptiness instead of has_value() would lose them.
TEST(Clip, RoundTripsEveryFieldAndKeepsEmptyValues) {
    Clip clip{.key = "/zoom.app", .name = "Zoom", .text = "", .group = "Applications",
              .files = {"/x/a.png", "/x/b.mp3"}, .directMediaPaste = true,
              .groups = QStringList{}, .appBundleIdentifier = "us.zoom",
              .appPath = "/usr/share/applications/zoom.desktop", .isMathResult = false,
              .webURL = "", .defaultMediaArticle = "Zoom"};
    const Result<Clip> back = clipFromJson(QJsonDocument(toJson(clip)).object());
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back->id, clip.id);
    EXPECT_EQ(back->files, clip.files);
    EXPECT_EQ(back->directMediaPaste, std::optional<bool>(true));
    ASSERT_TRUE(back->groups.has_value());   // "groups": [] stays a value
    EXPECT_TRUE(back->groups->isEmpty());
    EXPECT_EQ(back->isMathResult, std::optional<bool>(false));
    EXPECT_EQ(back->webURL, std::optional<QString>(""));
    EXPECT_EQ(toJson(*back), toJson(clip));
}

// Null in an optional key reads as absent. directMediaPaste needs care, because a clip built in
// code starts with false while a decoded one must stay without a value; otherwise saving it would
// add a key the record never had.
TEST(Clip, DecodedRecordWithoutOptionalsStaysWithoutThem) {
    QJsonObject o = parse(minimalJson);
    o.insert("groups", QJsonValue::Null);
    const Result<Clip> clip = clipFromJson(o);
    ASSERT_TRUE(clip.ok()) << clip.error().toStdString();
    EXPECT_FALSE(clip->directMediaPaste.has_value());
    EXPECT_FALSE(clip->groups.has_value());
    const QJsonObject again = toJson(*clip);
    EXPECT_FALSE(again.contains("directMediaPaste"));
    EXPECT_FALSE(again.contains("groups"));
    EXPECT_FALSE(again.contains("unknown"));
    // Read in lower case, written back in upper case.
    EXPECT_EQ(again.value("id").toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

// Null in the required "key" counts as mistyped, not missing, unlike null in an optional key. The
// braced id is refused although QUuid itself can parse that form, so the decoder has to check the
// spelling as well.
TEST(Clip, MissingOrMistypedKeysFailTheRecordAndNameTheKey) {
    struct Case { const char* key; QJsonValue value; int code; };
    const Case cases[] = {
        {"group", QJsonValue::Undefined, recordKeyMissing},   // constructor defaults do not apply
        {"files", QJsonValue::Undefined, recordKeyMissing},
        {"id", QJsonValue::Undefined, recordKeyMissing},
        {"id", "not-a-uuid", recordKeyMistyped},
        {"id", "{0f8fad5b-d9cb-469f-a165-70867728950e}", recordKeyMistyped},
        {"key", QJsonValue::Null, recordKeyMistyped},
        {"name", 3, recordKeyMistyped},
        {"files", QJsonArray{"/a", 1}, recordKeyMistyped},
        {"groups", "Work", recordKeyMistyped},
        {"groups", QJsonArray{true}, recordKeyMistyped},
        {"directMediaPaste", "yes", recordKeyMistyped},
        {"webURL", 1, recordKeyMistyped},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh object, so exactly one key is wrong at a time.
        QJsonObject o = parse(minimalJson);
        // Undefined marks the rows whose key is taken out.
        if (c.value.isUndefined())
            o.remove(c.key);
        else
            o.insert(c.key, c.value);
        const Result<Clip> clip = clipFromJson(o);
        ASSERT_FALSE(clip.ok()) << c.key;
        EXPECT_EQ(clip.failure().code, c.code) << c.key;
        // The quotes are part of the search, so a short key such as "id" cannot match inside
        // another word of the message.
        EXPECT_TRUE(clip.error().contains(QString("\"%1\"").arg(c.key))) << clip.error().toStdString();
    }
}

// The first spelling met is kept: "work" and the later "Work" fall to the primary group, and
// "PERSONAL" to "Personal". An empty primary group is still listed, so the result is not an empty
// list.
TEST(Clip, AllGroupsKeepsPrimaryFirstAndDropsCaseDuplicates) {
    Clip clip{.key = "/a", .name = "", .text = "", .group = "Work",
              .groups = QStringList{"work", "Personal", "PERSONAL", "Work"}};
    EXPECT_EQ(clip.allGroups(), (QStringList{"Work", "Personal"}));

    Clip empty{.key = "/a", .name = "", .text = "", .group = ""};
    EXPECT_EQ(empty.allGroups(), QStringList{""});
}
