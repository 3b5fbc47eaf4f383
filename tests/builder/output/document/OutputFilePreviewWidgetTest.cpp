/*
 * Opens real files in the output preview and checks which viewer each one gets and how that viewer
 * behaves. The path's extension and content choose between PDF, web page, picture, video and a
 * notice; some refusals are known at once, while a picture's comes later from its background read.
 * The tests write their files into a temporary folder, build the preview on a path and then look
 * inside through viewerWidget(). The web page test also runs a local server to count what gets
 * out.
 */
#include "builder/output/document/HtmlFilePreview.h"
#include "builder/output/document/OutputFilePreview.h"
#include "builder/output/document/PdfFilePreview.h"
#include "builder/output/document/VideoFilePreview.h"
#include "platform/support/WatchedFifo.h"
#include "support/HostilePictures.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "ui/EmptyStateView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Writes a PDF with the given number of pages. The painter is declared after the writer, so it
// ends first and the document is complete when the function returns.
void writePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with a page already open, so a new one is needed only between pages.
        if (i > 0) writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Page %1").arg(i + 1));
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion here leaves this helper only; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The format is passed apart from the name, so a PNG can be written under a name such as
// picture.bin.
void writeImage(const QString& path, const char* format) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, format));
}

class OutputFilePreviewTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

}  // namespace

TEST_F(OutputFilePreviewTest, TheViewerFollowsTheLowerCasedExtension) {
    writePdf(file("REPORT.PDF"), 2);
    writeFile(file("page.html"), "<html><body>Hi</body></html>");
    writeFile(file("page.htm"), "<html><body>Hi</body></html>");
    writeImage(file("logo.png"), "PNG");
    writeImage(file("photo.jpeg"), "JPEG");
    writeImage(file("picture.bin"), "PNG");   // loads as an image whatever its name
    writeFile(file("notes.txt"), "plain words");
    writeFile(file("letter.docx"), "PK\x03\x04 not a picture");
    writeFile(file("clip.mov"), "not decoded here");
    using V = OutputFilePreview::Viewer;
    const struct {
        const char* name;
        V viewer;
    } cases[] = {
        {"REPORT.PDF", V::Pdf},          {"page.html", V::Html},        {"page.htm", V::Unavailable},
        {"logo.png", V::Image},          {"photo.jpeg", V::Image},      {"picture.bin", V::Image},
        {"notes.txt", V::Unavailable},   {"letter.docx", V::Unavailable}, {"clip.mov", V::Unavailable},
        {"missing.mp4", V::Video},       {"missing.png", V::Unavailable},
    };
    // The missing files show what decides: missing.mp4 still gets the video viewer by its name,
    // while missing.png has no content to recognise as a picture and gets the notice.
    for (const auto& c : cases) EXPECT_EQ(OutputFilePreview::viewerFor(file(c.name)), c.viewer) << c.name;

    OutputFilePreview pdf(file("REPORT.PDF"));
    auto* pdfView = qobject_cast<PdfFilePreview*>(pdf.viewerWidget());
    ASSERT_TRUE(pdfView);
    EXPECT_EQ(pdfView->pdf()->pageCount(), 2);
    EXPECT_EQ(pdfView->pageMode(), QPdfView::PageMode::MultiPage);
    EXPECT_EQ(pdfView->zoomMode(), QPdfView::ZoomMode::FitToWidth);

    // A .htm file falls to the notice although the same content as .html is shown as a page.
    OutputFilePreview htm(file("page.htm"));
    auto* notice = qobject_cast<EmptyStateView*>(htm.viewerWidget());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Preview unavailable");
    EXPECT_EQ(notice->description(), "The output file could not be opened.");

    OutputFilePreview image(file("logo.png"));
    image.resize(500, 400);
    image.show();
    auto* scroll = qobject_cast<QScrollArea*>(image.viewerWidget());
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The scroll area is there at once, but its label gets the pixmap only after the background
    // read, so the test has to wait for it.
    EXPECT_TRUE(nubo::test::waitFor([&] {
        const auto* label = qobject_cast<QLabel*>(scroll->widget());
        return label && !label->pixmap().isNull();
    }));
}

