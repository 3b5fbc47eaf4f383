/*
 * Shows one page at a time for the selection stored in Defaults and swaps it when that selection
 * changes. A write to the selection key queues a rebuild, which compares the registry's selection
 * with m_shown and replaces the layout's contents only if they differ. An icon notification raises
 * a stored revision, and the change signal of that write renews the header. The widgets belonging
 * to a page are held in QPointers, so they read as null once clear has deleted them.
 */
#include "builder/home/AIBuildersWorkspace.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/home/BuilderAppHeader.h"
#include "builder/home/BuilderHomeLanding.h"
#include "collection_builder/AICollectionBuilderView.h"
#include "core/BuilderSettings.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "ui/FocusInSight.h"
#include "ui/FootRoomScrollArea.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>

namespace nubo {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

}  // namespace

AIBuildersWorkspace::AIBuildersWorkspace(Defaults& defaults, QString attachmentDirectory,
                                         CollectionBuilderModel::OnSave onSave,
                                         CollectionBuilderModel::OnPublish onPublish, AppPageFactory appPage,
                                         AppPageActions appActions, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_registry(defaults), m_attachmentDirectory(std::move(attachmentDirectory)),
      m_onSave(std::move(onSave)), m_onPublish(std::move(onPublish)), m_appPage(std::move(appPage)),
      m_appActions(std::move(appActions)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // Only the selection waits for a later turn; a new icon replaces just the header, and on
        // the landing there is none to replace.
        if (key == builderSettings::currentApp.key) scheduleRebuild();
        else if (key == QLatin1String(builderStore::iconRevision) && m_header) rebuildHeader();
    });
    NotificationCenter::shared().observe(notifications::wexaBuilderIconChanged, this, [this](const Notification&) {
        const QString key = QLatin1String(builderStore::iconRevision);
        // The first notification stores 1, later ones count up. The header is not touched here:
        // the lambda above does that when the write is reported.
        m_defaults.setInt(key, m_defaults.intValue(key).value_or(0) + 1);
    });
    // The page is there from the start; every showing runs the routine again.
    m_registry.appear();
    rebuild();
}

void AIBuildersWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_registry.appear();
    rebuild();
}

void AIBuildersWorkspace::ensureCollections(const QStringList& names) {
    // The actions default to empty, and calling an empty std::function throws.
    if (m_appActions.ensureCollections) m_appActions.ensureCollections(names);
}

void AIBuildersWorkspace::saveOutput(const Clip& shortcut) {
    if (m_appActions.saveOutput) m_appActions.saveOutput(shortcut);
}

void AIBuildersWorkspace::scheduleRebuild() {
    // The click that changed the selection may come from a card or tab that
    // the rebuild deletes: rebuild once that click is over.
    if (std::exchange(m_rebuildPending, true)) return;
    QMetaObject::invokeMethod(this, [this] {
        // What the user chose to open takes the keyboard from the control
        // that opened it, which the rebuild deletes.
        QWidget* focused = QApplication::focusWidget();
        // No focus at all counts as being here; focus in a widget outside this page is left alone.
        const bool keyboardHere = !focused || isAncestorOf(focused);
        // If the rebuild keeps the same page, the focus stays where it is.
        const QString before = m_shown;
        rebuild();
        if (keyboardHere && m_shown != before) {
            // On the landing the search starts at the workspace itself, which takes in the title
            // row; elsewhere it starts below the header, past the tabs.
            QWidget* opened = m_shown == BuilderAppRegistry::home ? static_cast<QWidget*>(this) : m_content.data();
            // Once the new widgets show, at the next turn.
            QMetaObject::invokeMethod(this, [opened = QPointer<QWidget>(opened)] {
                // Another rebuild may have deleted the page by this turn.
                if (opened) focusFirstControl(opened);
            }, Qt::QueuedConnection);
        }
    }, Qt::QueuedConnection);
}

void AIBuildersWorkspace::clear() {
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        // Taking an item out of the layout leaves its widget alive as a child of this page, so
        // both are deleted.
        if (QWidget* widget = item->widget()) delete widget;
        delete item;
    }
}

void AIBuildersWorkspace::rebuild() {
    m_rebuildPending = false;
    const QString selected = m_registry.selectedApp();
    // m_built covers the first call, when an empty selection would equal the still empty m_shown.
    if (m_built && selected == m_shown) {
        if (m_header) rebuildHeader();   // the tab marks follow the selection's exact spelling
        return;
    }
    clear();
    m_built = true;
    m_shown = selected;
    if (selected == BuilderAppRegistry::home) {
        m_layout->addWidget(builderHomeTitleRow(m_registry, this));
        m_layout->addWidget(divider(this));
        auto* scroll = new FootRoomScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The landing is deleted when an app opens; the callback keeps its search and category
        // here, and the next landing starts from them.
        m_landing = new BuilderHomeLanding(m_registry, scroll, m_search, m_category, [this](QString search, QString category) {
            m_search = std::move(search);
            m_category = std::move(category);
        });
        scroll->setWidget(m_landing);
        m_layout->addWidget(scroll, 1);
        return;
    }
    m_header = new BuilderAppHeader(m_registry, this);
    m_layout->addWidget(m_header);
    m_layout->addWidget(divider(this));
    if (selected == BuilderAppRegistry::collectionBuilder) {
        auto* model = new CollectionBuilderModel(m_defaults, m_attachmentDirectory, m_onSave, m_onPublish);
        m_content = new AICollectionBuilderView(model, this);
    } else {
        // Without a factory a blank widget fills the place, so the layout and content() still have
        // one.
        m_content = m_appPage ? m_appPage(selected, this) : new QWidget(this);
    }
    m_layout->addWidget(m_content, 1);
}

void AIBuildersWorkspace::rebuildHeader() {
    auto* fresh = new BuilderAppHeader(m_registry, this);
    // replaceWidget hands back the old layout item, which the caller must delete; the old header
    // itself survives this.
    delete m_layout->replaceWidget(m_header, fresh);
    // The change may have come from a control in the old header, so it is deleted only once
    // control returns to the event loop. Hiding it keeps it from showing beside the new one until
    // then.
    m_header->deleteLater();
    m_header->hide();
    m_header = fresh;
}

}  // namespace nubo
