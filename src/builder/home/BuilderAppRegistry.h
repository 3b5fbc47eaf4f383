#pragma once

#include "builder/editor/BuilderStarterData.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

class Defaults;

// The builder apps: the list of every app name, the list of the user's own
// apps, the selection of the builder home and the starter apps seeded once.
// App names are keys (letter case matters for an app's settings), while the
// lists compare names without regard to letter case.

// The starter apps and their renames are the builder editor's starter data.
using BuilderAppRename = StarterRename;

// The starter apps in seeding order: the ten general ones, then "HBD", "Wish", "Bill".
const QList<StarterApp>& starterApps();
const QList<BuilderAppRename>& builderAppRenames();
// The per-app field prefixes a rename carries over, in order.
const QList<const char*>& renamedAppFields();
// Lower-case names of builder apps that no longer exist.
const QStringList& retiredBuilderAppNames();
// Names of the document presets the editor offers.
const QStringList& appBuilderPresetNames();
// "All" followed by the ten categories an app can fall under.
const QStringList& builderHomeCategories();

class BuilderAppRegistry {
public:
    static inline const QString home = QStringLiteral("Home");
    static inline const QString collectionBuilder = QStringLiteral("Collection Builder");
    static inline const QString allCategories = QStringLiteral("All");

    explicit BuilderAppRegistry(Defaults& defaults) : m_defaults(defaults) {}

    // Every listed app name, as stored; empty when the stored text is not a JSON array of strings.
    QStringList customApps() const;
    // The listed apps the gallery and the tabs show: the user's own, and any
    // other that is neither a document preset nor a retired name; never "Collection Builder".
    QStringList userApps() const;

    QString selectedApp() const;
    void select(const QString& app);

    // Lists a name (trimmed) once, on both lists, and selects it; a blank name
    // does nothing. Created from the editor of `editedApp` while that is a
    // "New action" without an action yet, the name takes its place on the
    // lists along with its settings: one "Create app", one app.
    void addUtilityApp(const QString& name, const QString& editedApp = {});
    // Lists the next free "New action", "New action 2", … with empty settings and selects it.
    QString startNewAction();
    // Fills the registry with the starter apps once; earlier apps stay listed after them.
    void seedStarterApps();
    // What each showing of the home does first: the first visit opens the
    // collection builder, the starter apps are seeded, and a selection that
    // names no page becomes "Home".
    void appear();

    // A per-app text setting; absent when unset or not text.
    std::optional<QString> text(const char* field, const QString& app) const;
    // The category the app header shows for `app`.
    QString appCategory(const QString& app) const;
    // Whether `app` passes the landing's search text and category.
    bool matches(const QString& app, const QString& search, const QString& category) const;
    // The sample command of an app's card: "\prefix-<var1>-<var2>".
    QString formulaPreview(const QString& app) const;
    // The cards' order: file-browser order (letter case ignored, numbers by value).
    static QStringList landingOrder(QStringList apps);

private:
    bool isUnnamedNewAction(const QString& app) const;
    void storeApps(const QStringList& apps);
    QStringList userCreatedApps() const;

    Defaults& m_defaults;
};

}  // namespace nubo
