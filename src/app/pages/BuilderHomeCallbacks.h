#pragma once

#include "core/Clip.h"

#include <QString>
#include <QStringList>

namespace nubo {

class DB;

// What the builder home does to the profile through the window: making sure
// collections exist and keeping a shortcut one of its apps produced.

// Appends each name no collection has yet (ignoring case; earlier names of the
// same call count), unchanged; a blank name names no collection and is skipped.
void ensureBuilderCollections(DB& db, const QStringList& names);

// Keeps `shortcut` at the end of the profile unless a stored code equals its
// code ignoring case; a blank primary collection becomes "Imported", and a
// collection the profile lacks is added first. Returns the notice text.
QString saveBuilderShortcut(DB& db, Clip shortcut);

}  // namespace nubo
