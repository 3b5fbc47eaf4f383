/*
 * Checks how Chrome bookmarks become saved links, from the two parsers up to the store that takes
 * in the result. Inline JSON and HTML go straight to the parsers, and a random comparison holds
 * the HTML scanner to a regular expression that serves as its specification. Files in a temporary
 * folder then go through the reader, which picks a parser and enforces the size limit. The last
 * test runs the whole path through WexaBrowserTabs, where the import finishes later and the
 * browser message is the signal to wait for.
 */
#include "browser/ChromeBookmarkImport.h"
#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"
#include "support/SizedFiles.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::chromeImport;

namespace {

// The part of a saved site that an import decides. The note is left out because links() checks it,
// and the id is left out so that expected lists can be written by hand.
struct Link {
    QString title;
    QString url;
    QString collection;
    QStringList tags;
};

// Reduces parsed sites to comparable links and checks the fixed note on the way, so a test that
// goes through here covers the note too.
QList<Link> links(const QList<WexaSavedSite>& sites) {
    QList<Link> list;
    for (const auto& site : sites) {
        EXPECT_EQ(site.note, "Imported from Google Chrome");
        list.append({site.title, site.url, site.collection, site.tags});
    }
    return list;
}

// QList's own comparison looks this up by argument type, so it has to sit in the same namespace as
// Link.
bool operator==(const Link& a, const Link& b) {
    return a.title == b.title && a.url == b.url && a.collection == b.collection && a.tags == b.tags;
}

// GoogleTest finds this by argument type and uses it to print a Link when a comparison fails;
// without it the failure would show raw bytes.
void PrintTo(const Link& link, std::ostream* out) {
    *out << link.title.toStdString() << " <" << link.url.toStdString() << "> in " << link.collection.toStdString()
         << " [" << link.tags.join(",").toStdString() << "]";
}

}  // namespace

// A link takes the name of the nearest folder only: the entries in Deep, which lies inside Bar,
// get Deep and no trace of Bar. Addresses that are not http or https, or not a string, drop just
// that entry. The stray 3 among Mixed's children costs the whole folder, so Skipped is not
// expected either.
TEST(ChromeBookmarkImport, AProfileFileGivesEachLinkItsInnermostFolder) {
    const QByteArray file = R"json({"roots": {
        "bookmark_bar": {"type": "folder", "name": "Bar", "children": [
            {"type": "url", "name": "Docs", "url": "https://docs.example/"},
            {"type": "folder", "name": "Deep", "children": [
                {"type": "url", "url": "https://deep.example/a"},
                {"type": "url", "name": "", "url": "http://deep.example/b"},
                {"type": "url", "name": "Script", "url": "javascript:alert(1)"},
                {"type": "url", "name": "Local", "url": "file:///etc/passwd"},
                {"type": "url", "name": "Broken", "url": 7}]},
            {"type": "folder", "name": "", "children": [{"type": "url", "name": "Loose", "url": "https://loose.example/"}]},
            {"type": "folder", "name": "Mixed", "children": [{"type": "url", "name": "Skipped", "url": "https://x.example/"}, 3]}]},
        "sync_transaction_version": "1"}})json";
    // A missing name is replaced by the address, while a name that is present but empty stays
    // empty. A folder with an empty name falls back to the collection "Chrome imports" with the
    // single tag "Chrome".
    const QList<Link> expected{
        {"Docs", "https://docs.example/", "Bar", {"Bar"}},
        {"https://deep.example/a", "https://deep.example/a", "Deep", {"Deep"}},
        {"", "http://deep.example/b", "Deep", {"Deep"}},
        {"Loose", "https://loose.example/", "Chrome imports", {"Chrome"}},
    };
    EXPECT_EQ(links(parseChromeJSON(file)), expected);
    // Input that is empty, malformed or of the wrong shape gives an empty list, not an error.
    for (const char* nothing : {"", "[]", "{\"roots\": 3}", "{\"roots\": {\"a\": 1}}", "{bad json"})
        EXPECT_TRUE(parseChromeJSON(nothing).isEmpty()) << nothing;
}

