#include "ui/SidewaysScrollArea.h"

#include <QEvent>

#include <algorithm>

namespace nubo {

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The page is sized here: a resizable one would be held to its minimum height too.
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
}

// The page's width decides whether the bar shows, and the bar the viewport's
// height, which is all the page's height follows: fitting again on either
// change settles at once.
void SidewaysScrollArea::fitPage() {
    QWidget* page = widget();
    if (!page) return;
    const int least = page->minimumWidth() > 0 ? page->minimumWidth() : page->minimumSizeHint().width();
    const QSize wanted(std::max(viewport()->width(), least), viewport()->height());
    if (page->size() != wanted) page->resize(wanted);
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::LayoutRequest) fitPage();
    return handled;
}

bool SidewaysScrollArea::viewportEvent(QEvent* event) {
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) fitPage();
    return handled;
}

}  // namespace nubo
