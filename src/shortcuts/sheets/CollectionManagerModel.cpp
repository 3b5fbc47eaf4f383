/*
 * Splits the names into built-in and custom ones at construction, then edits only the custom and
 * hidden lists. m_collections stays as it was passed in: it gives the built-ins their order and
 * lets add() refuse names that were there at the start. Edits that alter something emit changed(),
 * from which a view redraws itself.
 */
#include "shortcuts/sheets/CollectionManagerModel.h"

#include "core/BuiltInCollections.h"

namespace nubo {

CollectionManagerModel::CollectionManagerModel(QStringList collections, QSet<QString> inUse,
                                               QStringList hiddenCollections, QObject* parent)
    : QObject(parent), m_collections(std::move(collections)), m_inUse(std::move(inUse)),
      m_hidden(std::move(hiddenCollections)) {
    // Reads the member, because the parameter has already been moved from.
    for (const QString& name : m_collections)
        if (!isBuiltIn(name)) m_custom.append(name);
    m_hidden.removeDuplicates();
}

bool CollectionManagerModel::isBuiltIn(const QString& name) {
    return builtInCollections().contains(name, Qt::CaseInsensitive);
}

QString CollectionManagerModel::suffix(const QString& name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("applications")) return QStringLiteral(".app");
    if (lower == QLatin1String("ai engines")) return QStringLiteral(".ai");
    if (lower == QLatin1String("websites & urls")) return QStringLiteral(".web");
    if (lower == QLatin1String("media files")) return QStringLiteral(".media");
    return {};
}

QStringList CollectionManagerModel::builtInNames() const {
    QStringList out;
    for (const QString& name : m_collections)
        if (isBuiltIn(name)) out.append(name);
    return out;
}

bool CollectionManagerModel::isHidden(const QString& name) const {
    return m_hidden.contains(name, Qt::CaseInsensitive);
}

void CollectionManagerModel::setNewName(const QString& text) {
    if (text == m_newName) return;
    m_newName = text;
    emit changed();
}

void CollectionManagerModel::add() {
    const QString name = m_newName.trimmed();
    if (name.isEmpty()) return;
    // Names deleted in this sheet stay in the original list, so they cannot
    // come back before the sheet is reopened.
    if (m_collections.contains(name, Qt::CaseInsensitive) || m_custom.contains(name, Qt::CaseInsensitive)) {
        // The typed name is kept, so it can be corrected instead of typed again.
        m_message = existsMessage;
        emit changed();
        return;
    }
    m_custom.append(name);
    m_newName.clear();
    m_message.clear();
    emit changed();
}

void CollectionManagerModel::remove(const QString& name) {
    // The sheet disables the button of a name in use; this check covers callers that come here
    // directly.
    if (m_inUse.contains(name)) {
        m_message = inUseMessage;
        emit changed();
        return;
    }
    // removeAll() returns how many entries went, so an unknown name causes no redraw.
    if (m_custom.removeAll(name) > 0) emit changed();
}

void CollectionManagerModel::toggleHidden(const QString& name) {
    // Matches as isHidden() does: with "work" in the list, toggling "Work" removes that entry
    // instead of adding a second one.
    for (qsizetype i = 0; i < m_hidden.size(); ++i) {
        if (m_hidden.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_hidden.removeAt(i);
            emit changed();
            return;
        }
    }
    m_hidden.append(name);
    emit changed();
}

QStringList CollectionManagerModel::resultCollections() const {
    return builtInNames() + m_custom;
}

}  // namespace nubo
