#include "support/ButtonFit.h"
#include "ui/SheetLook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

using namespace nubo;

// A prominent button is laid out while disabled (nothing to act on yet) and
// enabled later without a new layout: it must still hold its whole text, in
// either order.
TEST(SheetLook, AProminentButtonHoldsItsTextAfterItsStateChanges) {
    for (const bool enabledFirst : {false, true}) {
        QWidget sheet;
        auto* row = new QHBoxLayout(&sheet);
        auto* button = new QPushButton(QStringLiteral("Download and review"), &sheet);
        button->setStyleSheet(prominentButtonStyle(&sheet));
        button->setEnabled(enabledFirst);
        row->addStretch(1);
        row->addWidget(button);
        sheet.show();
        sheet.layout()->activate();
        EXPECT_FALSE(test::cutsItsText(button)) << "first " << enabledFirst;

        button->setEnabled(!enabledFirst);
        QCoreApplication::processEvents();
        sheet.layout()->activate();
        EXPECT_FALSE(test::cutsItsText(button)) << button->width() << " of " << test::widthForText(button);
    }
}
