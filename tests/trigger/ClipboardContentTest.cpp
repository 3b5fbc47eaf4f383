/*
 * Checks what copying a shortcut puts on the clipboard: which formats are offered, what each holds
 * and what the report tells the user. Each test shapes the clip and a request, then calls prepare,
 * which seeds an in-memory pasteboard with known text and builds the new content over it. The
 * written data and the returned report are compared afterwards. Clip, tokens and pasteboard are
 * shared by all calls within one test, so a change to the clip lasts until the test sets it again.
 */
#include "trigger/ClipboardContent.h"

#include "core/RtfCodec.h"
#include "platform/fake/FakePlatform.h"

#include "media/PictureReader.h"
#include "support/QtPrinters.h"
#include "support/SizedFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <ostream>

using namespace nubo;

namespace {

// The two escaped bytes are the UTF-8 form of a middle dot, hence fromUtf8.
const QString mediaNotice =
    QString::fromUtf8("Media copied to clipboard \xC2\xB7 choose Paste in the target app");

class ClipboardContentTest : public ::testing::Test {
protected:
    // The media files hold made-up bytes, not decodable pictures. photo.PNG is still expected as
    // image/png with its bytes unchanged, so the upper-case extension has to be recognised. Fixed
    // clock, time zone and locale make {{date}} expand to "December 11, 2026" on every machine.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        photo = write(QStringLiteral("photo.PNG"), "\x89PNG fake image bytes");
        movie = write(QStringLiteral("clip.mov"), "movie bytes");
        second = write(QStringLiteral("second.jpg"), "jpeg bytes");
        tokens.setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(6, 32), Qt::UTC); });
        tokens.setTimeZone(QTimeZone("UTC"));
        tokens.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Builds with the pasteboard holding "copied before" and returns what it wrote.
    ClipboardContent::Report prepare(const ClipboardRequest& request) {
        // This text is what {{clipboard}} expands to. Seeding is a write of its own, so one
        // prepare raises pasteboard.writes by two.
        auto* before = new QMimeData;
        before->setText(QStringLiteral("copied before"));
        pasteboard.write(before);
        return ClipboardContent::prepareClipboard(pasteboard, clip, request, tokens);
    }
    // Looks up the pasteboard's current data on each call; ask again after another prepare instead
    // of keeping the reference.
    const QMimeData& written() const { return *pasteboard.data; }
    // Sorted, so that comparisons do not depend on the order in which formats were added.
    QStringList formats() const {
        QStringList list = written().formats();
        list.sort();
        return list;
    }

    QTemporaryDir dir;
    QString photo, movie, second;
    LiveTokens tokens;
    MemoryPasteboard pasteboard;
    Clip clip{.key = QStringLiteral("/thanks"), .name = QStringLiteral("Thanks"),
              .text = QStringLiteral("Thank you for {{clipboard}} on {{date}}")};
};

// Without a size the text gets the system font's standard size. A size alone is enough to make the
// text styled, even with bold off.
ClipboardRequest styled(bool bold, std::optional<double> size = std::nullopt) {
    ClipboardRequest request;
    request.style.bold = bold;
    request.style.size = size;
    return request;
}

}  // namespace

// The clip has both text and files throughout, so the request alone decides what is offered. A
// default request carries just the text, which is why the media requests switch includeText off.
TEST_F(ClipboardContentTest, OffersTheFormatsOfEachKindOfContent) {
    clip.files = {photo, movie};
    ClipboardRequest plain;
    ClipboardRequest rows;
    rows.tabularRows = QStringList{QStringLiteral("a")};
    ClipboardRequest rowsAndBold = styled(true);
    rowsAndBold.tabularRows = QStringList{QStringLiteral("a")};
    ClipboardRequest media;
    media.includeText = false;
    media.includeMedia = true;
    ClipboardRequest mediaAsFiles = media;
    mediaAsFiles.mediaAsFiles = true;
    ClipboardRequest both = media;
    both.includeText = true;

    const QStringList text{QStringLiteral("text/plain")};
    const QStringList styledText{QStringLiteral("application/rtf"), QStringLiteral("text/html"),
                                 QStringLiteral("text/plain"), QStringLiteral("text/rtf")};
    // File references are offered in two formats. Media requests without text still list
    // text/plain as well, because the references can be read as text in the form of paths.
    const QStringList files{QStringLiteral("text/uri-list"),
                            QStringLiteral("x-special/gnome-copied-files")};
    const struct {
        const char* name;
        ClipboardRequest request;
        QStringList formats;
    } cases[] = {
        {"plain text", plain, text},
        {"table rows",
         rows,
         {QStringLiteral("text/html"), QStringLiteral("text/plain"),
          QStringLiteral("text/tab-separated-values")}},
        {"styled text ignores rows", rowsAndBold, styledText},
        {"image as data, movie as file", media, QStringList{QStringLiteral("image/png")} + text + files},
        {"everything as files", mediaAsFiles, text + files},
        {"text and media", both, QStringList{QStringLiteral("image/png")} + text + files},
    };
    for (const auto& c : cases) {
        const auto report = prepare(c.request);
        QStringList expected = c.formats;
        expected.sort();
        EXPECT_EQ(formats(), expected) << c.name;
        EXPECT_TRUE(report.pasteable) << c.name;
        EXPECT_EQ(report.notice, c.request.includeMedia ? mediaNotice : QStringLiteral("/thanks copied"))
            << c.name;
    }
}

