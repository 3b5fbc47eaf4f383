// The builder home in the real application, read the way a screen reader
// reads it: the landing lists the collection builder and the starter apps,
// a search can match nothing, and "Create app" opens a new app.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/NuboApp.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// The buttons of the window named one of `names`, in the order the tree lists them.
QStringList buttonsNamed(const AccessibleTree& tree, const QStringList& names) {
    const QSet<QString> wanted(names.cbegin(), names.cend());
    QStringList found;
    for (const AccessibleTree::Node& node : tree.nodes())
        if (node.role == QLatin1String("push button") && wanted.contains(node.name)) found << node.name;
    return found;
}

// The search row's "Create app": the pointer rests there to turn the wheel,
// since only buttons pass under it (a category menu would take the wheel).
QPoint wheelSpot(const AccessibleTree& tree) {
    std::optional<AccessibleTree::Node> create;
    for (const AccessibleTree::Node& node : tree.nodes())
        if (node.role == QLatin1String("push button") && node.name == QLatin1String("Create app")) create = node;
    const auto at = create ? tree.centre(*create) : std::nullopt;
    return at.value_or(QPoint());
}

// Turns the mouse wheel over the landing, as a person scrolls (5 down, 4 up).
void scrollLanding(QPoint at, const char* button = "5") {
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    for (int turn = 0; turn < 15; ++turn) xdotool({"click", button});
    QTest::qWait(nubo::test::scaledMs(300));
}

}  // namespace

TEST(BuilderHomeE2E, TheLandingListsTheStarterAppsSearchesAndCreatesAnApp) {
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), "1400", "860"}));
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    QTest::qWait(nubo::test::scaledMs(500));
    NuboApp::key("Escape");   // the keyboard sheet, if it greets the first sign-in

    ASSERT_TRUE(tree.waitFor("AppBuilder", "push button"));
    ASSERT_TRUE(tree.click("AppBuilder"));
    ASSERT_TRUE(tree.waitFor("Choose an app to get started", "label"));
    // File-browser order: letter case ignored.
    const QStringList landing = {"Collection Builder", "Bill",           "Customer Reply",    "Event Invite",
                                 "HBD",                "Jain Festival Greeting", "Job Offer Letter",
                                 "Meeting Follow-up",  "Payment Reminder", "Product Launch Creative",
                                 "Rewrite",            "Social Caption",  "Travel Itinerary", "Wish"};
    const QPoint wheel = wheelSpot(tree);
    ASSERT_FALSE(wheel.isNull());
    scrollLanding(wheel);
    ASSERT_TRUE(waitUntil([&] { return buttonsNamed(tree, landing) == landing; }, 8000))
        << buttonsNamed(tree, landing).join(", ").toStdString();

    scrollLanding(wheel, "4");   // back up to the search field
    ASSERT_TRUE(tree.click("Search apps", "text"));
    ASSERT_TRUE(NuboApp::type("zzqx"));
    EXPECT_TRUE(tree.waitFor("No apps match", "label"));
    EXPECT_TRUE(waitUntil([&] { return buttonsNamed(tree, landing).isEmpty(); }, 5000))
        << buttonsNamed(tree, landing).join(", ").toStdString();
    ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::key("BackSpace"));
    ASSERT_TRUE(tree.waitFor("Collection Builder", "push button"));

    ASSERT_TRUE(tree.click("Create app"));
    EXPECT_TRUE(waitUntil(
        [] { return NuboApp::defaultsHold(R"("wexaAIBuilderApp":{"t":"string","v":"New action"})"); }, 8000));
    // The header's tabs: the builder, the starter apps in list order, the new app last.
    ASSERT_TRUE(tree.waitFor("New action", "push button"));
    const QStringList tabs = buttonsNamed(tree, landing + QStringList{"New action"});
    ASSERT_FALSE(tabs.isEmpty());
    EXPECT_EQ(tabs.first(), "Collection Builder");
    EXPECT_EQ(tabs.last(), "New action");

    // Back through the header's "AppBuilder" (the sidebar row comes first in the tree).
    std::optional<AccessibleTree::Node> back;
    for (const AccessibleTree::Node& node : tree.nodes())
        if (node.role == QLatin1String("push button") && node.name == QLatin1String("AppBuilder")) back = node;
    ASSERT_TRUE(back);
    const auto at = tree.centre(*back);
    ASSERT_TRUE(at && xdotool({"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "1"}));
    ASSERT_TRUE(tree.waitFor("Choose an app to get started", "label"));
    scrollLanding(wheel);
    QStringList withNew = landing;
    withNew.insert(withNew.indexOf("Payment Reminder"), "New action");
    EXPECT_TRUE(waitUntil([&] { return buttonsNamed(tree, withNew) == withNew; }, 8000))
        << buttonsNamed(tree, withNew).join(", ").toStdString();
}
