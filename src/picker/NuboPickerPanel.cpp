#include "picker/NuboPickerPanel.h"

#include "builder/commands/BuilderCommandRecognition.h"
#include "core/Clip.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/FloatingPickerView.h"
#include "picker/ImageReference.h"
#include "picker/PickerFilters.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerSearch.h"
#include "picker/PickerSettings.h"
#include "picker/PromptCommandComposition.h"
#include "picker/WexaKeyablePickerWindow.h"
#include "trigger/TriggerSession.h"
#include "ui/RowThumbnailCache.h"
#include "ui/Theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

using namespace pickerGeometry;

NuboPickerPanel::NuboPickerPanel(Defaults& defaults, TriggerSession& session, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_session(session), m_search(new PickerSearch(defaults, this)),
      m_thumbnails(new RowThumbnailCache(QSize(68, 58), this)) {}

NuboPickerPanel::~NuboPickerPanel() {
    if (m_panel) delete m_panel.data();
}

QRectF NuboPickerPanel::visibleFrameUnderMouse(const QRectF& fallback) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : fallback;
}

double NuboPickerPanel::configuredAreaPercent() const {
    return pickerSettings::areaPercent.read(m_defaults);
}

QSizeF NuboPickerPanel::normalSize() const {
    return pickerPopupSize(visibleFrameUnderMouse(noScreenSizeFrame), configuredAreaPercent(), listAspect);
}

QSizeF NuboPickerPanel::imageSize() const {
    return pickerPopupSize(visibleFrameUnderMouse(noScreenSizeFrame), configuredAreaPercent(), imageAspect);
}

void NuboPickerPanel::resetModeFields() {
    m_search->setImageMode(false);
    m_search->setRewriteMode(false);
    m_search->setPromptMode(false);
    m_search->setImageReferencePaths({});
    m_search->setPromptReferencePaths({});
}

void NuboPickerPanel::show(DB& db, Callbacks callbacks) {
    resetModeFields();
    m_imageCommandWasActivated = false;
    const QSizeF size = normalSize();
    // A picker from an earlier trigger goes away; only the new one is ours.
    if (m_panel) m_panel->close();
    auto* window = new WexaKeyablePickerWindow;
    window->resize(size.toSize());
    m_search->setValue({});

    // The remembered collection must still be one of the visible collections, exactly.
    const QString collection = m_search->collection();
    if (collection != pickerFilters::allCollections && !db.visibleCollections().contains(collection))
        m_search->setCollection(pickerFilters::allCollections);

    m_database = &db;
    m_selectHandler = callbacks.onSelect;
    m_rewritePasteHandler = callbacks.onRewritePaste;
    m_promptPasteHandler = callbacks.onPromptPaste;
    m_promptMediaCopyHandler = callbacks.onPromptMediaCopy;

    // The popup draws itself in the application's theme, which the main window
    // derives from this value; the value is kept with the window.
    window->setProperty("nuboTheme", Theme::setting.read(m_defaults));

    QPointer<NuboPickerPanel> self(this);
    FloatingPickerView::Handlers handlers{
        .select = callbacks.onSelect,
        .manage = callbacks.onManage,
        .edit = callbacks.onEdit,
        .remove = callbacks.onDelete,
        .close = [self] { if (self) self->hide(); },
        .backToShortcuts =
            [self] {
                if (!self) return;
                self->leaveCommandModes();
                // Back on the list, the next keys type a new trigger.
                self->m_session.returnToTracking();
            },
        .resetPosition = [self] { if (self) self->resetPosition(); },
        .focusImagePrompt = [self] { if (self) self->focusImagePrompt(); },
        .pasteRewrite = [self](const QString& text, int count) {
            if (self && self->m_rewritePasteHandler) self->m_rewritePasteHandler(text, count);
        },
        .pastePrompt = [self](const QString& text, int count, const QStringList& paths) {
            if (self && self->m_promptPasteHandler) self->m_promptPasteHandler(text, count, paths);
        },
        .copyPrompt = callbacks.onPromptCopy,
        .copyPromptMedia = [self](const QStringList& paths) {
            if (self && self->m_promptMediaCopyHandler) self->m_promptMediaCopyHandler(paths);
        },
        .resizePopup = [self](double) { if (self) self->resizeForImageMode(self->m_search->imageMode()); },
        .copyText = m_copyText,
        .rewriteModel = m_rewriteModel,
        .imageStudio = [self](QWidget* parent) -> QWidget* {
            return self && self->m_imageStudioFactory ? self->m_imageStudioFactory(*self, parent) : nullptr;
        }};
    auto* view = new FloatingPickerView(db, *m_search, std::move(handlers), m_defaults, m_thumbnails, window);
    view->setBrandImage(m_brandImage);
    view->setOpaqueBackground(!window->testAttribute(Qt::WA_TranslucentBackground));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The popup's size comes from the screen share, never from its contents.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view);

    const QRectF visible = visibleFrameUnderMouse(noScreenPositionFrame);
    const auto x = pickerSettings::originX.stored(m_defaults);
    const auto y = pickerSettings::originY.stored(m_defaults);
    const QPointF origin = x && y ? clampedPickerOrigin({*x, *y}, visible, size) : defaultPickerOrigin(visible, size);
    window->move(origin.toPoint());
    m_panel = window;
    m_view = view;
    connect(window, &WexaKeyablePickerWindow::moved, this, [this, window] { windowDidMove(window); });
    window->show();
}