// The picture is read off the window's thread; one the reader refuses (44
// bytes that claim a text of 2 GB) gives way to the notice, with the reason.
TEST_F(OutputFilePreviewTest, APictureItCannotShowTurnsIntoTheNoticeWithTheReason) {
    writeFile(file("claims.png"), test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    EXPECT_EQ(OutputFilePreview::viewerFor(file("claims.png")), OutputFilePreview::Viewer::Image) << "a picture's headers";
    OutputFilePreview preview(file("claims.png"));
    EXPECT_TRUE(qobject_cast<QScrollArea*>(preview.viewerWidget())) << "nothing is read on the window's thread";
    // The failed read replaces the viewer, so viewerWidget() must be asked again afterwards; the
    // scroll area seen before is no longer the current one.
    ASSERT_TRUE(nubo::test::waitFor([&] { return preview.viewer() == OutputFilePreview::Viewer::Unavailable; }));
    auto* notice = qobject_cast<EmptyStateView*>(preview.viewerWidget());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Preview unavailable");
    EXPECT_EQ(notice->description(), "Could not show claims.png: the file is cut short.");
}

TEST_F(OutputFilePreviewTest, APdfReloadsOnlyForAnotherPath) {
    writePdf(file("one.pdf"), 6);
    writePdf(file("two.pdf"), 1);
    OutputFilePreview preview(file("one.pdf"));
    preview.resize(760, 620);
    preview.show();
    QCoreApplication::processEvents();
    auto* view = qobject_cast<PdfFilePreview*>(preview.viewerWidget());
    ASSERT_TRUE(view);
    // The middle of the bar is a place a reload would be unlikely to keep. Six pages fitted to the
    // width give the bar a range, and the assertion below makes sure of it.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // A document changes its status when it loads, so a count of zero shows that setting the same
    // path did not load it again.
    QSignalSpy reloads(view->pdf(), &QPdfDocument::statusChanged);

    preview.setPath(file("one.pdf"));
    EXPECT_EQ(preview.viewerWidget(), view);
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);

    preview.setPath(file("two.pdf"));
    // Another PDF loads into the same view, so pointers to the view stay valid across the change
    // of path.
    EXPECT_EQ(preview.viewerWidget(), view);
    EXPECT_EQ(view->pdf()->pageCount(), 1);
    EXPECT_EQ(view->path(), file("two.pdf"));
}

TEST_F(OutputFilePreviewTest, AVideoStartsAtOnceAndPlaysOnce) {
    // The clip is made with ffmpeg when the test runs; without a usable one there is nothing to
    // play, so the test is skipped and does not fail.
    if (!test::makeTestClip(file("clip.mp4"), 0.4)) GTEST_SKIP() << "ffmpeg could not write a clip";
    OutputFilePreview preview(file("clip.mp4"));
    preview.show();
    auto* video = qobject_cast<VideoFilePreview*>(preview.viewerWidget());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->player()->source(), QUrl::fromLocalFile(file("clip.mp4")));
    EXPECT_EQ(video->player()->loops(), 1);
    // It played to the end and stopped there.
    QTRY_COMPARE_WITH_TIMEOUT(video->player()->mediaStatus(), QMediaPlayer::EndOfMedia, 15000);
    EXPECT_EQ(video->player()->playbackState(), QMediaPlayer::StoppedState);
    // At the end the button offers to play again.
    EXPECT_EQ(video->playButton()->accessibleName(), "Play");
}

// The media backend opens the video on the window's thread: a pipe's open
// held the window there for good. What is no regular file is never handed
// over; the notice says what it is.
TEST_F(OutputFilePreviewTest, AVideoThatIsNoFileTurnsIntoTheNoticeWithTheReason) {
    // A named pipe takes the place of the video under a name that would otherwise choose the video
    // viewer. It also records whether anything opened it.
    test::WatchedFifo pipe(file("clip.mp4"));
    OutputFilePreview preview(file("clip.mp4"));
    preview.show();
    // There is no wait here: the file's kind is checked before any player gets the path, so the
    // notice is already up.
    EXPECT_EQ(preview.viewer(), OutputFilePreview::Viewer::Unavailable);
    auto* notice = qobject_cast<EmptyStateView*>(preview.viewerWidget());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Preview unavailable");
    EXPECT_EQ(notice->description(), "Could not show clip.mp4: it is a pipe, not a file.");
    EXPECT_FALSE(pipe.opened());
}

