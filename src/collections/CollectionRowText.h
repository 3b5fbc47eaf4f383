#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QString>

namespace nubo {

// The texts of the Collections page's rows, apart from their drawing.

// "Field: value" entries by field name in code-point order, joined with " · ".
QString recordValuesLine(const CollectionRecord& record);
// The count followed by " attachment(s)".
QString attachmentCountText(qsizetype count);
// The shortcut's text, or its attachment count when the text is empty.
QString shortcutPreview(const Clip& clip);

}  // namespace nubo
