#pragma once

#include "core/Result.h"

#include <QString>

namespace nubo::builderAttachments {

// A new file name in the attachment folder: `prefix`, a new upper-case UUID,
// then `tail` (".png", or "-" and the source's own file name).
QString newPath(const QString& folder, const QString& prefix, const QString& tail);

// Copies `source` to `target`, creating the folder first; the copy's path, or
// why it could not be made (code 1: the folder, code 2: the copy). The editor
// never deletes its copies.
Result<QString> copyTo(const QString& source, const QString& target);

}  // namespace nubo::builderAttachments
