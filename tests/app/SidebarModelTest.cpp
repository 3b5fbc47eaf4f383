/*
 * Checks the state behind the sidebar without any widgets: the chosen section, the collapsed and
 * hidden menu, and the compact browser panel. The section list and its icons are static and
 * compared with a table; the other tests each get a fresh model over their own defaults. The
 * chosen section also decides whether the builder's stored keys are reset and whether the browser
 * panel may show.
 */
#include "app/SidebarModel.h"
#include "core/Defaults.h"
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// `defaults` must stay above `model`, which is constructed from it and has to be destroyed before
// it.
struct Navigation : ::testing::Test {
    Defaults defaults;
    SidebarModel model{defaults};
};

// Written out as literal keys, so renaming one in the model alone makes the builder checks fail:
// the seeded values would stay unchanged.
const QString builderApp = QStringLiteral("wexaAIBuilderApp");
const QString builderSeen = QStringLiteral("wexaAppBuilderHasSeenHome");

}  // namespace

TEST(SidebarSections, ListTheFifteenSectionsInOrderWithTheirSymbols) {
    const std::pair<const char*, const char*> expected[] = {
        {"Dashboard", "chart.xyaxis.line"},
        {"My shortcuts", "square.grid.2x2"},
        {"Collections", "folder"},
        {"Marketplace", "storefront"},
        {"AppBuilder", "sparkles.rectangle.stack.fill"},
        {"API configuration", "key.horizontal"},
        {"Live & dynamic", "clock"},
        {"Sound & media", "waveform"},
        {"Shortcut ideas", "sparkles"},
        {"Apps & links", "square.grid.3x3"},
        {"Desktop apps", "macwindow.on.rectangle"},
        {"User guide", "questionmark.circle"},
        {"Browser", "globe"},
        {"Nubo Studio", "sparkles.rectangle.stack"},
        {"Settings", "slider.horizontal.3"},
    };
    const QStringList& sections = SidebarModel::sections();
    // Stops the test on a wrong size, because the loop below indexes 0 to 14 and would run past
    // the end of a shorter list.
    ASSERT_EQ(sections.size(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(sections[i], QString::fromUtf8(expected[i].first)) << i;
        EXPECT_EQ(SidebarModel::icon(sections[i]), QString::fromUtf8(expected[i].second)) << expected[i].first;
    }
    // Names outside the list, compared exactly, get the lock.
    for (const char* other : {"", "dashboard", "Browser ", "Scorecard"})
        EXPECT_EQ(SidebarModel::icon(QString::fromUtf8(other)), QStringLiteral("lock.shield")) << other;
}

TEST_F(Navigation, ChoosingSwitchesAtOnceAndOnlyTheBuilderWritesItsKeys) {
    EXPECT_EQ(model.section(), QStringLiteral("Dashboard"));
    EXPECT_TRUE(model.isCurrent(QStringLiteral("Dashboard")));

    model.choose(QStringLiteral("Settings"));
    EXPECT_EQ(model.section(), QStringLiteral("Settings"));
    // Checks that the keys are absent, which is stricter than comparing values: even writing a
    // default here would fail.
    EXPECT_FALSE(defaults.contains(builderApp));
    EXPECT_FALSE(defaults.contains(builderSeen));

    // Both keys are set to the opposite before each visit, so the second round proves that the
    // reset happens on every choice of "AppBuilder" and not just the first.
    for (int visit = 0; visit < 2; ++visit) {
        defaults.setString(builderApp, QStringLiteral("Collection Builder"));
        defaults.setBool(builderSeen, false);
        model.choose(QStringLiteral("AppBuilder"));
        EXPECT_EQ(defaults.stringValue(builderApp), QStringLiteral("Home")) << visit;
        EXPECT_EQ(defaults.boolValue(builderSeen), true) << visit;
    }

    defaults.setString(builderApp, QStringLiteral("Collection Builder"));
    model.choose(QStringLiteral("Collections"));
    EXPECT_EQ(defaults.stringValue(builderApp), QStringLiteral("Collection Builder"));

    // A name set elsewhere that is not a section marks no row.
    model.setSection(QStringLiteral("collections"));
    // "collections" differs from "Collections" only in case, so this also shows that rows are
    // compared exactly and that the earlier choice is no longer marked.
    for (const QString& section : SidebarModel::sections()) EXPECT_FALSE(model.isCurrent(section)) << section.toStdString();
}

TEST_F(Navigation, CollapseAndHideAreIndependentAndTheButtonsSayWhatTheyWillDo) {
    EXPECT_FALSE(model.sidebarCollapsed());
    EXPECT_FALSE(model.sidebarHidden());
    // Tooltips name what the next click does, not the present state: with the labels visible, the
    // text is "Hide menu labels".
    EXPECT_EQ(model.collapseSymbol(), QStringLiteral("sidebar.leading"));
    EXPECT_EQ(model.collapseToolTip(), QStringLiteral("Hide menu labels"));
    EXPECT_EQ(model.visibilitySymbol(), QStringLiteral("sidebar.left"));
    EXPECT_EQ(model.visibilityToolTip(), QStringLiteral("Hide left menu completely"));

    model.toggleSidebarCollapsed();
    model.toggleSidebarHidden();
    EXPECT_EQ(model.collapseSymbol(), QStringLiteral("sidebar.squares.leading"));
    EXPECT_EQ(model.collapseToolTip(), QStringLiteral("Show menu labels"));
    EXPECT_EQ(model.visibilitySymbol(), QStringLiteral("sidebar.right"));
    EXPECT_EQ(model.visibilityToolTip(), QStringLiteral("Show left menu"));

    model.toggleSidebarHidden();   // shown again, still collapsed
    EXPECT_TRUE(model.sidebarCollapsed());
    EXPECT_FALSE(model.sidebarHidden());
}

// The two toggles sit side by side: in no state may they look alike.
TEST_F(Navigation, TheTwoTogglesNeverDrawTheSameGlyph) {
    // Walks all four combinations through the setters, so each pair of values is set outright and
    // does not depend on the one before.
    for (const bool collapsed : {false, true}) {
        for (const bool hidden : {false, true}) {
            model.setSidebarCollapsed(collapsed);
            model.setSidebarHidden(hidden);
            // Compares the drawn glyphs because two different symbol names could still map to the
            // same one.
            const QString collapse = symbolGlyph(model.collapseSymbol());
            // Needed on its own: an empty glyph beside a filled one would pass the inequality
            // below.
            EXPECT_FALSE(collapse.isEmpty());
            EXPECT_NE(collapse, symbolGlyph(model.visibilitySymbol())) << "collapsed " << collapsed << " hidden " << hidden;
        }
    }
}

TEST_F(Navigation, TheCompactBrowserPanelNeverShowsBesideTheBrowserLayout) {
    EXPECT_EQ(model.browserPanelButtonTitle(), QStringLiteral("Browser panel"));
    EXPECT_FALSE(model.showsBrowserSidePanel());
    model.toggleBrowserSidePanel();
    EXPECT_EQ(model.browserPanelButtonTitle(), QStringLiteral("Hide browser"));
    EXPECT_TRUE(model.showsBrowserSidePanel());
    model.choose(QStringLiteral("Browser"));
    // The wish to see the panel and its actual showing are separate. After the toggle both are
    // true; choosing "Browser" keeps the wish but suppresses the panel, and leaving for "My
    // shortcuts" brings it back without another toggle.
    EXPECT_TRUE(model.browserSidePanelVisible());
    EXPECT_FALSE(model.showsBrowserSidePanel());
    model.choose(QStringLiteral("My shortcuts"));
    EXPECT_TRUE(model.showsBrowserSidePanel());
}
