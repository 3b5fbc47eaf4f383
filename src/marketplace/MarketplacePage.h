#pragma once

#include "marketplace/MarketplaceListing.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class AdaptiveGridLayout;
class EmptyStateView;
class MarketplaceModel;

// The Marketplace page: the free starter packs, the user's published
// listings and the publish form. It changes no data itself: its buttons call
// the window's actions, and it redraws when the stores change.
class MarketplacePage : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString& pack)> onInstall;
        std::function<void(const QString& collection, const QString& title, double priceINR)> onPublish;
        std::function<void(const MarketplaceListing& listing)> onShare;
    };

    MarketplacePage(MarketplaceModel& model, Callbacks callbacks, QWidget* parent = nullptr);

    MarketplaceModel& model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildBanner();
    QWidget* buildMetrics();
    QWidget* buildPublishForm();
    QWidget* packCard(const QString& identifier);
    QWidget* listingCard(const MarketplaceListing& listing);
    void refreshContent();
    void refreshForm();
    void publish();

    MarketplaceModel& m_model;
    Callbacks m_callbacks;
    QWidget* m_packs = nullptr;
    AdaptiveGridLayout* m_packGrid = nullptr;
    QLabel* m_listingCount = nullptr;
    QWidget* m_listings = nullptr;
    AdaptiveGridLayout* m_listingGrid = nullptr;
    EmptyStateView* m_empty = nullptr;
    QWidget* m_formFields = nullptr;
    QLabel* m_noCollection = nullptr;
    QComboBox* m_collection = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_category = nullptr;
    QLineEdit* m_price = nullptr;
    QPushButton* m_publish = nullptr;
};

}  // namespace nubo
