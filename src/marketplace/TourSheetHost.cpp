/*
 * Keeps the tour sheet and its flag in step: raising the flag opens a new sheet over the dialog
 * parent, and the sheet's finish handler stores the tour as seen and lowers the flag, which closes
 * the sheet.
 */
#include "marketplace/TourSheetHost.h"

#include "core/Defaults.h"
#include "marketplace/WalkthroughTourView.h"

namespace nubo {

TourSheetHost::TourSheetHost(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {}

TourSheetHost::~TourSheetHost() {
    if (m_sheet) delete m_sheet.data();
}

WalkthroughTourView* TourSheetHost::sheet() const { return m_sheet; }

void TourSheetHost::setDialogParent(QWidget* parent) { m_dialogParent = parent; }

void TourSheetHost::setShowTour(bool shown) {
    if (shown == m_showTour) return;
    m_showTour = shown;
    if (m_sheet) {
        // done() rather than close(): closing counts as "Skip" and would finish again.
        m_sheet->done(QDialog::Accepted);
        // Deleted later because this call can come from a click the sheet itself is still
        // handling.
        m_sheet->deleteLater();
    }
    if (shown && m_dialogParent) {
        m_sheet = new WalkthroughTourView([this] { finishTour(); }, m_dialogParent);
        m_sheet->open();
    }
    emit showTourChanged(shown);
}

void TourSheetHost::finishTour() {
    tourSeen.write(m_defaults, true);
    setShowTour(false);
}

}  // namespace nubo
