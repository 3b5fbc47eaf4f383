#include "builder/output/document/OutputFilePreview.h"

#include "browser/WebEngineModule.h"
#include "builder/output/document/PdfFilePreview.h"
#include "builder/output/document/VideoFilePreview.h"
#include "core/RegularFile.h"
#include "media/PictureReader.h"
#include "ui/EmptyStateView.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>

namespace nubo {

namespace {

struct Look {
    static constexpr int imagePadding = 14;
};

// The image, scaled to fit the viewport with its padding and its aspect kept,
// inside a scroll area that shows both scroll bars. It is read off the
// window's thread, no larger than the screen, and empty until then; `refused`
// gets the reader's reason when it cannot be shown.
class FittedImagePreview : public QScrollArea {
public:
    FittedImagePreview(const QString& path, std::function<void(QWidget* preview, const QString& failure)> refused,
                       QWidget* parent)
        : QScrollArea(parent) {
        setObjectName(QStringLiteral("outputImagePreview"));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setAlignment(Qt::AlignCenter);
        m_label = new QLabel;
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setContentsMargins(Look::imagePadding, Look::imagePadding, Look::imagePadding, Look::imagePadding);
        setWidget(m_label);
        PictureAsk ask;
        ask.box = screen()->size() * devicePixelRatioF();
        readPictureLater(this, path, ask, [this, refused = std::move(refused)](Picture picture) {
            if (!picture.ok()) return refused(this, picture.failure);
            m_image = std::move(picture.image);
            fit();
        });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        if (m_image.isNull()) return;
        const QSize room = viewport()->size() - QSize(2 * Look::imagePadding, 2 * Look::imagePadding);
        const QSize size = m_image.size().scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
        m_label->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_label->resize(size + QSize(2 * Look::imagePadding, 2 * Look::imagePadding));
    }

    QImage m_image;
    QLabel* m_label = nullptr;
};

QString extension(const QString& path) { return QFileInfo(path).suffix().toLower(); }

}  // namespace

OutputFilePreview::OutputFilePreview(const QString& path, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)) {
    setAccessibleName(QStringLiteral("Output preview"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_path = path;
    m_viewer = viewerFor(path);
    m_current = makeViewer(m_viewer, path);
    m_stack->addWidget(m_current);
}

OutputFilePreview::Viewer OutputFilePreview::viewerFor(const QString& path) {
    const QString ext = extension(path);
    if (ext == QLatin1String("pdf")) return Viewer::Pdf;
    if (ext == QLatin1String("html")) return Viewer::Html;
    if (ext == QLatin1String("mp4")) return Viewer::Video;
    // The headers alone: the picture itself is read off the window's thread.
    return pictureSize(path).isValid() ? Viewer::Image : Viewer::Unavailable;
}

void OutputFilePreview::setPath(const QString& path) {
    // The same file keeps its viewer as it is (page, scroll position, playback).
    if (path == m_path) return;
    const Viewer viewer = viewerFor(path);
    if (viewer == m_viewer) {
        if (auto* pdf = qobject_cast<PdfFilePreview*>(m_current)) pdf->setPath(path);
        if (viewer == Viewer::Pdf || viewer == Viewer::Html || viewer == Viewer::Video) {
            m_path = path;
            return;
        }
    }
    m_path = path;
    m_viewer = viewer;
    showViewer(makeViewer(viewer, path));
}

void OutputFilePreview::showViewer(QWidget* next) {
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    m_stack->removeWidget(m_current);
    m_current->deleteLater();
    m_current = next;
}

QWidget* OutputFilePreview::makeViewer(Viewer viewer, const QString& path) {
    QString unavailable = QStringLiteral("The output file could not be opened.");
    switch (viewer) {
    case Viewer::Pdf: return new PdfFilePreview(path, this);
    case Viewer::Html:
        if (const WebEngineModule* engine = webEngineModule()) return engine->htmlFilePreview(path, this);
        unavailable = webEngineModuleError();
        break;
    case Viewer::Video:
        // The media backend opens the file on the window's thread: a pipe's
        // open would wait there for a writer for good.
        if (const QString refused = RegularFile::refusal(path); !refused.isEmpty()) {
            unavailable = QStringLiteral("Could not show %1: %2.").arg(QFileInfo(path).fileName(), refused);
            break;
        }
        return new VideoFilePreview(path, this);
    case Viewer::Image:
        // A picture the reader refuses gives way to the notice, with its reason.
        return new FittedImagePreview(
            path,
            [this, name = QFileInfo(path).fileName()](QWidget* preview, const QString& failure) {
                if (preview != m_current) return;   // another file's viewer has taken its place
                m_viewer = Viewer::Unavailable;
                showViewer(unavailableNotice(QStringLiteral("Could not show %1: %2.").arg(isolatedText(name), failure)));
            },
            this);
    case Viewer::Unavailable: break;
    }
    m_viewer = Viewer::Unavailable;
    return unavailableNotice(unavailable);
}

QWidget* OutputFilePreview::unavailableNotice(const QString& unavailable) {
    auto* notice = new EmptyStateView(QStringLiteral("doc.questionmark"), this);
    notice->setObjectName(QStringLiteral("outputPreviewUnavailable"));
    notice->setTexts(QStringLiteral("Preview unavailable"), unavailable);
    return notice;
}

}  // namespace nubo
