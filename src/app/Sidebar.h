#pragma once

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace nubo {

class SidebarModel;

// The main window's left navigation column: a header with the logo, one row
// per section and a fixed privacy footer. It only shows the model and forwards
// clicks; the collapse and hide buttons live in the workspace top bars.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(SidebarModel& model, QWidget* parent = nullptr);

    // The row button of a section (its accessible name is the section name).
    QAbstractButton* rowButton(const QString& section) const { return m_rows.value(section); }

    // Shows the collapsed form while the window has no room for the expanded
    // one, leaving the user's own choice as it is.
    void setNarrowed(bool narrowed);
    bool shownCollapsed() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QWidget* buildHeader();

    SidebarModel& m_model;
    QHash<QString, QAbstractButton*> m_rows;
    QLabel* m_brandImage = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_productLines = nullptr;
    QLabel* m_workspaceLabel = nullptr;
    QWidget* m_footer = nullptr;
    bool m_narrowed = false;
};

}  // namespace nubo
