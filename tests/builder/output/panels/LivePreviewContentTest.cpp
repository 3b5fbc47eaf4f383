/*
 * Checks what the live preview shows for given editor values and records: the artwork's media or
 * placeholder, the variable rows, the output block and the record cards. The functions only turn
 * values into texts and paths, so each test fills a BuilderEditorValues by hand and compares the
 * result, without a window.
 */
#include "builder/output/panels/LivePreviewContent.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::livePreview;

namespace {

Clip record(const QString& name, const QString& text, const QStringList& files = {}) {
    return Clip{.key = "/" + name.toLower(), .name = name, .text = text, .files = files};
}

}  // namespace

TEST(LivePreviewContent, TheArtworkShowsPreviewableOutputElseTheRecordsFirstMedia) {
    // Nothing in Doc counts as media, so the search goes on to Logo, skips the text file and stops
    // at LOGO.PNG, before second.jpg. Extensions match in either case.
    const QList<Clip> records{record("Doc", "", {"/r/terms.pdf", "/r/clip.AVI", "/r/film.webm"}),
                              record("Logo", "", {"/r/notes.txt", "/r/LOGO.PNG", "/r/second.jpg"})};
    const struct {
        const char* outputPath;
        QList<Clip> records;
        const char* media;
    } cases[] = {
        {"/g/picture.png", records, "/g/picture.png"},
        {"/g/video.MOV", {}, "/g/video.MOV"},
        {"/g/report.pdf", records, "/r/LOGO.PNG"},     // a PDF is no artwork
        {"/g/page.html", {}, ""},
        {"", records, "/r/LOGO.PNG"},                  // .avi and .webm never count
        {"", {records.first()}, ""},
        {"/g/archive.tar.gz.m4v", {}, "/g/archive.tar.gz.m4v"},
        {"/g/dots.in.folder/noext", {}, ""},
    };
    for (const auto& c : cases) {
        // Fresh values in each round, so no path carries over.
        BuilderEditorValues v;
        v.outputPath = c.outputPath;
        EXPECT_EQ(livePreviewMediaPath(v, c.records), c.media) << c.outputPath;
    }
}

TEST(LivePreviewContent, OnlyTheFirstThreeVariablesWithAValueGetARow) {
    BuilderEditorValues v;
    v.variableNames = "Client, Amount, Due, Fourth, Fifth";
    // The blank Client still uses up one of the three places, so Fourth does not move up. Values
    // are trimmed for display.
    v.inputValues = {{"Client", "   "}, {"Amount", "  500 "}, {"Due", "Friday"}, {"Fourth", "x"}, {"Fifth", "y"}};
    EXPECT_EQ(variableRows(v), (QList<QPair<QString, QString>>{{"Amount", "500"}, {"Due", "Friday"}}));
    // The artwork takes the first two variables only: here just the second.
    EXPECT_EQ(artwork(v, {}).values, QStringList{"500"});
}

TEST(LivePreviewContent, TheArtworkPlaceholderNamesTheFormatAndTheRecords) {
    BuilderEditorValues v;
    const struct {
        const char* format;
        const char* symbol;
        bool outputBlock;
    } formats[] = {
        {"Image", "sparkles.rectangle.stack.fill", false},
        {"Video", "doc.richtext.fill", false},
        {"PDF", "doc.richtext.fill", true},
        {"WhatsApp", "doc.richtext.fill", true},
    };
    v.output = "Generated";
    for (const auto& f : formats) {
        v.outputFormat = f.format;
        EXPECT_EQ(artwork(v, {}).symbol, f.symbol) << f.format;
        // The block needs generated text and a format other than Image or Video; with the output
        // cleared below, even PDF shows none.
        EXPECT_EQ(showsOutputBlock(v), f.outputBlock) << f.format;
    }
    v.output.clear();
    v.outputFormat = "PDF";
    EXPECT_FALSE(showsOutputBlock(v));

    // Without records the placeholder is a fixed hint.
    EXPECT_EQ(artwork(v, {}).records, artworkHint);
    // A blank text still follows the name; an empty one does not.
    EXPECT_EQ(artwork(v, {record("Acme", "  "), record("Beta", "")}).records, "Acme \u00B7   \nBeta");
    QList<Clip> many;
    // A thousand records would give at least a thousand lines; the limit applies to lines, not to
    // records.
    for (int i = 0; i < 1000; ++i) many << record(QString("R%1").arg(i), "line one\nline two");
    EXPECT_EQ(artwork(v, many).records.split('\n').size(), artworkRecordLines);
}

TEST(LivePreviewContent, ARecordCardShowsTheCodeTheTextAndTheAttachments) {
    const struct {
        // A leading slash in the key is shown as a backslash, and a key without one stays as it
        // is. Text of nothing but white space becomes empty, while other text keeps its outer
        // blanks. The attachment count includes files such as .avi that the artwork would not
        // show.
        Clip record;
        const char* code;
        const char* text;
        const char* attachments;
    } cases[] = {
        {Clip{.key = "/inv-1", .name = "Acme", .text = " \n "}, "\\inv-1", "", ""},
        {Clip{.key = "inv-1", .name = "Acme", .text = " Acme Ltd "}, "inv-1", " Acme Ltd ", ""},
        {Clip{.key = "/a", .name = "A", .files = {"/r/x.avi", "/r/y.png"}}, "\\a", "",
         "Expanded shortcut content \u00B7 2 attachments"},
    };
    for (const auto& c : cases) {
        const auto card = recordCard(c.record);
        EXPECT_EQ(card.code, c.code) << c.code;
        EXPECT_EQ(card.text, c.text) << c.code;
        EXPECT_EQ(card.attachmentsLine, QString::fromUtf8(c.attachments)) << c.code;
        EXPECT_EQ(card.files, c.record.files) << c.code;
    }
}
