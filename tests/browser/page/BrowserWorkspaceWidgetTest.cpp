/*
 * Runs the whole browser page with its real widgets and checks that they follow the store and the
 * model. Tests press buttons by name or call the model, then look at which rows and panes are
 * hidden, what the labels say and what the store now holds. Naming alerts and the private gate are
 * windows of their own, so timers find and answer them from within the event loop. One test builds
 * its own pages at two widths and measures the controls for overlaps.
 */
#include "browser/page/BrowserWorkspace.h"

#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserFavoritesHome.h"
#include "browser/page/BrowserPrivateGate.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "browser/BrowserViews.h"
#include "browser/WebEngineModule.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/TestTime.h"
#include "ui/FootRoom.h"

#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// The page refers to the store, the views and the settings, and the views refer to the store.
// Declaring the page last has it destroyed first, while everything it uses is still alive.
struct PageFixture : ::testing::Test {
    QTemporaryDir folder;
    Defaults defaults;
    WexaBrowserTabs store{defaults};
    std::unique_ptr<BrowserViews> views = webEngineModule()->browserViews(store, folder.path());
    BrowserWorkspace page{store, *views, defaults, false};

    // Matches either the visible text or the accessible name, so buttons without text are found
    // too. The result is null when nothing matches, which lets tests use it to ask whether a
    // button exists.
    QToolButton* button(const QString& text) {
        for (auto* b : page.findChildren<QToolButton*>())
            if (b->text() == text || b->accessibleName() == text) return b;
        return nullptr;
    }
};

// Answers the naming alert the page opens next: types `text` and presses its
// confirming button. Gives the alert's title, placeholder, prefilled text and button.
QStringList answerNextAlert(const QString& text) {
    QStringList seen;
    // A timer also fires inside an event loop that a dialog runs for itself, so the alert gets
    // answered even if opening it blocks the caller.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto* window : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<QDialog*>(window);
            // Hidden dialogs and dialogs without a text field are passed over, so a window left
            // from earlier doesn't get the answer.
            auto* field = alert && alert->isVisible() ? alert->findChild<QLineEdit*>() : nullptr;
            if (!field) continue;
            // Stop before pressing anything: the click can run further events, and another tick
            // would answer twice. The stopped timer is also the signal the wait below looks for.
            poll.stop();
            // Read the field before typing into it, or the prefilled text would be lost.
            seen = {alert->windowTitle(), field->placeholderText(), field->text()};
            field->setText(text);
            // Each button other than Cancel is recorded and pressed, so a second one would
            // lengthen the list and fail the caller's comparison.
            for (auto* button : alert->findChildren<QPushButton*>())
                if (button->text() != "Cancel") {
                    seen << button->text();
                    button->click();
                }
            return;
        }
    });
    poll.start();
    // If no alert appears in time, the list stays empty and the caller's comparison fails.
    nubo::test::waitFor([&] { return !poll.isActive(); }, 3000);
    // Lets events queued by the click run before the caller checks the model.
    QApplication::processEvents();
    return seen;
}

}  // namespace

TEST_F(PageFixture, StatusRowsShowWhileTheStoreHasTextAndOnlyADoneDownloadIsGreen) {
    auto* message = page.findChild<QWidget*>("browserMessage");
    auto* download = page.findChild<QWidget*>("downloadStatus");
    // The page is not shown in this test, so isVisible() would be false for every row. isHidden()
    // tells whether the row itself was hidden.
    EXPECT_TRUE(message->isHidden());
    EXPECT_TRUE(download->isHidden());
    store.setBrowserMessage(QString("Imported 3 Chrome bookmark(s), with folders saved as Nubo collections."));
    EXPECT_FALSE(message->isHidden());
    button("Dismiss")->click();
    // Dismissing must clear the text in the store, not just hide the row, or the next update could
    // bring the row back.
    EXPECT_FALSE(store.browserMessage());
    EXPECT_TRUE(message->isHidden());

    struct Case {
        const char* status;
        bool done;
    };
    // The third text begins with a lower-case "downloaded" and must not count as a finished
    // download.
    for (const Case& c : {Case{"Downloaded to Desktop · report.pdf", true}, Case{"Download failed · report.pdf", false},
                          Case{"downloaded later", false}}) {
        store.setDownloadStatus(store.selectedID(), QString(c.status));
        EXPECT_FALSE(download->isHidden()) << c.status;
        const auto labels = download->findChildren<QLabel*>();
        // The first label carries the "done" property; the text itself is in the second label.
        EXPECT_EQ(labels[0]->property("done").toBool(), c.done) << c.status;
        // The folder button stays for a failed download too.
        EXPECT_TRUE(button("Show in folder")) << c.status;
    }
}

