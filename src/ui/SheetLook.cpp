#include "ui/SheetLook.h"

#include "core/BuiltInCollections.h"
#include "ui/FocusInSight.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace nubo {

QColor collectionColor(const QString& name, const QWidget* widget) {
    return Theme::of(widget).named(collectionAccent(name));
}

QString prominentButtonStyle(const QWidget* widget) {
    const Theme theme = Theme::of(widget);
    // Drawn flat: with only a background the style would shade the face in a
    // lighter gradient that the white text no longer reads on. Both states
    // share one box: a button laid out while disabled keeps its size once
    // enabled, and would cut its text if enabling added padding.
    return QStringLiteral("QPushButton { background: %3; color: %4; border: none; border-radius: 6px; padding: 6px 14px; }"
                          " QPushButton:enabled { background: %1; color: %2; }")
        .arg(theme.css(Theme::Role::Brand), theme.css(Theme::Role::OnAccent), theme.css(Theme::Role::Separator),
             theme.css(Theme::Role::SecondaryText));
}

QLabel* collectionSymbolLabel(const QString& name, QWidget* parent, int pixelSize) {
    auto* label = new QLabel(parent);
    const QIcon icon = symbolIcon(collectionSymbol(name), collectionColor(name, parent), pixelSize);
    if (!icon.isNull()) label->setPixmap(icon.pixmap(pixelSize, pixelSize));
    label->setFixedWidth(24);
    // Decoration beside the collection's name, which is read instead.
    return label;
}

QLabel* capsuleBadge(const QString& text, const QColor& color, double fillOpacity, int pointSize, int horizontalInset,
                     int verticalInset, QWidget* parent) {
    auto* badge = new QLabel(text, parent);
    QColor fill = color;
    fill.setAlphaF(float(fillOpacity));
    // The tint over the panel it sits on, which the text must read against.
    const QColor panel = Theme::of(parent).color(Theme::Role::Panel);
    const double a = fill.alphaF();
    const QColor ground = QColor::fromRgbF(float(a * color.redF() + (1 - a) * panel.redF()),
                                           float(a * color.greenF() + (1 - a) * panel.greenF()),
                                           float(a * color.blueF() + (1 - a) * panel.blueF()));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; font-weight: bold; "
                                        "font-size: %3pt; padding: %4px %5px; border-radius: 8px; }")
                             .arg(Theme::css(Theme::readableOn(color, ground, 5.5)), Theme::css(fill))
                             .arg(pointSize)
                             .arg(verticalInset)
                             .arg(horizontalInset));
    return badge;
}

QLabel* secondaryText(const QString& text, QWidget* parent, double scale) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return label;
}

QLabel* titleText(const QString& text, QWidget* parent, int pointSize) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

namespace {

// Where the keyboard is among the rows of `layout`: the row, and the control within it.
std::pair<int, int> keyboardPlace(QLayout* layout) {
    QWidget* focused = QApplication::focusWidget();
    for (int i = 0; focused && i < layout->count(); ++i)
        if (QWidget* row = layout->itemAt(i)->widget(); row && (row == focused || row->isAncestorOf(focused)))
            return {i, int(tabStopsIn(row).indexOf(focused))};
    return {-1, -1};
}

}  // namespace

void clearRows(QLayout* layout) {
    const auto [row, control] = keyboardPlace(layout);
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (row < 0) return;
    // Hiding the focused row moved the keyboard on; it comes back once the new rows are shown.
    giveKeyboardBackLater(layout, [layout, row, control]() -> QWidget* {
        if (layout->count() == 0) return nullptr;
        QWidget* place = layout->itemAt(std::min(row, layout->count() - 1))->widget();
        const QList<QWidget*> stops = place ? tabStopsIn(place) : QList<QWidget*>();
        if (stops.isEmpty()) return nullptr;
        return stops.value(std::max(0, std::min(control, int(stops.size()) - 1)));
    });
}

QVBoxLayout* sheetColumn(QWidget* sheet, int spacing, const QString& title, const QString& explanation,
                         double explanationScale) {
    constexpr int inset = 20;
    constexpr int titlePoints = 17;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);
    column->addWidget(titleText(title, sheet, titlePoints));
    column->addWidget(secondaryText(explanation, sheet, explanationScale));
    return column;
}

QVBoxLayout* addScrollingRows(QVBoxLayout* column, QWidget* owner) {
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    // Not a stop of its own: Tab goes to the rows' controls, which the area
    // scrolls into view as they take the keyboard.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return rows;
}

void scrollRowIntoView(QWidget* row) {
    QMetaObject::invokeMethod(
        row,
        [row] {
            QScrollArea* scroll = nullptr;
            for (QWidget* at = row->parentWidget(); at && !scroll; at = at->parentWidget())
                scroll = qobject_cast<QScrollArea*>(at);
            if (!scroll || !scroll->widget()) return;
            // The list grows, and the scroll bar's range with it, through
            // layout requests that ripple out one level at a time.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            scroll->ensureWidgetVisible(row, 0, 0);
        },
        Qt::QueuedConnection);
}

}  // namespace nubo
