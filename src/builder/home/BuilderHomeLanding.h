#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QScrollArea;

namespace nubo {

class AppGalleryCard;
class BuilderAppRegistry;
class EmptyStateView;

// The landing's grid of cards in adaptive columns (236 to 300 wide, 16 apart,
// centred). Cards are built only when their row scrolls into view, so a
// thousand apps cost a thousand names, not a thousand widgets.
class LandingCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumn = 236;
    static constexpr int maximumColumn = 300;
    static constexpr int gap = 16;
    using CardFactory = std::function<AppGalleryCard*(const QString& entry, QWidget* parent)>;

    LandingCardGrid(QScrollArea* scroll, CardFactory factory, QWidget* parent = nullptr);

    void setEntries(const QStringList& entries);
    const QStringList& entries() const { return m_entries; }
    // The cards built so far, in entry order.
    QList<AppGalleryCard*> builtCards() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Grid {
        int columns;
        int columnWidth;
        int left;
    };
    Grid grid(int width) const;
    void buildVisible();

    QScrollArea* m_scroll;
    CardFactory m_factory;
    QStringList m_entries;
    QList<AppGalleryCard*> m_cards;   // one slot per entry; null until built
};

// The page below the home's title row: search, category, the cards of the
// collection builder and the user's apps, and the short guide.
class BuilderHomeLanding : public QWidget {
    Q_OBJECT
public:
    // `search` and `category` start the fields; changes are reported through `onFilter`.
    BuilderHomeLanding(BuilderAppRegistry& registry, QScrollArea* scroll, const QString& search,
                       const QString& category, std::function<void(QString, QString)> onFilter,
                       QWidget* parent = nullptr);

    static const QString collectionBuilderDescription;
    // The card of one grid entry ("Collection Builder" or an app), reading the app's settings now.
    static AppGalleryCard* card(BuilderAppRegistry& registry, const QString& entry, QWidget* parent);

    QLineEdit* searchField() const { return m_search; }
    QComboBox* categoryMenu() const { return m_category; }
    LandingCardGrid* grid() const { return m_grid; }
    EmptyStateView* emptyState() const { return m_empty; }
    // Recomputes the cards from the registry and the fields.
    void refresh();

private:
    BuilderAppRegistry& m_registry;
    std::function<void(QString, QString)> m_onFilter;
    QLineEdit* m_search = nullptr;
    QComboBox* m_category = nullptr;
    LandingCardGrid* m_grid = nullptr;
    EmptyStateView* m_empty = nullptr;
};

// The home's title row: its tile, "AppBuilder" with its line, and "Create app".
QWidget* builderHomeTitleRow(BuilderAppRegistry& registry, QWidget* parent);
// The "Create app" button of the title row and the search row.
QWidget* createAppButton(BuilderAppRegistry& registry, QWidget* parent);

}  // namespace nubo
