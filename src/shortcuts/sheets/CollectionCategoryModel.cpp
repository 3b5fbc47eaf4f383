/*
 * Edits working copies of the definitions and of the user's category names, and announces each
 * edit through changed(). Both copies live in memory until done() writes the names to Defaults and
 * returns the definitions, so dropping the model discards every edit. Collection names are matched
 * without regard to letter case.
 */
#include "shortcuts/sheets/CollectionCategoryModel.h"

#include "core/BuiltInCollections.h"
#include "core/Defaults.h"

namespace nubo {

namespace {

qsizetype definitionIndex(const QList<CollectionDefinition>& definitions, const QString& name) {
    for (qsizetype i = 0; i < definitions.size(); ++i)
        if (definitions.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

CollectionCategoryModel::CollectionCategoryModel(QStringList collections, QList<CollectionDefinition> definitions,
                                                 Defaults& defaults, QObject* parent)
    : QObject(parent), m_collections(std::move(collections)), m_edited(std::move(definitions)),
      m_defaults(defaults), m_customCategories(defaults.stringList(customCategoriesKey).value_or(QStringList{})) {}

bool CollectionCategoryModel::isBuiltIn(const QString& name) {
    return builtInCollections().contains(name, Qt::CaseInsensitive);
}

QString CollectionCategoryModel::category(const QString& name) const {
    // Without a definition a null pointer goes to collectionCategory(), which then has only the
    // name to go by. The other pointer refers into m_edited and holds only until that list
    // changes.
    const qsizetype i = definitionIndex(m_edited, name);
    return collectionCategory(name, i < 0 ? nullptr : &m_edited.at(i));
}

void CollectionCategoryModel::setCategory(const QString& name, const QString& category) {
    const qsizetype i = definitionIndex(m_edited, name);
    if (i >= 0) {
        m_edited[i].category = category;
        m_edited[i].updatedAt = QDateTime::currentDateTimeUtc();
    } else {
        // The first change to a collection without a definition creates one; later changes find it
        // by name and update that same entry.
        m_edited.append(CollectionDefinition{.id = newCollectionIdentifier(),
                                             .name = name,
                                             .description = {},
                                             .fields = {},
                                             .updatedAt = QDateTime::currentDateTimeUtc(),
                                             .category = category});
    }
    emit changed();
}

QStringList CollectionCategoryModel::pickerCategories() const {
    QStringList out = allCollectionCategories(m_defaults);
    out.removeAll(systemCategory);
    return out;
}

void CollectionCategoryModel::setNewCategory(const QString& text) {
    if (text == m_newCategory) return;
    m_newCategory = text;
    emit changed();
}

void CollectionCategoryModel::addCategory() {
    const QString category = m_newCategory.trimmed();
    if (category.isEmpty()) return;
    // A name added in this sheet is not in the stored list yet, so both lists are checked: after
    // "Work", a second entry " work " is trimmed and then found in m_customCategories.
    if (allCollectionCategories(m_defaults).contains(category, Qt::CaseInsensitive)
        || m_customCategories.contains(category, Qt::CaseInsensitive))
        return;
    m_customCategories.append(category);
    m_newCategory.clear();
    emit changed();
}

QList<CollectionDefinition> CollectionCategoryModel::done() {
    m_defaults.setStringList(customCategoriesKey, m_customCategories);
    return m_edited;
}

}  // namespace nubo
