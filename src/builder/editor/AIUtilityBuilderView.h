#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nubo {

class AIUtilityBuilderState;
class BuilderSetupSection;
class OutputGenerator;

// The editor of one builder app: its header, the five setup sections and the
// status line on the left, the model and output panels on the right. Every
// change is saved at once through its state.
class AIUtilityBuilderView : public QWidget {
    Q_OBJECT
public:
    AIUtilityBuilderView(const BuilderEditorHost& host, const QString& name, QWidget* parent = nullptr);
    ~AIUtilityBuilderView() override;

    AIUtilityBuilderState& state() const { return *m_state; }
    BuilderSetupSection* section(const QString& tab) const;
    // "Generate Output": one run over the editor's values as they stand now;
    // its progress and result land in busy, status, output and outputPath.
    void generate();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the content of a setup section, by tab name; any other name gives the template step.
    QWidget* setupPage(const QString& tab);
    void refresh();
    // Below this width, or below `sideBySideHeight`, the output column moves under the steps.
    static constexpr int sideBySideWidth = 900;
    int sideBySideHeight() const;
    void arrange();
    void placeOutputColumn(bool sideBySide);

    BuilderEditorHost m_host;
    AIUtilityBuilderState* m_state;
    QList<BuilderSetupSection*> m_sections;
    QLabel* m_status;
    OutputGenerator* m_generator;
    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_steps = nullptr;
    QWidget* m_outputColumn = nullptr;
    bool m_sideBySide = true;
    bool m_loaded = false;
};

// One disclosure section: a clickable label row with the tab's tile, title and
// badge, and its content below while open. The content is made the first time
// the section opens.
class BuilderSetupSection : public QWidget {
    Q_OBJECT
public:
    BuilderSetupSection(int position, const QString& tab, std::function<QWidget*()> makeContent, QWidget* parent);

    QString title() const;
    QString badge() const;
    bool isOpen() const;
    void setOpen(bool open);
    void setBadge(const QString& badge);
    // Clicking the label row.
    void toggle();

signals:
    void toggled(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content();

    QPushButton* m_label;
    QLabel* m_title;
    QLabel* m_badge;
    std::function<QWidget*()> m_makeContent;
    QWidget* m_content = nullptr;
    bool m_building = false;
};

}  // namespace nubo
