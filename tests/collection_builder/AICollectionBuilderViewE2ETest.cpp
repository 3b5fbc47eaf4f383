// The Collection Builder's research prompt on a real X display, where the
// middle button pastes the selection.
#include "collection_builder/AICollectionBuilderView.h"

#include "collection_builder/CollectionBuilderModel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "ui/ManyLineBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace nubo {
namespace {
namespace research_prompt_paste {

// A middle click anywhere on the box the user sees, its inner edges too,
// pastes the selection: the box's inset around its text once took the clicks
// within it and pasted nothing.
TEST(AICollectionBuilderViewE2E, AMiddleClickAnywhereInTheResearchPromptPastesTheSelection) {
    installManyLineBoxes();
    MemorySecretStore keyring;
    KeyStore::setBackend(&keyring);
    KeyStore::resetCache();
    Defaults defaults;
    {
        AICollectionBuilderView view(new CollectionBuilderModel(
            defaults, QString(), [](const QList<Clip>&, const QString&, const CollectionBuilderModel::Done& done) { done({}); },
            [](const QList<Clip>&, const QString&, const QString&, double, const CollectionBuilderModel::Done& done) {
                done({});
            }));
        view.resize(1121, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the selection is X's";
        QPlainTextEdit* prompt = nullptr;
        for (auto* box : view.findChildren<QPlainTextEdit*>())
            if (box->accessibleName() == QStringLiteral("Research prompt")) prompt = box;
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(prompt->isVisible());
        QGuiApplication::clipboard()->setText(QStringLiteral("chosen"), QClipboard::Selection);

        // Inside the box's border: its middle, and 4 pixels in from each edge.
        const QRect box = prompt->rect();
        const struct {
            const char* where;
            QPoint at;
        } clicks[] = {
            {"middle", box.center()},
            {"left edge", {box.left() + 4, box.center().y()}},
            {"top edge", {box.center().x(), box.top() + 4}},
            {"right edge", {box.right() - 4, box.center().y()}},
            {"bottom edge", {box.center().x(), box.bottom() - 4}},
        };
        for (const auto& click : clicks) {
            prompt->clear();
            QTest::mouseClick(view.windowHandle(), Qt::MiddleButton, {}, prompt->mapTo(&view, click.at));
            EXPECT_EQ(prompt->toPlainText(), QStringLiteral("chosen")) << click.where;
            EXPECT_EQ(view.model().topic(), QStringLiteral("chosen")) << click.where;
        }
    }
    KeyStore::setBackend(nullptr);
    KeyStore::resetCache();
}

}  // namespace research_prompt_paste
}  // namespace
}  // namespace nubo
