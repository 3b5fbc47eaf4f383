/*
 * Exercises the reference templates of an app: reading page images and text out of files, copying
 * chosen files or bundled samples into the attachments folder, and listing the copies. The reading
 * test works on files it generates itself. The others drive the builder state and then compare
 * three places that have to agree: the paths in the state, the list stored in the settings, and
 * the files on disk. Chosen files are copied on the worker pool, so that test waits for the pool
 * and then delivers the posted events before it looks at the result.
 */
#include "builder/output/template/ReferenceTemplates.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "core/Defaults.h"
#include "core/WorkerPool.h"
#include "support/TestFiles.h"

#include "support/FakeFilePicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::referenceTemplates;
namespace keys = nubo::builderStore;

namespace {

// A US Letter PDF whose page i reads "Page i".
void writePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // Declared after the writer, so it is destroyed first and finishes the document while the
    // writer still exists. The PDF is complete once the function returns.
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    for (int page = 1; page <= pages; ++page) {
        // A new writer already stands on its first page; calling newPage for page 1 as well would
        // put a blank page in front.
        if (page > 1) writer.newPage();
        painter.drawText(QPointF(800, 1200), QStringLiteral("Page %1").arg(page));
    }
}

// Gives each test its own temporary folder, settings and builder state for the app "Invoice
// Maker". Member order matters: attachments is built from dir, and state is built on defaults.
class ReferenceTemplatesTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // The "-" stands for a key that was never written, which keeps that case apart from a stored
    // empty list.
    QStringList stored() const {
        return defaults.stringList(keys::perApp(keys::referenceTemplates, "Invoice Maker")).value_or(QStringList{"-"});
    }
    // Puts paths straight into the state without copying anything, so a test can start from a list
    // of a given length, even with files that do not exist.
    void list(const QStringList& paths) {
        state.edit([&](BuilderEditorValues& v) { v.referenceTemplatePaths = paths; });
    }

    QTemporaryDir dir;
    QString attachments = dir.filePath("Attachments");
    Defaults defaults;
    AIUtilityBuilderState state{"Invoice Maker", defaults, [] { return QList<Clip>(); }};
};

}  // namespace

// Covers good files, files whose content does not match their extension, and files that yield
// nothing, first one at a time and then through the combined reading.
TEST_F(ReferenceTemplatesTest, ReadsPagesImagesAndTextOfEachKind) {
    writePdf(file("ten.pdf"), 10);
    writePdf(file("thirty.pdf"), 30);
    test::writeFile(file("fake.pdf"), "not a pdf at all");
    test::writeFile(file("note.txt"), "plain text is only a picture guide");
    test::writeFile(file("letter.rtf"), "{\\rtf1 Dear client}");
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    small.save(file("logo.jpg"));
    // Noise does not compress: its PNG (three bytes a pixel) is over the limit.
    QImage noise(2400, 1800, QImage::Format_RGB32);
    // An RGB32 pixel is one 32-bit word, so a row takes width() random words. At three bytes a
    // pixel, 2400 × 1800 comes to 12,960,000 bytes.
    for (int y = 0; y < noise.height(); ++y)
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    noise.save(file("huge.bmp"));

    const QList<AIImage> pages = referenceImages(file("ten.pdf"));
    ASSERT_EQ(pages.size(), maxPdfImages);
    // Letter is 8.5 by 11 inches, so a width of 1200 gives a height of 1200 × 11 / 8.5 = 1552.9,
    // rounded to 1553.
    for (const AIImage& page : pages) {
        EXPECT_EQ(page.mimeType, "image/png");
        EXPECT_EQ(QImage::fromData(page.data, "PNG").size(), QSize(1200, 1553));   // Letter's aspect in the box
    }
    // A long PDF stops at three images. A fake PDF, a text file, an image over the limit and a
    // missing file give an empty list rather than an error.
    const struct {
        const char* file;
        int images;
    } imageCases[] = {{"thirty.pdf", 3}, {"fake.pdf", 0}, {"note.txt", 0}, {"logo.jpg", 1},
                      {"huge.bmp", 0},   {"gone.png", 0}};
    for (const auto& c : imageCases) EXPECT_EQ(referenceImages(file(c.file)).size(), c.images) << c.file;

    QStringList tenPages;
    for (int page = 1; page <= 10; ++page) tenPages << QStringLiteral("Page %1").arg(page);
    // simplified() turns line and page breaks into single spaces, so the check covers the words
    // and their order, not the spacing of the extraction.
    EXPECT_EQ(referenceText(file("ten.pdf")).simplified(), tenPages.join(u' '));
    // Text has a higher page limit than images: 20 pages are read, and page 21 is the first one
    // left out.
    EXPECT_THAT(referenceText(file("thirty.pdf")).toStdString(),
                ::testing::AllOf(::testing::HasSubstr("Page 20"), ::testing::Not(::testing::HasSubstr("Page 21"))));
    // Files without usable text add neither text nor a separator, and a file given twice is read
    // twice. That leaves two texts with one separator between them.
    EXPECT_EQ(uploadedTemplateText({file("note.txt"), file("letter.rtf"), file("fake.pdf"), file("letter.rtf")}),
              "Dear client" + textSeparator + "Dear client");
    EXPECT_EQ(uploadedTemplateText({file("note.txt"), file("logo.jpg")}), "");

    // The draft's reading: the templates' text, then every image in order.
    const ReferenceMaterial material =
        readReferenceMaterial({file("ten.pdf"), file("letter.rtf")}, {file("logo.jpg")}).result();
    EXPECT_TRUE(material.text.endsWith(textSeparator + "Dear client"));
    // Three pages from the ten-page PDF plus the logo, which comes last because the second list
    // follows the first.
    ASSERT_EQ(material.images.size(), 4);
    EXPECT_EQ(material.images.last().data, referenceImages(file("logo.jpg")).first().data);
}

