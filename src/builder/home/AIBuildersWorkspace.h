#pragma once

#include "builder/home/BuilderAppHeader.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/home/BuilderHomeLanding.h"
#include "collection_builder/CollectionBuilderModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace nubo {

class Defaults;

// The page of "AppBuilder": the landing for "Home", the collection builder
// for "Collection Builder", any other selection the editor of that app, with
// the header and its tabs above the last two. Each showing first runs the
// registry's appearance routine. The page follows the stored selection and
// the icon revision wherever they are written.
class AIBuildersWorkspace : public QWidget {
    Q_OBJECT
public:
    // The page of one app, built anew whenever another app is selected.
    using AppPageFactory = std::function<QWidget*(const QString& appName, QWidget* parent)>;
    // What an app's page asks of the window: collections to exist, an output kept as a shortcut.
    struct AppPageActions {
        std::function<void(const QStringList& names)> ensureCollections;
        std::function<void(const Clip& shortcut)> saveOutput;
    };

    AIBuildersWorkspace(Defaults& defaults, QString attachmentDirectory, CollectionBuilderModel::OnSave onSave,
                        CollectionBuilderModel::OnPublish onPublish, AppPageFactory appPage,
                        AppPageActions appActions = {}, QWidget* parent = nullptr);

    BuilderAppRegistry& registry() { return m_registry; }
    // The selection whose page is shown now.
    QString shownApp() const { return m_shown; }
    BuilderHomeLanding* landing() const { return m_landing; }
    BuilderAppHeader* header() const { return m_header; }
    // The collection builder or the app's page below the header; none on the landing.
    QWidget* content() const { return m_content; }
    // For the app pages: passed on to the window's actions.
    void ensureCollections(const QStringList& names);
    void saveOutput(const Clip& shortcut);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void rebuildHeader();
    void clear();

    Defaults& m_defaults;
    BuilderAppRegistry m_registry;
    QString m_attachmentDirectory;
    CollectionBuilderModel::OnSave m_onSave;
    CollectionBuilderModel::OnPublish m_onPublish;
    AppPageFactory m_appPage;
    AppPageActions m_appActions;
    QVBoxLayout* m_layout = nullptr;
    QString m_shown;
    bool m_built = false;
    bool m_rebuildPending = false;
    // The landing's search and category live as long as the home.
    QString m_search;
    QString m_category = BuilderAppRegistry::allCategories;
    QPointer<BuilderHomeLanding> m_landing;
    QPointer<BuilderAppHeader> m_header;
    QPointer<QWidget> m_content;
};

}  // namespace nubo
