#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListView;
class QStringListModel;

namespace nubo {

// The sheet in which the user chooses the symbol of a builder app from the
// 100 offered ones. It stores nothing: the chosen symbol goes to `onPick`,
// at most once per opening and always followed by the sheet closing;
// "Close" closes it without a pick.
class AppIconGallerySheet : public QDialog {
    Q_OBJECT
public:
    using OnPick = std::function<void(const QString& symbol)>;

    AppIconGallerySheet(const QString& appName, const QString& selected, OnPick onPick, QWidget* parent = nullptr);

    // The offered symbols whose name contains `query` in any letter case, in
    // their fixed order; all of them for an empty query. The query is not trimmed.
    static QStringList icons(const QString& query);

    // The symbols the grid shows now.
    QStringList shownIcons() const;
    QListView* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(const QString& symbol);
    void layOutGrid();

    QString m_appName;
    QString m_selected;
    OnPick m_onPick;
    bool m_picked = false;
    QLineEdit* m_search;
    QListView* m_grid;
    QStringListModel* m_model;
};

}  // namespace nubo
