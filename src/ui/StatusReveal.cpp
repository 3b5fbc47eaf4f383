#include "ui/StatusReveal.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QTimer>

namespace nubo {

void showStatus(QLabel* label, const QString& text) {
    label->setVisible(!text.isEmpty());
    if (label->text() == text) return;
    label->setText(text);
    if (text.isEmpty()) return;
    // Later: the page may show the label only after setting its text, and the
    // scroll areas learn the new height from layout requests still queued.
    QTimer::singleShot(0, label, [label] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!label->isVisible()) return;
        // Innermost first, so an outer area scrolls to where the inner one put it.
        for (QWidget* around = label->parentWidget(); around; around = around->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(around)) area->ensureWidgetVisible(label);
    });
}

}  // namespace nubo
