#include "core/Defaults.h"
#include "core/Setting.h"
#include "core/support/FileBytes.h"
#include "core/support/FileSizeLimit.h"
#include "support/QtLog.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <limits>

#include <gtest/gtest.h>

using namespace nubo;

TEST(Defaults, KeepsTypesAndLiteralKeysAcrossReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Nubo/defaults.json");
    {
        Defaults d(path);
        d.setBool("wexaLocalSignedIn", false);
        d.setInt("wexa.stats.ann.shortcutsUsed", 3);
        d.setDouble("wexaPickerAreaPercent", 0.25);
        d.setString("wexaBuilderPrompt.Image/Creator", "draw");
        d.setStringList("wexaHiddenCollections.ann", {"Only"});
        d.setBytes("wexaProfiles", QByteArray("\x00\xff[]", 4));
        d.setDictionary("wexaMap", {{"a", 1.5}, {"b", QStringList{"x"}}});
    }   // destruction flushes
    Defaults d(path);
    EXPECT_EQ(d.boolValue("wexaLocalSignedIn"), false);
    EXPECT_EQ(d.intValue("wexa.stats.ann.shortcutsUsed"), 3);
    EXPECT_EQ(d.doubleValue("wexaPickerAreaPercent"), 0.25);
    EXPECT_EQ(d.stringValue("wexaBuilderPrompt.Image/Creator"), "draw");
    EXPECT_EQ(d.stringList("wexaHiddenCollections.ann"), QStringList{"Only"});
    EXPECT_EQ(d.bytesValue("wexaProfiles"), QByteArray("\x00\xff[]", 4));
    const auto map = d.dictionary("wexaMap");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("a").toDouble(), 1.5);
    EXPECT_EQ(map->value("b").toStringList(), QStringList{"x"});
    // "/" and "." are ordinary characters: no nesting was invented.
    EXPECT_FALSE(d.contains("wexaBuilderPrompt"));
    EXPECT_FALSE(d.contains("wexa"));
}

// An int inside a dictionary was written as null and came back as nothing:
// the window's frame, four ints, was lost at every start. Every integer kind
// is kept, and reads as the same qint64 before and after a reload.
TEST(Defaults, AnIntegerOfAnyKindInADictionaryIsKeptThroughTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const qint64 largest = std::numeric_limits<qint64>::max();
    const QVariantMap given{{"int", -7},
                            {"uint", std::numeric_limits<uint>::max()},
                            {"qlonglong", qlonglong(-(qint64(1) << 40))},
                            {"qulonglong", qulonglong(largest)},
                            {"nested", QVariantMap{{"top", 10}}}};
    const QVariantMap expected{{"int", qint64(-7)},
                               {"uint", qint64(std::numeric_limits<uint>::max())},
                               {"qlonglong", -(qint64(1) << 40)},
                               {"qulonglong", largest},
                               {"nested", QVariantMap{{"top", qint64(10)}}}};
    const auto sameTypes = [](const QVariantMap& map) {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key() != "nested" && it->typeId() != QMetaType::LongLong) return false;
        return map.value("nested").toMap().value("top").typeId() == QMetaType::LongLong;
    };
    {
        Defaults d(path);
        d.setDictionary("mainWindowFrame", given);
        const auto held = d.dictionary("mainWindowFrame");
        ASSERT_TRUE(held);
        EXPECT_EQ(*held, expected);
        EXPECT_TRUE(sameTypes(*held));
    }
    EXPECT_FALSE(nubo::test::readBytes(path).contains("null"));
    const auto reread = Defaults(path).dictionary("mainWindowFrame");
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, expected);
    EXPECT_TRUE(sameTypes(*reread));
}

