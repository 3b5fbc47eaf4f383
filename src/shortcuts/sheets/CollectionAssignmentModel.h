#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace nubo {

// The choices of the collection assignment sheet: which collections are
// offered (hidden ones only on request) and which are ticked. Ticks survive
// hiding a row again, so what was ticked is what is handed back.
class CollectionAssignmentModel : public QObject {
    Q_OBJECT
public:
    CollectionAssignmentModel(QStringList collections, QStringList hiddenCollections, QObject* parent = nullptr);

    bool showHiddenCollections() const { return m_showHiddenCollections; }
    void setShowHiddenCollections(bool show);

    // The offered names, in the order of the collections.
    QStringList choices() const;
    bool isHidden(const QString& name) const;

    bool isTicked(const QString& name) const { return m_selected.contains(name); }
    void setTicked(const QString& name, bool ticked);
    int selectedCount() const { return int(m_selected.size()); }
    bool canConfirm() const { return !m_selected.isEmpty(); }
    // The ticked names in the order of the collections, not the order of ticking,
    // so the first listed collection becomes the primary one.
    QStringList assignedNames() const;

signals:
    void changed();

private:
    QStringList m_collections;
    QStringList m_hiddenCollections;
    QSet<QString> m_selected;
    bool m_showHiddenCollections = false;
};

}  // namespace nubo
