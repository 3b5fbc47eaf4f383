#include "ui/SegmentedControl.h"

#include "ui/AccessibleControls.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace nubo {

namespace {

struct Look {
    static constexpr int radius = 6;
    static constexpr int verticalPadding = 5;
    static constexpr int horizontalPadding = 14;
    static constexpr int narrowHorizontalPadding = 1;
    static constexpr double outline = 0.3;
    static constexpr double hover = 0.08;
};

QString segmentStyle(const Theme& theme, bool first, bool last, SegmentPadding padding) {
    using Role = Theme::Role;
    // The others lie on the workspace's own ground, against which the accent
    // stands out in the dark as well as in the light.
    return QStringLiteral("QAbstractButton { padding: %1px %2px; border: 1px solid %3; background: %4; color: %5;"
                          " border-top-left-radius: %6px; border-bottom-left-radius: %6px;"
                          " border-top-right-radius: %7px; border-bottom-right-radius: %7px; %8 }"
                          " QAbstractButton:hover:!checked { background: %9; }"
                          " QAbstractButton:checked { background: %10; color: %11; border-color: %10; %12 }")
        .arg(Look::verticalPadding)
        .arg(padding == SegmentPadding::Narrow ? Look::narrowHorizontalPadding : Look::horizontalPadding)
        .arg(theme.css(Role::Separator, Look::outline), theme.css(Role::WorkspaceBackground), theme.css(Role::Text))
        .arg(first ? Look::radius : 0)
        .arg(last ? Look::radius : 0)
        .arg(first ? QString() : QStringLiteral("border-left: none;"))
        .arg(theme.css(Role::Selection, Look::hover), theme.css(Role::Accent), theme.css(Role::OnAccent),
             padding == SegmentPadding::Narrow ? QString() : QStringLiteral("font-weight: 600;"));
}

// The keys of one segmented control, a child of its first segment. The control
// is one Tab stop, on the chosen segment (the first while none is chosen) or
// on the one the keys moved to; Left and Right move along the segments and
// choose the one they land on, as the arrows do in a group of radio buttons.
class SegmentKeys final : public QObject {
public:
    explicit SegmentKeys(const QList<QAbstractButton*>& segments)
        : QObject(segments.first()), m_segments(segments.cbegin(), segments.cend()) {
        for (QAbstractButton* segment : segments) {
            segment->installEventFilter(this);
            connect(segment, &QAbstractButton::toggled, this, [this] { keepOneTabStop(); });
        }
        keepOneTabStop();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // Qt takes the others out of the Tab chain only for buttons of a group.
            makeTabStop(static_cast<QAbstractButton*>(watched));
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) return false;
        auto* from = static_cast<QAbstractButton*>(watched);
        const bool forward = (key->key() == Qt::Key_Right) != from->isRightToLeft();
        if (QAbstractButton* to = neighbour(from, forward)) {
            to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // click(), as a pointer would: the views listen to clicked().
            if (!to->isChecked()) to->click();
        }
        // At either end the key stays with the control rather than moving something else.
        return true;
    }

private:
    QAbstractButton* neighbour(QAbstractButton* from, bool forward) const {
        const qsizetype at = m_segments.indexOf(from);
        for (qsizetype i = at + (forward ? 1 : -1); at >= 0 && i >= 0 && i < m_segments.size(); i += forward ? 1 : -1)
            if (QAbstractButton* segment = m_segments.at(i); segment && segment->isEnabled() && !segment->isHidden())
                return segment;
        return nullptr;
    }

    void keepOneTabStop() {
        QAbstractButton* stop = nullptr;
        for (QAbstractButton* segment : m_segments)
            if (segment && segment->hasFocus()) stop = segment;
        for (QAbstractButton* segment : m_segments)
            if (!stop && segment && segment->isChecked()) stop = segment;
        for (QAbstractButton* segment : m_segments)
            if (!stop && segment) stop = segment;
        makeTabStop(stop);
    }

    void makeTabStop(QAbstractButton* stop) {
        for (QAbstractButton* segment : m_segments)
            if (segment) segment->setFocusPolicy(segment == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }

    QList<QPointer<QAbstractButton>> m_segments;
};

}  // namespace

void styleSegments(const QList<QAbstractButton*>& segments, SegmentPadding padding) {
    if (segments.isEmpty()) return;
    for (QAbstractButton* segment : segments) {
        markAsChoice(segment);
        outlineFocus(segment, Look::radius);
    }
    new SegmentKeys(segments);
    QList<QPointer<QAbstractButton>> kept(segments.cbegin(), segments.cend());
    followTheme(segments.first(), [kept, padding](const Theme& theme) {
        for (qsizetype i = 0; i < kept.size(); ++i) {
            QAbstractButton* segment = kept.at(i);
            if (!segment) continue;
            segment->setStyleSheet(segmentStyle(theme, i == 0, i == kept.size() - 1, padding));
            segment->setMinimumWidth(0);   // the new style's own width first
            if (padding == SegmentPadding::Regular) keepRoomForBold(segment);
        }
    });
}

void keepRoomForBold(QAbstractButton* segment) {
    segment->ensurePolished();
    QFont bold = segment->font();
    bold.setWeight(QFont::DemiBold);
    const int extra = QFontMetrics(bold).horizontalAdvance(segment->text()) -
                      segment->fontMetrics().horizontalAdvance(segment->text());
    segment->setMinimumWidth(segment->sizeHint().width() + std::max(0, extra));
}

}  // namespace nubo
