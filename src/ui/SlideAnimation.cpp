/*
 * Eases a widget's fixed width with a variant animation that is the widget's child. A dynamic
 * property on the widget holds the running animation, so the next call finds and stops it before
 * starting its own.
 */
#include "ui/SlideAnimation.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace nubo {

namespace {
const char* const runningSlide = "nuboRunningSlide";
}

void slideWidth(QWidget* widget, int toWidth, int durationMs, std::function<void()> done) {
    // Stopping early emits no finished signal, so the replaced slide's `done` never runs.
    if (auto* previous = widget->property(runningSlide).value<QVariantAnimation*>()) previous->stop();
    const int fromWidth = widget->isVisible() ? widget->width() : 0;
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(fromWidth);
    animation->setEndValue(toWidth);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    widget->setProperty(runningSlide, QVariant::fromValue(animation));
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [widget](const QVariant& value) { widget->setFixedWidth(value.toInt()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, animation, toWidth, done] {
        widget->setFixedWidth(toWidth);
        // Cleared before `done`, which may itself start another slide.
        if (widget->property(runningSlide).value<QVariantAnimation*>() == animation)
            widget->setProperty(runningSlide, QVariant());
        if (done) done();
    });
    // A stopped slide is dropped without its ending: the newer one owns the widget.
    QObject::connect(animation, &QVariantAnimation::stateChanged, animation,
                     [animation](QAbstractAnimation::State now, QAbstractAnimation::State) {
                         // Deferred deletion, because the finished handler still compares this
                         // pointer.
                         if (now == QAbstractAnimation::Stopped) animation->deleteLater();
                     });
    // Started last: a slide of zero duration ends inside this call.
    animation->start();
}

}  // namespace nubo
