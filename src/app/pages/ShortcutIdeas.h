#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>

namespace nubo {

class DB;

// The ready-made starter shortcuts of the "Shortcut ideas" page and adding one
// to the profile.

// The three ideas, each with a new id on every call, all in "Ideas".
QList<Clip> shortcutIdeas();

// Puts `idea` first in the profile unless a stored code already equals its code
// ignoring case (an expansion would not tell the two apart); the notice text,
// which says when nothing was added and why.
QString addShortcutIdea(DB& db, const Clip& idea);

}  // namespace nubo