void NuboPickerPanel::windowDidMove(QObject* window) {
    if (!m_panel || window != m_panel.data()) return;   // an earlier picker being taken down
    const QPoint origin = m_panel->pos();
    pickerSettings::originX.write(m_defaults, origin.x());
    pickerSettings::originY.write(m_defaults, origin.y());
}

void NuboPickerPanel::hide() {
    m_session.leaveImagePrompt();
    if (m_panel) {
        WexaKeyablePickerWindow* window = m_panel.data();
        // The view being taken down must not rebuild its rows when the search
        // is reset below: hide() is often reached from a row's own click, and
        // that row and the shortcut it handed out are still in use.
        if (m_view) m_search->disconnect(m_view.data());
        m_panel.clear();
        m_view.clear();
        window->close();   // deletes itself
    }
    m_selectHandler = nullptr;
    m_rewritePasteHandler = nullptr;
    m_database = nullptr;
    m_search->setImageMode(false);
    m_search->setRewriteMode(false);
    m_search->setRewriteText({});
    m_search->setRewriteRemoveCount(0);
    m_search->setImageReferencePaths({});
    m_search->setImagePromptText({});
    m_search->setValue({});
    m_imageCommandWasActivated = false;
}

void NuboPickerPanel::setQuery(const QString& query) {
    const quint64 generation = ++m_queryGeneration;
    QPointer<NuboPickerPanel> self(this);
    QTimer::singleShot(0, this, [self, generation, query] {
        if (!self || generation != self->m_queryGeneration) return;   // a newer query replaced this one
        self->applyQuery(query);
    });
}

void NuboPickerPanel::applyQuery(const QString& query) {
    m_search->setValue(query);
    if (!m_search->imageMode()) return;
    const QString trimmed = query.trimmed();
    const QString expression =
        trimmed.toLower().startsWith(QLatin1String("img-")) ? trimmed.mid(4) : QString();
    m_search->setImageReferencePaths(resolveImageExpression(expression, m_database, m_defaults).paths);
}

void NuboPickerPanel::chooseFirst() {
    if (m_search->results().isEmpty()) return;
    const Clip first = m_search->results().first();
    if (m_selectHandler) m_selectHandler(first, false);
    hide();
}

bool NuboPickerPanel::currentShowHiddenOnly() const { return m_search->showHiddenOnly(); }

void NuboPickerPanel::focusImagePrompt() {
    if (m_panel) m_panel->makeKey();
}

void NuboPickerPanel::leaveCommandModes() {
    resetModeFields();
    m_search->setValue({});
    m_imageCommandWasActivated = false;
    resizeForImageMode(false);
}

void NuboPickerPanel::resizeForImageMode(bool expanded) {
    if (!m_panel) return;
    QScreen* screen = m_panel->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRectF bounds = screen->availableGeometry();
    const QRectF frame = resizedPickerFrame(QRectF(m_panel->geometry()), expanded ? imageSize() : normalSize(), bounds);
    m_panel->setGeometry(frame.toRect());
}

