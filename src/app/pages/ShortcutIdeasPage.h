#pragma once

#include "core/Clip.h"

#include <QWidget>

namespace nubo {

// The "Shortcut ideas" page under its header: a title, a line of advice and
// one card per starter shortcut, each with an "Add" button. The page only
// shows the ideas; adding one goes out as a signal.
class ShortcutIdeasPage : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutIdeasPage(QList<Clip> ideas, QWidget* parent = nullptr);

signals:
    void addRequested(const nubo::Clip& idea);

private:
    QWidget* card(const Clip& idea);
};

}  // namespace nubo