// Folder headings nest with the DL blocks: after Inner's closing tag, "Back in Work" belongs to
// Work & Play again. The outermost closing tag arrives when no folder is open and must do no harm.
TEST(ChromeBookmarkImport, AnExportedPageKeepsTheFolderPathAndCleansTitles) {
    const QString page = QStringLiteral(R"(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<DL><p>
  <DT><A HREF="https://first.example/">Before any folder</A>
  <DT><H3 ADD_DATE="1">Work &amp; Play</H3>
  <DL><p>
    <DT><a href='https://single.example/x?a=1&amp;b=2'>Tom &amp; Jerry &lt;3 <b>bold</b></a>
    <DT><h3>Inner</h3>
    <DL><p>
      <DT><A HREF="https://inner.example/">Inner link</A>
    </DL><p>
    <DT><A HREF="https://after.example/">Back in Work</A>
    <DT><A NAME="no-href">No address</A>
    <DT><A HREF="ftp://files.example/">Other scheme</A>
    <DT><A HREF="https://double.example/">&amp;lt;tag&amp;gt; &quot;q&quot; &#39;s</A>
  </DL><p>
</DL><p>
<A HREF="https://outside.example/">Outside</A>)");
    // Titles lose their tags and have entities decoded, but the address keeps "&amp;b=2" exactly
    // as written. The doubly escaped "&amp;lt;tag&amp;gt;" ends as "<tag>", and those brackets
    // must survive the tag removal. Unlike the JSON form, the tags here are "Chrome" plus the
    // folder, even for the fallback folder.
    const QList<Link> expected{
        {"Before any folder", "https://first.example/", "Chrome imports", {"Chrome", "Chrome imports"}},
        {"Tom & Jerry <3 bold", "https://single.example/x?a=1&amp;b=2", "Work & Play", {"Chrome", "Work & Play"}},
        {"Inner link", "https://inner.example/", "Inner", {"Chrome", "Inner"}},
        {"Back in Work", "https://after.example/", "Work & Play", {"Chrome", "Work & Play"}},
        {"<tag> \"q\" 's", "https://double.example/", "Work & Play", {"Chrome", "Work & Play"}},
        {"Outside", "https://outside.example/", "Chrome imports", {"Chrome", "Chrome imports"}},
    };
    EXPECT_EQ(links(parseChromeHTML(page)), expected);
}

// The one-pass scanner must find exactly what the page pattern finds.
TEST(ChromeBookmarkImport, ThePageScannerAgreesWithThePattern) {
    // Group 1 is a heading's text, group 2 an anchor's attributes and group 3 its text. The \b
    // keeps "<h3x>" and "<ab>" from counting as headings or anchors.
    const QRegularExpression pattern(QStringLiteral("(?is)<h3\\b[^>]*>(.*?)</h3>|<a\\b([^>]*)>(.*?)</a>|</dl>"));
    const QRegularExpression href(QStringLiteral("(?i)href=[\"']([^\"']+)"));
    // Fragments rather than whole elements, so that joining them yields unclosed tags, nested
    // anchors, attributes outside tags and closing tags without an opening one.
    const QStringList pieces{"<a", "<A ", "<a href='https://x.example/'>", " href=\"https://y.example/\"", "<h3>", "<H3 x>",
                             "</h3>", "</a>", "</A>", "</dl>", "</DL>", ">", "<", "t", "&amp;", "<ab>", "<h3x>", "\n"};
    // The fixed seed makes a failing round come back on the next run.
    QRandomGenerator random(42);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 13 pieces.
        const int count = random.bounded(1, 14);
        for (int i = 0; i < count; ++i) text += pieces[random.bounded(int(pieces.size()))];

        QList<Link> expected;
        QStringList folders;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).toLower().startsWith("</dl")) {
                if (!folders.isEmpty()) folders.removeLast();
            } else if (m.capturedStart(2) >= 0) {
                // The branch tests the group's start, not its text, because an anchor without
                // attributes captures an empty group 2. The start is -1 only when the group took
                // no part in the match.
                const auto address = href.match(m.captured(2));
                // A refused anchor is still consumed up to its closing tag, so a heading inside it
                // opens no folder.
                if (!address.hasMatch() || !acceptedAddress(address.captured(1))) continue;
                const QString folder = folders.isEmpty() ? "Chrome imports" : folders.last();
                expected.append({cleanedText(m.captured(3)), address.captured(1), folder, {"Chrome", folder}});
            } else if (m.capturedStart(1) >= 0) {
                folders.append(cleanedText(m.captured(1)));
            }
        }
        ASSERT_EQ(links(parseChromeHTML(text)), expected) << text.toStdString();
    }
}

