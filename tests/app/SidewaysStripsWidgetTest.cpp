// The strips that scroll only sideways, over every page that has one: an
// ordinary (vertical) mouse wheel moves them along, and a wheel they cannot
// use is left for the page around them.
#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppsModel.h"
#include "apps/desktop/DesktopAppsWorkspace.h"
#include "browser/WexaBrowserTabs.h"
#include "browser/page/BrowserBookmarkEditor.h"
#include "browser/page/BrowserTabStrip.h"
#include "browser/page/BrowserWorkspaceModel.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderEditorHost.h"
#include "builder/editor/BuilderFormulaStep.h"
#include "builder/editor/FormulaBlockEditor.h"
#include "builder/home/BuilderAppHeader.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/output/panels/MediaCreativeSettings.h"
#include "builder/output/template/ExternalPromptBox.h"
#include "builder/output/template/ReferenceTemplatesRow.h"
#include "builder/output/template/TemplateDesignPane.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/PickerSearch.h"
#include "picker/PromptComposerView.h"
#include "shortcuts/editor/EditSheet.h"
#include "shortcuts/editor/EditSheetModel.h"
#include "support/TestTime.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// An ordinary mouse wheel turned over the strip, `notches` away from the person
// (toward them when negative); whether something took it. A wheel from the
// desktop that nothing took goes on to the page around; a sent one stays where
// it is sent, so it goes to the viewport, where the mouse would be.
bool turnWheel(QScrollArea* strip, int notches) {
    const QPointF at = QRectF(strip->viewport()->rect()).center();
    QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip->viewport(), &wheel);
    return wheel.isAccepted();
}

// The strips of a page, itself included: scroll areas that never scroll up and down.
QList<QScrollArea*> sidewaysStrips(QWidget* page) {
    QList<QScrollArea*> strips;
    if (auto* itself = qobject_cast<QScrollArea*>(page); itself && itself->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        strips << itself;
    for (auto* area : page->findChildren<QScrollArea*>())
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) strips << area;
    return strips;
}

struct StripPages {
    QTemporaryDir dir;
    Defaults defaults;
    DB db{defaults, dir.path()};
    WexaBrowserTabs tabs{defaults};
    BrowserWorkspaceModel browser{tabs, defaults, false};
    AIUtilityBuilderState builder{"Invoice Maker", defaults, [] { return QList<Clip>(); }};
    BuilderEditorHost host;
    BuilderAppRegistry registry{defaults};
    PickerSearch search{defaults};
    DesktopAppCatalog catalog;
    DesktopAppsModel apps{catalog};

    StripPages() {
        host.defaults = &defaults;
        host.attachmentDirectory = dir.filePath("Attachments");
    }
};

}  // namespace

TEST(SidewaysStrips, AnOrdinaryWheelScrollsEveryStripAlongAndLeavesItAtItsEnds) {
    StripPages f;
    const struct {
        const char* page;
        int strips;
        std::function<QWidget*()> build;
    } pages[] = {
        {"browser tab strip", 1, [&] { return new BrowserTabStrip(f.browser); }},
        {"bookmark editor", 1, [&] { return new BrowserBookmarkEditor(f.tabs, "Name", "https://a.test/"); }},
        {"shortcut editor", 1,
         [&] {
             // The attachment strip shows once the shortcut has files.
             Clip clip{.key = "/pic", .group = "Work", .files = {f.dir.filePath("a.png")}};
             return new EditSheet(new EditSheetModel(clip, {"Work"}, f.dir.path(), "Work"));
         }},
        {"prompt composer", 1,
         [&] { return new PromptComposerView(f.db, f.search, f.defaults, RewriteModel{}, PromptComposerView::Handlers{}); }},
        // The insert rows, and the block palette of the advanced editor inside.
        {"formula step", 3, [&] { return new BuilderFormulaStep(f.builder, f.host); }},
        {"formula blocks", 1, [&] { return new FormulaBlockEditor(f.builder, f.host); }},
        {"media settings", 1, [&] { return new MediaCreativeSettings(f.builder, f.host); }},
        {"reference templates", 1, [&] { return new ReferenceTemplatesRow(f.builder, f.host); }},
        {"external prompt", 1, [&] { return new ExternalPromptBox(f.builder, f.host); }},
        // The gallery chips, and the strips of the template tools and media settings inside.
        {"template design", 4, [&] { return new TemplateDesignPane(f.builder, f.host); }},
        {"builder app header", 1, [&] { return new BuilderAppHeader(f.registry); }},
        {"desktop apps", 1,
         [&] { return new DesktopAppsWorkspace(f.apps, f.catalog, DesktopAppsWorkspace::Actions{}); }},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        std::unique_ptr<QWidget> page(p.build());
        page->resize(500, page->sizeHint().height());
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        const QList<QScrollArea*> strips = sidewaysStrips(page.get());
        EXPECT_EQ(strips.size(), p.strips);
        for (QScrollArea* strip : strips) {
            // Shown, with more in it than fits, whatever the page holds.
            for (QWidget* shown = strip; shown != page.get(); shown = shown->parentWidget()) shown->show();
            QWidget* row = strip->widget();
            ASSERT_TRUE(row);
            row->setMinimumWidth(strip->viewport()->width() + 400);
            if (!strip->widgetResizable()) row->resize(row->minimumWidth(), row->height());
            QScrollBar* bar = strip->horizontalScrollBar();
            ASSERT_TRUE(test::waitFor([&] { return bar->maximum() > 0; }));
            bar->setValue(0);

            EXPECT_FALSE(turnWheel(strip, 1));   // at the start: nothing to go back to
            EXPECT_EQ(bar->value(), 0);
            EXPECT_TRUE(turnWheel(strip, -1));
            const int turned = bar->value();
            EXPECT_GT(turned, 0);
            EXPECT_TRUE(turnWheel(strip, 1));
            EXPECT_LT(bar->value(), turned);
            bar->setValue(bar->maximum());
            EXPECT_FALSE(turnWheel(strip, -1));   // at the end
        }
    }
}
