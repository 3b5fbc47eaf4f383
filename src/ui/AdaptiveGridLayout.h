#pragma once

#include <QLayout>
#include <QList>

namespace nubo {

// Cards in as many equal columns as fit: columns = max(1, ⌊(W + gap) / (min + gap)⌋),
// each column as wide as the width allows (no maximum). A row is as tall as
// its tallest card; every card fills its cell's width.
class AdaptiveGridLayout : public QLayout {
public:
    AdaptiveGridLayout(int minimumColumnWidth, int gap, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    static int columnCount(int width, int minimumColumnWidth, int gap);
    int columns() const { return m_columns; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply);

    QList<QLayoutItem*> m_items;
    int m_minimum;
    int m_gap;
    int m_columns = 1;
};

}  // namespace nubo
