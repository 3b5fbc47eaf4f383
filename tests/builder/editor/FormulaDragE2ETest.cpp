// One real drag of a command block under a window manager: the chip's QDrag
// carries the block as plain text and the row it is dropped on takes it, so
// the stored command order changes as the user sees it.
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/editor/FormulaBlockEditor.h"
#include "core/Defaults.h"
#include "support/DesktopTarget.h"
#include "support/TestTime.h"

#include <QProcess>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

FormulaBlockChip* rowChip(FormulaBlockEditor* blocks, const QString& title) {
    for (auto* chip : blocks->canvas()->findChildren<FormulaBlockChip*>())
        if (chip->text() == title) return chip;
    return nullptr;
}

QString point(QPoint p) { return QStringLiteral("%1 %2").arg(p.x()).arg(p.y()); }

TEST(FormulaDragE2E, DraggingAVariableChipOntoTheActionRowMovesItFirst) {
    Defaults defaults;
    const QString app = QStringLiteral("Invoice Maker 2026!");
    defaults.setString(keys::perApp(keys::prefix, app), QStringLiteral("invoice-maker"));
    defaults.setString(keys::perApp(keys::variables, app), QStringLiteral("Amount"));
    BuilderEditorHost host;
    host.defaults = &defaults;
    AIUtilityBuilderView view(host, app);
    view.setWindowTitle(QStringLiteral("Builder editor drag"));
    view.resize(1400, 860);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, nubo::test::scaledMs(5000)));
    view.section(QStringLiteral("Action"))->toggle();
    view.section(QStringLiteral("Formula"))->toggle();
    QCoreApplication::processEvents();
    for (auto* button : view.findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("Advanced · command field order")) button->click();
    QTest::qWait(200);

    auto* blocks = view.findChild<FormulaBlockEditor*>();
    ASSERT_TRUE(blocks && blocks->isVisible());
    for (auto* area : view.findChildren<QScrollArea*>())
        if (area->widget()->isAncestorOf(blocks)) area->ensureWidgetVisible(blocks->canvas(), 50, 50);
    QTest::qWait(300);
    auto* variable = rowChip(blocks, QStringLiteral("Variable · Amount"));
    auto* action = rowChip(blocks, QStringLiteral("Action · invoice-maker"));
    ASSERT_TRUE(variable && action);
    ASSERT_EQ(view.state().values().formulaOrder.first(), QStringLiteral("Action: invoice-maker"));

    const QPoint from = variable->mapToGlobal(variable->rect().center());
    const QPoint to = action->mapToGlobal(action->rect().center());
    // The drag runs in a nested event loop of this process, so the pointer is
    // moved by a separate process while this one keeps handling events.
    const QString script = QStringLiteral("xdotool mousemove %1 sleep 0.2 mousedown 1 sleep 0.2 mousemove %2 sleep 0.2 "
                                          "mousemove %3 sleep 0.3 mousemove %4 sleep 0.3 mouseup 1")
                               .arg(point(from), point(from + QPoint(12, 4)), point(to + QPoint(0, 6)), point(to));
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script}));
    nubo::test::waitFor([&] { return view.state().values().formulaOrder.first() == QStringLiteral("Variable: Amount"); },
                        10'000);
    EXPECT_EQ(defaults.stringList(keys::perApp(keys::formulaOrder, app)),
              (QStringList{QStringLiteral("Variable: Amount"), QStringLiteral("Action: invoice-maker")}));
    EXPECT_TRUE(blocks->commandPreviewText().startsWith(QStringLiteral("Command: \\invoice-maker-<amount>")));
}

}  // namespace
