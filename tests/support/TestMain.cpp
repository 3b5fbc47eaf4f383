#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#ifdef NUBO_TEST_GUI
#include "ui/BundledIcons.h"
#include "ui/PlainTextLabels.h"
#include "ui/ScreenSizedToolTips.h"

#include <QApplication>
#endif
#ifdef NUBO_TEST_E2E
#include "support/FreshTestFolders.h"
#endif

// One Qt application object for the whole test program: a widget application
// for widget and end-to-end tests, a core one for unit tests.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (CTest does it to register each one) needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
#ifdef NUBO_TEST_E2E
    ::testing::UnitTest::GetInstance()->listeners().Append(new nubo::test::FreshTestFolders);
#endif
#ifdef NUBO_TEST_GUI
    QApplication app(argc, argv);
    // As the application does at start: widgets are tested as they are shown there.
    nubo::installPlainTextLabels();
    nubo::installScreenSizedToolTips();
    nubo::installBundledIcons();
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
