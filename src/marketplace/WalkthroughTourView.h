#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class GuidePreview;

// One page of the guided tour.
struct TourPage {
    int id = 0;   // the page's position, from 0
    QString title;
    QString detail;
    QString kind;   // the illustration GuidePreview draws
};

// The guided tour: eight fixed pages stepped through with "Back" and "Next",
// left at any time with "Skip", ended with "Get started" on the last. It owns
// only the page on screen and never closes itself: it calls `onFinish` and
// its owner removes the sheet. Escape and the window's close button count as
// "Skip", so the sheet never goes without its owner hearing of it.
class WalkthroughTourView : public QDialog {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 690;
    static constexpr int fixedHeight = 510;
    static inline const QString windowName = QStringLiteral("Nubo quick tour");

    explicit WalkthroughTourView(std::function<void()> onFinish, QWidget* parent = nullptr);

    // The fixed page table, the same for every tour.
    static const QList<TourPage>& pages();

    int page() const { return m_page; }
    // "Step " + (page + 1) + " of " + the number of pages.
    QString stepText() const;

public slots:
    void next();
    void back();
    void reject() override;

private:
    void showPage();

    std::function<void()> m_onFinish;
    int m_page = 0;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QVBoxLayout* m_pageArea = nullptr;
    QHBoxLayout* m_previewRow = nullptr;
    GuidePreview* m_preview = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_step = nullptr;
    QPushButton* m_forward = nullptr;
};

}  // namespace nubo
