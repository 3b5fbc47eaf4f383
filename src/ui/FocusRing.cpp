#include "ui/FocusRing.h"

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace nubo {

namespace {

const QString ringName = QStringLiteral("focusRing");

// A child over the whole of its owner that only draws: the pointer passes
// through it.
class FocusRing final : public QWidget {
public:
    FocusRing(QWidget* owner, qreal radius) : QWidget(owner), m_owner(owner), m_radius(radius) {
        setObjectName(ringName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        owner->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
            if (from == m_owner || to == m_owner) follow();
        });
        follow();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A scroll area places its viewport and bars after this child was made,
        // which would lift them over it: the ring goes back on top with each.
        if (watched == m_owner && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
            follow();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (!m_owner || !m_owner->hasFocus()) return;
        QPainter painter(this);
        auto* button = qobject_cast<QAbstractButton*>(m_owner.data());
        const Theme theme = Theme::of(m_owner);
        const QColor color = button && button->isChecked() ? theme.color(Theme::Role::Text)
                                                            : theme.color(Theme::Role::BrandInk);
        paintFocusOutline(&painter, QRectF(rect()), m_radius, color);
    }

private:
    // Always shown over the whole owner, and drawing only while the owner has
    // the focus: nothing to fall out of step with the focus itself.
    void follow() {
        if (!m_owner) return;
        setGeometry(m_owner->rect());
        raise();
        update();
    }

    QPointer<QWidget> m_owner;
    qreal m_radius;
};

}  // namespace

void paintFocusOutline(QPainter* painter, const QRectF& shape, qreal radius, const QColor& color) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, focusRingWidth));
    painter->setBrush(Qt::NoBrush);
    const qreal inset = focusRingWidth / 2.0;
    const qreal corner = std::max<qreal>(0, radius - inset);
    painter->drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), corner, corner);
    painter->restore();
}

QString focusRingRule(const QString& selector, const QColor& ring, const QString& padding) {
    return QStringLiteral(" %1:focus { border: %2px solid %3; %4 }")
        .arg(selector)
        .arg(focusRingWidth)
        .arg(Theme::css(ring), padding.isEmpty() ? QString() : QStringLiteral("padding: ") + padding + u';');
}

void outlineFocus(QWidget* widget, qreal radius) {
    if (!widget || widget->findChild<QWidget*>(ringName, Qt::FindDirectChildrenOnly)) return;
    new FocusRing(widget, radius);
}

}  // namespace nubo
