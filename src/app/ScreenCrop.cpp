/*
 * Takes a still picture of the screen, lets the user drag a rectangle over it and saves that part
 * as a PNG for the studio. captureScreen waits a moment, showOverlay grabs the picture and listens
 * to the overlay, save writes on a worker thread, and finish ends the attempt and reports it.
 * m_captureInProgress covers that whole path, m_selecting only the time the overlay waits for a
 * choice. m_account ties delayed work to the account that started it.
 */
#include "app/ScreenCrop.h"

#include "app/CropOverlay.h"
#include "app/SidebarModel.h"
#include "core/AtomicFile.h"
#include "core/WhenFinished.h"
#include "media/PngFile.h"
#include "trigger/TriggerContext.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {

// The pointer may lie on no known screen, so the primary one is the fallback. With no screen at
// all the shot is empty, which showOverlay reports like a black picture.
ScreenCrop::Shot grabScreenUnderPointer() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->grabWindow(0), screen->geometry()};
}

struct Saved {
    bool ok = false;
    QString message;
};

}  // namespace

ScreenCrop::ScreenCrop(TriggerContext& state, SidebarModel& navigation, QObject* parent)
    : QObject(parent), m_state(state), m_navigation(navigation), m_grab(grabScreenUnderPointer) {}

ScreenCrop::~ScreenCrop() { closeOverlay(); }

// Disconnecting first keeps the destroyed handler from running finish, which would post a cancel
// notice during a sign-out or destruction. The delete also empties the QPointer.
void ScreenCrop::closeOverlay() {
    if (!m_overlay) return;
    m_overlay->disconnect(this);
    delete m_overlay;
}

void ScreenCrop::forget() {
    // A pending grab timer and a running save hold the old count: work started at 4 now finds 5
    // and leaves the state alone.
    ++m_account;
    closeOverlay();
    m_captureInProgress = false;
    m_selecting = false;
    m_studioCapturePath.clear();
    m_studioCaptureTool = resizerTool;
}

CropOverlay* ScreenCrop::overlay() const { return m_overlay.data(); }

// Alpha is masked out, so only the colour bits decide: 0xff000000 is black, 0xff000001 is not. The
// scan ends at the first other colour, and an image without pixels counts as black.
bool ScreenCrop::isBlack(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] & 0x00ffffff) != 0) return false;
    }
    return true;
}

QString ScreenCrop::cropPath(const QString& folder) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QDir(folder).filePath(QStringLiteral("Nubo-crop-") + uuid + QStringLiteral(".png"));
}

void ScreenCrop::captureScreen() {
    const QString folder = m_state.attachmentFolder();
    // No profile folder yet (still loading): there is nowhere to save to.
    if (m_captureInProgress || folder.isEmpty()) return;
    m_captureInProgress = true;
    m_state.setNotice(selectNotice);
    const QString path = cropPath(folder);
    QTimer::singleShot(grabDelayMs, this, [this, path, account = m_account] {
        if (account == m_account) showOverlay(path);
    });
}

void ScreenCrop::showOverlay(const QString& path) {
    const Shot shot = m_grab();
    // X11 hands out the real screen; a desktop that refuses hands out black.
    if (shot.picture.isNull() || isBlack(shot.picture.toImage())) return finish(false, {}, blackNotice);
    m_overlay = new CropOverlay(shot.picture, shot.geometry);
    m_selecting = true;
    connect(m_overlay, &CropOverlay::canceled, this, [this] {
        m_selecting = false;
        finish(false, {}, canceledNotice);
    });
    // Closed some other way while selecting: the next crop may start.
    connect(m_overlay, &QObject::destroyed, this, [this] {
        // After a choice or a cancel m_selecting is already false, so the overlay's own
        // destruction does not finish the attempt a second time.
        if (!m_selecting) return;
        m_selecting = false;
        finish(false, {}, canceledNotice);
    });
    connect(m_overlay, &CropOverlay::chosen, this, [this, path, picture = shot.picture](const QRect& pixels) {
        m_selecting = false;
        // Turned into a QImage here because a QPixmap belongs to the GUI thread, while the PNG is
        // written on a worker.
        save(picture.copy(pixels).toImage(), path);
    });
    m_overlay->start();
    emit overlayShown();
}

void ScreenCrop::save(const QImage& crop, const QString& path) {
    // The folder and the PNG are written off the main thread.
    whenFinished(QtConcurrent::run([crop, path] {
                     const QString folder = QFileInfo(path).absolutePath();
                     QString reason;
                     if (!AtomicFile::makeFolder(folder, &reason))
                         return Saved{false, QStringLiteral("Could not save the crop: ") + reason + u'.'};
                     if (!writePng(path, crop, &reason))
                         return Saved{false, QStringLiteral("Could not save the crop: ") + reason};
                     return Saved{true, {}};
                 }),
                 this, [this, path, account = m_account](const Saved& saved) {
                     // Saved in the profile of an account that has left: the next one is not shown it.
                     if (account == m_account) finish(saved.ok, path, saved.message);
                 });
}

void ScreenCrop::finish(bool saved, const QString& path, const QString& message) {
    // Cleared before the signal goes out, so a listener to captureFinished can start the next crop
    // at once.
    m_captureInProgress = false;
    m_overlay.clear();   // it closes itself
    if (!saved) {
        m_state.setNotice(message);
        emit captureFinished(false);
        return;
    }
    m_studioCapturePath = path;
    m_studioCaptureTool = resizerTool;
    // The studio takes the crop from here when its page is built.
    m_navigation.setSection(studioSection);
    m_state.setNotice(loadedNotice);
    emit captureFinished(true);
}

}  // namespace nubo
