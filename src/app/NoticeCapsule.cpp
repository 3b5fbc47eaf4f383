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

namespace nubo {

namespace {

struct Look {
    static constexpr int horizontalInset = 16;
    static constexpr int verticalInset = 9;
    static constexpr int narrowest = 120;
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
    // Clear of the floating buttons in the trailing corner on either side, so
    // the capsule stays centred and never covers them.
    const int widest = std::max(Look::narrowest, area.width() - 2 * footRoom::floatingButtonsWidth);
    const QMargins inset = contentsMargins();
    const int chrome = inset.left() + inset.right();
    const qreal wanted = QFontMetricsF(font()).horizontalAdvance(text());
    const int width = std::min(int(std::ceil(wanted)) + chrome + 1, widest);
    const QRect lines = fontMetrics().boundingRect(QRect(0, 0, width - chrome, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap,
                                                   ElidedLabel::elidedText(text(), font(), width - chrome, maxLines));
    const int height = lines.height() + inset.top() + inset.bottom();
    setGeometry(area.center().x() - width / 2, window->height() - bottomGap - height, width, height);
    setToolTip(shownText() == text() ? QString() : text());
    raise();
}

QString NoticeCapsule::shownText() const {
    return ElidedLabel::elidedText(text(), font(), contentsRect().width(), maxLines);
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
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, shownText());
}

}  // namespace nubo
