#pragma once

#include "builder/editor/BuilderEditorHost.h"

#include <QWidget>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace nubo {

class AIUtilityBuilderState;
class DialogFileChooser;

// The creative settings of an image or video output, under their own title
// and shown only while the format is "Image" or "Video": the provider's model
// ID, the aspect ratio, the image resolution and up to three reference images.
class MediaCreativeSettings : public QWidget {
    Q_OBJECT
public:
    MediaCreativeSettings(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);
    ~MediaCreativeSettings() override;

    // "Add reference images…".
    void chooseMediaReferences();
    // The file names the reference strip shows, in order.
    QStringList shownReferences() const;

private:
    void refresh();
    void rebuildStrip(const QStringList& paths);
    FileChooser& chooser();

    AIUtilityBuilderState& m_state;
    BuilderEditorHost m_host;
    std::unique_ptr<DialogFileChooser> m_ownChooser;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_profile;
    QWidget* m_imageForm;
    QLineEdit* m_imageModel;
    QComboBox* m_imageAspect;
    QComboBox* m_resolution;
    QWidget* m_videoForm;
    QLineEdit* m_videoModel;
    QComboBox* m_videoAspect;
    QScrollArea* m_strip;
    QHBoxLayout* m_tiles;
    QStringList m_stripPaths;
    std::optional<bool> m_shownImage;
};

}  // namespace nubo
