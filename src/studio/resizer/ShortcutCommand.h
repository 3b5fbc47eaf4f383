#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>

namespace nubo {

// The shortcuts a typed code or batch request names ("\photo", "ps1..3",
// "a&b"), in request order; the resizer and the video cutter load their media.
QList<Clip> shortcutsNamedBy(const QString& command, const QList<Clip>& clips);

}  // namespace nubo
