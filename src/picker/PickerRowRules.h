#pragma once

#include <QString>

#include <optional>

namespace nubo {

struct Clip;

// What one picker row shows and does for a shortcut, or for a record or
// calculation that the search hands out as a shortcut.

// The shown and copied code: a leading "/" becomes "\".
QString shortcutDisplayCode(const Clip& clip);
// A click pastes only the attached media: no text; media asked for directly;
// or attachments in a media collection ("sound & media", "media files").
bool isMediaFirst(const Clip& clip);
// Nothing to paste, open or launch: the row cannot be chosen.
bool isEmptyShortcut(const Clip& clip);
// The second line: what a click does for links and apps, else the text on one line,
// else the number of attachments.
QString shortcutDetailText(const Clip& clip);
// The symbol drawn when there is neither a thumbnail nor an application icon.
QString shortcutRowSymbol(const Clip& clip);

// The installed application a shortcut launches: its stored path when that
// still exists, else the desktop entry of its identifier; none otherwise.
std::optional<QString> desktopIconURL(const Clip& clip);

}  // namespace nubo
