#include "ui/SegmentedControl.h"

#include "ui/AccessibleControls.h"
#include "ui/Theme.h"
#include "ui/ThemeChanges.h"

#include <QAbstractButton>
#include <QFontMetrics>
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

}  // namespace

void styleSegments(const QList<QAbstractButton*>& segments, SegmentPadding padding) {
    if (segments.isEmpty()) return;
    for (QAbstractButton* segment : segments)
        markAsChoice(segment);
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