// Tokens in the clip's own text are expanded against the content present before the write. A
// textOverride is written verbatim, so its braces reach the clipboard unexpanded.
TEST_F(ClipboardContentTest, ClipboardTokenSeesWhatWasCopiedBeforeAndOverridesStayRaw) {
    prepare({});
    EXPECT_EQ(written().text(), QStringLiteral("Thank you for copied before on December 11, 2026"));

    ClipboardRequest override;
    override.textOverride = QStringLiteral("raw {{date}} {{clipboard}}");
    prepare(override);
    EXPECT_EQ(written().text(), QStringLiteral("raw {{date}} {{clipboard}}"));
}

TEST_F(ClipboardContentTest, StyledTextCarriesTheFontInRtfAndHtml) {
    clip.text = QStringLiteral("Bold & plain");
    const auto font = ClipboardContent::systemFont();

    prepare(styled(true));
    EXPECT_EQ(written().text(), QStringLiteral("Bold & plain"));
    // The same RTF bytes are offered under both type names, so a target that knows either one gets
    // the same result.
    EXPECT_EQ(written().data(QStringLiteral("text/rtf")), written().data(QStringLiteral("application/rtf")));
    const auto rtf = readRtf(written().data(QStringLiteral("text/rtf")));
    ASSERT_TRUE(rtf.ok());
    // A single run means the formatting covers the whole text, so checking run 0 is enough.
    ASSERT_EQ(rtf->runs().size(), 1);
    EXPECT_EQ(rtf->runs()[0].text, QStringLiteral("Bold & plain"));
    EXPECT_TRUE(rtf->runs()[0].format.bold);
    EXPECT_FALSE(rtf->runs()[0].format.italic);
    // No size was requested here, so the system font's standard size has to be filled in.
    EXPECT_EQ(rtf->runs()[0].format.size, font.standardSize);
    EXPECT_EQ(rtf->runs()[0].format.family, font.family);
    EXPECT_TRUE(written().html().contains(QStringLiteral("<b>Bold &amp; plain</b>"))) << written().html().toStdString();

    // Size and underline without bold still produce RTF, and the plain text stays free of
    // formatting.
    ClipboardRequest high = styled(false, 24);
    high.style.underline = true;
    prepare(high);
    const auto big = readRtf(written().data(QStringLiteral("application/rtf")));
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big->runs()[0].format.size, 24.0);
    EXPECT_TRUE(big->runs()[0].format.underline);
    EXPECT_FALSE(big->runs()[0].format.bold);
    EXPECT_EQ(written().text(), QStringLiteral("Bold & plain"));
}

TEST_F(ClipboardContentTest, TableRowsBecomeOneCellEachEscaped) {
    clip.text = QStringLiteral("a&b\t<c>");
    ClipboardRequest rows;
    // Each list entry becomes one table row with one cell. The tab in the second entry stays
    // inside its cell instead of splitting it, and markup characters and both kinds of quote are
    // escaped.
    rows.tabularRows = QStringList{QStringLiteral("a&b"), QStringLiteral("<c>\t\"d'")};
    prepare(rows);
    EXPECT_EQ(written().html(), QStringLiteral("<table><tr><td>a&amp;b</td></tr>"
                                               "<tr><td>&lt;c&gt;\t&quot;d&#39;</td></tr></table>"));
    // The tab-separated format carries the clip's text, not the rows: here "a&b", a tab and "<c>",
    // with nothing escaped.
    EXPECT_EQ(written().data(QStringLiteral("text/tab-separated-values")), QByteArray("a&b\t<c>"));
    EXPECT_EQ(written().text(), QStringLiteral("a&b\t<c>"));

    // An empty list is not the same as no list: it still asks for a table, which then has no rows.
    rows.tabularRows = QStringList{};
    prepare(rows);
    EXPECT_EQ(written().html(), QStringLiteral("<table></table>"));
}

