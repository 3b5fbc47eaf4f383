#include "ui/SidewaysScrollArea.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

namespace nubo {

namespace {

struct Look {
    static constexpr int barHeight = 12;
    static constexpr int thumbInset = 2;
    static constexpr int thumbRadius = 4;
    static constexpr int thumbLeast = 32;
    static constexpr double thumbOpacity = 0.55;
};

}  // namespace

void showSidewaysThumb(QScrollBar* bar) {
    const Theme theme = Theme::of(bar);
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { background: %1; height: %3px; margin: 0; border: none; }"
                       "QScrollBar::handle:horizontal { background: %2; border-radius: %4px; min-width: %5px; margin: %6px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }")
            .arg(theme.css(Theme::Role::Separator), theme.css(Theme::Role::SecondaryText, Look::thumbOpacity))
            .arg(Look::barHeight)
            .arg(Look::thumbRadius)
            .arg(Look::thumbLeast)
            .arg(Look::thumbInset));
}

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The page is sized here: a resizable one would be held to its minimum height too.
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    QScrollBar* bar = horizontalScrollBar();
    showSidewaysThumb(bar);
    // The page builds parts of itself after it shows, the bar keeps its value
    // across a range that comes, goes and grows, and the old page, going away,
    // hands the keyboard to a control of this one, which is then brought into
    // view: the page is held at its left edge until the user moves it, by the
    // bar (drag, click, wheel, keys) or by moving the keyboard into it.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_movedByUser = true; });
    const auto hold = [this, bar] {
        if (!m_movedByUser && bar->value() != 0) bar->setValue(0);
    };
    connect(bar, &QAbstractSlider::rangeChanged, this, hold);
    connect(bar, &QAbstractSlider::valueChanged, this, hold);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now) && now->window()->testAttribute(Qt::WA_KeyboardFocusChange)) m_movedByUser = true;
    });
}

void SidewaysScrollArea::scrollTo(int x) {
    m_movedByUser = m_movedByUser || x != 0;
    horizontalScrollBar()->setValue(x);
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

void SidewaysScrollArea::showEvent(QShowEvent* event) {
    // Shown anew (not a window coming back from the taskbar): from the left edge.
    if (!event->spontaneous()) {
        m_movedByUser = false;
        horizontalScrollBar()->setValue(0);
    }
    QScrollArea::showEvent(event);
}

bool SidewaysScrollArea::focusNextPrevChild(bool next) {
    // Tab brings the next control into view, sideways too: the user's move.
    if (isAncestorOf(QApplication::focusWidget())) m_movedByUser = true;
    return QScrollArea::focusNextPrevChild(next);
}

}  // namespace nubo
