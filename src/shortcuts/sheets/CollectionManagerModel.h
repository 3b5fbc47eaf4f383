#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace nubo {

// The working copy behind the collection manager sheet: built-in collections
// are listed apart and can only be hidden; the user's own can be added, hidden
// and deleted while no shortcut uses them. Nothing is handed back until "Done".
class CollectionManagerModel : public QObject {
    Q_OBJECT
public:
    static inline const QString existsMessage = QStringLiteral("A collection with that name already exists.");
    static inline const QString inUseMessage =
        QStringLiteral("Move shortcuts out of this collection before deleting it.");

    CollectionManagerModel(QStringList collections, QSet<QString> inUse, QStringList hiddenCollections,
                           QObject* parent = nullptr);

    // Built-in in any letter case.
    static bool isBuiltIn(const QString& name);
    // The code suffix a built-in row shows ("" for most).
    static QString suffix(const QString& name);

    QStringList builtInNames() const;
    const QStringList& custom() const { return m_custom; }
    bool isHidden(const QString& name) const;
    bool canRemove(const QString& name) const { return !m_inUse.contains(name); }

    QString newName() const { return m_newName; }
    void setNewName(const QString& text);
    bool canAdd() const { return !m_newName.trimmed().isEmpty(); }
    QString message() const { return m_message; }

    void add();
    void remove(const QString& name);
    void toggleHidden(const QString& name);

    // What "Done" hands back: built-ins first, then the user's own; and the hidden names.
    QStringList resultCollections() const;
    QStringList resultHidden() const { return m_hidden; }

signals:
    void changed();

private:
    QStringList m_collections;
    QSet<QString> m_inUse;
    QStringList m_custom;
    QStringList m_hidden;   // a set: no exact duplicates
    QString m_newName;
    QString m_message;
};

}  // namespace nubo
