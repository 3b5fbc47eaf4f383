#pragma once

#include <QString>
#include <QWidget>

class QStackedLayout;

namespace nubo {

// The in-app viewer of a generated output file, chosen by the lower-cased
// extension of its path: a PDF view, a sandboxed web view, a video player, a
// fitted image (read off the window's thread; a picture that cannot be shown
// turns into the notice, with the reason), or the "Preview unavailable" notice.
class OutputFilePreview : public QWidget {
    Q_OBJECT
public:
    enum class Viewer { Pdf, Html, Video, Image, Unavailable };

    explicit OutputFilePreview(const QString& path, QWidget* parent = nullptr);

    // Which viewer a path gets; only "pdf", "html" and "mp4" are taken by
    // name, anything else must have a picture's headers.
    static Viewer viewerFor(const QString& path);

    QString path() const { return m_path; }
    Viewer viewer() const { return m_viewer; }
    QWidget* viewerWidget() const { return m_current; }
    // Brings the preview up to date with another file. The PDF view reloads
    // only for a different path; the web page and a playing video stay.
    void setPath(const QString& path);

private:
    QWidget* makeViewer(Viewer viewer, const QString& path);
    QWidget* unavailableNotice(const QString& description);
    void showViewer(QWidget* next);

    QString m_path;
    Viewer m_viewer = Viewer::Unavailable;
    QWidget* m_current = nullptr;
    QStackedLayout* m_stack;
};

}  // namespace nubo
