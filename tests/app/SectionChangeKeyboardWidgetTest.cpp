// Where the keyboard goes when the section changes under it: on the new
// page's first control, whole in view, never on the window's floating
// buttons after the page that left nor, after a dialog that was open over
// the change, on whatever comes first in the window.
#include "app/RegularWorkspace.h"
#include "app/SidebarModel.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/ScrollVisibility.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QString describe(const QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QString name = button && !button->text().isEmpty() ? button->text() : widget->accessibleName();
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + name + QLatin1Char('"');
}

class SectionChangeKeyboard : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        signIn();
        view->resize(920, 660);
        view->show();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    }

    QWidget* firstControlOfPage() const {
        auto* workspace = view->findChild<RegularWorkspace*>();
        return workspace && workspace->page() ? tabStopsIn(workspace->page()).value(0) : nullptr;
    }

    QAbstractButton* shownButton(const QString& name) const {
        auto* workspace = view->findChild<RegularWorkspace*>();
        for (QAbstractButton* button : workspace->page()->findChildren<QAbstractButton*>())
            if (shownText(button->text()) == name && button->isVisible()) return button;
        return nullptr;
    }
};

TEST_F(SectionChangeKeyboard, TheKeyboardLandsOnTheNewPagesFirstControl) {
    const struct {
        const char* how;
        bool underDialog;
    } changes[] = {{"asked for by the page's control", false}, {"while a dialog is open over the window", true}};
    for (const auto& change : changes) {
        app->navigation().setSection(QStringLiteral("Dashboard"));
        QAbstractButton* asking = nullptr;
        ASSERT_TRUE(test::waitFor([&] { return (asking = shownButton(QStringLiteral("Open collections"))); })) << change.how;
        test::tabInto(asking);
        ASSERT_EQ(QApplication::focusWidget(), asking) << change.how;
        if (change.underDialog) {
            QDialog dialog(view.get());
            dialog.open();
            ASSERT_TRUE(test::waitUntilActiveItself(&dialog)) << change.how;
            app->navigation().setSection(QStringLiteral("Collections"));
            QCoreApplication::processEvents();
            dialog.accept();
            view->activateWindow();
            ASSERT_TRUE(test::waitUntilActiveItself(view.get())) << change.how;
        } else {
            // As a control's answer does, the "Save result as shortcut" of an app's output among them.
            app->navigation().setSection(QStringLiteral("Collections"));
        }
        QWidget* first = nullptr;
        ASSERT_TRUE(test::waitFor([&] { return (first = firstControlOfPage()) && first->isVisible(); })) << change.how;
        test::waitFor([&] { return QApplication::focusWidget() == first; });
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), first)
            << change.how << ": the keyboard is on " << describe(QApplication::focusWidget()).toStdString()
            << ", not on " << describe(first).toStdString();
        EXPECT_TRUE(test::shownWhole(QApplication::focusWidget())) << change.how;
    }
}

}  // namespace
