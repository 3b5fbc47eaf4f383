#pragma once

#include <QImage>
#include <QPushButton>

class QLabel;

namespace nubo {

// The brand button at the head of every picker view: the logo (or the word
// "Nubo" until an image is set) on a white tile; clicking it opens the app.
class PickerLogoButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr QSize logoSize{86, 56};

    explicit PickerLogoButton(QWidget* parent = nullptr);
    void setBrandImage(const QImage& image);
    QLabel* logo() const { return m_logo; }

private:
    QLabel* m_logo;
};

}  // namespace nubo
