#pragma once

#include "browser/BrowserRecords.h"

#include "ui/FootRoomScrollArea.h"

#include <functional>

class QStackedWidget;

namespace nubo {

class AdaptiveGridLayout;
class EmptyStateView;
class WexaBrowserTabs;

// The start page: a header with "Add favorite link" over the favorite links
// as cards in adaptive columns, or an empty state while there are none. A
// card opens its link in the selected tab. It scrolls on past its last card
// until that card is above the window's floating buttons.
class BrowserFavoritesHome : public FootRoomScrollArea {
    Q_OBJECT
public:
    static constexpr int cardMinimumWidth = 170;
    static constexpr int gap = 12;

    BrowserFavoritesHome(WexaBrowserTabs& state, std::function<void()> onAddFavorite, QWidget* parent = nullptr);

    void setSaved(const QList<WexaSavedSite>& saved);
    int columns() const;

private:
    QWidget* card(const WexaSavedSite& site);

    WexaBrowserTabs& m_state;
    EmptyStateView* m_empty = nullptr;
    QWidget* m_cards = nullptr;
    AdaptiveGridLayout* m_grid = nullptr;
    QList<WexaSavedSite> m_saved;
};

}  // namespace nubo
