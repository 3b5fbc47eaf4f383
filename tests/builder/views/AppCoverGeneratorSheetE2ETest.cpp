// The cover generator's prompt on a real X display, where the middle button
// pastes the selection.
#include "builder/views/AppCoverGeneratorSheet.h"

#include "support/MiddleClickPaste.h"
#include "ui/ManyLineBoxes.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// A middle click anywhere inside the prompt's border pastes the selection:
// the inset around its text once took the clicks near its edges and pasted nothing.
TEST(AppCoverGeneratorSheetE2E, AMiddleClickAnywhereInThePromptPastesTheSelection) {
    installManyLineBoxes();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the selection is X's";
    AppCoverGeneratorSheet sheet(QStringLiteral("Bill"), QString(), QStringLiteral("OpenAI"), QStringLiteral("k"),
                                 QStringLiteral("imagen-4"), QStringLiteral("veo-3"), nullptr);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QPlainTextEdit* prompt = nullptr;
    for (auto* box : sheet.findChildren<QPlainTextEdit*>())
        if (box->accessibleName() == QStringLiteral("Prompt")) prompt = box;
    ASSERT_NE(prompt, nullptr);
    const test::PrimarySelection selection(QStringLiteral("chosen"));
    ASSERT_TRUE(selection.held());

    const QStringList missed = test::missedMiddleClickPastes(prompt, QStringLiteral("chosen"));
    EXPECT_TRUE(missed.isEmpty()) << "no paste at " << missed.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace nubo
