#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QString>
#include <QWidget>

namespace nubo {

// The gradient header band at the top of a page: a symbol badge, an eyebrow,
// a title and a subtitle, and the symbol again as a faint watermark. It holds
// no state and reacts to no input; every page gets the same look.
class WexaSectionHero : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultEyebrow = QStringLiteral("NUBO WORKSPACE");
    static constexpr int radius = 20;

    // An empty `colors` is allowed: the band then has no gradient colours and
    // the shadow falls back to purple.
    WexaSectionHero(const QString& title, const QString& subtitle, const QString& symbol,
                    const QString& eyebrow = defaultEyebrow, const QList<QColor>& colors = defaultColors(),
                    QWidget* parent = nullptr);

    // The Theme's hero pair.
    static QList<QColor> defaultColors();
    // Top-leading to bottom-trailing of `band`, `colors` at evenly spaced stops.
    static QLinearGradient bandGradient(const QRectF& band, const QList<QColor>& colors);

    const QList<QColor>& colors() const { return m_colors; }
    QColor shadowColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF band() const;

    QList<QColor> m_colors;
    QWidget* m_badge = nullptr;
};

}  // namespace nubo
