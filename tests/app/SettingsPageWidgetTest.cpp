/*
 * Drives the settings page the way a user would, by clicking its buttons and reading its labels,
 * then checks the effect in the account, the defaults or the callbacks behind it. The fixture
 * tests build the page alone, over an in-memory secret store and with callbacks each test
 * supplies. The last test signs in to the whole application with a fake key tap; there a theme
 * change replaces the page, so a pointer to it must be fetched again afterwards.
 */
#include "app/KeyboardPermissionSetupView.h"
#include "app/SettingsPage.h"
#include "app/SidebarModel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/WexaAccountStore.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;

namespace {

// Matches the whole visible text exactly and gives nullptr when nothing fits. Several callers
// click the result unchecked, so rewording a label on the page means rewording it here too.
QPushButton* button(QWidget& root, const QString& title) {
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

// Member order matters: `account` is built from `defaults`, and `settings` comes last so that the
// page is destroyed first, while the account and defaults it was given still exist.
struct SettingsFixture : ::testing::Test {
    SettingsFixture() { KeyStore::setBackend(&keyring); }
    // Runs before the members are destroyed, so KeyStore lets go of `keyring` while it is still
    // alive; otherwise a pointer to a dead store would be left for the next test.
    ~SettingsFixture() override { KeyStore::setBackend(nullptr); }

    // The page belongs to the fixture. A second call in one test deletes the earlier page, so
    // references from the first call must not be used after it.
    SettingsPage& page(SettingsPage::Actions actions = {}) {
        settings = std::make_unique<SettingsPage>(account, defaults, std::move(actions));
        return *settings;
    }
    // Needs page() to have run. It returns a list, not one name, so that no checked segment and
    // two checked segments both show up as a mismatch.
    QStringList checkedThemes() {
        QStringList checked;
        for (auto* b : settings->findChildren<QPushButton*>(QStringLiteral("themeSegment")))
            if (b->isChecked()) checked << b->text();
        return checked;
    }

    MemorySecretStore keyring;
    Defaults defaults;
    WexaAccountStore account{defaults};
    std::unique_ptr<SettingsPage> settings;
};

using SettingsPageTest = SettingsFixture;

}  // namespace

TEST_F(SettingsPageTest, ShowsTheAccountAndCallsBackupAndSignOut) {
    // Registered before the page is built, so the name is there for the page to show from the
    // start.
    ASSERT_TRUE(account.registerAccount("ann", "correct horse"));
    int exports = 0, imports = 0;
    // Filled by position: export, import, then the group of keyboard access hooks, left empty
    // because this test clicks none of the privacy buttons.
    SettingsPage& settings = page({[&] { ++exports; }, [&] { ++imports; }, {}});
    EXPECT_EQ(settings.findChild<QLabel*>("settingsUsername")->text(), "ann");

    // The label ends in the single character U+2026; with three dots button() would find nothing.
    QPushButton* exportButton = button(settings, QStringLiteral("Export backup\u2026"));
    QPushButton* importButton = button(settings, QStringLiteral("Import backup\u2026"));
    ASSERT_TRUE(exportButton && importButton);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QTest::mouseClick(importButton, Qt::LeftButton);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(imports, 1);

    QTest::mouseClick(button(settings, QStringLiteral("Sign out")), Qt::LeftButton);
    EXPECT_FALSE(account.isAuthenticated());
    EXPECT_EQ(account.currentUsername(), "ann");   // signing out keeps the name and the data
}

TEST_F(SettingsPageTest, ThemeSegmentsShowAndWriteTheStoredValue) {
    SettingsPage& settings = page();
    // Nothing stored: "Light".
    EXPECT_EQ(checkedThemes(), QStringList{"Light"});

    // With a click, `stored` is the value expected afterwards; without one, it is written straight
    // to the defaults. All steps share one page, so each starts from what the step before left:
    // "Dark" is clicked while no segment is checked.
    struct Step {
        const char* click;        // a segment, or nullptr to store `stored` from elsewhere
        const char* stored;
        QStringList checked;
    };
    const Step steps[] = {
        {"Follow system", "System", {"Follow system"}},   // the value, not the label
        {"Follow system", "System", {"Follow system"}},   // clicking the chosen one keeps it
        {nullptr, "Follow macOS", {}},                      // an unknown value selects nothing
        {"Dark", "Dark", {"Dark"}},
        {nullptr, "Light", {"Light"}},
    };
    for (const Step& s : steps) {
        if (s.click) QTest::mouseClick(button(settings, QString::fromUtf8(s.click)), Qt::LeftButton);
        else Theme::setting.write(defaults, QString::fromUtf8(s.stored));
        // The unknown "Follow macOS" must read back unchanged too: it clears the segments but is
        // not replaced by a default.
        EXPECT_EQ(Theme::setting.read(defaults), s.stored) << s.stored;
        // After a direct write there is no wait before this check, so the page has to follow the
        // stored value during the write itself.
        EXPECT_EQ(checkedThemes(), s.checked) << s.stored;
    }
}

TEST_F(SettingsPageTest, InformationBoxesAndSelectableLiveValues) {
    SettingsPage& settings = page();
    QStringList titles;
    // A title's "&" is shown, never taken as a keyboard mnemonic.
    for (auto* box : settings.findChildren<QGroupBox*>()) titles << QString(box->title()).replace("&&", "&");
    // Comparing the whole list also pins the order of the boxes and catches an extra one.
    EXPECT_EQ(titles, (QStringList{"Local account", "Back up this account", "Appearance", "Google backup & Contacts",
                                   "OpenAI tools", "Useful live values"}));
    QStringList texts;
    for (auto* label : settings.findChildren<QLabel*>()) texts << label->text();
    for (const char* expected :
         {"Personalize Nubo", "Choose a clear popup theme and manage your local data.",
          "Google sign-in requires Nubo\u2019s Google OAuth client ID, with Drive and People APIs enabled. Add the "
          "app\u2019s client ID before backup or Contacts can connect.",
          "Google backup and contact import are not connected in this build.",
          "Use Nubo Studio for images and AppBuilder for collections and reusable utility apps.",
          "Privacy & cross-app access"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;

    auto* tokens = settings.findChild<QLabel*>(QStringLiteral("liveValues"));
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->text(), "{{date}}  {{time}}  {{datetime}}  {{weekday}}  {{month}}  {{year}}  {{unix}}  "
                              "{{uuid}}  {{clipboard}}  {{worldclock:Asia/Kolkata}}");
    // A label can be selectable and editable at once, so the two flags are checked separately.
    EXPECT_TRUE(tokens->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(tokens->textInteractionFlags() & Qt::TextEditable);
    // QFontInfo describes the font really in use, while QFont only tells what was requested.
    EXPECT_TRUE(QFontInfo(tokens->font()).fixedPitch()) << tokens->font().family().toStdString();
}

TEST_F(SettingsPageTest, PrivacyFollowsKeyboardAccessAndItsButtonsAskAndExplain) {
    bool ready = false;
    QStringList calls;
    // The hooks share `ready`: requesting permission sets it to true, which stands for the user
    // granting access, and slashReady reports it on the next call.
    SettingsPage& settings = page({{}, {}, {.slashReady = [&] { return ready; },
                                             .requestSlashPermission = [&] { calls << "request"; ready = true; },
                                             .showPermissionSetup = [&] { calls << "explain"; }}});
    auto* privacy = settings.findChild<PrivacySection*>();
    auto* status = settings.findChild<QLabel*>(QStringLiteral("privacyStatus"));
    ASSERT_TRUE(privacy && status);
    EXPECT_EQ(status->text(), "Keyboard access needs permission");
    EXPECT_EQ(settings.findChild<QLabel*>(QStringLiteral("privacyAbout"))->text(),
              "Shortcuts are stored on this computer. Nubo opens the shortcut popup when you type / or \\. Type the "
              "full key and press Space to expand it.");

    // "Input Monitoring" only explains; it asks for nothing.
    QTest::mouseClick(button(settings, QStringLiteral("Input Monitoring")), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"explain"});
    EXPECT_FALSE(privacy->showsReady());

    // "Accessibility" retries the observer, then explains whatever the outcome.
    calls.clear();
    QTest::mouseClick(button(settings, QStringLiteral("Accessibility")), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"request", "explain"}));
    // Read without waiting, so the click itself must refresh the label once the request has
    // returned.
    EXPECT_EQ(status->text(), "Keyboard access is enabled");