TEST(ChromeBookmarkImport, TheFileKindFollowsTheExtensionThenTheFirstCharacter) {
    QTemporaryDir folder;
    const QString html = "<DL><DT><A HREF=\"https://a.example/\">A</A></DL>";
    // HTML under a .json name: the extension wins, so the JSON parser sees it and finds nothing,
    // which is an empty result and not an error.
    test::writeFile(folder.filePath("page.json"), html.toUtf8());
    // Without an extension the content decides, and the two leading spaces must be skipped to
    // reach the brace.
    test::writeFile(folder.filePath("Bookmarks"),
                    R"(  {"roots":{"other":{"type":"folder","name":"O","children":[{"type":"url","name":"B","url":"https://b.example/"}]}}})");
    test::writeFile(folder.filePath("export.html"), html.toUtf8());
    test::writeFile(folder.filePath("latin1.html"), "<a href=\"https://c.example/\">caf\xe9</a>");

    EXPECT_TRUE(readChromeFile(folder.filePath("page.json"))->isEmpty());
    EXPECT_EQ(readChromeFile(folder.filePath("Bookmarks"))->value(0).collection, "O");
    EXPECT_EQ(readChromeFile(folder.filePath("export.html"))->value(0).url, "https://a.example/");
    // The lone byte E9 is not valid UTF-8 and becomes the replacement character instead of failing
    // the import.
    EXPECT_EQ(readChromeFile(folder.filePath("latin1.html"))->value(0).title, QString::fromUtf8("caf\uFFFD"));

    // A file over the limit is refused before a byte is read; one at it is read.
    const QString huge = folder.filePath("huge.html");
    for (const auto& c : test::sizesAround(maxFileBytes)) {
        SCOPED_TRACE(c.what);
        test::writeSized(huge, "<a href=\"https://d.example/\">D</a>", c, ' ');
        // Has to exist before readChromeFile runs, or the reads would go uncounted.
        const test::CountedReads reads(huge);
        const auto read = readChromeFile(huge);
        EXPECT_EQ(reads.count() > 0, !c.refused);
        if (c.refused) EXPECT_EQ(read.error(), "Could not import bookmarks: it is larger than 64 MB.");
        else EXPECT_EQ(read->value(0).url, "https://d.example/");
    }
    EXPECT_TRUE(readChromeFile(folder.filePath("missing.html")).error().startsWith("Could not import bookmarks: "));
}

TEST(ChromeBookmarkImport, TheStoreImportsOffTheMainThreadAndReportsTheOutcome) {
    QTemporaryDir folder;
    test::writeFile(folder.filePath("export.html"),
                    "<H3>Tools</H3><DL><A HREF=\"https://a.example/\">A</A><A HREF=\"https://b.example/\">B</A></DL>");
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.importChromeFile(folder.filePath("export.html"));
    // The import runs on another thread, so the store's lists are looked at only after the message
    // has appeared.
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.browserMessage().has_value(); }, 5000));
    EXPECT_EQ(*store.browserMessage(), "Imported 2 Chrome bookmarks, with folders saved as Nubo collections.");
    // The two imported links plus the default favorite.
    EXPECT_EQ(store.saved().size(), 3);
    EXPECT_EQ(store.collections().last().title, "Tools");

    // Cleared first, or the next wait would end at once on the message of the earlier import.
    store.setBrowserMessage(std::nullopt);
    store.importChromeFile(folder.filePath("missing.html"));
    ASSERT_TRUE(nubo::test::waitFor([&] { return store.browserMessage().has_value(); }, 5000));
    EXPECT_TRUE(store.browserMessage()->startsWith("Could not import bookmarks: "));
    // A failed import leaves the saved links as they were.
    EXPECT_EQ(store.saved().size(), 3);
}
