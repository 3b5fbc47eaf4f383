/*
 * Builds the studio page: a row of tool buttons above a single tool widget. Clicks, the
 * constructor and setCapture all go through select(), which has studioToolPage make the new page
 * from the shared StudioInputs and then deletes the old one. The tool's name is the key
 * throughout: it is the button's text, the value of m_selected and what studioToolPage compares.
 * The adapters at the top turn the studio's save action into the callback shapes that the file
 * tools take.
 */
#include "studio/StudioWorkspace.h"

#include "studio/cutter/VideoCutterPage.h"
#include "studio/image/ImageStudioView.h"
#include "studio/renamer/FileRenamerPage.h"
#include "studio/resizer/MediaResizerPage.h"
#include "ui/FileChooser.h"
#include "ui/SegmentedControl.h"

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
    // The chooser may be missing for the image tools; the file tools below dereference it and
    // cannot do without.
    if (inputs.files) config.chooseFiles = ImageStudioView::referenceChooser(inputs.files);
    config.work = inputs.work;
    return new ImageStudioView(std::move(config), parent);
}

// The file tools save through the studio's one save, which says whether it stored.
std::function<bool(const Clip&)> savedOrNot(const StudioInputs& inputs) {
    // Holds its own copy of the save function, so the callback stays usable after `inputs` has
    // gone. With no save function it answers false, as for a refused clip.
    return [save = inputs.saveClip](const Clip& clip) { return save && save(clip).saved(); };
}

// The same for a tool that says "saved": it hears when the write has landed.
std::function<bool(const Clip&, QObject*, std::function<void(const QString&)>)> savedOnceWritten(const StudioInputs& inputs) {
    return [save = inputs.saveClip](const Clip& clip, QObject* context, std::function<void(const QString&)> landed) {
        // A default outcome is Refused, so a missing save function takes the same way out as a
        // taken code, and `landed` is not called.
        const StudioSaveOutcome outcome = save ? save(clip) : StudioSaveOutcome{};
        if (!outcome.saved()) return false;
        // With no write to wait for, `landed` is called right here with an empty text, which means
        // success. The caller can therefore hear it before this function has returned true.
        if (outcome.whenWritten) outcome.whenWritten(context, std::move(landed));
        else landed(QString());
        return true;
    };
}

}  // namespace

const QStringList& studioToolNames() {
    // The constructor makes one button per name in this order, so a name added here also needs its
    // own branch in studioToolPage, or its button opens the renamer.
    static const QStringList names{studio_tools::imageStudio, studio_tools::imageEdit, studio_tools::resizer,
                                   studio_tools::cutter, studio_tools::renamer};
    return names;
}

// `inputs.files` must be set for the resizer, the cutter and the renamer; the StudioWorkspace
// constructor sees to that before its first select(). Of these pages only the resizer is handed
// the captured path.
QWidget* studioToolPage(const QString& tool, const StudioInputs& inputs, QWidget* parent) {
    if (tool == studio_tools::imageStudio) return imageStudio(inputs, QStringLiteral("Generate"), parent);
    if (tool == studio_tools::imageEdit) return imageStudio(inputs, ImageStudioModel::editTask, parent);
    if (tool == studio_tools::resizer) {
        auto* page = new MediaResizerPage(inputs.clips, inputs.attachmentDirectory,
                                          ResizerActions{savedOrNot(inputs), inputs.replaceMedia, inputs.exportToDesktop,
                                                         inputs.storedKeys, inputs.desktopFolder},
                                          *inputs.files, inputs.capturedPath.value_or(QString()), parent);
        page->model().setCopiesJournal(inputs.copiesJournal);
        page->model().setSessionWork(inputs.work);
        return page;
    }
    if (tool == studio_tools::cutter) {
        auto* page = new VideoCutterPage(inputs.clips, inputs.attachmentDirectory,
                                         CutterActions{savedOnceWritten(inputs), inputs.exportToDesktop, inputs.storedKeys},
                                         *inputs.files, QString(), parent);
        page->model().setCopiesJournal(inputs.copiesJournal);
        page->model().setSessionWork(inputs.work);
        return page;
    }
    return new FileRenamerPage(*inputs.files, parent);
}

StudioWorkspace::StudioWorkspace(StudioInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs)) {
    // The file tools always have somewhere to choose files from.
    if (!m_inputs.files) m_inputs.files = std::make_shared<DialogFileChooser>(this);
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
    for (const QString& name : studioToolNames()) {
        auto* segment = new QPushButton(name, picker);
        segment->setCheckable(true);
        segment->setAccessibleName(name);
        m_buttons->addButton(segment);
        row->addWidget(segment);
    }
    // Five tools share the page's column, which at the smallest window is
    // narrower than five segments of regular room.
    styleSegments(m_buttons->buttons(), SegmentPadding::Narrow);
    connect(m_buttons, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        // Compared before select() overwrites m_selected. The signal is sent from this click
        // handler alone, so the first tool and a tool opened by setCapture are not reported as the
        // user's choice.
        const bool other = b->text() != m_selected;
        select(b->text());
        if (other) emit toolChosen(m_selected);
    });
    m_column->addWidget(picker, 0, Qt::AlignLeft);

    // The capture rule on appearing: a crop waiting opens its tool.
    const QString first = m_inputs.capturedPath ? m_inputs.initialTool : studio_tools::imageStudio;
    m_selected.clear();
    select(first);
    // Added after the first tool, so the column runs picker, tool, stretch and the tool stays at
    // the top.
    m_column->addStretch();
}

void StudioWorkspace::select(const QString& tool) {
    if (tool == m_selected && m_tool) return;
    m_selected = tool;
    // setChecked does not emit buttonClicked, so this does not lead back into select().
    for (QAbstractButton* b : m_buttons->buttons()) b->setChecked(b->text() == tool);
    QWidget* next = studioToolPage(tool, m_inputs, this);
    if (m_tool) {
        // Swapped in place: addWidget would put the new page below the stretch that the
        // constructor added last.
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
    // Stays in the inputs, so a resizer page built later, after a visit to another tool, is handed
    // this path too.
    m_inputs.capturedPath = path;
    m_inputs.initialTool = tool;
    m_selected.clear();   // the tool view is built again with the new path
    select(tool);
}

}  // namespace nubo
