/*
 * Holds the offered collections and the ticked names apart from each other, so switching the
 * hidden ones on or off changes choices() but not the ticks. Both lists it returns are made by
 * walking the collections in their given order.
 */
#include "shortcuts/sheets/CollectionAssignmentModel.h"

namespace nubo {

CollectionAssignmentModel::CollectionAssignmentModel(QStringList collections, QStringList hiddenCollections,
                                                     QObject* parent)
    : QObject(parent), m_collections(std::move(collections)), m_hiddenCollections(std::move(hiddenCollections)) {}

void CollectionAssignmentModel::setShowHiddenCollections(bool show) {
    if (show == m_showHiddenCollections) return;
    m_showHiddenCollections = show;
    emit changed();
}

bool CollectionAssignmentModel::isHidden(const QString& name) const {
    // Ignores case, so a hidden entry "work" also hides the collection "Work"; ticks, in contrast,
    // match names exactly.
    return m_hiddenCollections.contains(name, Qt::CaseInsensitive);
}

QStringList CollectionAssignmentModel::choices() const {
    QStringList out;
    for (const QString& name : m_collections)
        if (m_showHiddenCollections || !isHidden(name)) out.append(name);
    return out;
}

void CollectionAssignmentModel::setTicked(const QString& name, bool ticked) {
    // Repeating the current state is dropped here and emits no changed().
    if (ticked == m_selected.contains(name)) return;
    if (ticked)
        m_selected.insert(name);
    else
        m_selected.remove(name);
    emit changed();
}

QStringList CollectionAssignmentModel::assignedNames() const {
    QStringList out;
    for (const QString& name : m_collections)
        if (m_selected.contains(name)) out.append(name);
    return out;
}

}  // namespace nubo
