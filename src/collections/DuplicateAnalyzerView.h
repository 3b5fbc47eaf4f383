#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nubo {

class CollectionLibraryWorkspace;

// The sidebar's collapsible duplicate analyser: repeated shortcut codes with
// an edit button per shortcut, and identical collections that open in the
// content pane. It shows the workspace's last refresh results.
class DuplicateAnalyzerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int shortcutSectionMaxHeight = 170;
    static constexpr int collectionSectionMaxHeight = 150;

    explicit DuplicateAnalyzerView(CollectionLibraryWorkspace& workspace, QWidget* parent = nullptr);

    bool identicalSectionExpanded() const { return m_identicalExpanded; }

private:
    void showState();
    void fillShortcutCards();
    void fillCollectionCards();

    CollectionLibraryWorkspace& m_workspace;
    bool m_identicalExpanded = false;
    QToolButton* m_header = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_body = nullptr;
    QToolButton* m_shortcutToggle = nullptr;
    QLabel* m_shortcutEmpty = nullptr;
    QScrollArea* m_shortcutScroll = nullptr;
    QVBoxLayout* m_shortcutCards = nullptr;
    QToolButton* m_collectionToggle = nullptr;
    QLabel* m_collectionEmpty = nullptr;
    QScrollArea* m_collectionScroll = nullptr;
    QVBoxLayout* m_collectionCards = nullptr;
    qint64 m_shownShortcutGroups = -1;     // the applied refresh the cards show
    qint64 m_shownCollectionGroups = -1;
};

}  // namespace nubo