// A value the file has no form for is refused where it is set, by name, and
// what was stored before stays; it is never written as null.
TEST(Defaults, AValueTheFileCannotKeepIsRefusedAndNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const struct {
        const char* what;
        QVariantMap value;
        const char* said;
    } cases[] = {
        {"a point", {{"left", QPoint(1, 2)}}, "a QPoint (at \"left\")"},
        {"deep inside", {{"a", 1}, {"b", QVariantMap{{"c", QVariantList{1}}}}}, "a QVariantList (at \"b\", \"c\")"},
        {"past qint64", {{"n", std::numeric_limits<qulonglong>::max()}}, "the integer 18446744073709551615"},
        {"not a number", {{"ratio", qQNaN()}}, "the number nan (at \"ratio\")"},
        {"infinity", {{"ratio", qInf()}}, "the number inf"},
        {"minus infinity", {{"ratio", -qInf()}}, "the number -inf"},
    };
    Defaults d(path);
    d.setDictionary("kept", {{"a", 1}});
    for (const auto& c : cases) {
        nubo::test::QtLog log;
        QSignalSpy changed(&d, &Defaults::changed);
        d.setDictionary("kept", c.value);
        d.setDictionary("fresh", c.value);
        EXPECT_EQ(changed.count(), 0) << c.what;
        EXPECT_EQ(d.dictionary("kept"), (QVariantMap{{"a", qint64(1)}})) << c.what;
        EXPECT_FALSE(d.contains("fresh")) << c.what;
        ASSERT_EQ(log.lines().size(), 2) << c.what;
        EXPECT_TRUE(log.lines()[0].contains("\"kept\"")) << log.lines()[0].toStdString();
        EXPECT_TRUE(log.lines()[1].contains(QString::fromLatin1(c.said))) << log.lines()[1].toStdString();
    }
    // A number on its own goes the same way.
    d.setDouble("scale", 1.5);
    for (const double number : {qQNaN(), qInf(), -qInf()}) {
        nubo::test::QtLog log;
        d.setDouble("scale", number);
        d.setDouble("fresh", number);
        EXPECT_EQ(d.doubleValue("scale"), 1.5) << number;
        EXPECT_FALSE(d.contains("fresh")) << number;
        EXPECT_EQ(log.lines().size(), 2) << number;
    }
    ASSERT_TRUE(d.flush());
    EXPECT_FALSE(nubo::test::readBytes(path).contains("null"));
    EXPECT_EQ(Defaults(path).keys(), (QStringList{"kept", "scale"}));
}

TEST(Defaults, AnotherTypeCountsAsAbsent) {
    Defaults d;
    d.setString("flag", "true");
    EXPECT_FALSE(d.boolValue("flag"));      // a string is not a stored bool
    EXPECT_FALSE(d.boolValue("missing"));
    d.setBool("flag", false);
    ASSERT_TRUE(d.boolValue("flag"));        // false is stored, not missing
    EXPECT_FALSE(*d.boolValue("flag"));
    d.setInt("n", 7);
    EXPECT_EQ(d.doubleValue("n"), 7.0);      // an integer reads as a number
    EXPECT_FALSE(d.stringValue("n"));
}

TEST(Defaults, SignalsChangesOnlyWhenTheValueChanges) {
    Defaults d;
    QSignalSpy spy(&d, &Defaults::changed);
    d.setInt("k", 1);
    d.setInt("k", 1);
    d.setDouble("k", 1.0);   // same number, another type: a change
    d.remove("k");
    d.remove("k");
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), "k");
}

TEST(Defaults, CoalescesWritesAndReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    Defaults d(path);
    for (int i = 0; i < 100; ++i) d.setInt("counter", i);
    EXPECT_FALSE(QFile::exists(path));   // nothing written yet: the writes are coalesced
    ASSERT_TRUE(d.flush());
    Defaults reread(path);
    EXPECT_EQ(reread.intValue("counter"), 99);
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"defaults.json"});
}

TEST(Defaults, UnreadableFileIsKeptAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    Defaults d(path);
    EXPECT_FALSE(d.contains("anything"));
    d.setBool("fresh", true);
    ASSERT_TRUE(d.flush());
    const QStringList aside = QDir(dir.path()).entryList({"defaults.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{not json");
}

// A failed flush used to say true and leave an empty defaults.json: the next
// start then signed the user out and reset every setting.
TEST(Defaults, AFlushTheDiskCannotHoldKeepsTheSavedSettingsAndSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Nubo/defaults.json");
    {
        Defaults d(path);
        d.setBool("wexaLocalSignedIn", true);
        ASSERT_TRUE(d.flush());
    }
    const QByteArray saved = nubo::test::readBytes(path);
    Defaults d(path);
    QSignalSpy failed(&d, &Defaults::writeFailed);
    d.setString("nuboTheme", "dark");
    {
        nubo::test::FileSizeLimit full(0);
        EXPECT_FALSE(d.flush());
    }
    EXPECT_EQ(nubo::test::readBytes(path), saved);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "defaults.json");
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());

    ASSERT_TRUE(d.flush());   // the change was kept and lands once there is room
    Defaults reread(path);
    EXPECT_EQ(reread.boolValue("wexaLocalSignedIn"), true);
    EXPECT_EQ(reread.stringValue("nuboTheme"), "dark");
}

