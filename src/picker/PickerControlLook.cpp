/*
 * Changes the look of existing widgets through event filters, so the widgets need no subclass.
 * Each helper object is a child of the widget it watches and is deleted with it, which is why the
 * free functions keep no pointer to it. Both filters recompute the look from the widget's present
 * state and return false, so that the widget still handles the event itself.
 */
#include "picker/PickerControlLook.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QWidget>

namespace nubo {

namespace {

constexpr qreal disabledOpacity = 0.4;

class DisabledFade : public QObject {
public:
    explicit DisabledFade(QWidget* control) : QObject(control), m_control(control) {
        control->installEventFilter(this);
        // A control that is already disabled sends no change event, so its state is taken up here.
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control && event->type() == QEvent::EnabledChange)
            apply();
        return false;
    }

private:
    void apply() {
        if (m_control->isEnabled()) {
            m_control->setGraphicsEffect(nullptr);   // deletes the effect
            return;
        }
        if (m_control->graphicsEffect())
            return;
        auto* fade = new QGraphicsOpacityEffect(m_control);
        fade->setOpacity(disabledOpacity);
        m_control->setGraphicsEffect(fade);
    }

    QWidget* m_control;
};

class NarrowElision : public QObject {
public:
    explicit NarrowElision(QLabel* label) : QObject(label), m_label(label), m_text(label->text()) {
        // Ignored lets a layout shrink the label below the width of its text. The full text was
        // copied into m_text just before, so the label needs its text before this runs.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            apply();
        return false;
    }

private:
    void apply() {
        // At the narrowest the first word still shows.
        const QString first = m_text.section(u' ', 0, 0) + QStringLiteral("…");
        m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance(first) + m_label->contentsMargins().left() +
                                 m_label->contentsMargins().right());
        const QString shown = m_label->fontMetrics().elidedText(m_text, Qt::ElideRight, m_label->contentsRect().width());
        if (shown != m_label->text())
            m_label->setText(shown);
        m_label->setToolTip(shown == m_text ? QString() : m_text);
    }

    QLabel* m_label;
    QString m_text;
};

}  // namespace

void fadeWhenDisabled(QWidget* control) { new DisabledFade(control); }

void elideWhenNarrow(QLabel* label) { new NarrowElision(label); }

}  // namespace nubo
