/*
 * Checks the stored forms of collection fields, definitions and records: their defaults, JSON
 * round trips, decoding failures, equality and hashes. Three valid JSON literals serve as the
 * base, and most tests decode one of them or a copy with a single change. Definitions contain
 * fields, so a fault in a field has to surface through the definition's decoder as well.
 */
#include "core/Clip.h"   // the record decoders' error codes
#include "core/CollectionDefinition.h"
#include "core/CollectionFieldDefinition.h"
#include "core/CollectionRecord.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

using namespace nubo;

namespace {

QJsonObject jsonObject(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

const char* const fieldJson = R"({"id":"F1","name":"Email","type":"Text","required":true,"defaultValue":""})";

// The quarter second in updatedAt tests fractions of a second, and "extra" tests that unknown keys
// are not written back. There is no category, which the category test relies on.
const char* const definitionJson =
    R"({"id":"D1","name":"Customers","description":"Who buys","updatedAt":700000000.25,)"
    R"("fields":[{"id":"F1","name":"Email","type":"Text","required":true,"defaultValue":""},)"
    R"({"id":"F2","name":"Phone","type":"Text","required":false,"defaultValue":"n/a"}],"extra":[1]})";

const char* const recordJson =
    R"({"id":"r1","collection":"Customers","name":"Acme","alias":"acme",)"
    R"("values":{"Email":"a@acme.test","Phone":"123"},"files":["/x/logo.png"],"updatedAt":700000000})";

}  // namespace

// Ids are made per object, so two fields built alike still differ.
TEST(CollectionRecords, NewValuesTakeTheirDefaultsAndFreshUpperCaseIds) {
    const CollectionFieldDefinition field{.name = "Email"};
    EXPECT_EQ(field.type, "Text");
    EXPECT_FALSE(field.required);
    EXPECT_EQ(field.defaultValue, "");
    const QRegularExpression upperUuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(upperUuid.match(field.id).hasMatch()) << field.id.toStdString();
    EXPECT_NE(field.id, CollectionFieldDefinition{.name = "Email"}.id);

    const CollectionDefinition definition{.name = "Customers"};
    EXPECT_TRUE(upperUuid.match(definition.id).hasMatch());
    EXPECT_FALSE(definition.category.has_value());
    // The clock moves between construction and this check, so a few seconds of difference are
    // allowed.
    EXPECT_LE(qAbs(definition.updatedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST(CollectionRecords, RoundTripThroughJson) {
    const auto definition = collectionDefinitionFromJson(jsonObject(definitionJson));
    ASSERT_TRUE(definition) << definition.error().toStdString();
    ASSERT_EQ(definition->fields.size(), 2);
    EXPECT_TRUE(definition->fields[0].required);
    EXPECT_EQ(definition->fields[1].defaultValue, "n/a");
    // Stored times count seconds from the start of 2001 in UTC. 700000000 seconds are 8101 days
    // and 73600 seconds, which gives 8 March 2023, 20:26:40, and the .25 becomes 250 ms.
    EXPECT_EQ(definition->updatedAt, QDateTime(QDate(2023, 3, 8), QTime(20, 26, 40, 250), QTimeZone::utc()));
    const QJsonObject written = toJson(*definition);
    EXPECT_FALSE(written.contains("extra"));
    // A quarter is exact in binary, so the double can be compared without a tolerance.
    EXPECT_EQ(written.value("updatedAt").toDouble(), 700000000.25);
    EXPECT_EQ(collectionDefinitionFromJson(written).value(), *definition);

    const auto record = collectionRecordFromJson(jsonObject(recordJson));
    ASSERT_TRUE(record) << record.error().toStdString();
    // Unlike the id of a clip, this one need not be a UUID and keeps its case.
    EXPECT_EQ(record->id, "r1");   // identifiers are strings kept as stored
    EXPECT_EQ(record->values.value("Phone"), "123");
    EXPECT_EQ(collectionRecordFromJson(toJson(*record)).value(), *record);
}

// A missing key and a null both decode to no category, and the key is then left out on writing. An
// empty string is a value of its own and must be written back, or a round trip would change the
// definition.
TEST(CollectionRecords, CategoryIsWrittenOnlyWhenItHoldsAValue) {
    QJsonObject noCategory = jsonObject(definitionJson);
    auto decoded = collectionDefinitionFromJson(noCategory);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->category.has_value());
    EXPECT_FALSE(toJson(*decoded).contains("category"));

    QJsonObject nullCategory = noCategory;
    nullCategory.insert("category", QJsonValue::Null);
    decoded = collectionDefinitionFromJson(nullCategory);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->category.has_value());

    QJsonObject emptyCategory = noCategory;
    emptyCategory.insert("category", "");
    decoded = collectionDefinitionFromJson(emptyCategory);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->category, QString(""));
    EXPECT_EQ(toJson(*decoded).value("category"), QJsonValue(""));
}

// Both helpers parse the literal anew on each call, so changes do not add up from one row to the
// next.
TEST(CollectionRecords, MissingOrMistypedKeysFailAndAreNamed) {
    // Each row breaks one key of an otherwise valid object.
    const auto without = [](const char* json, const char* key) {
        QJsonObject o = jsonObject(json);
        o.remove(key);
        return o;
    };
    const auto with = [](const char* json, const char* key, const QJsonValue& v) {
        QJsonObject o = jsonObject(json);
        o.insert(key, v);
        return o;
    };
    for (const char* key : {"id", "name", "type", "required", "defaultValue"}) {
        const auto r = collectionFieldDefinitionFromJson(without(fieldJson, key));
        ASSERT_FALSE(r) << key;
        EXPECT_EQ(r.failure().code, recordKeyMissing);
        EXPECT_TRUE(r.error().contains(QString("\"%1\"").arg(key))) << r.error().toStdString();
    }
    EXPECT_EQ(collectionFieldDefinitionFromJson(with(fieldJson, "required", "yes")).failure().code, recordKeyMistyped);

    for (const char* key : {"id", "name", "description", "fields", "updatedAt"}) {
        const auto r = collectionDefinitionFromJson(without(definitionJson, key));
        ASSERT_FALSE(r) << key;
        EXPECT_TRUE(r.error().contains(QString("\"%1\"").arg(key))) << r.error().toStdString();
    }
    // The entries must all have the same pair type for the braced list to compile, hence the
    // explicit QJsonValue. 1e300 is a valid JSON number but far outside what a date can hold, and
    // it has to be refused as mistyped rather than converted.
    for (const auto& [key, bad] : {std::pair{"category", QJsonValue(3)}, std::pair{"updatedAt", QJsonValue("2023")},
                                   std::pair{"updatedAt", QJsonValue(1e300)}, std::pair{"fields", QJsonValue(QJsonArray{1})}}) {
        const auto r = collectionDefinitionFromJson(with(definitionJson, key, bad));
        ASSERT_FALSE(r) << key;
        EXPECT_EQ(r.failure().code, recordKeyMistyped) << key;
    }
    // A nested field without "defaultValue" fails the whole definition.
    QJsonObject nested = jsonObject(definitionJson);
    // Qt's JSON containers return copies, so the changed field has to be put back into the array
    // and the array back into the object.
    QJsonArray fields = nested.value("fields").toArray();
    QJsonObject second = fields[1].toObject();
    second.remove("defaultValue");
    fields[1] = second;
    nested.insert("fields", fields);
    const auto r = collectionDefinitionFromJson(nested);
    ASSERT_FALSE(r);
    // The message names the key inside the field, not "fields", so the actual fault can be found.
    EXPECT_TRUE(r.error().contains("\"defaultValue\"")) << r.error().toStdString();

    for (const char* key : {"id", "collection", "name", "alias", "values", "files", "updatedAt"}) {
        const auto rec = collectionRecordFromJson(without(recordJson, key));
        ASSERT_FALSE(rec) << key;
        EXPECT_TRUE(rec.error().contains(QString("\"%1\"").arg(key))) << rec.error().toStdString();
    }
    // The values must be strings, so the number 123 fails where "123" is accepted. A null inside
    // "files" is refused too.
    EXPECT_FALSE(collectionRecordFromJson(with(recordJson, "values", QJsonObject{{"Phone", 123}})));
    EXPECT_FALSE(collectionRecordFromJson(with(recordJson, "files", QJsonArray{QJsonValue::Null})));
}

// Equal values must hash alike under the same seed, or lookups in a QHash or QSet would miss them.
TEST(CollectionRecords, EqualityAndHashCoverEveryFieldInOrder) {
    // The same values in another key order decode to equal records that hash alike.
    const auto a = collectionRecordFromJson(jsonObject(recordJson));
    const auto b = collectionRecordFromJson(jsonObject(
        R"({"updatedAt":700000000,"files":["/x/logo.png"],"values":{"Phone":"123","Email":"a@acme.test"},)"
        R"("alias":"acme","name":"Acme","collection":"Customers","id":"r1"})"));
    // Both results are checked before either is dereferenced.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(qHash(*a, 7), qHash(*b, 7));

    CollectionRecord later = *a;
    // One millisecond is enough to make records differ, so equality works at the full precision of
    // the time.
    later.updatedAt = later.updatedAt.addMSecs(1);
    EXPECT_NE(later, *a);
    CollectionRecord otherCase = *a;
    otherCase.alias = "ACME";
    EXPECT_NE(otherCase, *a);

    const auto definition = collectionDefinitionFromJson(jsonObject(definitionJson)).value();
    CollectionDefinition reordered = definition;
    // Field order is part of the definition's value, so swapping two fields changes it although
    // the set of fields is the same.
    std::swap(reordered.fields[0], reordered.fields[1]);
    EXPECT_NE(reordered, definition);
    // A hash may collide in general; this comparison shows that the order of the fields enters it,
    // which a plain sum of field hashes would miss.
    EXPECT_NE(qHash(reordered), qHash(definition));
    CollectionDefinition emptyCategory = definition;
    // Assigning QString() gives the optional a value, whereas std::nullopt would clear it.
    emptyCategory.category = QString();
    EXPECT_NE(emptyCategory, definition);   // an empty category is a value, unlike none
    EXPECT_NE(qHash(emptyCategory), qHash(definition));
    // A copy hashes like its source, so the hash rests on the contents and not on where the object
    // lives.
    EXPECT_EQ(qHash(CollectionDefinition(definition)), qHash(definition));
}