// Each case begins with a list of known length, answers the file chooser, and checks what was
// appended. The limit is five entries.
TEST_F(ReferenceTemplatesTest, OwnFilesAreCopiedWhileThereIsRoom) {
    // Each file contains its own name, so a copy can be traced back to its source by content.
    for (const char* name : {"a.pdf", "b.png", "c.docx", "d.txt"}) test::writeFile(file(name), name);
    const QStringList four{"/r/1", "/r/2", "/r/3", "/r/4"};
    // With four listed there is room for one, so only the first of three choices is added; with
    // five, none is. Choosing a file twice gives two entries. A missing file is reported as a
    // failure but does not stop the files after it.
    const struct {
        QStringList listed;
        QStringList chosen;
        QStringList addedNames;   // the chosen files that are listed after
        bool failure;
    } cases[] = {
        {four, {file("a.pdf"), file("b.png"), file("c.docx")}, {"a.pdf"}, false},
        {four + QStringList{"/r/5"}, {file("a.pdf")}, {}, false},
        {{}, {file("d.txt"), file("d.txt")}, {"d.txt", "d.txt"}, false},
        {{}, {file("a.pdf"), file("missing.png"), file("b.png")}, {"a.pdf", "b.png"}, true},
    };
    // A copy is named with a fixed prefix, an upper-case UUID without braces, and the original
    // file name, which the group captures for the checks below.
    static const QRegularExpression copyName(
        "^template-reference-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-(.+)$");
    for (const auto& c : cases) {
        list(c.listed);
        // Resets what the previous case left behind; otherwise an old failure message or an
        // already closed menu could decide this case.
        state.edit([](BuilderEditorValues& v) {
            v.status.clear();
            v.showReferenceMenu = true;
        });
        test::FakeFilePicker chooser;
        chooser.answer = c.chosen;
        chooseReferenceTemplates(state, attachments, chooser);
        workerPool()->waitForDone();   // the copies, made there, land
        // Has to come after the wait: events posted by the jobs are delivered here, on the test's
        // thread.
        QCoreApplication::sendPostedEvents();
        const QStringList paths = state.values().referenceTemplatePaths;
        // Entries already listed stay in front and in order; new ones go to the end.
        EXPECT_EQ(paths.mid(0, c.listed.size()), c.listed);
        QStringList addedNames;
        for (const QString& path : paths.mid(c.listed.size())) {
            const auto match = copyName.match(QFileInfo(path).fileName());
            ASSERT_TRUE(match.hasMatch()) << path.toStdString();
            EXPECT_EQ(QFileInfo(path).absolutePath(), attachments);
            EXPECT_EQ(test::readFile(path), match.captured(1).toUtf8());
            addedNames << match.captured(1);
        }
        EXPECT_EQ(addedNames, c.addedNames);
        EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());   // two copies, two names
        EXPECT_EQ(stored(), paths);
        EXPECT_FALSE(state.values().showReferenceMenu);
        EXPECT_EQ(state.values().status.startsWith(addFailedPrefix), c.failure) << state.values().status.toStdString();
    }

    // A cancelled chooser stores nothing and closes the menu.
    defaults.remove(keys::perApp(keys::referenceTemplates, "Invoice Maker"));
    state.edit([](BuilderEditorValues& v) { v.showReferenceMenu = true; });
    test::FakeFilePicker cancelled;
    chooseReferenceTemplates(state, attachments, cancelled);
    // Still "-", so cancelling wrote no list at all, not even an empty one.
    EXPECT_EQ(stored(), QStringList{"-"});
    EXPECT_FALSE(state.values().showReferenceMenu);
}

