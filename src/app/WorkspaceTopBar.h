#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace nubo {

class SidebarModel;

// The gradient bar above every page of the regular workspace: the two sidebar
// toggles, the brand, the current section's name, the browser panel button
// and the search hint.
class WorkspaceTopBar : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceTopBar(SidebarModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fitToWidth();

    SidebarModel& m_model;
    QToolButton* m_collapseToggle = nullptr;
    QToolButton* m_visibilityToggle = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_slogan = nullptr;
    QLabel* m_sectionLabel = nullptr;
    QPushButton* m_browserButton = nullptr;
    QLabel* m_hint = nullptr;
};

// The two sidebar buttons, shared by both workspace top bars: a white symbol
// in a 30-point square whose tooltip says what a click will do.
QToolButton* makeSidebarToggle(SidebarModel& model, bool collapseToggle, QWidget* parent);

}  // namespace nubo
