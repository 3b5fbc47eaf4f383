#include "ui/StatusReveal.h"

#include "ui/FootRoom.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace nubo {

namespace {

constexpr int margin = 16;
constexpr const char* postingProperty = "nuboStatusPosting";

// The value of `bar` that shows [start, end) between `margin` and
// `clearEnd - margin` of a view, moving the least; the start wins when both do
// not fit.
int valueShowing(const QScrollBar* bar, int start, int end, int clearEnd) {
    const int value = bar->value();
    if (start - value < margin) return start - margin;
    if (end - value > clearEnd - margin) return std::min(end - clearEnd + margin, start - margin);
    return value;
}

// Scrolls `bar` to show [start, end) as above, while [keptStart, keptEnd),
// when given and whole in view now, stays whole in view: the status comes as
// near as it can without taking the keyboard's place out of sight.
void scrollToShow(QScrollBar* bar, int start, int end, int clearEnd, std::optional<std::pair<int, int>> kept) {
    int value = valueShowing(bar, start, end, clearEnd);
    if (kept) {
        const auto [keptStart, keptEnd] = *kept;
        const int lowest = keptEnd - clearEnd;   // the kept part's end at the view's clear end
        const int highest = keptStart;           // its start at the view's top
        const bool inViewNow = bar->value() <= highest && bar->value() >= lowest;
        if (inViewNow) value = std::clamp(value, lowest, highest);
    }
    bar->setValue(value);
}

void reveal(QWidget* widget, QScrollArea* area, const QWidget* keep = nullptr) {
    QWidget* viewport = area->viewport();
    const QRect placed(widget->mapTo(area->widget(), QPoint()), widget->size());
    std::optional<std::pair<int, int>> keptRows, keptColumns;
    if (keep && area->widget()->isAncestorOf(keep)) {
        const QRect kept(keep->mapTo(area->widget(), QPoint()), keep->size());
        keptRows = std::pair{kept.top(), kept.bottom() + 1};
        keptColumns = std::pair{kept.left(), kept.right() + 1};
    }
    // The floating controls may cover the viewport's foot: the widget ends above them.
    const int clearBottom = viewport->height() - footRoom::coveredFoot(viewport);
    scrollToShow(area->verticalScrollBar(), placed.top(), placed.bottom() + 1, clearBottom, keptRows);
    scrollToShow(area->horizontalScrollBar(), placed.left(), placed.right() + 1, viewport->width(), keptColumns);
}

// The control the keyboard is on, when the user moves about by keys in
// `label`'s window: a status shown there keeps it in sight. Also while a
// dialog over the window has the keys: they come back to it once it closes.
const QWidget* keyboardControl(const QLabel* label) {
    const QWidget* window = label->window();
    if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) return nullptr;
    return window->focusWidget();
}

void revealInEveryArea(QWidget* widget, const QWidget* keep) {
    // Innermost first, so an outer area scrolls to where the inner one put it.
    for (QWidget* around = widget->parentWidget(); around; around = around->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(around); area && area->widget() && area->widget()->isAncestorOf(widget))
            reveal(widget, area, keep);
}

}  // namespace

void bringIntoView(QWidget* widget) { revealInEveryArea(widget, nullptr); }

void showStatus(QLabel* label, const QString& text, int posting, QWidget* asked) {
    label->setVisible(!text.isEmpty());
    const bool again = label->property(postingProperty).toInt() != posting;
    label->setProperty(postingProperty, posting);
    if (label->text() == text && !again) return;
    label->setText(text);
    if (text.isEmpty()) return;
    // Later: the page may show the label only after setting its text, and the
    // scroll areas learn the new height from layout requests still queued.
    QTimer::singleShot(0, label, [label, asked = QPointer<QWidget>(asked)] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!label->isVisible()) return;
        revealInEveryArea(label, asked ? asked.data() : keyboardControl(label));
    });
}

}  // namespace nubo
