#include "studio/StudioWorkspace.h"

#include "studio/image/ImageStudioView.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

namespace {

QWidget* imageStudio(const StudioInputs& inputs, const QString& task, QWidget* parent) {
    ImageStudioConfig config;
    config.attachmentDirectory = inputs.attachmentDirectory;
    config.saveClip = inputs.saveClip;
    config.defaultTask = task;
    if (inputs.files) config.chooseFiles = ImageStudioView::referenceChooser(inputs.files);
    return new ImageStudioView(std::move(config), parent);
}

// Stands in for a tool whose page is not part of the application yet.
QWidget* comingSoon(const QString& tool, QWidget* parent) {
    auto* label = new QLabel(tool + QStringLiteral(" is coming soon."), parent);
    label->setObjectName(QStringLiteral("studioToolPlaceholder"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(parent).css(Theme::Role::SecondaryText)));
    return label;
}

}  // namespace

const QStringList& studioToolNames() {
    static const QStringList names{studio_tools::imageStudio, studio_tools::imageEdit, studio_tools::resizer,
                                   studio_tools::cutter, studio_tools::renamer};
    return names;
}

QWidget* studioToolPage(const QString& tool, const StudioInputs& inputs, QWidget* parent) {
    if (tool == studio_tools::imageStudio) return imageStudio(inputs, QStringLiteral("Generate"), parent);
    if (tool == studio_tools::imageEdit) return imageStudio(inputs, ImageStudioModel::editTask, parent);
    // The resizer gets clips, attachmentDirectory, saveClip, replaceMedia,
    // exportToDesktop and capturedPath; the cutter the same without replaceMedia.
    if (tool == studio_tools::resizer) return comingSoon(tool, parent);
    if (tool == studio_tools::cutter) return comingSoon(tool, parent);
    return comingSoon(studio_tools::renamer, parent);
}

StudioWorkspace::StudioWorkspace(StudioInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    setMaximumWidth(1600);

    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Studio tool"));
    picker->setMaximumWidth(980);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_buttons = new QButtonGroup(this);
    const Theme theme = Theme::of(this);
    for (const QString& name : studioToolNames()) {
        auto* segment = new QPushButton(name, picker);
        segment->setCheckable(true);
        segment->setAccessibleName(name);
        segment->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; border: 1px solid %1; }"
                                              "QPushButton:checked { background: %2; color: %3; }")
                                   .arg(theme.css(Theme::Role::Separator), theme.css(Theme::Role::Brand),
                                        theme.css(Theme::Role::OnAccent)));
        m_buttons->addButton(segment);
        row->addWidget(segment);
    }
    connect(m_buttons, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) { select(b->text()); });
    m_column->addWidget(picker, 0, Qt::AlignLeft);

    // The capture rule on appearing: a crop waiting opens its tool.
    const QString first = m_inputs.capturedPath ? m_inputs.initialTool : studio_tools::imageStudio;
    m_selected.clear();
    select(first);
    m_column->addStretch();
}

void StudioWorkspace::select(const QString& tool) {
    if (tool == m_selected && m_tool) return;
    m_selected = tool;
    for (QAbstractButton* b : m_buttons->buttons()) b->setChecked(b->text() == tool);
    QWidget* next = studioToolPage(tool, m_inputs, this);
    if (m_tool) {
        m_column->replaceWidget(m_tool, next);
        delete m_tool;
    } else {
        m_column->addWidget(next);
    }
    m_tool = next;
    if (isVisible()) next->show();   // appears now, with its start values
}

void StudioWorkspace::setCapture(const std::optional<QString>& path, const QString& tool) {
    if (!path) return;
    m_inputs.capturedPath = path;
    m_inputs.initialTool = tool;
    m_selected.clear();   // the tool view is built again with the new path
    select(tool);
}

}  // namespace nubo
