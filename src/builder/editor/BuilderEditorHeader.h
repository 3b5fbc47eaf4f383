#pragma once

#include "builder/editor/BuilderEditorHost.h"
#include "core/Result.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace nubo {

class AIUtilityBuilderState;
class AttachmentCopy;
class ElidedLabel;
class FileChooser;

// The editor's header: the app's icon tile and name, and the controls that set
// its icon, cover and credit cost. Every change is stored at once and raises
// the icon revision the builder home redraws on.
class BuilderEditorHeader : public QWidget {
    Q_OBJECT
public:
    inline static const QString coverErrorDomain = QStringLiteral("WexaCover");

    BuilderEditorHeader(AIUtilityBuilderState& state, const BuilderEditorHost& host, QWidget* parent = nullptr);
    ~BuilderEditorHeader() override;

    void chooseAppIcon();
    void chooseAppCover();
    void pickGallerySymbol(const QString& symbol);
    void removeCover();
    void setCredits(const QString& credits);
    // Makes a cover with the selected model ("Video" exactly for a video) and
    // stores it; `done` gets the saved file or the failure.
    void generateAppCover(const QString& prompt, const QString& format, QObject* context,
                          std::function<void(Result<QUrl>)> done);

    void showIconGallery();
    void showCoverGenerator();
    void showCoverPreview();
    QToolButton* coverMenuButton() const { return m_cover; }

private:
    struct CopyRoad;

    void refresh();
    void raiseRevision();
    // Copies `source` into the attachment folder as prefix + UUID + "." + extension
    // on the worker pool (a cover may be a long video), its progress on the status
    // line, and stores it as the setting `road` names for the app that was open
    // when it began. With the session's work it runs on after this header goes
    // and tells its outcome on the notice line; a sign-out stops it. A picture
    // the reader cannot show is said so instead, and not stored.
    void copyIntoAttachments(const QString& source, const CopyRoad& road);
    QString newFilePath(const QString& prefix, const QString& extension) const;
    FileChooser& chooser();

    AIUtilityBuilderState& m_state;
    const BuilderEditorHost& m_host;
    std::unique_ptr<FileChooser> m_ownChooser;
    QLabel* m_tile;
    ElidedLabel* m_name;
    QToolButton* m_cover;
    QLineEdit* m_credits;
    QString m_tileShows;
    QPointer<QObject> m_iconRead;   // the icon the tile waits for
    QPointer<AttachmentCopy> m_copy;   // the session's child while there is a session
};

}  // namespace nubo
