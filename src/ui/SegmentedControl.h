#pragma once

#include <QList>

class QAbstractButton;

namespace nubo {

// How much room a segment leaves beside its words: narrow where many
// segments share a narrow column, where the chosen one keeps the weight of its
// words (bold, they would need more room than the column has).
enum class SegmentPadding { Regular, Narrow };

// Draws checkable buttons that sit side by side, one of them chosen, as one
// segmented control: joined edges, and the chosen segment filled with the
// accent, its words bold, so it stands out from the others in either theme.
// Drawn again after every theme change. Assistive technology reads the
// segments as radio buttons of one group, the chosen one checked. The keys
// meet the control as one Tab stop whose Left and Right move along the
// segments and choose; the focused segment is outlined.
void styleSegments(const QList<QAbstractButton*>& segments, SegmentPadding padding = SegmentPadding::Regular);

// Gives a segment whose words turn bold when chosen the width the bold words
// need, so choosing it never cuts them.
void keepRoomForBold(QAbstractButton* segment);

}  // namespace nubo
