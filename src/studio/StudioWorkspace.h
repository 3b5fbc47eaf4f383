#pragma once

#include "core/Clip.h"
#include "studio/StudioShortcuts.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QVBoxLayout;

namespace nubo {

class FileChooser;
class SessionWork;

// What the main window hands the studio page, passed on unchanged to its tools.
struct StudioInputs {
    QList<Clip> clips;
    QString attachmentDirectory;
    // Where imports are noted until a start after this one (a LeftoverJournal):
    // the tools keep them only while open, so that start removes those no
    // saved shortcut names.
    QString copiesJournal;
    std::function<StudioSaveOutcome(const Clip&)> saveClip;
    std::function<void(const Clip&, const QStringList&)> replaceMedia;
    // Copies a tool's output to the Desktop off the window's thread; once the
    // copies landed, `landed` hears whether every file is there, while `context` lives.
    std::function<void(const Clip&, QObject* context, std::function<void(bool complete, const QStringList& names)> landed)> exportToDesktop;
    // Where those copies go.
    QString desktopFolder;
    // Every stored code, hidden collections included.
    std::function<QStringList()> storedKeys;
    std::optional<QString> capturedPath;
    QString initialTool = QStringLiteral("Image Studio");
    // The open dialogs of the tools that take files.
    std::shared_ptr<FileChooser> files;
    // Where a tool's long work (a batch, a cut) runs on after the tool goes;
    // none in tests that keep the tool open.
    SessionWork* work = nullptr;
};

namespace studio_tools {
inline const QString imageStudio = QStringLiteral("Image Studio");
inline const QString imageEdit = QStringLiteral("ChatGPT Image Edit");
inline const QString resizer = QStringLiteral("Media Resizer");
inline const QString cutter = QStringLiteral("Video Cutter");
inline const QString renamer = QStringLiteral("File Renamer");
}  // namespace studio_tools

// The five tools in picker order.
const QStringList& studioToolNames();

// The one place that maps a tool name to its page: a new tool view is built
// here and nowhere else. Unknown names show the file renamer.
QWidget* studioToolPage(const QString& tool, const StudioInputs& inputs, QWidget* parent);

// The studio page: a segmented switch of five tools over exactly one tool
// view. Switching discards the previous view; a fresh screen crop switches to
// the tool the window asks for.
class StudioWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit StudioWorkspace(StudioInputs inputs, QWidget* parent = nullptr);

    const QString& selected() const { return m_selected; }
    void select(const QString& tool);
    QWidget* toolView() const { return m_tool; }
    QButtonGroup* toolButtons() const { return m_buttons; }

    // A new screen crop: a present path switches to `tool`; absent does nothing.
    void setCapture(const std::optional<QString>& path, const QString& tool);

signals:
    // The user switched to another tool: a page of its own for what it reports.
    void toolChosen(const QString& tool);

private:
    StudioInputs m_inputs;
    QString m_selected = studio_tools::imageStudio;
    QButtonGroup* m_buttons = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_tool = nullptr;
};

}  // namespace nubo
