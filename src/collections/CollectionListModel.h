#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

class CollectionLibraryWorkspace;

// The sidebar's collection rows: the listed names with what each row shows.
// Rows are rebuilt only when the listed names, definitions or hidden names
// change; what a row shows beyond its name is worked out when it is first
// painted (a list may hold hundreds of thousands of names, of which a few
// dozen are on screen). Counts and the selection are read from the workspace
// when painted.
class CollectionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CategoryRole = Qt::UserRole + 1, SymbolRole, AccentRole, BuiltInRole, HiddenRole, CountRole, SelectedRole };

    explicit CollectionListModel(CollectionLibraryWorkspace& workspace, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Decoration {
        QString category;
        QString symbol;
        QColor accent;
        bool builtIn = false;
        bool hidden = false;
    };
    void rebuild();
    void repaintAll();
    const Decoration& decoration(qsizetype row) const;

    CollectionLibraryWorkspace& m_workspace;
    QStringList m_rows;
    mutable QHash<qsizetype, Decoration> m_decorations;
    // What the rows showed when last painted: counts and selection change rarely.
    QHash<QString, int> m_paintedCounts;
    QString m_paintedSelection;
};

}  // namespace nubo
