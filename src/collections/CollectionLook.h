#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace nubo {

// The colours and the few shared controls of the Collections page's views,
// kept in one place until the shared theme's roles take them over.
struct CollectionLook {
    static inline const QColor purple = QColor(175, 82, 222);
    static inline const QColor orange = QColor(255, 149, 0);
    static inline const QColor red = QColor(255, 59, 48);
    static inline const QColor secondary = QColor(110, 110, 115);
    static inline const QColor outline = QColor(0, 0, 0, 26);
    static inline const QColor rowFill = QColor(250, 248, 253);
    static inline const QColor white = QColor(255, 255, 255);

    // `color` at `opacity` (0 to 1).
    static QColor tint(QColor color, double opacity) {
        color.setAlphaF(float(opacity));
        return color;
    }
    static QString rgba(const QColor& color) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
    }
};

// symbolIcon() drawn once per name, colour and size: rows and buttons ask
// for the same few icons on every repaint. Main thread only.
QIcon cachedSymbolIcon(const QString& name, const QColor& color, int pixelSize = 16);
// A font of the application's family at `pointSize`, with `weight`.
QFont collectionFont(double pointSize, QFont::Weight weight = QFont::Normal);
// A button with a symbol and a title; `prominent` fills it with purple.
QPushButton* symbolButton(const QString& symbol, const QString& title, QWidget* parent, bool prominent = false);
// An icon-only button; the tooltip doubles as its accessible name.
QToolButton* symbolToolButton(const QString& symbol, const QColor& color, const QString& tooltip, QWidget* parent,
                              int pixelSize = 16);
void setSymbol(QAbstractButton* button, const QString& symbol, const QColor& color, int pixelSize = 16);
QLabel* captionLabel(const QString& text, QWidget* parent, bool secondary = true, double pointSize = 9);
// The foot of a sheet: its hidden red error line, then "Cancel" (rejects) and
// the prominent `primaryTitle`, which is returned for the caller to connect.
QPushButton* addSheetFooter(QDialog* sheet, QBoxLayout* column, QLabel*& error, const QString& primaryTitle);

}  // namespace nubo