TEST_F(OutputFilePreviewTest, AGeneratedPageRunsNoScriptAndReachesNothingOutsideItsFolder) {
    // The web engine reads this variable when it starts, so it has to be set before the first page
    // is made.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Listening without a port number lets the system pick a free one; the page's remote addresses
    // are built from it below.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    // Connections are counted, not requests, so even a connection that sends nothing would show.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (auto* socket = server.nextPendingConnection()) {
            ++connections;
            socket->close();
        }
    });
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    writeImage(file("other/secret.png"), "PNG");
    writeImage(file("page/logo.png"), "PNG");
    // The page tries several ways out: a refresh, a style sheet, an inline and a remote script,
    // pictures beside and outside its folder, and a frame. Only logo.png may load.
    writeFile(file("page/report.html"),
              "<!doctype html><html><head><title>Report</title>"
              "<meta http-equiv=\"refresh\" content=\"0; url=" + remote + "/away\">"
              "<link rel=\"stylesheet\" href=\"" + remote + "/style.css\">"
              "<script>document.title = 'Changed';</script>"
              "<script src=\"" + remote + "/tracker.js\"></script></head><body>"
              "<img src=\"logo.png\"><img src=\"../other/secret.png\"><img src=\"" + remote + "/pixel.png\">"
              "<iframe src=\"file://" + file("other/secret.png").toUtf8() + "\"></iframe>"
              "</body></html>");

    OutputFilePreview preview(file("page/report.html"));
    preview.resize(760, 620);
    preview.show();
    auto* web = qobject_cast<HtmlFilePreview*>(preview.viewerWidget());
    ASSERT_TRUE(web);
    QList<QUrl> blocked;
    QObject::connect(web->interceptor(), &LocalFolderRequestInterceptor::blocked,
                     [&](const QUrl& url) { blocked << url; });
    // The spy is set before control returns to the event loop, so that the end of the load cannot
    // be missed.
    QSignalSpy loaded(web->page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(loaded.wait(nubo::test::scaledMs(30000)));
    // Give a refresh, a script or a late request the time to happen.
    QTest::qWait(1500);

    // The inline script would have made this "Changed", and the refresh would have moved the
    // address checked next.
    EXPECT_EQ(web->title(), "Report");
    EXPECT_EQ(web->url(), QUrl::fromLocalFile(file("page/report.html")));
    EXPECT_EQ(connections, 0);
    // This also proves that the page's own logo.png was not blocked, since it is not among the
    // addresses accepted here.
    for (const QUrl& url : blocked)
        EXPECT_TRUE(url.scheme() == "http" || url.toLocalFile() == file("other/secret.png")) << url.toString().toStdString();
    // Without this, an interceptor that was not attached at all could pass the loop above with an
    // empty list.
    EXPECT_TRUE(blocked.contains(QUrl::fromLocalFile(file("other/secret.png"))));

    // Only the page's own folder and what lies below it, whatever the path says.
    const QString own = file("page");
    // The ".." is resolved before comparing. The page-twin folder begins with the same text as the
    // page folder, so a bare prefix test would let it in. The folder itself is refused, and so is
    // a file address that names another host. A file that does not exist, such as img/nested.png,
    // is still allowed by its place.
    const struct {
        QUrl url;
        bool allowed;
    } cases[] = {
        {QUrl::fromLocalFile(own + "/logo.png"), true},
        {QUrl::fromLocalFile(own + "/img/nested.png"), true},
        {QUrl::fromLocalFile(own + "/../other/secret.png"), false},
        {QUrl::fromLocalFile(file("page-twin/logo.png")), false},
        {QUrl::fromLocalFile(own), false},
        {QUrl("http://127.0.0.1/x.png"), false},
        {QUrl("data:image/png;base64,AAAA"), false},
        {QUrl("file://otherhost" + own + "/logo.png"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalFolderRequestInterceptor::allows(own, c.url), c.allowed) << c.url.toString().toStdString();
    // The link lies inside the page's folder but leads out of it, so its path looks right and only
    // the resolved target shows where it goes.
    ASSERT_TRUE(QFile::link(file("other"), file("page/escape")));
    EXPECT_FALSE(LocalFolderRequestInterceptor::allows(own, QUrl::fromLocalFile(own + "/escape/secret.png")));
    // A missing file has no resolved path of its own; it must still be refused because of the
    // linked folder above it.
    EXPECT_FALSE(LocalFolderRequestInterceptor::allows(own, QUrl::fromLocalFile(own + "/escape/missing.png")));
}
