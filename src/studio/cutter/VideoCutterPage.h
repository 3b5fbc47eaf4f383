#pragma once

#include "studio/cutter/VideoCutterModel.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace nubo {

class BackgroundMediaPlayer;
class ElidedLabel;
class PlaybackControls;
class RowThumbnailCache;
class TrimTimeline;
class VideoFrameView;

// The video cutter page: the stage with its player, the trim range and output
// settings, and the media library at the trailing edge.
class VideoCutterPage : public QWidget {
    Q_OBJECT
public:
    VideoCutterPage(QList<Clip> clips, QString attachmentDirectory, CutterActions actions, FileChooser& files,
                    QString initialPath = {}, QWidget* parent = nullptr);
    ~VideoCutterPage() override;

    VideoCutterModel& model() { return m_model; }
    BackgroundMediaPlayer* player() const { return m_player; }
    PlaybackControls* playbackControls() const { return m_controls; }
    // A fresh screen capture handed in while the page is shown; no path does nothing.
    void setInitialPath(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildMain();
    QWidget* buildLibrary();
    void refresh();
    void rebuildLibrary();
    // Reads the still source for the stage's size, off the window's thread.
    void readStill();
    // The stage for the source: the video, the still (while it is read too), or the empty state.
    void showStage();
    QIcon thumbnailIcon(const QString& path);
    void loadPlayer();

    VideoCutterModel m_model;
    QString m_initialPath;
    bool m_shown = false;
    bool m_refreshing = false;

    BackgroundMediaPlayer* m_player = nullptr;
    QToolButton* m_fromShortcut = nullptr;
    QButtonGroup* m_filters = nullptr;
    QList<QLineEdit*> m_commands;
    QStackedWidget* m_stage = nullptr;
    VideoFrameView* m_video = nullptr;
    PlaybackControls* m_controls = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_startTime = nullptr;
    QLabel* m_durationTime = nullptr;
    ElidedLabel* m_fileName = nullptr;
    QWidget* m_trimPanel = nullptr;
    QLabel* m_range = nullptr;
    QSlider* m_in = nullptr;
    QSlider* m_out = nullptr;
    QLabel* m_inTime = nullptr;
    QLabel* m_outTime = nullptr;
    TrimTimeline* m_timeline = nullptr;
    QLineEdit* m_outputShortcut = nullptr;
    QLineEdit* m_outputName = nullptr;
    QComboBox* m_mode = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_reading = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_libraryStack = nullptr;
    QListWidget* m_media = nullptr;
    QLabel* m_status = nullptr;
    RowThumbnailCache* m_thumbnails = nullptr;
    // What the library and the still stage show now.
    QStringList m_listedPaths;
    QString m_listedSource;
    QString m_stillSource;
    QSize m_stillBox;
    QPointer<QObject> m_stillRead;   // the still's read under way
};

}  // namespace nubo
