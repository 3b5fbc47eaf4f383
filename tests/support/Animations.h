#pragma once

#include <QAbstractAnimation>
#include <QWidget>

#include <algorithm>

namespace nubo::test {

// Whether an animation of the window (a column sliding in or out) still runs:
// its steps come with the clock, so a busy machine takes more of them.
inline bool animating(const QWidget* window) {
    const QList<QAbstractAnimation*> animations = window->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation* animation) {
        return animation->state() == QAbstractAnimation::Running && animation->loopCount() > 0;
    });
}

}  // namespace nubo::test
