// Runs with a GUI application: the contact sheet draws its labels with the desktop's fonts.
#include "trigger/BatchPasteContent.h"

#include "core/WorkerPool.h"
#include "core/support/FileSizeLimit.h"
#include "support/HostilePictures.h"
#include "support/TestTime.h"
#include "trigger/LiveTokens.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

#include <gtest/gtest.h>
#include <zip.h>

using namespace nubo;

namespace {

struct BatchFixture : ::testing::Test {
    QTemporaryDir temp;
    QString attachments() const { return temp.filePath("profile/Attachments"); }

    QString image(const QString& name, QSize size = {60, 40}, QColor colour = Qt::red) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = temp.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(picture.save(path, "png"));   // PNG content whatever the extension says
        return path;
    }
    QString file(const QString& name, const QByteArray& content = "data") {
        const QString path = temp.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QStringList created() const {
        return QDir(attachments()).entryList(QDir::Files, QDir::Name);
    }
    // The entry names of a zip archive.
    static QStringList entries(const QString& path) {
        QStringList names;
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!archive) return names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
            names << QString::fromUtf8(zip_get_name(archive, i, 0));
        zip_discard(archive);
        return names;
    }
};

}  // namespace

TEST(BatchText, FlattensJoinsAndReports) {
    LiveTokens tokens(LiveTokens::ClipboardReader{}, [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30), QTimeZone::utc()); });
    tokens.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    tokens.setTimeZone(QTimeZone::utc());
    const QList<Clip> clips = {
        Clip{.text = "Dear team,\r\nthanks\tagain"},
        Clip{.text = ""},
        Clip{.text = "line\none\rtwo"},
        Clip{.text = "  "},   // spaces are text
        Clip{.text = "{{date}} {{worldclock:Asia/Kolkata}}"},
    };
    const auto lines = BatchPasteContent::batchText(clips, "\r\n", tokens);
    EXPECT_EQ(lines.rows, (QStringList{"Dear team, thanks again", "line one two", "  ",
                                       "December 11, 2026 {{worldclock:Asia/Kolkata}}"}));
    EXPECT_EQ(lines.joined, lines.rows.join("\r\n"));

    EXPECT_EQ(BatchPasteContent::batchNotice(3, "\r\n", 2),
              "Pasted 3 text shortcuts on separate lines and 2 media items");
    EXPECT_EQ(BatchPasteContent::batchNotice(2, " ", 0), "Pasted 2 text shortcuts with spaces and 0 media items");
}

TEST_F(BatchFixture, NoneOrOneExistingFileIsHandedOverAsItIs) {
    const QString photo = image("a/photo.png");
    EXPECT_EQ(BatchPasteContent::aggregateBatchMedia({}, attachments()), QStringList{});
    EXPECT_EQ(BatchPasteContent::aggregateBatchMedia({temp.filePath("gone.png"), photo}, attachments()),
              QStringList{photo});
    EXPECT_TRUE(created().isEmpty());
}

TEST_F(BatchFixture, SeveralImagesBecomeOneContactSheetThreeToARow) {
    QStringList paths;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::magenta};
    for (int i = 0; i < 5; ++i) paths << image(QStringLiteral("img/pic%1.png").arg(i), {600, 396}, colours[i]);
    paths[4] = image("img/LAST.JPG", {600, 396}, Qt::magenta);   // extensions compare without case
    // Made where a paste makes it: on a worker thread, labels and all.
    QFuture<BatchPasteContent::Media> made = QtConcurrent::run(
        workerPool(), [paths, folder = attachments()] { return BatchPasteContent::batchMedia(paths, folder); });
    ASSERT_TRUE(nubo::test::waitFor([&] { return made.isFinished(); }));
    BatchPasteContent::Media media = made.takeResult();
    const QStringList result = media.files;
    ASSERT_EQ(result.size(), 1);
    EXPECT_TRUE(QFileInfo(result[0]).fileName().startsWith("Nubo-Batch-"));
    EXPECT_TRUE(result[0].endsWith(".png"));
    EXPECT_EQ(QFileInfo(result[0]).absolutePath(), QDir(attachments()).absolutePath());

    const QImage sheet(result[0]);
    ASSERT_EQ(sheet.size(), QSize(1020, 560));
    // Each picture fills its 300 x 198 box, which starts 20 right of and 48
    // above the cell's bottom-left corner; the sixth cell stays white.
    auto centre = [](int column, int row) { return QPoint(340 * column + 20 + 150, 280 * row + 280 - 48 - 99); };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sheet.pixelColor(centre(i % 3, i / 3)), colours[i]) << i;
    EXPECT_EQ(sheet.pixelColor(centre(2, 1)), QColor(Qt::white));
    EXPECT_EQ(sheet.pixelColor(340 + 10, 10), QColor(Qt::white));   // outside the boxes
    // The label sits under the picture, 16 right of the corner.
    bool labelInk = false;
    for (int x = 16; x < 120 && !labelInk; ++x)
        for (int y = 280 - 26; y < 280 - 10 && !labelInk; ++y) labelInk = sheet.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(labelInk);

    // A sheet that never reached the clipboard goes with the media made for it.
    media = {};
    EXPECT_TRUE(created().isEmpty()) << created().join(", ").toStdString();
}