void NuboPickerPanel::resetPosition() {
    if (!m_panel) return;
    const QRectF visible = visibleFrameUnderMouse(noScreenPositionFrame);
    m_panel->move(defaultPickerOrigin(visible, QSizeF(m_panel->size())).toPoint());
}

void NuboPickerPanel::enterImageCommand(const QString& payload) {
    m_search->setRewriteMode(false);
    const QString trimmed = payload.trimmed();
    // "-prompt" starts the description; the word itself stays at its head.
    const qsizetype marker = trimmed.indexOf(QLatin1String("-prompt"), 0, Qt::CaseInsensitive);
    const QString media = marker < 0 ? trimmed : trimmed.left(marker);
    const QString prompt = marker < 0 ? QString() : QStringLiteral("prompt") + trimmed.mid(marker + 7);
    const ImageCommandResolution first = resolveImageExpression(media, m_database, m_defaults);
    const ImageCommandResolution second = resolveImageExpression(prompt, m_database, m_defaults);
    QStringList paths = first.paths + second.paths;
    paths.removeDuplicates();
    m_search->setImageReferencePaths(paths.mid(0, 10));
    QStringList texts;
    for (const QString& text : {first.shortcutText, second.shortcutText, second.promptWords})
        if (!text.isEmpty()) texts << text;
    m_search->setImagePromptText(texts.join(QStringLiteral("\n\n")));
    m_search->setValue(trimmed.isEmpty() ? QStringLiteral("img") : QStringLiteral("img-") + trimmed);
    m_search->setImageMode(true);
    m_imageCommandWasActivated = true;
    resizeForImageMode(true);
}

void NuboPickerPanel::enterRewriteCommand(const QString& text, int removeCount) {
    m_search->setImageMode(false);
    m_search->setRewriteMode(true);
    m_search->setRewriteText(text);
    m_search->setRewriteRemoveCount(removeCount);
    m_search->setValue(QStringLiteral("rewrite"));
    resizeForImageMode(false);
    QPointer<NuboPickerPanel> self(this);
    QTimer::singleShot(commandFocusDelayMs, this, [self] {
        if (self) self->focusImagePrompt();
    });
}

void NuboPickerPanel::enterPromptCommand(const QString& payload, int removeCount) {
    m_search->setImageMode(false);
    m_search->setRewriteMode(false);
    m_search->setPromptMode(true);
    m_search->setPromptReferencePaths({});
    m_search->setPromptRemoveCount(removeCount);
    m_search->setPromptStatus({});
    m_search->setPromptAutoRewritePending(false);
    if (payload.trimmed().isEmpty()) {
        m_search->setExpandedPrompt({}, {});
        m_search->setPromptSummary(QStringLiteral(
            "Type or paste a prompt. Add an app command after \\p- to include its action, collections, and variables."));
    } else {
        const bool hidden = m_search->showHiddenCollections() ||
                            pickerSettings::showHiddenCollections.read(m_defaults);
        QList<Clip> clips;
        QList<CollectionRecord> records;
        if (m_database) {
            clips = hidden ? m_database->clips() : m_database->availableClips();
            for (const CollectionRecord& record : m_database->collectionRecords())
                if (hidden || !m_database->hiddenCollections().contains(record.collection, Qt::CaseInsensitive))
                    records << record;
        }
        // The command is read against every record; only visible ones are offered as mentions.
        const QList<CollectionRecord> allRecords = m_database ? m_database->collectionRecords() : QList<CollectionRecord>();
        const ComposedPromptCommand composed =
            composePromptCommand(payload, clips, records, [&](const QString& text) {
                return customBuilderCommand(text, clips, allRecords, m_defaults);
            });
        m_search->setExpandedPrompt(composed.source, composed.text);
        m_search->setPromptSummary(composed.summary);
        m_search->setPromptReferencePaths(composed.referencePaths);
        m_search->setValue(composed.value);
        m_search->setPromptStatus(composed.status);
    }
    resizeForImageMode(false);
    QPointer<NuboPickerPanel> self(this);
    QTimer::singleShot(commandFocusDelayMs, this, [self] {
        if (self) self->focusImagePrompt();
    });
}

WexaKeyablePickerWindow* NuboPickerPanel::panel() const { return m_panel; }
FloatingPickerView* NuboPickerPanel::view() const { return m_view; }

}  // namespace nubo
