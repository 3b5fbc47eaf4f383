#pragma once

#include <QLayout>
#include <QList>

namespace nubo {

// Lays its items out left to right and starts a new line when the next one
// would not fit, so rows of labelled buttons (the command views' tones) keep
// every label whole in a narrow popup. Each item gets its size hint.
class PickerFlowLayout : public QLayout {
public:
    explicit PickerFlowLayout(int spacing = 0, QWidget* parent = nullptr);
    ~PickerFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures when not applying); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};

}  // namespace nubo