TEST_F(BatchFixture, MixedOrUndecodableMediaBecomeOneArchiveWithOneTopFolder) {
    const QString photo = image("a/photo.png");
    const QString pdf = file("b/report.pdf");
    const QStringList mixed = BatchPasteContent::aggregateBatchMedia({photo, pdf}, attachments());
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_TRUE(QFileInfo(mixed[0]).fileName().startsWith("Nubo-Batch-"));
    ASSERT_TRUE(mixed[0].endsWith(".zip"));
    const QStringList names = entries(mixed[0]);
    ASSERT_EQ(names.size(), 3);
    const QString top = names[0];
    EXPECT_TRUE(top.startsWith("Nubo-Batch-") && top.endsWith("/")) << top.toStdString();
    EXPECT_EQ(names.mid(1), (QStringList{top + "photo.png", top + "report.pdf"}));

    // An image extension on something that is not an image, or on a picture
    // claiming more than a picture may use (Qt decoded the JPEG's 16000 x
    // 16000 of grey): the sheet fails, the archive takes over.
    const QByteArray unreadable[] = {"not a picture", nubo::test::pngClaiming("tEXt", 0x7fffffff, "abc"),
                                     nubo::test::progressiveJpegClaiming(16000)};
    for (const QByteArray& bytes : unreadable) {
        const QString fake = file("c/broken.jpg", bytes);
        const QStringList fallback = BatchPasteContent::aggregateBatchMedia({photo, fake}, attachments());
        ASSERT_EQ(fallback.size(), 1) << bytes.left(8).toHex().constData();
        EXPECT_TRUE(fallback[0].endsWith(".zip")) << bytes.left(8).toHex().constData();
    }
    EXPECT_EQ(created().filter(".png").size(), 0);   // no half-made sheet left behind
}

// A contact sheet is small enough to have sat in a buffer whose failed flush
// went unreported: an empty PNG was pasted in place of the pictures.
TEST_F(BatchFixture, AFullDiskHandsOverTheOriginalsAndLeavesNothing) {
    const QStringList pictures{image("a/one.png"), image("a/two.png")};
    QDir().mkpath(attachments());
    QStringList result;
    QString failure;
    {
        nubo::test::FileSizeLimit full(0);
        result = BatchPasteContent::aggregateBatchMedia(pictures, attachments(), &failure);
    }
    EXPECT_EQ(result, pictures);
    EXPECT_EQ(failure, qt_error_string(EFBIG));   // the contact sheet's, the first to fail
    EXPECT_TRUE(QDir(attachments()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(attachments()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

// A paste dropped while its media are made (a sign-out, the expansion's
// going) stops the work: no sheet, and no archive in its place.
TEST_F(BatchFixture, AStoppedBatchMakesNothing) {
    const QString photo = image("a/one.png");
    const QStringList batches[] = {{photo, image("a/two.png")}, {photo, file("b/report.pdf")}};
    for (const QStringList& paths : batches) {
        EXPECT_EQ(BatchPasteContent::aggregateBatchMedia(paths, attachments(), nullptr, [] { return true; }), paths);
        EXPECT_TRUE(created().isEmpty()) << created().join(", ").toStdString();
    }
}

TEST_F(BatchFixture, AFolderLinkingBackUpItsTreeIsArchivedOnce) {
    const QString pdf = file("loop/report.pdf");
    ASSERT_TRUE(QFile::link(temp.filePath("loop"), temp.filePath("loop/again")));
    const QStringList archived = BatchPasteContent::aggregateBatchMedia({temp.filePath("loop"), pdf}, attachments());
    ASSERT_EQ(archived.size(), 1);
    const QStringList names = entries(archived[0]);
    EXPECT_EQ(names.filter("report.pdf").size(), 2) << names.join(", ").toStdString();   // in the folder and on its own
    EXPECT_TRUE(names.filter("again").isEmpty()) << names.join(", ").toStdString();
}

TEST_F(BatchFixture, ArchiveFailureHandsOverTheFilesAndOnlyTenCount) {
    const QString first = file("x/notes.txt");
    const QString second = file("y/notes.txt");
    EXPECT_EQ(BatchPasteContent::aggregateBatchMedia({first, second}, attachments()),
              (QStringList{first, second}));
    EXPECT_TRUE(created().isEmpty());   // the failed archive leaves nothing

    QStringList many;
    for (int i = 0; i < 12; ++i) many << file(QStringLiteral("m/doc%1.txt").arg(i));
    const QStringList archived = BatchPasteContent::aggregateBatchMedia(many, attachments());
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(entries(archived[0]).size(), 1 + 10);
}
