#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

namespace nubo {

class CropOverlay;
class SidebarModel;
class TriggerContext;

// The interactive screen crop: a still picture of the screen in a full-screen
// overlay, a dragged rectangle saved as a PNG in the profile's attachment
// folder, and the studio's "Media Resizer" opened on it. One crop at a time.
class ScreenCrop : public QObject {
    Q_OBJECT
public:
    static inline const QString studioSection = QStringLiteral("Nubo Studio");
    static inline const QString resizerTool = QStringLiteral("Media Resizer");
    static inline const QString selectNotice = QStringLiteral("Select the screen area to crop\u2026");
    static inline const QString loadedNotice =
        QStringLiteral("Crop loaded in Media Resizer. Nubo will stay in the background.");
    static inline const QString canceledNotice =
        QStringLiteral("Crop canceled or the desktop denied screen capture permission.");
    static inline const QString blackNotice = QStringLiteral(
        "The desktop gave a black picture of the screen (screen capture needs an X11 session), so nothing was saved.");
    // Lets windows that were just hidden (the picker, a menu) leave the screen first.
    static constexpr int grabDelayMs = 150;

    // A picture of the screen under the pointer and where that screen lies.
    struct Shot {
        QPixmap picture;
        QRect geometry;
    };
    using Grabber = std::function<Shot()>;

    ScreenCrop(TriggerContext& state, SidebarModel& navigation, QObject* parent = nullptr);
    ~ScreenCrop() override;

    // Tests give a picture of their own.
    void setGrabber(Grabber grabber) { m_grab = std::move(grabber); }

    bool captureInProgress() const { return m_captureInProgress; }
    void captureScreen();
    // A sign-out: the last crop is no longer handed to the studio, a crop
    // under way is cancelled, and a save still running opens nothing.
    void forget();

    // The last saved crop and the studio tool it opens in.
    QString studioCapturePath() const { return m_studioCapturePath; }
    QString studioCaptureTool() const { return m_studioCaptureTool; }
    // The overlay while the user selects; null otherwise.
    CropOverlay* overlay() const;

    // Pure: no pixel other than black (the picture a Wayland desktop hands out).
    static bool isBlack(const QImage& image);
    // "Nubo-crop-<UUID>.png" in `folder`.
    static QString cropPath(const QString& folder);

signals:
    void captureFinished(bool saved);
    void overlayShown();

private:
    void showOverlay(const QString& path);
    void save(const QImage& crop, const QString& path);
    void finish(bool saved, const QString& path, const QString& message);
    void closeOverlay();

    TriggerContext& m_state;
    SidebarModel& m_navigation;
    Grabber m_grab;
    QPointer<CropOverlay> m_overlay;
    bool m_captureInProgress = false;
    bool m_selecting = false;   // the overlay is up and nothing was chosen yet
    quint64 m_account = 0;      // counts the sign-outs, so work of an earlier account lands nowhere
    QString m_studioCapturePath;
    QString m_studioCaptureTool = resizerTool;
};

}  // namespace nubo
