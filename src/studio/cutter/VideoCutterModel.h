#pragma once

#include "core/AttachmentCopy.h"
#include "core/Clip.h"
#include "studio/cutter/VideoCut.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace nubo {

class FileChooser;
class SessionWork;

// The video cutter's state and rules: media from shortcuts, imports or a
// screen capture, the selected source with its range, and the cut to MPEG-4.
class VideoCutterModel : public QObject {
    Q_OBJECT
public:
    static inline const QString shortcutMode = QStringLiteral("Save as shortcut");
    static inline const QString desktopMode = QStringLiteral("Save to Desktop");

    VideoCutterModel(QList<Clip> clips, QString attachmentDirectory, CutterActions actions, FileChooser& files,
                     QObject* parent = nullptr);
    ~VideoCutterModel() override;

    // Where imports are noted (a LeftoverJournal): they live only while the
    // tool is open, so a later start removes those no saved shortcut names.
    void setCopiesJournal(const QString& journal) { m_copiesJournal = journal; }
    // Where a cut runs on after the cutter goes; without it a cut ends with the cutter.
    void setSessionWork(SessionWork* work) { m_work = work; }

    // Fields the page binds to.
    QString command;
    QString outputMode = shortcutMode;
    QString outputShortcut = QStringLiteral("cut");
    QString outputName = QStringLiteral("Cut video");

    const QList<Clip>& clips() const { return m_clips; }
    const QList<Clip>& loadedClips() const { return m_loaded; }
    const QStringList& importedPaths() const { return m_imported; }
    QString sourcePath() const { return m_source; }
    double start() const { return m_start; }
    double end() const { return m_end; }
    double duration() const { return m_duration; }
    void setStart(double seconds);   // the end follows when it would not be after the start
    void setEnd(double seconds);
    QString mediaTypeFilter() const { return m_filter; }
    void setMediaTypeFilter(const QString& filter);
    QString mediaSearch() const { return m_search; }
    void setMediaSearch(const QString& text);
    bool busy() const { return m_busy; }
    // Imported files are still being copied into the attachment folder.
    bool importing() const { return m_import.running(); }
    // The chosen video's length is still being read; there is no range to cut yet.
    bool probing() const { return m_probing; }
    // The chosen video's length could not be read (until a new read says
    // otherwise): retryProbe() reads it again.
    bool probeFailed() const { return m_probeFailed; }
    void retryProbe();
    // How a video's length is read (on the thread pool); tests put a fake in.
    using Probe = std::function<double(const QString& path)>;
    void setProbe(Probe probe) { m_probe = std::move(probe); }
    QString message() const { return m_message; }
    // How many messages were set: the same text set again is news again.
    int messageCount() const { return m_messageCount; }

    QList<Clip> filteredShortcutClips() const;
    QList<Clip> matchedClips() const;
    QStringList candidatePaths() const;
    // Whether the search text names a shortcut's file exactly (ignoring case).
    bool namesShortcutFile(const QString& text) const;

    void loadTypedShortcuts();
    void loadShortcut(const Clip& clip);
    void loadByMediaName();
    void importMedia();
    void loadLocalCapture(const QString& path);
    void selectMedia(const QString& path);
    void cut();

signals:
    void changed();
    // A new source (or the cut output) is selected; the page loads it into its player.
    void sourceChanged();

private:
    void setMessage(const QString& text);
    bool exists(const QString& path) const;
    void finishImport(const AttachmentCopy::Outcome& outcome);
    void probe();
    QStringList usableFiles(const Clip& clip) const;
    void selectPreferringVideo(const QStringList& paths);

    QList<Clip> m_clips;
    QString m_attachmentDirectory;
    QString m_copiesJournal;
    CutterActions m_actions;
    FileChooser& m_files;
    SessionWork* m_work = nullptr;
    AttachmentCopy m_import;
    QStringList m_importing;   // the picked files being copied
    QList<Clip> m_loaded;
    QStringList m_imported;
    QString m_source;
    double m_start = 0;
    double m_end = 10;
    double m_duration = 0;
    QString m_filter = QStringLiteral("Videos");
    QString m_search;
    bool m_busy = false;
    quint64 m_cutGeneration = 0;
    bool m_probing = false;
    bool m_probeFailed = false;
    Probe m_probe = [](const QString& path) { return VideoTrimmer::probeDuration(path); };
    // The newest choice; an older probe that ends later is ignored.
    quint64 m_sourceGeneration = 0;
    QString m_message;
    int m_messageCount = 0;
    // File existence per path; the lists are drawn often and the shortcuts can be many.
    mutable QHash<QString, bool> m_exists;
};

}  // namespace nubo
