#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

class Defaults;

// One starter builder app as the first run writes it.
struct StarterApp {
    QString name;
    QString prefix;
    QString description;
    QString variables;
    QString collections;
    QString outputCollection;
    QString format;
    QString instructions;
};

// A document preset whose skeleton the template library applies.
struct AppBuilderPreset {
    QString name;
    QString prefix;
    QString prompt;
    QString variables;
    QString sourceCollections;
    QString outputCollections;
    QString template_;
    QString details;
};

// An app kept under an older starter name, carried over to the current name.
struct StarterRename {
    QString newName;
    QStringList olderNames;
};

namespace builderStarterData {

const QList<StarterApp>& starterApps();       // seeded first
const QList<StarterApp>& laterStarterApps();  // seeded after them
const QList<StarterRename>& starterRenames();
// The per-app fields a carry-over copies ("Prefix", "Prompt", ...).
const QStringList& copiedStarterFields();
const QList<AppBuilderPreset>& appBuilderPresets();
// Lower-case names the builder home keeps out of its gallery.
QSet<QString> presetAppNames();

// The first preset whose template or name is `choice`, letter case ignored.
std::optional<AppBuilderPreset> presetForChoice(const QString& choice);
// Whether the gallery hides an app: a preset or retired name the user did not create.
bool isHiddenPresetApp(const QString& name, const QStringList& userCreated);

// Writes the row's keys that hold no text yet.
void seedStarterApp(const StarterApp& app, Defaults& defaults);
// Copies the fields the new name lacks from the first listed older name.
void carryOverRename(const StarterRename& rename, Defaults& defaults);

}  // namespace builderStarterData
}  // namespace nubo
