#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWheelEvent;
class QWidget;

namespace nubo {

// Watches where a scrolling view sits in its window (its own and every
// ancestor's moves and resizes, a new parent) and places its foot room again
// once, at the next turn of the event loop: a window resize moves many
// ancestors at once, and placing inside their events would run the view's
// layout again from within its own resize. It also hands the view a wheel
// that lands in the margin below it, down to the window's foot.
class FootRoomWatch : public QObject {
    Q_OBJECT
public:
    FootRoomWatch(QWidget* view, std::function<void()> place);

    // Places the room at once (the view is about to be shown).
    void placeNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool passWheelOn(QWidget* at, QWheelEvent* wheel);
    void schedule();
    void watchAncestors();

    QWidget* m_view = nullptr;
    std::function<void()> m_place;
    QList<QPointer<QWidget>> m_ancestors;
    bool m_pending = false;
};

}  // namespace nubo
