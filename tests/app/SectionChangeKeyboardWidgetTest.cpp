// Where the keyboard goes when the section changes under it: on the new
// page's first control, whole in view, never on the window's floating
// buttons after the page that left nor, after a dialog that was open over
// the change, on whatever comes first in the window. The sign-in that opens
// the workspace hands it to the first page's first control the same way.
#include "app/KeyboardPermissionSetupView.h"
#include "app/RegularWorkspace.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/ScrollVisibility.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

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
        if (signsInFirst) signIn();
        view->resize(920, 660);
        view->show();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    }

    bool signsInFirst = true;

    QWidget* firstControlOfPage() const {
        auto* workspace = view->findChild<RegularWorkspace*>();
        return workspace && workspace->page() ? tabStopsIn(workspace->page()).value(0) : nullptr;
    }

    QAbstractButton* shownButton(const QString& name) const {
        auto* workspace = view->findChild<RegularWorkspace*>();
        for (QAbstractButton* button : workspace->page()->findChildren<QAbstractButton*>())
            if ((shownText(button->text()) == name || button->accessibleName() == name) && button->isVisible())
                return button;
        return nullptr;
    }

    // Waits for the keyboard to land on the new page's first control; what is wrong otherwise.
    std::string keyboardOffTheFirstControl() const {
        QWidget* first = nullptr;
        if (!test::waitFor([&] { return (first = firstControlOfPage()) && first->isVisible(); }))
            return "the new page shows no control";
        test::waitFor([&] { return QApplication::focusWidget() == first; });
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        if (QApplication::focusWidget() == first) return {};
        return "the keyboard is on " + describe(QApplication::focusWidget()).toStdString() + ", not on " +
               describe(first).toStdString();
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
        EXPECT_EQ(keyboardOffTheFirstControl(), "") << change.how;
        EXPECT_TRUE(test::shownWhole(QApplication::focusWidget())) << change.how;
    }
}

// The Dashboard's cards that lead to another section hand the keyboard to
// the new page however they are pressed: by keys, or by assistive technology
// while the keyboard rests elsewhere (here on the sidebar's row of the
// section, as after a visit to it). The collection builder's cards are left
// out: that page puts the keyboard on the collection's name itself.
TEST_F(SectionChangeKeyboard, TheDashboardsCardsHandTheKeyboardToTheirPage) {
    for (const bool byKeys : {true, false})
        for (const auto& [card, section] : {std::pair{"Make something new", SidebarModel::appBuilderSection},
                                            std::pair{"Create an app", SidebarModel::appBuilderSection},
                                            std::pair{"Marketplace", QStringLiteral("Marketplace")}}) {
            const std::string how = std::string(card) + (byKeys ? " by keys" : " by assistive technology");
            app->navigation().setSection(QStringLiteral("Dashboard"));
            QAbstractButton* pressed = nullptr;
            ASSERT_TRUE(test::waitFor([&] { return (pressed = shownButton(QString::fromLatin1(card))); })) << how;
            if (byKeys) {
                test::tabInto(pressed);
                ASSERT_EQ(QApplication::focusWidget(), pressed) << how;
                QTest::keyClick(pressed, Qt::Key_Space);
            } else {
                test::tabInto(view->findChild<Sidebar*>()->rowButton(section));
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(pressed);
                ASSERT_TRUE(read && read->actionInterface()) << how;
                read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
            ASSERT_EQ(app->navigation().section(), section) << how;
            EXPECT_EQ(keyboardOffTheFirstControl(), "") << how;
        }
}

class SignInKeyboard : public SectionChangeKeyboard {
protected:
    SignInKeyboard() { signsInFirst = false; }
};

TEST_F(SignInKeyboard, TheKeyboardLandsOnTheFirstPagesFirstControl) {
    for (const char* field : {"usernameField", "passwordField", "confirmPasswordField"}) {
        auto* edit = view->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        test::tabInto(edit);
        QTest::keyClicks(edit, field == std::string("usernameField") ? QStringLiteral("alice") : QStringLiteral("password1"));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([this] { return app->account().isAuthenticated(); }));
    waitUntilLoaded();
    // The fake keyboard tap is not trusted: the permission sheet opens over the
    // workspace, and the keyboard comes back to the window once it is closed.
    if (auto* sheet = view->findChild<KeyboardPermissionSetupView*>()) {
        ASSERT_TRUE(test::waitUntilActiveItself(sheet));
        QTest::keyClick(sheet, Qt::Key_Escape);
        view->activateWindow();
        ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    }
    EXPECT_EQ(keyboardOffTheFirstControl(), "");
}

}  // namespace