TEST_F(ClipboardContentTest, MediaTravelsAsImageBytesOrFileReferences) {
    clip.files = {photo, movie, second};
    ClipboardRequest media;
    media.includeText = false;
    media.includeMedia = true;
    prepare(media);
    EXPECT_EQ(written().data(QStringLiteral("image/png")), QByteArray("\x89PNG fake image bytes"));
    // One image fits the clipboard as data; the next one goes as a file.
    const QList<QUrl> references{QUrl::fromLocalFile(movie), QUrl::fromLocalFile(second)};
    EXPECT_EQ(written().urls(), references);
    // This format is the word "copy" followed by one encoded URL per line, with no line break at
    // the end.
    EXPECT_EQ(written().data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + references[0].toEncoded() + "\n" + references[1].toEncoded());

    // With mediaAsFiles the first picture becomes a reference too, so all three files are listed
    // and no image data is offered.
    media.mediaAsFiles = true;
    prepare(media);
    EXPECT_EQ(written().urls().size(), 3);
    EXPECT_FALSE(written().hasFormat(QStringLiteral("image/png")));
}

// A picture larger than one read may hold is never read into memory: it goes
// as a file, as later pictures do; one at the limit travels as its bytes.
TEST_F(ClipboardContentTest, APictureOverTheReadLimitGoesAsAFile) {
    const QString large = dir.filePath("large.png");
    clip.files = {large};
    ClipboardRequest media;
    media.includeText = false;
    media.includeMedia = true;
    for (const auto& c : test::sizesAround(pictureBudget)) {
        SCOPED_TRACE(c.what);
        test::writeSized(large, "\x89PNG", c);
        // Created after the file is written, so the count covers what prepare reads. A refused
        // size must cause no read at all, not a read that is thrown away.
        const test::CountedReads reads(large);
        EXPECT_EQ(prepare(media).notice, mediaNotice);
        EXPECT_EQ(reads.count() > 0, !c.refused);
        EXPECT_EQ(written().data(QStringLiteral("image/png")).size(), c.refused ? 0 : c.size);
        EXPECT_EQ(written().urls(), c.refused ? QList<QUrl>{QUrl::fromLocalFile(large)} : QList<QUrl>{});
    }
}

TEST_F(ClipboardContentTest, FileReferencesReadAsTextGiveThePathsUnencoded) {
    // The spaces, quotes and percent sign in this name are changed by URL encoding, so the text
    // and the URL list can be told apart: paths appear raw in the first and encoded in the second.
    const QString page = write(QStringLiteral("Order \"rush\" 100%.html"), "<html></html>");
    clip.files = {page, movie};
    ClipboardRequest media;
    media.includeText = false;
    media.includeMedia = true;
    prepare(media);
    EXPECT_EQ(written().text(), page + u'\n' + movie);
    EXPECT_EQ(written().urls().value(0).toEncoded(), QUrl::fromLocalFile(page).toEncoded());

    media.includeText = true;   // the shortcut's own text stays the text
    prepare(media);
    EXPECT_TRUE(written().text().startsWith(QStringLiteral("Thank you for"))) << written().text().toStdString();
}

TEST_F(ClipboardContentTest, MissingMediaAndEmptyContentAreNotReportedAsCopied) {
    const QString gone = dir.filePath(QStringLiteral("gone.png"));
    ClipboardRequest media;
    media.includeText = false;
    media.includeMedia = true;

    clip.files = {gone};
    auto report = prepare(media);
    EXPECT_FALSE(report.pasteable);
    EXPECT_EQ(report.notice, QStringLiteral("Media not found: gone.png"));

    // One missing file does not stop the others: the movie is still offered, and the notice gains
    // a count of the files not found.
    clip.files = {gone, movie};
    report = prepare(media);
    EXPECT_TRUE(report.pasteable);
    EXPECT_EQ(report.notice, mediaNotice + QString::fromUtf8(" \xC2\xB7 1 file not found"));
    EXPECT_EQ(written().urls(), QList<QUrl>{QUrl::fromLocalFile(movie)});

    ClipboardRequest nothing;
    nothing.includeText = false;
    const int writesBefore = pasteboard.writes;
    report = prepare(nothing);
    EXPECT_FALSE(report.pasteable);
    EXPECT_EQ(report.notice, QStringLiteral("Nothing to copy for /thanks"));
    // The previous content is replaced even so.
    EXPECT_EQ(pasteboard.writes, writesBefore + 2);
    EXPECT_TRUE(written().formats().isEmpty());

    // Asking for media from a clip without files leaves nothing to paste either.
    clip.files = {};
    report = prepare(media);
    EXPECT_FALSE(report.pasteable);
}
