#pragma once

#include "builder/editor/BuilderEditorValues.h"

#include <QString>
#include <QStringList>

namespace nubo {

class Defaults;

// Reads and writes one builder app's settings in the user defaults. Every
// reader reads afresh and every writer writes through at once: the store is
// the only data the editor shares with typed commands.
namespace builderAppStore {

// A stored name list ("A, B,,C") as its trimmed, non-empty pieces.
QStringList splitNameList(const QString& text);
// The prefix used while an app has none stored: "Bill Builder" -> "bill-builder".
QString derivedPrefix(const QString& name);
// The prefix stored for an app created from a name; never ends in "-", which
// no typed command could match.
QString createdPrefix(const QString& name);
// The apps listed in "wexaCustomBuilderAppsJSON"; text that is not an array
// of texts lists none.
QStringList listedApps(const Defaults& defaults);

// Never asks the keyring: a key it has not given yet leaves `apiKeyLoading` set.
void loadConfiguration(BuilderEditorValues& values, const QString& app, Defaults& defaults);
void persistConfiguration(const BuilderEditorValues& values, const QString& app, Defaults& defaults);
// Freezes the template and media settings as the app's defaults; returns
// what the status says once they are saved.
QString setAsDefault(const BuilderEditorValues& values, const QString& app, Defaults& defaults);

}  // namespace builderAppStore
}  // namespace nubo
