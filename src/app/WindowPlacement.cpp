#include "app/WindowPlacement.h"

#include "core/Defaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace nubo {

namespace {

constexpr int largestFrameSide = 200;

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, Defaults& defaults)
    : QObject(&window), m_window(window), m_defaults(defaults) {
    window.installEventFilter(this);
}

QSize WindowPlacement::openingSize(std::optional<QSize> stored, QSize available, QSize minimum) {
    QSize size = stored && stored->isValid() ? *stored : comfortableSize;
    if (!stored && available.isValid()) {
        // Some room around a first window, so it reads as a window on a small screen.
        available = QSize(available.width() * 9 / 10, available.height() * 9 / 10);
    }
    if (available.isValid()) size = size.boundedTo(available);
    return size.expandedTo(minimum);
}

std::optional<QPoint> WindowPlacement::openingPosition(std::optional<QPoint> stored, QSize size, QMargins frame,
                                                       const QList<QRect>& available) {
    if (!stored) return std::nullopt;
    const QRect framed = QRect(*stored, size).marginsAdded(frame);
    // A place that shows whole stays exactly: the user's place must not drift.
    if (std::any_of(available.cbegin(), available.cend(), [&](const QRect& screen) { return screen.contains(framed); }))
        return stored;
    // A screen unplugged since, or a smaller one, would leave the window out of reach.
    const auto shown = [&](const QRect& screen) {
        const QRect both = screen.intersected(framed);
        return qint64(both.width()) * both.height();
    };
    const auto most = std::max_element(available.cbegin(), available.cend(),
                                       [&](const QRect& a, const QRect& b) { return shown(a) < shown(b); });
    if (most == available.cend() || shown(*most) == 0) return std::nullopt;
    // Pushed inside the screen; a window larger than it keeps its title bar's
    // start on screen.
    const auto within = [](int start, int length, int low, int room) {
        return std::max(low, std::min(start, low + room - length));
    };
    return QPoint(within(framed.x(), framed.width(), most->x(), most->width()) + frame.left(),
                  within(framed.y(), framed.height(), most->y(), most->height()) + frame.top());
}

void WindowPlacement::restore() {
    const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) screens << each->availableGeometry();
    restore(screen ? screen->availableGeometry().size() : QSize(), screens);
}

void WindowPlacement::restore(QSize available, const QList<QRect>& screens) {
    // Whatever the file holds, what is read fits an int.
    const auto stored = [this](const QString& key, qint64 low) -> std::optional<int> {
        const auto value = m_defaults.intValue(key);
        if (!value) return std::nullopt;
        return int(std::clamp<qint64>(*value, low, 1 << 15));
    };
    const auto width = stored(widthKey, 0);
    const auto height = stored(heightKey, 0);
    std::optional<QSize> storedSize;
    if (width && height) storedSize = QSize(*width, *height);
    const QMargins margins = frame();
    // The frame needs room on the screen too.
    if (available.isValid()) available = available.shrunkBy(margins).expandedTo(QSize(1, 1));
    m_window.resize(openingSize(storedSize, available, m_window.minimumSize()));
    const auto x = stored(xKey, -(1 << 15));
    const auto y = stored(yKey, -(1 << 15));
    if (const auto position =
            openingPosition(x && y ? std::optional(QPoint(*x, *y)) : std::nullopt, m_window.size(), margins, screens))
        pin(QRect(*position, m_window.size()));
    m_restored = true;
}

void WindowPlacement::returnToWhereClosed() {
    if (!m_window.isVisible() && m_closedAt) pin(QRect(*m_closedAt, m_window.size()));
}