// The download line shows the current tab's: none on a new tab, the first
// tab's again on the way back. A refusal goes with the person's next click or
// key press in the browser's controls.
TEST_F(PageFixture, TheDownloadRowFollowsTheTabAndARefusalGoesWithAClick) {
    auto* download = page.findChild<QWidget*>("downloadStatus");
    const QString first = store.selectedID();
    // The first tab now holds two things, a finished download and a refusal. They are kept under
    // its id, so the new tab starts with neither.
    store.setDownloadStatus(first, QString("Downloaded to Desktop · report.pdf"));
    store.refuseDownload(first);
    store.newTab();
    EXPECT_TRUE(download->isHidden());
    store.select(first);
    ASSERT_FALSE(download->isHidden());
    // value(1) gives null when there is no second label, which the next line turns into a clean
    // failure.
    QLabel* text = download->findChildren<QLabel*>().value(1);
    ASSERT_TRUE(text);
    // The refusal comes first in the text while the finished download waits below it.
    EXPECT_TRUE(text->text().startsWith("Download blocked")) << text->text().toStdString();

    // The page needs a size and has to be on screen for the simulated click and key press to land
    // on laid-out widgets.
    page.resize(800, 600);
    page.show();
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_EQ(text->text(), "Downloaded to Desktop · report.pdf");
    store.refuseDownload(first);
    // Shift types nothing, so this shows that a bare key press is enough to clear the refusal
    // again.
    QTest::keyClick(page.findChild<QWidget*>("browserAddressBar")->findChild<QLineEdit*>(), Qt::Key_Shift);
    EXPECT_EQ(text->text(), "Downloaded to Desktop · report.pdf");
}

TEST_F(PageFixture, ToolsRowSplitsTheViewAndHidesRows) {
    QSignalSpy hidden(&page, &BrowserWorkspace::hideControlsRequested);
    auto* titles = page.findChild<QWidget*>("browserSplitTitles");
    EXPECT_TRUE(titles->isHidden());
    button("Split view")->click();
    EXPECT_TRUE(store.splitEnabled());
    EXPECT_FALSE(titles->isHidden());
    // The first stack is the left pane and the second the right one, which exists even while it is
    // hidden.
    const auto panes = page.findChildren<QStackedWidget*>();
    ASSERT_EQ(panes.size(), 2);
    EXPECT_FALSE(panes[1]->isHidden());
    // Both panes show a start page: the new one on the left, the first tab on the right.
    for (auto* pane : panes) EXPECT_EQ(pane->currentWidget()->objectName(), "browserStartPage");
    store.select(store.secondaryID());   // choosing the second pane's tab collapses to one pane
    EXPECT_TRUE(panes[1]->isHidden());
    // The collapse is a matter of display: the store keeps the split on, so choosing another tab
    // could show both panes again.
    EXPECT_TRUE(store.splitEnabled());

    auto* address = page.findChild<QWidget*>("browserAddressBar");
    button("Hide address bar")->click();
    EXPECT_TRUE(address->isHidden());
    // The button is found under its new name, which shows that the name follows the state of the
    // row.
    ASSERT_TRUE(button("Show address bar"));
    button("Show address bar")->click();
    EXPECT_FALSE(address->isHidden());

    // Hiding the tabs takes the address bar along, although it was visible just before, and asks
    // the surrounding window once to hide its controls.
    button("Hide tabs")->click();
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_TRUE(page.findChild<QWidget*>("browserTabStrip")->isHidden());
    EXPECT_TRUE(address->isHidden());
    EXPECT_FALSE(page.model().showControls());
}

TEST(BrowserWorkspace, NarrowPagesKeepEveryControlInsideWithoutOverlaps) {
    struct Case {
        bool compact;
        int width;   // the side panel, and the section page of the smallest window
    };
    // Each width needs its own page, since the compact flag is given at construction. That is why
    // this test does without the fixture.
    for (const Case c : {Case{true, 440}, Case{false, 590}}) {
        SCOPED_TRACE(c.width);
        QTemporaryDir folder;
        Defaults defaults;
        WexaBrowserTabs store{defaults};
        const auto views = webEngineModule()->browserViews(store, folder.path());
        // The page has the holder's width whatever it would like.
        QWidget holder;
        holder.resize(c.width, 660);
        // The page is a child of the holder but lives on the stack. Declared after the holder, it
        // is destroyed first and takes itself off the parent, so the holder doesn't try to delete
        // it.
        BrowserWorkspace page{store, *views, defaults, c.compact, &holder};
        page.setGeometry(holder.rect());
        page.model().toggleSplit();   // the second-tab picker joins the row
        holder.show();
        QApplication::processEvents();
        // A larger minimum would mean that the layout can't fit the width, and some controls would
        // be squeezed or cut off.
        EXPECT_LE(page.minimumSizeHint().width(), holder.width());
        // Both split panes show a start page no wider than one column of cards, its
        // padding and the room it keeps beside the floating buttons.
        for (auto* start : page.findChildren<QScrollArea*>("browserStartPage")) {
            ASSERT_TRUE(start->isVisible());
            EXPECT_LE(start->widget()->minimumSizeHint().width(),
                      BrowserFavoritesHome::cardMinimumWidth + 2 * 22 + footRoom::roomFor(start).beside);
        }

        for (const char* rowName : {"browserAddressBar", "browserTools"}) {
            auto* row = page.findChild<QWidget*>(rowName);
            ASSERT_TRUE(row && row->isVisible()) << rowName;
            QList<std::pair<QString, QRect>> controls;
            for (auto* control : row->findChildren<QWidget*>()) {
                // Plain containers are skipped: they cover their own children by nature and would
                // be reported as overlaps.
                if (!control->isVisible() ||
                    !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                      qobject_cast<QComboBox*>(control) || qobject_cast<QLabel*>(control)))
                    continue;
                // Controls can sit in different parents, so their positions are converted to the
                // page's coordinates before they are compared.
                const QRect rect(control->mapTo(&page, QPoint()), control->size());
                const QString name = control->accessibleName().isEmpty() ? control->objectName() : control->accessibleName();
                EXPECT_TRUE(page.rect().contains(rect)) << rowName << " " << name.toStdString();
                // Comparing with the controls collected so far covers each pair once.
                for (const auto& [other, otherRect] : controls)
                    EXPECT_FALSE(rect.intersects(otherRect)) << name.toStdString() << " overlaps " << other.toStdString();
                controls.append({name, rect});
            }
            // The least counts, 4 for the tools row and 15 for the address bar, keep the test from
            // passing because few or no controls were found.
            EXPECT_GE(controls.size(), rowName == QLatin1String("browserTools") ? 4 : 15) << rowName;
        }
    }
}

