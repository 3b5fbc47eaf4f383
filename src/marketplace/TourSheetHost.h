#pragma once

#include "core/Setting.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace nubo {

class Defaults;
class WalkthroughTourView;

// The main window's side of the guided tour: the `showTour` flag, the sheet it
// presents over the window, and the tour's finish handler. Only the User
// guide's button raises the flag; the tour never opens by itself, and
// "wexaTourSeen" is written but read nowhere.
class TourSheetHost : public QObject {
    Q_OBJECT
public:
    static inline const Setting<bool> tourSeen{QStringLiteral("wexaTourSeen"), false};

    explicit TourSheetHost(Defaults& defaults, QObject* parent = nullptr);
    ~TourSheetHost() override;

    // Where the sheet is shown; without one only the flag changes.
    void setDialogParent(QWidget* parent);

    bool showTour() const { return m_showTour; }
    // True presents a new tour, starting on its first page; false closes it.
    void setShowTour(bool shown);
    // The tour ended ("Skip" or "Get started"): it was seen, and the sheet goes.
    void finishTour();

    WalkthroughTourView* sheet() const;

signals:
    void showTourChanged(bool shown);

private:
    Defaults& m_defaults;
    QPointer<QWidget> m_dialogParent;
    QPointer<WalkthroughTourView> m_sheet;
    bool m_showTour = false;
};

}  // namespace nubo
