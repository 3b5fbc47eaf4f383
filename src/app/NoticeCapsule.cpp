#include "app/NoticeCapsule.h"

#include "ui/AccessibleControls.h"
#include "ui/ElidedLabel.h"
#include "ui/FootRoom.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nubo {

namespace {

struct Look {
    static constexpr int horizontalInset = 16;
    static constexpr int verticalInset = 9;
    static constexpr int narrowest = 120;
    static constexpr int sideGap = 16;   // from the content's edges
};

}  // namespace

NoticeCapsule::NoticeCapsule(QWidget* window, QWidget* content) : QLabel(window), m_content(content) {
    setObjectName(QStringLiteral("notice"));
    markAsNotice(this);
    setAccessibleDescription(QStringLiteral("Notice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(Look::horizontalInset, Look::verticalInset, Look::horizontalInset, Look::verticalInset);
    hide();
    window->installEventFilter(this);
    if (content) content->installEventFilter(this);
}

void NoticeCapsule::showNotice(const QString& text) {
    setText(text);
    // A screen reader reads the notice by its name and hears each new one.
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    place();
    if (!text.isEmpty()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

bool NoticeCapsule::eventFilter(QObject* watched, QEvent* event) {
    // The sidebar sliding or the window resizing moves the content area.
    const auto type = event->type();
    if (!isHidden() && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide))
        place();
    return QLabel::eventFilter(watched, event);
}

void NoticeCapsule::place() {
    QWidget* window = parentWidget();
    if (isHidden() || !window) return;
    QRect area = window->rect();
    if (m_content && m_content->isVisibleTo(window))
        area = QRect(m_content->mapTo(window, QPoint()), m_content->size()) & window->rect();
    // Centred over the content, inside it and clear of the floating buttons in
    // the window's trailing corner, which the content beside the browser panel
    // does not reach.
    const int centre = area.center().x();
    const int room = std::min({centre - area.left() - Look::sideGap, area.right() - centre - Look::sideGap,
                               window->width() - footRoom::floatingButtonsWidth - centre});
    const int widest = std::max(Look::narrowest, 2 * room);
    const QMargins inset = contentsMargins();
    const int chrome = inset.left() + inset.right();
    const qreal wanted = QFontMetricsF(font()).horizontalAdvance(text());
    const int width = std::min(int(std::ceil(wanted)) + chrome + 1, widest);
    const QRect lines = fontMetrics().boundingRect(QRect(0, 0, width - chrome, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap,
                                                   wrappedText(width - chrome));
    const int height = lines.height() + inset.top() + inset.bottom();
    setGeometry(centre - width / 2, window->height() - bottomGap - height, width, height);
    raise();
}

// A notice is read whole at any width: as many lines as it takes, a word wider
// than the capsule (a path) broken where it must be.
QString NoticeCapsule::wrappedText(int width) const {
    return ElidedLabel::elidedText(text(), font(), width, std::numeric_limits<int>::max(), true);
}

void NoticeCapsule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    const qreal radius = std::min(height() / 2.0, Look::verticalInset + fontMetrics().height() / 2.0);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(capsule, theme.color(Theme::Role::NoticeBackground));
    painter.setPen(theme.color(Theme::Role::NoticeText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, wrappedText(contentsRect().width()));
}

}  // namespace nubo
