#pragma once

#include "trigger/InlineAICommands.h"
#include "trigger/PickerHandle.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>

namespace nubo {

class Defaults;
class FloatingPickerView;
class PickerSearch;
class RowThumbnailCache;
class TriggerSession;
class WexaKeyablePickerWindow;

// The floating picker's controller. The main window creates one when it first
// shows and keeps it; the window itself is built anew at every show and
// released on hide. The rest of the system reaches the picker only through it.
class NuboPickerPanel : public QObject, public PickerHandle {
    Q_OBJECT
public:
    static constexpr int commandFocusDelayMs = 80;

    NuboPickerPanel(Defaults& defaults, TriggerSession& session, QObject* parent = nullptr);
    ~NuboPickerPanel() override;

    // PickerHandle
    void show(DB& db, Callbacks callbacks) override;
    void hide() override;
    bool isShown() const override { return !m_panel.isNull(); }
    void setQuery(const QString& query) override;
    void chooseFirst() override;
    bool currentShowHiddenOnly() const override;
    // The command modes set their fields; each mode has its view.
    void enterPromptCommand(const QString& payload, int removeCount) override;
    void enterRewriteCommand(const QString& text, int removeCount) override;
    void enterImageCommand(const QString& payload) override;
    void bringForward() override { focusImagePrompt(); }

    // Lets the picker window hold the keyboard (image prompt and command modes).
    void focusImagePrompt();
    void resizeForImageMode(bool expanded);
    void resetPosition();

    PickerSearch& search() const { return *m_search; }
    DB* database() const { return m_database; }
    WexaKeyablePickerWindow* panel() const;
    FloatingPickerView* view() const;
    bool imageCommandWasActivated() const { return m_imageCommandWasActivated; }

    double configuredAreaPercent() const;
    QSizeF normalSize() const;
    // The brand image for the popup's logo button; the text "Nubo" without one.
    void setBrandImage(const QImage& image) { m_brandImage = image; }
    // Where "Copy shortcut command" writes; the system clipboard when unset.
    void setCopyText(std::function<void(const QString&)> copyText) { m_copyText = std::move(copyText); }
    // The model the rewrite mode asks; handed to every popup built after this.
    void setRewriteModel(RewriteModel model) { m_rewriteModel = std::move(model); }
    // Builds the image command's studio inside the picker (the picker does not know its type).
    using ImageStudioFactory = std::function<QWidget*(NuboPickerPanel& picker, QWidget* parent)>;
    void setImageStudioFactory(ImageStudioFactory factory) { m_imageStudioFactory = std::move(factory); }

private:
    void windowDidMove(QObject* window);
    void applyQuery(const QString& query);
    void leaveCommandModes();
    void resetModeFields();
    QSizeF imageSize() const;
    static QRectF visibleFrameUnderMouse(const QRectF& fallback);

    Defaults& m_defaults;
    TriggerSession& m_session;
    PickerSearch* m_search = nullptr;
    RowThumbnailCache* m_thumbnails = nullptr;
    QPointer<WexaKeyablePickerWindow> m_panel;
    QPointer<FloatingPickerView> m_view;
    DB* m_database = nullptr;
    std::function<void(const Clip&, bool)> m_selectHandler;
    std::function<void(const QString&, int)> m_rewritePasteHandler;
    std::function<void(const QString&, int, const QStringList&)> m_promptPasteHandler;
    std::function<void(const QStringList&)> m_promptMediaCopyHandler;
    std::function<void(const QString&)> m_copyText;
    RewriteModel m_rewriteModel;
    ImageStudioFactory m_imageStudioFactory;
    QImage m_brandImage;
    // Queued query updates: only the newest of a burst is applied.
    quint64 m_queryGeneration = 0;
    bool m_imageCommandWasActivated = false;
};

}  // namespace nubo
