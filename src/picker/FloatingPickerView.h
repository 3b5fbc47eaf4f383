#pragma once

#include "core/Clip.h"
#include "trigger/InlineAICommands.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QSlider;
class QTimer;
class QVBoxLayout;

namespace nubo {

class BuilderCandidateCache;
class BuilderShortcutCommandCard;
class ElidedLabel;
class PickerLogoButton;

class ClipboardRewriteView;
class PromptComposerView;
class DB;
class Defaults;
class PickerSearch;
class RowThumbnailCache;

// The whole content of the floating picker, built anew at every showing. It
// shows the search's query and results, keeps the filters valid as they or the
// store change, follows builder runs, and forwards every action to its handlers.
// It never takes typing itself: the query comes from the key observer.
class FloatingPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultTransparency = 0.1;
    static constexpr double maximumTransparency = 0.65;
    static constexpr int builderTickMs = 1000;

    // Which of the four views the search's mode flags ask for.
    enum class Mode { image, rewrite, prompt, list };

    struct Handlers {
        std::function<void(const Clip&, bool mediaOnly)> select;
        std::function<void()> manage;
        std::function<void(const Clip&)> edit;
        std::function<void(const Clip&)> remove;
        std::function<void()> close;
        std::function<void()> backToShortcuts;
        std::function<void()> resetPosition;
        std::function<void()> focusImagePrompt;
        std::function<void(const QString&, int)> pasteRewrite;
        std::function<void(const QString&, int, const QStringList&)> pastePrompt;
        std::function<void(const QString&, const QStringList&)> copyPrompt;
        std::function<void(const QStringList&)> copyPromptMedia;
        std::function<void(double)> resizePopup;
        // Writes the copied command to the clipboard; the system clipboard when unset.
        std::function<void(const QString&)> copyText;
        // The model the rewrite mode asks; without one it cannot rewrite.
        RewriteModel rewriteModel;
        // Builds the image studio of the image command, anew at each entry.
        std::function<QWidget*(QWidget* parent)> imageStudio;
    };

    FloatingPickerView(DB& db, PickerSearch& search, Handlers handlers, Defaults& defaults,
                       RowThumbnailCache* thumbnails = nullptr, QWidget* parent = nullptr);
    ~FloatingPickerView() override;

    Mode mode() const;
    // The rewrite mode's view; shown while the search is in rewrite mode.
    ClipboardRewriteView* rewriteView() const { return m_rewriteView; }
    // The prompt composer; shown while the search is in prompt mode.
    PromptComposerView* promptView() const { return m_promptView; }
    // The image command's view ("Create an image"); shown while the search is in image mode.
    QWidget* imageView() const { return m_imageView; }
    // The studio inside it; null outside image mode.
    QWidget* imageStudio() const { return m_imageStudio; }
    double popupAreaPercent() const;
    double popupTransparency() const;
    // The popup background's opacity as drawn (opaque without a compositor).
    double backgroundOpacity() const;
    void setOpaqueBackground(bool opaque);
    void setBrandImage(const QImage& image);

    bool isGeneratingBuilder() const { return m_isGeneratingBuilder; }
    int builderElapsed() const { return m_builderElapsed; }
    QString builderStatus() const { return m_builderStatus; }
    const std::optional<Clip>& generatedBuilderClip() const { return m_generatedBuilderClip; }
    // The card of the builder command the query types; hidden for any other query.
    BuilderShortcutCommandCard* builderCard() const { return m_builderCard; }

    // Posts "NuboClosePicker" with the quick-add action word.
    void requestQuickAdd(const QString& action);
    // Leaves a command mode for the list and lets the key observer track a fresh "\".
    void returnToShortcuts();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSearchBar();
    QWidget* buildTransparencyRow();
    QWidget* buildFilters();
    QWidget* buildFooter();
    QWidget* buildImageView();
    void wireReactions();
    void restart();
    void setCollectionFilter(const QString& collection);
    void showQuery();
    void showMode();
    void showTransparency();
    void fillCategories();
    void fillCollections();
    void showFilters();
    void showResults();
    void showLoadingState();
    void loadMoreIfMarkerVisible();
    void openMainWindow();
    void builderStarted();
    void builderFinished(const QVariantMap& userInfo);
    void showBuilderCard();
    void showBuilderRun();
    bool isSavedShortcut(const Clip& clip);

    DB& m_db;
    PickerSearch& m_search;
    Handlers m_handlers;
    Defaults& m_defaults;
    RowThumbnailCache* m_thumbnails = nullptr;

    bool m_opened = false;
    bool m_opaque = false;
    qsizetype m_clipCount = 0;
    QSet<QUuid> m_savedIds;
    bool m_savedIdsStale = true;

    bool m_isGeneratingBuilder = false;
    int m_builderElapsed = 0;
    QString m_builderStatus;
    std::optional<Clip> m_generatedBuilderClip;
    QTimer* m_builderTimer = nullptr;
    BuilderCandidateCache* m_builderCandidates = nullptr;
    BuilderShortcutCommandCard* m_builderCard = nullptr;

    QWidget* m_standard = nullptr;
    ClipboardRewriteView* m_rewriteView = nullptr;
    PromptComposerView* m_promptView = nullptr;
    QWidget* m_imageView = nullptr;
    QScrollArea* m_imageScroll = nullptr;
    QPointer<QWidget> m_imageStudio;
    PickerLogoButton* m_logo = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    QLabel* m_query = nullptr;
    QSlider* m_transparency = nullptr;
    QLabel* m_transparencyValue = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_collection = nullptr;
    QLabel* m_shownCount = nullptr;
    QCheckBox* m_showHidden = nullptr;
    QCheckBox* m_hiddenOnly = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_endMarker = nullptr;
    QLabel* m_footer = nullptr;
    int m_shownRows = 0;
};

}  // namespace nubo
