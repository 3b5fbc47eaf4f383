#include "ui/StatusReveal.h"

#include "ui/FootRoom.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QTimer>

#include <algorithm>

namespace nubo {

namespace {

constexpr int margin = 16;
constexpr const char* postingProperty = "nuboStatusPosting";

// Scrolls `bar` the least that shows [start, end) between `margin` and
// `clearEnd - margin` of a view; the start wins when both do not fit.
void scrollToShow(QScrollBar* bar, int start, int end, int clearEnd) {
    const int value = bar->value();
    if (start - value < margin)
        bar->setValue(start - margin);
    else if (end - value > clearEnd - margin)
        bar->setValue(std::min(end - clearEnd + margin, start - margin));
}

void reveal(QWidget* widget, QScrollArea* area) {
    QWidget* viewport = area->viewport();
    const QRect placed(widget->mapTo(area->widget(), QPoint()), widget->size());
    // The floating controls may cover the viewport's foot: the widget ends above them.
    const int clearBottom = viewport->height() - footRoom::coveredFoot(viewport);
    scrollToShow(area->verticalScrollBar(), placed.top(), placed.bottom() + 1, clearBottom);
    scrollToShow(area->horizontalScrollBar(), placed.left(), placed.right() + 1, viewport->width());
}

}  // namespace

void bringIntoView(QWidget* widget) {
    // Innermost first, so an outer area scrolls to where the inner one put it.
    for (QWidget* around = widget->parentWidget(); around; around = around->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(around); area && area->widget() && area->widget()->isAncestorOf(widget))
            reveal(widget, area);
}

void showStatus(QLabel* label, const QString& text, int posting) {
    label->setVisible(!text.isEmpty());
    const bool again = label->property(postingProperty).toInt() != posting;
    label->setProperty(postingProperty, posting);
    if (label->text() == text && !again) return;
    label->setText(text);
    if (text.isEmpty()) return;
    // Later: the page may show the label only after setting its text, and the
    // scroll areas learn the new height from layout requests still queued.
    QTimer::singleShot(0, label, [label] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!label->isVisible()) return;
        bringIntoView(label);
    });
}

}  // namespace nubo
