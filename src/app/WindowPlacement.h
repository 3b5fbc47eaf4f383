#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace nubo {

class Defaults;

// Keeps the main window where its user put it: stores a normal window's size
// and the place of its own area (inside the frame) as they change and opens
// it there again, brings a closed window back where it stood, and keeps the
// window in place when Qt makes its X window anew on screen.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // The first window's size where the screen has room for it.
    static constexpr QSize comfortableSize{1280, 860};
    static inline const QString widthKey = QStringLiteral("mainWindowWidth");
    static inline const QString heightKey = QStringLiteral("mainWindowHeight");
    static inline const QString xKey = QStringLiteral("mainWindowX");
    static inline const QString yKey = QStringLiteral("mainWindowY");
    // The frame the window manager last put around the window ({left, top,
    // right, bottom}), for the next start, before it frames the window.
    static inline const QString frameKey = QStringLiteral("mainWindowFrame");
    // The window manager's frame around a window it has not framed yet: a
    // title bar, which must show for the window to be moved at all.
    static constexpr QMargins estimatedFrame{0, 32, 0, 0};

    WindowPlacement(QWidget& window, Defaults& defaults);

    // The size the window opens at: the one the user left it at, else a
    // comfortable one; never larger than `available`, never below `minimum`.
    static QSize openingSize(std::optional<QSize> stored, QSize available, QSize minimum);
    // Where the window's own area of `size` opens, inside a frame of `frame`:
    // where the user left it while the framed window shows whole on one of
    // the screens' available areas; else moved the least that shows it whole,
    // title bar first, on the screen that holds most of it; nowhere in
    // particular (centred as any new window) when no screen holds any of it.
    static std::optional<QPoint> openingPosition(std::optional<QPoint> stored, QSize size, QMargins frame,
                                                 const QList<QRect>& available);
    // Takes the opening size and position for the screens the window can show
    // on (or for a screen with `available` room among `screens`).
    void restore();
    void restore(QSize available, const QList<QRect>& screens);
    // A closed window about to open again goes back where it stood: the window
    // manager would place it anew, often in a corner.
    void returnToWhereClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool placedByUser() const;
    std::optional<QMargins> storedFrame() const;
    QMargins frame() const;
    void rememberFrame();
    void store(const QString& key, int value);
    void pin(const QRect& geometry);

    QWidget& m_window;
    Defaults& m_defaults;
    bool m_restored = false;   // sizes and positions before that are ours, not the user's
    // Where the window's own area (inside the window manager's frame) stood
    // when it was closed, and when Qt took it down to make it anew on screen.
    std::optional<QPoint> m_closedAt;
    std::optional<QRect> m_remaking;
};

}  // namespace nubo
