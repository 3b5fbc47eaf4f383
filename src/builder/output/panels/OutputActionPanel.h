#pragma once

#include "ai/CollectionAIModelProfile.h"
#include "builder/editor/BuilderEditorHost.h"
#include "builder/output/panels/OutputPanelCard.h"

#include <functional>
#include <optional>
#include <tuple>

class QComboBox;
class QLabel;
class QPushButton;

namespace nubo {

class AIUtilityBuilderState;
class CollectionMultiSelectDropdown;

// The "Output file" card of the builder editor: the output format, the image
// profile for images, the collections a saved result goes to, and "Generate
// Output", which runs the editor's one generation (`generate`).
class OutputActionPanel : public OutputPanelCard {
    Q_OBJECT
public:
    OutputActionPanel(AIUtilityBuilderState& state, const BuilderEditorHost& host, std::function<void()> generate,
                      QWidget* parent = nullptr);

    QString badge() const;
    CollectionMultiSelectDropdown* destinations() const { return m_destinations; }

private:
    void refresh();

    AIUtilityBuilderState& m_state;
    BuilderEditorHost m_host;
    std::function<void()> m_generate;
    QLabel* m_badge;
    QComboBox* m_format;
    QWidget* m_imageRow;
    QComboBox* m_imageModel;
    CollectionMultiSelectDropdown* m_destinations;
    QPushButton* m_generateButton;
    QLabel* m_hint;
    // The generate check with what it read: it may ask the keyring.
    struct {
        std::optional<std::tuple<QString, QList<CollectionAIModelProfile>, QString, QString, int>> readFrom;
        bool canGenerate = false;
        bool imageKeyUnreadable = false;   // the keyring could not give the image profile's key
        bool imageKeyReading = false;      // the image profile's key is on its way from the keyring
    } m_check;
    struct {
        std::optional<bool> busy;
        std::optional<bool> warning;
    } m_shown;
    // The destination options scan every shortcut: only again when the list or the typed names change.
    struct {
        const void* clipsData = nullptr;
        qsizetype clipsCount = -1;
        QString listed;
        QStringList options;
    } m_scan;
};

}  // namespace nubo