// The coalesced write runs in the background; one that fails there is reported
// and its changes stay pending for the next write.
TEST(Defaults, ABackgroundWriteThatFailsIsReportedAndKeptPending) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Nubo/defaults.json");
    Defaults d(path);
    QSignalSpy failed(&d, &Defaults::writeFailed);
    d.setStringList("names", {"a", "b"});
    ASSERT_TRUE(nubo::test::waitFor([&] { return QFile::exists(path); }));
    EXPECT_EQ(Defaults(path).stringList("names"), (QStringList{"a", "b"}));

    const QByteArray saved = nubo::test::readBytes(path);
    {
        nubo::test::FileSizeLimit full(0);
        d.setString("nuboTheme", "dark");
        ASSERT_TRUE(nubo::test::waitFor([&] { return failed.count() == 1; }));
    }
    EXPECT_EQ(nubo::test::readBytes(path), saved);
    EXPECT_EQ(failed.at(0).at(0).toString(), "defaults.json");

    ASSERT_TRUE(d.flush());
    Defaults reread(path);
    EXPECT_EQ(reread.stringValue("nuboTheme"), "dark");
    EXPECT_EQ(reread.stringList("names"), (QStringList{"a", "b"}));
}

// What a caller that says "saved" waits on: the held changes are written at
// once and the write's outcome comes back; a change a failed write left
// pending is written again when asked.
TEST(Defaults, WhenWrittenAnswersWithTheOutcomeOfTheWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Nubo/defaults.json");
    Defaults d(path);
    QStringList answers;
    const auto ask = [&](quint64 since) { d.whenWritten(since, &d, [&](const QString& failure) { answers << failure; }); };
    {
        nubo::test::FileSizeLimit full(0);
        const quint64 before = d.writeMark();
        d.setString("nuboTheme", "dark");
        ask(before);
        ASSERT_TRUE(nubo::test::waitFor([&] { return answers.size() == 1; }));
    }
    EXPECT_EQ(answers[0], qt_error_string(EFBIG));
    EXPECT_EQ(d.saveFailedMessage(answers[0]),
              "Could not save defaults.json: " + qt_error_string(EFBIG) + ". The last saved version is kept.");
    ask(d.writeMark());
    ASSERT_TRUE(nubo::test::waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], "");
    EXPECT_EQ(Defaults(path).stringValue("nuboTheme"), "dark");

    Defaults memory;   // nothing to write: answered at once
    memory.setBool("b", true);
    memory.whenWritten(0, &memory, [&](const QString& failure) { answers << failure; });
    EXPECT_EQ(answers.size(), 3);
}

TEST(Defaults, TheSettingsAndTheirFolderAreTheOwnersOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Nubo");
    const QString path = folder + "/defaults.json";
    using nubo::test::fileMode;
    {
        Defaults d(path);
        d.setBool("a", true);
        ASSERT_TRUE(d.flush());
    }
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_EQ(fileMode(path), 0600u);

    // A folder and file an older version left readable by everyone are tightened at start.
    chmod(QFile::encodeName(folder).constData(), 0755);
    chmod(QFile::encodeName(path).constData(), 0644);
    Defaults again(path);
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_EQ(fileMode(path), 0600u);
}

TEST(Setting, ReadsItsTypeOrFallsBackAndWritesUnderItsKey) {
    Defaults defaults;
    const Setting<bool> flag{QStringLiteral("a.flag"), true};
    const Setting<int> percent{QStringLiteral("a/percent"), 70};
    const Setting<QString> theme{QStringLiteral("theme"), QStringLiteral("System")};
    EXPECT_TRUE(flag.read(defaults));
    EXPECT_FALSE(flag.stored(defaults).has_value());
    defaults.setString(flag.key, QStringLiteral("yes"));   // another type counts as absent
    EXPECT_TRUE(flag.read(defaults));
    flag.write(defaults, false);
    EXPECT_FALSE(flag.read(defaults));
    percent.write(defaults, 35);
    EXPECT_EQ(percent.read(defaults), 35);
    EXPECT_EQ(defaults.intValue(QStringLiteral("a/percent")), 35);
    EXPECT_EQ(theme.read(defaults), QStringLiteral("System"));
    theme.write(defaults, QStringLiteral("Dark"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("theme")), QStringLiteral("Dark"));
}