    // Access withdrawn: the label turns back at the next check on its own.
    ready = false;
    // No hook tells the page that `ready` has dropped; it has to poll. Three refresh periods leave
    // room for a late timer.
    EXPECT_TRUE(nubo::test::waitFor([&] { return status->text() == "Keyboard access needs permission"; },
                                PrivacySection::refreshMs * 3));
}

// The page as the application builds it, in its main window.
TEST(SettingsSection, DarkRepaintsTheWindowAndThePrivacyButtonsReachTheKeyboardSheet) {
    TestApplication t;
    auto& tap = static_cast<FakeKeyTap&>(*t.platform.keyTap);
    // Set before signing in; the tap can then be installed, yet it stays uninstalled until
    // "Accessibility" is clicked below.
    tap.ready = {.displayReachable = true, .recordAvailable = true, .xtestAvailable = true};
    t.signIn();
    t.app->navigation().choose(QStringLiteral("Settings"));
    auto* settings = t.page<SettingsPage>();
    ASSERT_TRUE(settings);
    // The sheet that greets a sign-in without the observer goes first.
    for (auto* sheet : t.view->findChildren<KeyboardPermissionSetupView*>()) sheet->close();
    // Waits until the sheet has left the widget tree, so that the search at the end can only find
    // a newly opened one.
    ASSERT_TRUE(nubo::test::waitFor([&] { return !t.view->findChild<KeyboardPermissionSetupView*>(); }, 2000));

    // Becomes null when the page is deleted, which is how the test sees the rebuild; the plain
    // `settings` pointer would dangle and is fetched again below.
    QPointer<SettingsPage> before = settings;
    QTest::mouseClick(button(*settings, QStringLiteral("Dark")), Qt::LeftButton);
    EXPECT_EQ(Theme::setting.read(t.defaults), "Dark");
    // Lightness runs from 0 to 255, so 128 splits dark windows from light ones.
    EXPECT_TRUE(nubo::test::waitFor([&] { return t.view->palette().color(QPalette::Window).lightness() < 128; }, 2000));
    // A theme change builds the page on screen again, in the new colours.
    ASSERT_TRUE(nubo::test::waitFor([&] { return before.isNull(); }, 2000));
    settings = t.page<SettingsPage>();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(Theme::of(settings).isDark());

    // The observer is not installed yet: "Accessibility" installs it and opens the sheet.
    EXPECT_FALSE(tap.isInstalled());
    QTest::mouseClick(button(*settings, QStringLiteral("Accessibility")), Qt::LeftButton);
    EXPECT_TRUE(tap.isInstalled());
    EXPECT_TRUE(settings->findChild<PrivacySection*>()->showsReady());
    EXPECT_TRUE(nubo::test::waitFor([&] { return t.view->findChild<KeyboardPermissionSetupView*>() != nullptr; }, 2000));

    // This theme change replaces the page once more, so `settings` must not be used after the
    // click.
    QTest::mouseClick(button(*settings, QStringLiteral("Light")), Qt::LeftButton);
    EXPECT_TRUE(nubo::test::waitFor([&] { return t.view->palette().color(QPalette::Window).lightness() > 128; }, 2000));
}
