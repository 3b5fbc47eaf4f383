#include "ui/SheetLook.h"

#include <QVBoxLayout>

#include <QScrollArea>

#include "ui/SymbolIcons.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace nubo {

namespace {
const QColor secondaryColor(110, 110, 115);
}

QColor accentColor(AccentColor accent) {
    switch (accent) {
    case AccentColor::purple: return QColor(175, 82, 222);
    case AccentColor::blue: return QColor(0, 122, 255);
    case AccentColor::cyan: return QColor(50, 173, 230);
    case AccentColor::pink: return QColor(255, 45, 85);
    case AccentColor::orange: return QColor(255, 149, 0);
    case AccentColor::indigo: return QColor(88, 86, 214);
    case AccentColor::teal: return QColor(48, 176, 199);
    case AccentColor::green: return QColor(52, 199, 89);
    }
    return QColor(175, 82, 222);
}

QColor collectionColor(const QString& name) {
    return accentColor(collectionAccent(name));
}

QLabel* collectionSymbolLabel(const QString& name, QWidget* parent, int pixelSize) {
    auto* label = new QLabel(parent);
    const QIcon icon = symbolIcon(collectionSymbol(name), collectionColor(name), pixelSize);
    if (!icon.isNull()) label->setPixmap(icon.pixmap(pixelSize, pixelSize));
    label->setFixedWidth(24);
    label->setAccessibleName(collectionSymbol(name));
    return label;
}

QLabel* capsuleBadge(const QString& text, const QColor& color, double fillOpacity, int pointSize,
                     int horizontalInset, int verticalInset, QWidget* parent) {
    auto* badge = new QLabel(text, parent);
    QColor fill = color;
    fill.setAlphaF(float(fillOpacity));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,%5); font-weight: bold; "
                                        "font-size: %6pt; padding: %7px %8px; border-radius: 8px; }")
                             .arg(color.name())
                             .arg(fill.red())
                             .arg(fill.green())
                             .arg(fill.blue())
                             .arg(fill.alpha())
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
    label->setStyleSheet(QStringLiteral("color: %1;").arg(secondaryColor.name()));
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

void clearRows(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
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
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return rows;
}

}  // namespace nubo
