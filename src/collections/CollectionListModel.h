#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>

namespace nubo {

class CollectionLibraryWorkspace;

// The sidebar's collection rows: the listed names with what each row shows.
// Rows are rebuilt only when the listed names, definitions or hidden names
// change; counts and the selection are read from the workspace when painted.
class CollectionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CategoryRole = Qt::UserRole + 1, SymbolRole, AccentRole, BuiltInRole, HiddenRole, CountRole, SelectedRole };

    explicit CollectionListModel(CollectionLibraryWorkspace& workspace, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString name;
        QString category;
        QString symbol;
        QColor accent;
        bool builtIn = false;
        bool hidden = false;
    };
    // What a row showed when last painted.
    struct Painted {
        int count = -1;
        bool selected = false;
        friend bool operator==(const Painted&, const Painted&) = default;
    };
    void rebuild();
    void repaintAll();
    QList<Painted> paintedNow() const;

    CollectionLibraryWorkspace& m_workspace;
    QList<Row> m_rows;
    QList<Painted> m_painted;
};

}  // namespace nubo
