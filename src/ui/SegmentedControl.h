#pragma once

#include <QList>

class QAbstractButton;

namespace nubo {

// Draws checkable buttons that sit side by side, one of them chosen, as one
// segmented control: joined edges, and the chosen segment filled with the
// accent, its words bold, so it stands out from the others in either theme.
// Drawn again after every theme change.
void styleSegments(const QList<QAbstractButton*>& segments);

// Gives a segment whose words turn bold when chosen the width the bold words
// need, so choosing it never cuts them.
void keepRoomForBold(QAbstractButton* segment);

}  // namespace nubo