// Says where the window's own area goes before the window manager maps it, so
// that it does not place the window as a new one. Positions are the window's
// own area, never the frame's: Qt learns the frame's size only from a window
// manager that has framed the window, and a window that is not on screen has
// no frame.
void WindowPlacement::pin(const QRect& geometry) {
    // A maximized or full-screen window is the window manager's to place.
    if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    QWindow* handle = m_window.windowHandle();
    if (handle) {
        // Qt passes over a geometry it already holds, and would keep the
        // frame's position that opened the window: a step aside makes it tell
        // the X window this place as the window's own area, as the user's choice.
        if (handle->geometry() == geometry) handle->setGeometry(geometry.translated(0, 1));
        handle->setGeometry(geometry);
    }
    // The widget hands its own geometry to the window again as it shows.
    m_window.setGeometry(geometry);
}

// Only a normal window's size and place are the user's choice; a maximised
// one opens again as it was before.
bool WindowPlacement::placedByUser() const {
    return m_restored && m_window.isVisible() &&
           !(m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The frame remembered from the window's moves last time, while what is stored reads as one.
std::optional<QMargins> WindowPlacement::storedFrame() const {
    const auto stored = m_defaults.dictionary(frameKey);
    if (!stored) return std::nullopt;
    int sides[4] = {};
    const char* const names[] = {"left", "top", "right", "bottom"};
    for (int side = 0; side < 4; ++side) {
        bool ok = false;
        sides[side] = stored->value(QLatin1String(names[side])).toInt(&ok);
        // What the file holds is anyone's: no window manager draws such a frame.
        if (!ok || sides[side] < 0 || sides[side] > largestFrameSide) return std::nullopt;
    }
    return QMargins(sides[0], sides[1], sides[2], sides[3]);
}

// The window manager's frame as it reports it once it has framed the window;
// before that (every start) the one it drew last time, else a title bar's
// worth: an estimate larger than the frame would move a place that shows whole.
QMargins WindowPlacement::frame() const {
    const QWindow* handle = m_window.windowHandle();
    if (const QMargins reported = handle ? handle->frameMargins() : QMargins(); !reported.isNull()) return reported;
    return storedFrame().value_or(estimatedFrame);
}

void WindowPlacement::rememberFrame() {
    const QWindow* handle = m_window.windowHandle();
    const QMargins reported = handle ? handle->frameMargins() : QMargins();
    if (reported.isNull() || storedFrame() == reported) return;
    m_defaults.setDictionary(frameKey, {{QStringLiteral("left"), reported.left()},
                                        {QStringLiteral("top"), reported.top()},
                                        {QStringLiteral("right"), reported.right()},
                                        {QStringLiteral("bottom"), reported.bottom()}});
}

void WindowPlacement::store(const QString& key, int value) {
    if (m_defaults.intValue(key) != value) m_defaults.setInt(key, value);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) return false;
    switch (event->type()) {
    case QEvent::Resize:
        if (placedByUser()) {
            store(widthKey, m_window.width());
            store(heightKey, m_window.height());
        }
        break;
    case QEvent::Move:
        // The window's own area, not its frame: Qt learns the frame's size a
        // moment after the window manager frames a window shown again, and a
        // move heard before that would store the window's place as the
        // frame's, which the next start would open a title bar lower.
        if (placedByUser()) {
            store(xKey, m_window.geometry().x());
            store(yKey, m_window.geometry().y());
            rememberFrame();
        }
        break;
    case QEvent::Hide:
        if (!m_window.isMinimized()) m_closedAt = m_window.geometry().topLeft();
        break;
    case QEvent::WinIdChange:
        // The first web page changes how the window is drawn (through OpenGL),
        // and Qt 6.4 makes a window that is already on screen anew for it: a new
        // X window, which the window manager places as a new one, in a spot of
        // its own. The new window, not yet mapped, is told where the old one
        // stood. (Making the window ready for OpenGL from the start would spare
        // that, but costs every start a second OpenGL context and a slower
        // first frame.)
        if (!m_window.internalWinId() && m_window.isVisible())
            m_remaking = m_window.geometry();
        else if (m_window.internalWinId() && m_remaking)
            pin(*std::exchange(m_remaking, std::nullopt));
        break;
    default:
        break;
    }
    return false;
}

}  // namespace nubo
