#pragma once

#include "marketplace/GuideBlink.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace nubo {

// One numbered help card of the User guide.
struct GuideCard {
    QString number;   // two digits
    QString title;
    QString detail;
    QString kind;     // passed unchanged to GuidePreview
};

// The "User guide" page: a header with the tour button, a welcome callout
// that blinks for its first ten seconds on screen, and fourteen illustrated
// help cards. It changes no data; its three buttons call the three callbacks.
class HelpGuideView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> showTour;
        std::function<void()> addShortcut;
        std::function<void()> showIdeas;
    };

    static constexpr int maximumPageWidth = 900;
    static constexpr int maximumListWidth = 850;
    static constexpr int previewWidth = 270;

    explicit HelpGuideView(Callbacks callbacks, QWidget* parent = nullptr, GuideBlink::Clock clock = {});

    // The fixed card table, in order.
    static const QList<GuideCard>& cards();

    const GuideBlink& blink() const { return m_blink; }
    GuideBlink& blink() { return m_blink; }

protected:
    // Every appearance starts a new blink from the highlighted look; leaving stops it.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Callbacks m_callbacks;
    GuideBlink m_blink;
};

}  // namespace nubo
