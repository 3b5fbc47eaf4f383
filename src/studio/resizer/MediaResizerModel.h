#pragma once

#include "core/AttachmentCopy.h"
#include "core/Clip.h"
#include "core/Result.h"
#include "studio/resizer/ResizerActions.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class FileChooser;
class SessionWork;

// The media resizer's state and rules: loading images from shortcuts, files
// or a screen capture, the size fields, and the crop-and-scale batch.
class MediaResizerModel : public QObject {
    Q_OBJECT
public:
    static inline const QString createMode = QStringLiteral("Create new shortcuts");
    static inline const QString replaceMode = QStringLiteral("Replace source media");
    static inline const QString desktopMode = QStringLiteral("Save to Desktop");

    MediaResizerModel(QList<Clip> clips, QString attachmentDirectory, ResizerActions actions, FileChooser& files,
                      QObject* parent = nullptr);
    // A batch under way runs on as the session's work when there is one
    // (see setSessionWork); otherwise it stops before its next image and what
    // it wrote and did not hand on goes. An import under way stops.
    ~MediaResizerModel() override;

    // Where a batch outlives the page and tells its outcome once the page has
    // gone; none keeps the batch the model's.
    void setSessionWork(SessionWork* work) { m_work = work; }

    // Where imports and resized images are noted (a LeftoverJournal): they
    // live only while the tool is open, so a later start removes those no
    // saved shortcut names.
    void setCopiesJournal(const QString& journal) { m_copiesJournal = journal; }

    // Fields the page binds to.
    QString command;
    QString outputMode = createMode;
    QString outputShortcut = QStringLiteral("resized");
    QString outputName = QStringLiteral("Resized image");

    const QList<Clip>& clips() const { return m_clips; }
    const QList<Clip>& loadedClips() const { return m_loaded; }
    QString selectedPath() const { return m_selectedPath; }
    void setSelectedPath(const QString& path);
    std::optional<QSize> selectedImageSize() const;

    QString ratio() const { return m_ratio; }
    void setRatio(const QString& ratio);   // runs updateDimensions() on a change
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    QString width() const { return m_width; }
    QString height() const { return m_height; }
    // A typed change: the lock-follow rule may set the other side (it does not run again for that write).
    void setWidth(const QString& text);
    void setHeight(const QString& text);
    void setSize(int width, int height, const QString& ratio);
    void updateDimensions();

    QStringList outputPaths() const { return m_outputPaths; }
    bool outputPreview() const { return m_outputPreview; }
    void setOutputPreview(bool shown);
    bool busy() const { return m_busy; }
    // Imported images are still being copied into the attachment folder.
    bool importing() const { return m_import.running(); }
    QString message() const { return m_message; }
    // How many messages were set: the same text set again is news again.
    int messageCount() const { return m_messageCount; }

    QList<Clip> candidateShortcuts() const;
    QList<Clip> matchedClips() const;
    QStringList allPaths() const;

    void loadTypedShortcuts();
    void loadShortcut(const Clip& clip);
    void importImages();
    void loadLocalCapture(const QString& path);
    // Runs in the background; `busy` until the results are delivered (and,
    // in desktop mode, on the Desktop, where the preview then shows them).
    void resizeSelected();
    void reset();

signals:
    void changed();

private:
    void setMessage(const QString& text);
    QStringList availableImages(const Clip& clip) const;
    void finishImport(const AttachmentCopy::Outcome& outcome);

    QList<Clip> m_clips;
    QString m_attachmentDirectory;
    QString m_copiesJournal;
    ResizerActions m_actions;
    FileChooser& m_files;
    QList<Clip> m_loaded;
    QString m_selectedPath;
    QString m_ratio = QStringLiteral("Original");
    bool m_locked = true;
    QString m_width = QStringLiteral("1024");
    QString m_height = QStringLiteral("1024");
    QStringList m_outputPaths;
    bool m_outputPreview = false;
    bool m_busy = false;
    QString m_message;
    int m_messageCount = 0;
    SessionWork* m_work = nullptr;
    AttachmentCopy m_import;
    qsizetype m_importing = 0;   // how many images the running import copies
    QString m_importRefused;     // what it left out, and why
};

}  // namespace nubo