// Samples differ from chosen files in having a fixed copy name with no UUID, which is what lets a
// second add find the earlier copy.
TEST_F(ReferenceTemplatesTest, SamplesAreCopiedOnceAndListedOnce) {
    const QString invoice = QDir(attachments).filePath("template-reference-WexaInvoiceReference.png");
    const QString quote = QDir(attachments).filePath("template-reference-WexaQuoteReference.png");
    for (const auto& sample : samples()) EXPECT_TRUE(QFileInfo::exists(samplePath(sample.resource))) << sample.title.toStdString();

    // Added twice in a row: the state and the settings must still hold one path.
    addBundledReference(state, attachments, "WexaInvoiceReference");
    addBundledReference(state, attachments, "WexaInvoiceReference");
    EXPECT_EQ(state.values().referenceTemplatePaths, QStringList{invoice});
    EXPECT_EQ(stored(), QStringList{invoice});
    EXPECT_EQ(referenceImages(invoice).size(), 1);

    // Removing unlists it and keeps the copy, which the next add reuses as it is.
    test::writeFile(invoice, "edited copy");
    removeReference(state, invoice);
    EXPECT_TRUE(state.values().referenceTemplatePaths.isEmpty());
    // The key now holds an empty list; had it been removed, stored() would return "-".
    EXPECT_EQ(stored(), QStringList());
    addBundledReference(state, attachments, "WexaInvoiceReference");
    // The changed content survives, which shows the existing file was reused and not overwritten
    // by the sample.
    EXPECT_EQ(test::readFile(invoice), "edited copy");

    // A full list still gets the copy, without listing it or a message.
    list({"/r/1", "/r/2", "/r/3", "/r/4", "/r/5"});
    addBundledReference(state, attachments, "WexaQuoteReference");
    EXPECT_TRUE(QFileInfo::exists(quote));
    EXPECT_FALSE(state.values().referenceTemplatePaths.contains(quote));
    EXPECT_TRUE(state.values().status.isEmpty());

    // A missing sample keeps the menu open; a copy that fails closes it.
    state.edit([](BuilderEditorValues& v) { v.showReferenceMenu = true; });
    addBundledReference(state, attachments, "WexaReceiptReference");
    EXPECT_EQ(state.values().status, missingSampleStatus);
    EXPECT_TRUE(state.values().showReferenceMenu);
    // Makes room again, so that the next add fails because of the copy and not because the list is
    // full.
    list({});
    test::writeFile(file("blocker"), "a file where the folder should be");
    // The attachments path points at a regular file, so no folder can be made there and the copy
    // has to fail.
    addBundledReference(state, file("blocker"), "WexaQuoteReference");
    EXPECT_THAT(state.values().status.toStdString(), ::testing::StartsWith(sampleFailedPrefix.toStdString()));
    EXPECT_FALSE(state.values().showReferenceMenu);
    EXPECT_TRUE(state.values().referenceTemplatePaths.isEmpty());
}
