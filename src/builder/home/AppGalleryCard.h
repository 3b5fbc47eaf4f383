#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QLabel;

namespace nubo {

class AppCoverView;

// The tile of one builder app on the home's landing: its cover with a badge
// naming the kind of cover, the title with its credit cost, two lines of
// description and the category. Pointing at it lays the details over the
// cover; clicking runs the action. It reads no settings: all comes from its inputs.
class AppGalleryCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int coverHeight = 164;
    static constexpr int cardHeight = 290;

    struct Inputs {
        QString title;
        QString description;
        QString sample;   // kept with the card, not drawn
        QString category;
        QString icon;
        QString iconPath;
        QString coverPath;
        QString credits;
        QList<QColor> colors;
        std::function<void()> action;
    };

    explicit AppGalleryCard(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    // "Video", "GIF", "Image" or "App", from the cover path's name alone.
    static QString mediaType(const QString& coverPath);
    QString badgeText() const;
    // "1 credit per use", "3 credits per use".
    QString creditText() const;
    QString detailsText() const;
    bool hovering() const { return m_hovering; }
    AppCoverView* cover() const { return m_cover; }
    QWidget* detailsPanel() const { return m_details; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    QColor accent() const;

    Inputs m_inputs;
    bool m_hovering = false;
    QWidget* m_coverArea = nullptr;
    AppCoverView* m_cover = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_details = nullptr;
};

}  // namespace nubo
