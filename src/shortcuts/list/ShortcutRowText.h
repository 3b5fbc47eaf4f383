#pragma once

#include "core/Clip.h"

#include <QString>

namespace nubo {

// The texts a shortcut row shows, kept apart from the widget so they can be checked alone.

// Line 2: what using the shortcut does (website, application, text or media).
QString shortcutRowSummary(const Clip& clip);
// Line 3: the attachment count; empty when the shortcut has none.
QString shortcutRowAttachments(const Clip& clip);
// The collections badge: every collection, primary first.
QString shortcutRowCollections(const Clip& clip);
// "IMAGE", "AUDIO", "VIDEO" or "FILE" by the path's extension, any letter case.
QString mediaTypeLabel(const QString& path);

}  // namespace nubo
