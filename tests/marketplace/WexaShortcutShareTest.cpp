/*
 * Packs shortcuts into a share package, unpacks it by hand to check the layout, and reads it back
 * through both the bundle and the single-shortcut reader. Package, sources and imported media live
 * in three separate temporary folders, so a file that lands in the wrong place shows up. The later
 * tests cover numbering past 999, a failed write, and packages that must be refused or stripped of
 * some fields. After success and failure alike, no work folder may remain.
 */
#include "marketplace/WexaShortcutShare.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/ZipFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

using namespace nubo;
using nubo::test::writeZip;
namespace share = WexaShortcutShare;

using nubo::test::readFile;
using nubo::test::writeFile;

namespace {

// Entries of a zip, name to content ("" for folders).
QMap<QString, QByteArray> zipEntries(const QString& path) {
    // The map sorts by name, so firstKey() is the first name in sort order, not in archive order;
    // the tests take the top folder from it. A zip that cannot be opened gives an empty map.
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer has its full size before the read, since zip_fread writes straight into it. A
        // folder has size 0 and so ends up as empty content.
        QByteArray data(qsizetype(stat.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
        entries.insert(QString::fromUtf8(stat.name), data);
    }
    // Closes the archive without writing anything back, which suits a read-only look.
    zip_discard(archive);
    return entries;
}

QJsonObject json(const QByteArray& data) { return QJsonDocument::fromJson(data).object(); }

class WexaShortcutShareTest : public ::testing::Test {
protected:
    QTemporaryDir temp;   // TMPDIR: packages and work folders
    QTemporaryDir sources;
    QTemporaryDir profile;
    // The fixture creates only the profile folder, so the importer has to make this one itself.
    QString media() const { return QDir(profile.path()).filePath("Attachments"); }
    QString source(const QString& name) const { return QDir(sources.path()).filePath(name); }

    // Has to run before the code under test picks a temporary folder, or leftInTemp() would look
    // in the wrong place.
    void SetUp() override { qputenv("TMPDIR", temp.path().toUtf8()); }
    void TearDown() override { qunsetenv("TMPDIR"); }
    // Lists folders only, hidden ones included, so a finished zip in the same place does not count
    // as a leftover.
    QStringList leftInTemp() const {
        return QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

}  // namespace

TEST_F(WexaShortcutShareTest, WritesTheLayoutAndReadsItBackAsNewShortcuts) {
    writeFile(source("a.png"), "PNG");
    writeFile(source("c.pdf"), "PDF");
    // missing.png is never written to disk. It is left out of the package but still uses up its
    // number, so the media become 01-a.png and 03-c.pdf.
    const Clip logo{.key = "/logo", .name = "Logo", .text = "", .group = "Work",
                    .files = {source("a.png"), source("missing.png"), source("c.pdf")},
                    .directMediaPaste = std::nullopt, .groups = QStringList{"Extra"},
                    .webURL = QString("https://example.com/a/b")};
    const Clip plain{.key = "/hi", .name = "Hi", .text = "Hello", .group = "Personal"};
    const Result<QString> zip = share::makeArchive({logo, plain}, "Sales & Support!", temp.path(), 499);
    ASSERT_TRUE(zip.ok()) << zip.error().toStdString();
    EXPECT_EQ(QFileInfo(*zip).absolutePath(), QDir(temp.path()).absolutePath());
    // In the title, " & " becomes one hyphen and "!" another, giving "Sales-Support-". The
    // separator before the eight hex digits then makes the double hyphen.
    EXPECT_TRUE(QRegularExpression("^Nubo-Sales-Support--[0-9A-F]{8}\\.zip$").match(QFileInfo(*zip).fileName()).hasMatch())
        << QFileInfo(*zip).fileName().toStdString();
    EXPECT_TRUE(leftInTemp().isEmpty()) << "no assembly folder";

    const auto entries = zipEntries(*zip);
    const QString top = entries.firstKey().section('/', 0, 0);
    EXPECT_TRUE(QRegularExpression("^WexaCollectionShare-[0-9A-F-]{36}$").match(top).hasMatch()) << top.toStdString();
    const QStringList names = entries.keys();
    for (const QString& expected : {"/", "/collection.json", "/Shortcut-001/shortcut.json", "/Shortcut-001/Media/",
                                    "/Shortcut-001/Media/01-a.png", "/Shortcut-001/Media/03-c.pdf",
                                    "/Shortcut-002/Media/", "/Shortcut-002/shortcut.json"})
        EXPECT_TRUE(names.contains(top + expected)) << expected.toStdString();
    // Eight names are listed above, so the total leaves room for exactly two more and a surplus
    // entry does not go unnoticed.
    EXPECT_EQ(names.size(), 10);
    const QJsonObject bundle = json(entries[top + "/collection.json"]);
    EXPECT_EQ(bundle["title"].toString(), "Sales & Support!");
    EXPECT_EQ(bundle["priceINR"].toDouble(), 499);
    const QJsonObject first = json(entries[top + "/Shortcut-001/shortcut.json"]);
    // Each shortcut is stored twice, in its own file and in the collection, and the two copies
    // must agree because the two readers start from different files.
    EXPECT_EQ(first, bundle["shortcuts"].toArray()[0].toObject());
    EXPECT_EQ(first["media"].toArray(), (QJsonArray{"01-a.png", "03-c.pdf"}));
    // The main group is written first, followed by the extra ones.
    EXPECT_EQ(first["groups"].toArray(), (QJsonArray{"Work", "Extra"}));
    // An unset option is left out instead of being written as false, so the importer can tell the
    // two apart and work out a value.
    EXPECT_FALSE(first.contains("directMediaPaste"));
    EXPECT_FALSE(first.contains("id"));
    const QJsonObject second = json(entries[top + "/Shortcut-002/shortcut.json"]);
    EXPECT_EQ(second["media"].toArray(), QJsonArray());
    EXPECT_EQ(second["groups"].toArray(), QJsonArray{"Personal"});

    const Result<QList<Clip>> imported = share::importBundle(*zip, media());
    ASSERT_TRUE(imported.ok()) << imported.error().toStdString();
    ASSERT_EQ(imported->size(), 2);
    const Clip& back = (*imported)[0];
    // Import gives a new id, so the copy does not take the place of the original.
    EXPECT_NE(back.id, logo.id);
    EXPECT_EQ(back.key, "/logo");
    EXPECT_EQ(back.group, "Work");
    // The main group is part of this list after import, although the exported clip had only
    // "Extra" in it.
    EXPECT_EQ(back.groups, (QStringList{"Work", "Extra"}));
    EXPECT_EQ(back.webURL, "https://example.com/a/b");
    EXPECT_EQ(back.directMediaPaste, true) << "empty text with media";
    ASSERT_EQ(back.files.size(), 2);
    EXPECT_TRUE(QRegularExpression("/[0-9A-F-]{36}-01-a\\.png$").match(back.files[0]).hasMatch());
    EXPECT_EQ(QFileInfo(back.files[0]).absolutePath(), media());
    EXPECT_EQ(readFile(back.files[1]), "PDF");
    // This one has text and no media, so the missing option is read as false.
    EXPECT_EQ((*imported)[1].directMediaPaste, false);
    EXPECT_TRUE(leftInTemp().isEmpty()) << "the work folder goes";

    // The single-shortcut reader takes the first "shortcut.json" in the package.
    const Result<Clip> single = share::importArchive(*zip, media());
    ASSERT_TRUE(single.ok()) << single.error().toStdString();
    EXPECT_EQ(single->key, "/logo");
    EXPECT_EQ(single->files.size(), 2);

    // A media folder that cannot be made is named with the system's reason.
    writeFile(source("blocked"), "");
    // "blocked" is a plain file, so no folder can be made beneath it. The message names "blocked"
    // itself, the part of the path that stands in the way, and not the Attachments folder that was
    // asked for.
    const QString refused = source("blocked") + ": " + qt_error_string(EEXIST) + ".";
    EXPECT_EQ(share::importArchive(*zip, source("blocked/Attachments")).error(), refused);
}

TEST_F(WexaShortcutShareTest, ManyShortcutsAndNoPriceAndAClosingFailure) {
    // Numbers are padded to three digits but not cut to them: the first folder is Shortcut-001 and
    // the last Shortcut-1000.
    QList<Clip> many(1000, Clip{.key = "/x", .name = "X", .text = "t"});
    const Result<QString> zip = share::makeArchive(many, "", temp.path());
    ASSERT_TRUE(zip.ok());
    // An empty title leaves nothing between the two hyphens of the name.
    EXPECT_TRUE(QFileInfo(*zip).fileName().startsWith("Nubo--"));
    const auto entries = zipEntries(*zip);
    EXPECT_TRUE(entries.keys().filter("/Shortcut-1000/shortcut.json").size() == 1);
    const QString top = entries.firstKey().section('/', 0, 0);
    EXPECT_FALSE(json(entries[top + "/collection.json"]).contains("priceINR"));

    // A folder that cannot take the package fails its close.
    const QString missing = QDir(temp.path()).filePath("missing");
    // The target folder is never created here, and the check at the end makes sure the writer does
    // not create it either.
    const Result<QString> failed = share::makeArchive({Clip{.key = "/g"}}, "t", missing);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().domain, "WexaShare");
    EXPECT_EQ(failed.failure().code, 1);
    // The system's reason follows the sentence.
    EXPECT_TRUE(failed.error().startsWith("Nubo could not prepare the collection package. ")) << failed.error().toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(WexaShortcutShareTest, ReadersRefuseWhatIsNoPackageAndKeepOnlySafeFields) {
    writeFile(QDir(sources.path()).filePath("outside.txt"), "SECRET");
    // An empty entry list stands for a file that is no zip at all; the loop then writes plain text
    // instead.
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> entries;
        int bundleCode;   // 0: a decoding error of another domain
    };
    const QByteArray entry = R"({"key":"/a","name":"A","text":"t","group":"G","media":[]})";
    // The path and link cases carry "{}" as their collection, which lacks the required keys.
    // Expecting notCollectionPackage there, and not a decoding error, shows that the entries are
    // checked before the JSON is decoded.
    const Case cases[] = {
        {"not a zip", {}, share::notCollectionPackage},
        {"single-shortcut package", {{"p/shortcut.json", entry}}, share::notCollectionPackage},
        {"climbs out", {{"p/collection.json", "{}"}, {"p/../../evil", "x"}}, share::notCollectionPackage},
        {"a link", {{"p/collection.json", "{}"}, {"p/Shortcut-001/Media/01-a.png@link", "/etc/passwd"}},
         share::notCollectionPackage},
        {"missing key", {{"p/collection.json", R"({"shortcuts":[]})"}}, 0},
        {"mistyped entry", {{"p/collection.json", R"({"title":"T","shortcuts":[{"key":1}]})"}}, 0},
        {"not JSON", {{"p/collection.json", "{"}}, 0},
    };
    for (const Case& c : cases) {
        const QString zip = QDir(temp.path()).filePath("in.zip");
        if (c.entries.isEmpty()) writeFile(zip, "not a zip");
        else writeZip(zip, c.entries);
        const Result<QList<Clip>> result = share::importBundle(zip, media());
        ASSERT_FALSE(result.ok()) << c.name;
        if (c.bundleCode) EXPECT_EQ(result.failure().code, c.bundleCode) << c.name;
        else EXPECT_NE(result.failure().domain, "WexaShare") << c.name;
        // Also holds if the media folder was never created; either way a refused package has left
        // no file behind.
        EXPECT_TRUE(QDir(media()).isEmpty()) << c.name;
        // From a work folder directly under temp, p/../../evil would resolve to this path.
        EXPECT_FALSE(QFile::exists(QDir(temp.path()).filePath("evil"))) << c.name;
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0) << c.name;
        // The next case reuses the same file name and must start without the old package.
        QFile::remove(zip);
    }
    writeFile(QDir(temp.path()).filePath("text.zip"), "not a zip");
    const Result<Clip> single = share::importArchive(QDir(temp.path()).filePath("text.zip"), media());
    ASSERT_FALSE(single.ok());
    EXPECT_EQ(single.failure().code, share::notShortcutPackage);
    EXPECT_EQ(single.error(), "This file is not a valid Nubo shortcut package.");

    // Media names with folder parts are looked up by their last part, only
    // inside the entry's Media folder; launch fields from strangers are checked.
    const QByteArray hostile = R"({"title":"T","shortcuts":[{"key":"\\x","name":"X","text":"","group":"G",
        "media":["..\/..\/outside.txt","../x/01-a.png","Media","02-gone.png"],
        "appBundleIdentifier":"../../bin/sh","appPath":"/usr/bin/xterm","webURL":"file:///etc/passwd"},
        {"key":"y","name":"Y","text":"","group":"G","media":[],"appBundleIdentifier":"org.example.App.desktop",
         "webURL":"http://example.com","directMediaPaste":false}]})";
    // The collection sits two folders deep and must still be found; its Media folder is then
    // looked up beside it.
    const QString zip = QDir(temp.path()).filePath("nested.zip");
    writeZip(zip, {{"outer/inner/collection.json", hostile}, {"outer/inner/Shortcut-001/Media/01-a.png", "A"},
                   {"outer/inner/outside.txt", "NO"}});
    const Result<QList<Clip>> clips = share::importBundle(zip, media());
    ASSERT_TRUE(clips.ok()) << clips.error().toStdString();
    ASSERT_EQ(clips->size(), 2);
    const Clip& x = (*clips)[0];
    // The JSON holds a backslash before the x here and a bare y in the other entry; both keys come
    // out with a leading slash.
    EXPECT_EQ(x.key, "/x");
    // Of the four names only ../x/01-a.png survives, as 01-a.png. outside.txt exists, but not in
    // Media, and the other two match no file there.
    ASSERT_EQ(x.files.size(), 1);
    EXPECT_EQ(readFile(x.files[0]), "A");
    // A bad launch field is dropped on its own; the shortcut and its media are still imported.
    EXPECT_EQ(x.appBundleIdentifier, std::nullopt);
    EXPECT_EQ(x.appPath, std::nullopt);
    EXPECT_EQ(x.webURL, std::nullopt);
    const Clip& y = (*clips)[1];
    EXPECT_EQ(y.key, "/y");
    EXPECT_EQ(y.appBundleIdentifier, "org.example.App.desktop");
    EXPECT_EQ(y.webURL, "http://example.com");
    EXPECT_EQ(y.directMediaPaste, false);
}
