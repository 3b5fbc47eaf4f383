#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace nubo {

class AIUtilityBuilderState;
class CollectionMultiSelectDropdown;

// Step 2: the app's source collections, the shortcuts picked in each, and the
// command alias typed for each collection.
class BuilderCollectionStep : public QWidget {
    Q_OBJECT
public:
    BuilderCollectionStep(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);

    CollectionMultiSelectDropdown* dropdown() const { return m_dropdown; }
    // The card of a chosen collection, for tests.
    QWidget* card(const QString& collection) const;

private:
    void refresh();
    void rebuildCards();
    QWidget* buildCard(const QString& collection, const QList<Clip>& records);

    AIUtilityBuilderState& m_state;
    const BuilderEditorHost& m_host;
    CollectionMultiSelectDropdown* m_dropdown;
    QWidget* m_cardsArea;
    QVBoxLayout* m_cards;
    QCheckBox* m_mediaSwitch;
    QLabel* m_mediaNote;
    QLabel* m_footer;
    // What the cards show now; they are rebuilt only when it changes.
    QString m_cardsShown;
    // The options and the media switch scan every shortcut: redone only when
    // the shortcuts, the listed collections or the picks change.
    struct Scan {
        const void* clipsData = nullptr;
        qsizetype clipsCount = -1;
        QString collectionsText;
        QSet<QString> picks;
        QStringList options;
        bool pickedMedia = false;
    } m_scan;
};

}  // namespace nubo
