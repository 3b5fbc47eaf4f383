/*
 * Tells whether a modal window blocks a widget's window. It gathers the modal windows, then tests
 * each against that window's family, and the first that blocks settles it. A widget without a
 * native window yet counts as unblocked.
 */
#include "ui/BehindModal.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace nubo {

bool behindModal(const QWidget* widget) {
    const QWindow* own = widget->window()->windowHandle();
    if (!own) return false;
    QList<QWindow*> modals;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isModal() && window->isVisible()) modals.append(window);
    // A native dialog's window stays hidden while Qt counts it as shown.
    if (QWindow* top = QGuiApplication::modalWindow(); top && !modals.contains(top)) modals.append(top);
    for (const QWindow* modal : modals) {
        if (modal == own || modal->isAncestorOf(own, QWindow::IncludeTransients)) continue;
        if (modal->modality() == Qt::ApplicationModal) return true;
        // Climbing from the window through its parents also catches a dialog opened over a sibling
        // under the same parent.
        for (const QWindow* line = own; line; line = line->parent(QWindow::IncludeTransients))
            if (line->isAncestorOf(modal, QWindow::IncludeTransients)) return true;
    }
    return false;
}

}  // namespace nubo
