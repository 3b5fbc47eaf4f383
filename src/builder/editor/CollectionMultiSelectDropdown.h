#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;

namespace nubo {

class ElidedLabel;

// A box that names the chosen collections and opens a menu with a check mark
// on each chosen one, plus "Create collection…" and "Open Collection Builder".
// It edits only the set it shows; creating and opening go to its owner.
class CollectionMultiSelectDropdown : public QWidget {
    Q_OBJECT
public:
    // Above this many options the menu is a scrolling list: a menu of
    // thousands of actions takes seconds to open.
    static constexpr int menuLimit = 200;

    explicit CollectionMultiSelectDropdown(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setOptions(const QStringList& options);
    void setSelection(const QSet<QString>& selection);
    const QSet<QString>& selection() const { return m_selection; }
    QString summary() const;

    // What the menu's entries do.
    void choose(const QString& name);
    void create(const QString& typedName);
    void clearSelection();
    // Opens the menu (or the list) under the box; returns it for tests.
    QWidget* openMenu();

signals:
    void selectionChanged(const QSet<QString>& selection);
    void createRequested(const QString& name);
    void openBuilderRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void askForName();
    void showState();

    QLabel* m_title;
    ElidedLabel* m_summary;
    QStringList m_options;
    QSet<QString> m_selection;
};

}  // namespace nubo
