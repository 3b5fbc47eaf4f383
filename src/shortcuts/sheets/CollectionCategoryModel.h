#pragma once

#include "core/CollectionDefinition.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace nubo {

class Defaults;

// The working copy behind the category manager: the category of every
// collection, changed for custom collections through their definitions, and
// the user's own category names, which are stored only by done().
class CollectionCategoryModel : public QObject {
    Q_OBJECT
public:
    static inline const QString customCategoriesKey = QStringLiteral("wexaCustomCollectionCategories");
    static inline const QString systemCategory = QStringLiteral("System generated");

    CollectionCategoryModel(QStringList collections, QList<CollectionDefinition> definitions, Defaults& defaults,
                            QObject* parent = nullptr);

    const QStringList& collections() const { return m_collections; }
    const QList<CollectionDefinition>& edited() const { return m_edited; }
    static bool isBuiltIn(const QString& name);

    QString category(const QString& name) const;
    void setCategory(const QString& name, const QString& category);
    // What a custom collection's picker offers; reads the stored list, so a
    // category added in this sheet appears only once "Done" has stored it.
    QStringList pickerCategories() const;

    QString newCategory() const { return m_newCategory; }
    void setNewCategory(const QString& text);
    bool canAddCategory() const { return !m_newCategory.trimmed().isEmpty(); }
    void addCategory();
    const QStringList& customCategories() const { return m_customCategories; }

    // Stores the user's categories and returns the definitions to save.
    QList<CollectionDefinition> done();

signals:
    void changed();

private:
    QStringList m_collections;
    QList<CollectionDefinition> m_edited;
    Defaults& m_defaults;
    QString m_newCategory;
    QStringList m_customCategories;
};

}  // namespace nubo