TEST_F(PageFixture, NamingAlertsWithBlankNames) {
    store.newTab("https://a.test/");
    const QString a = store.selectedID();
    store.assignGroup(a, QString("Work"));

    // A blank collection name adds nothing and lists only links without a collection.
    page.model().beginNewCollection();
    // The four strings are the title, the placeholder, the prefilled text and the confirming
    // button. Here the prefilled text is empty.
    EXPECT_EQ(answerNextAlert("   "),
              (QStringList{"Create browser collection", "Collection name", "", "Create"}));
    // The one collection is the one a fresh store starts with.
    EXPECT_EQ(store.collections().size(), 1);
    EXPECT_EQ(page.model().collectionFilter(), "");
    EXPECT_FALSE(page.model().createCollection());

    // Renaming to blank keeps the group; a new group with a blank name takes the tab out.
    page.model().beginRenameGroup("Work");
    EXPECT_EQ(answerNextAlert(" "), (QStringList{"Rename tab group", "Group name", "Work", "Save name"}));
    EXPECT_EQ(page.model().groupOf(a), "Work");
    EXPECT_TRUE(page.model().groupBeingRenamed().isEmpty());
    page.model().beginNewGroup(a);
    // The same blank answer has the opposite effect of the rename above: the tab leaves "Work".
    EXPECT_EQ(answerNextAlert(""), (QStringList{"Create tab group", "Group name", "", "Create group"}));
    EXPECT_EQ(page.model().groupOf(a), "");
    EXPECT_FALSE(page.model().createTabGroup());
}

TEST_F(PageFixture, ThePrivateGateOpensOnceALockedKeyringAnswersAndThePageTakesClicksMeanwhile) {
    MemorySecretStore keyring;
    // The backend is global and points at a local object, so it has to be reset before the test
    // returns.
    KeyStore::setBackend(&keyring);
    // Held back, the store leaves requests unanswered, as a locked keyring does until the person
    // unlocks it.
    keyring.hold();
    page.model().privatePressed();
    // Waiting for a pending request proves that the press has reached the keyring. Without this,
    // the missing gate below could just mean that nothing has happened yet.
    ASSERT_TRUE(test::waitFor([&] { return keyring.waiting > 0; }));
    const auto shownGate = [] {
        for (auto* window : QApplication::topLevelWidgets())
            if (auto* gate = qobject_cast<BrowserPrivateGate*>(window); gate && gate->isVisible()) return gate;
        return static_cast<BrowserPrivateGate*>(nullptr);
    };
    EXPECT_EQ(shownGate(), nullptr);
    // The click takes effect while the request is still pending, so the wait doesn't block the
    // page.
    button("Incognito · temporary, unsaved browsing")->click();
    EXPECT_TRUE(store.isIncognito());

    // The gate runs its own loop: a poll reads and closes it.
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* gate = shownGate()) {
            title = gate->windowTitle();
            // The title is read first, because rejecting the gate ends its loop and closes it.
            gate->reject();
        }
    });
    // The poll has to run before the keyring answers: once the gate is open, its own loop holds up
    // the code that follows.
    poll.start(0);
    keyring.release();
    // Both parts are needed: the title shows that the gate was open, and the cleared flag shows
    // that the model noticed it closing.
    EXPECT_TRUE(test::waitFor([&] { return !title.isEmpty() && !page.model().showPrivateGate(); }));
    // The keyring is empty, so the gate offers to set up Private Mode.
    EXPECT_EQ(title, "Set up Private Mode");
    KeyStore::setBackend(nullptr);
}
