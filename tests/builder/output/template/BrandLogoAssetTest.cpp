/*
 * Follows a chosen logo or template document from the user's file to the app's asset. The file is
 * copied into an attachments folder, the copy's path goes into the editor values and the saved
 * defaults, and a document's text then replaces the prompt. The helpers repeat these steps in the
 * order the code needs, since the text is read from the copy. The tests check which files seed a
 * text, how copies are named, and that failure or removal leaves earlier copies alone.
 */
#include "builder/output/template/BrandLogoAsset.h"

#include "builder/output/template/DocumentText.h"
#include "core/Defaults.h"
#include "support/TestFiles.h"
#include "support/ZipFixtures.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

namespace {

const QString app = QStringLiteral("Invoice");
// The app's name is the last part of the key, so each app has its own asset.
const QString assetKey = QStringLiteral("wexaBuilderAsset.Invoice");

// Builds the smallest archive the reader needs, with the document part alone. The bytes are read
// back before the temporary folder is deleted on return.
QByteArray docx(const QByteArray& paragraphs) {
    QTemporaryDir dir;
    const auto path = dir.filePath("x.docx");
    writeZip(path, {{"word/document.xml",
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                         paragraphs + "</w:body></w:document>"}});
    return readFile(path);
}

// The copy the logo button makes (off the window's thread), taken as the asset.
bool addAsset(BuilderEditorValues& v, Defaults& defaults, const QString& folder, const QString& chosen) {
    // Only works out what to copy where; copyTo does the work. Its outcome, good or bad, goes to
    // takeAppAsset, which changes the values or puts the error in the status.
    const builderAttachments::Copy copy = brandLogo::assetCopy(folder, chosen);
    return brandLogo::takeAppAsset(v, app, defaults, builderAttachments::copyTo(copy.first, copy.second));
}

// What the logo button does: the copy, then its text when it is a document.
bool add(BuilderEditorValues& v, Defaults& defaults, const QString& folder, const QString& chosen) {
    // Must stop on failure: assetPath would still name the previous asset, and its text would be
    // seeded again.
    if (!addAsset(v, defaults, folder, chosen)) return false;
    // The chosen name decides whether it is a document, but the text comes from the copy, which by
    // now is what the app keeps.
    if (brandLogo::isTemplateDocument(chosen)) brandLogo::seedTemplateText(v, documentText(v.assetPath));
    return true;
}

}  // namespace

TEST(BrandLogoAsset, DocumentsSeedTheTemplateTextAndOtherFilesDoNot) {
    struct Case {
        const char* file;
        QByteArray content;
        const char* prompt;   // the template text afterwards
    };
    // Endings match in any case. A blank document, an ending that is not on the list and a picture
    // all leave the prompt as it was, yet the file is still taken as the asset.
    const Case cases[] = {
        {"Letter Head.txt", "  Dear {{client}}\n", "  Dear {{client}}\n"},
        {"quote.RTF", "{\\rtf1\\ansi Quote for \\b \\{\\{client\\}\\}\\b0\\par Total}", "Quote for {{client}}\nTotal"},
        {"offer.Docx", docx("<w:p><w:r><w:t>Offer</w:t></w:r></w:p><w:p><w:r><w:t>Salary</w:t></w:r></w:p>"),
         "Offer\nSalary"},
        {"blank.txt", " \n\t\n", "before"},
        {"notes.text", "Plain text, other extension", "before"},
        {"logo.png", "\x89PNG\r\n\x1a\n", "before"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const auto chosen = dir.filePath(c.file);
        writeFile(chosen, c.content);
        Defaults defaults{QString()};
        BuilderEditorValues v;
        v.prompt = QStringLiteral("before");
        v.templateRTFData = QByteArray("{\\rtf1 before}");
        EXPECT_TRUE(add(v, defaults, dir.filePath("Attachments/profile"), chosen));

        // Trimmed on both sides because only the words matter here; white space has its own test
        // below.
        EXPECT_EQ(v.prompt.trimmed(), QString::fromUtf8(c.prompt).trimmed()) << c.file;
        // The rich version belongs to the old text, so it may stay only while the prompt is still
        // the old one.
        EXPECT_EQ(v.templateRTFData.has_value(), v.prompt == "before") << c.file << ": a new text drops the rich one";
        const QFileInfo copy(v.assetPath);
        EXPECT_TRUE(copy.isFile()) << c.file;
        // Nobody created this folder beforehand, so the copy had to.
        EXPECT_EQ(copy.absolutePath(), dir.filePath("Attachments/profile"));
        // An upper-case UUID stands before the original name, which is escaped because its dot
        // would otherwise match any character.
        EXPECT_TRUE(QRegularExpression("^app-asset-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}-" +
                                       QRegularExpression::escape(c.file) + "$")
                        .match(copy.fileName())
                        .hasMatch())
            << copy.fileName().toStdString();
        EXPECT_EQ(defaults.stringValue(assetKey), v.assetPath);
        EXPECT_TRUE(v.status.isEmpty());
    }
}

TEST(BrandLogoAsset, PlainTextKeepsItsOwnWhiteSpace) {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "\n  Dear {{client}}  \n");
    Defaults defaults{QString()};
    BuilderEditorValues v;
    add(v, defaults, dir.path(), dir.filePath("a.txt"));
    // The check for a blank text must not trim what is stored: the leading line break and the
    // trailing spaces belong to the template.
    EXPECT_EQ(v.prompt, "\n  Dear {{client}}  \n");
}

TEST(BrandLogoAsset, EachAddMakesANewCopyAndFailuresChangeOnlyTheStatus) {
    QTemporaryDir dir;
    writeFile(dir.filePath("logo.png"), "png");
    // A plain file cannot contain a folder, so copying to a path below it has to fail.
    writeFile(dir.filePath("blocker"), "a file where the folder should be");
    Defaults defaults{QString()};
    BuilderEditorValues v;
    addAsset(v, defaults, dir.filePath("Attachments"), dir.filePath("logo.png"));
    const auto first = v.assetPath;
    addAsset(v, defaults, dir.filePath("Attachments"), dir.filePath("logo.png"));
    EXPECT_NE(v.assetPath, first);
    // The older copy stays on disk after it is replaced.
    EXPECT_TRUE(QFileInfo::exists(first));

    const auto kept = v.assetPath;
    EXPECT_FALSE(addAsset(v, defaults, dir.filePath("blocker/Attachments"), dir.filePath("logo.png")));
    EXPECT_TRUE(v.status.startsWith("Could not add the reference: ")) << v.status.toStdString();
    // Cleared so that the next check cannot pass on the message left by this failure.
    v.status.clear();
    EXPECT_FALSE(addAsset(v, defaults, dir.filePath("Attachments"), dir.filePath("missing.png")));
    EXPECT_TRUE(v.status.startsWith("Could not add the reference: ")) << v.status.toStdString();
    // After both failures the values and the defaults still agree on the last good copy.
    EXPECT_EQ(v.assetPath, kept);
    EXPECT_EQ(defaults.stringValue(assetKey), kept);
    v.status.clear();

    brandLogo::removeAppAsset(v, app, defaults);
    EXPECT_TRUE(v.assetPath.isEmpty());
    EXPECT_FALSE(defaults.contains(assetKey));
    // Removing forgets the path in both places but does not delete the file.
    EXPECT_TRUE(QFileInfo::exists(kept));
    brandLogo::removeAppAsset(v, app, defaults);   // nothing set: still nothing, no message
    EXPECT_TRUE(v.status.isEmpty());
}
