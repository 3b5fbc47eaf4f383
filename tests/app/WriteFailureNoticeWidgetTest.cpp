#include "core/AtomicFile.h"
#include "support/TestApplication.h"
#include "trigger/TriggerContext.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct WriteFailureNotice : ::testing::Test, protected test::TestApplication {
    WriteFailureNotice() : test::TestApplication(false) {}
};

}  // namespace

// A full disk refuses what the user was doing first, then the settings written
// beside it: the notice keeps the first failure, which says what was lost; a
// failure for another reason, or with nothing shown, is still said.
TEST_F(WriteFailureNotice, AFailureTheLineAlreadyExplainsKeepsTheFirstNotice) {
    const QString full = QStringLiteral("No space left on device");
    const QString shared = QStringLiteral("Could not prepare sharing package: Nubo could not prepare the collection package. ") + full;
    app->state().setNotice(shared);
    emit defaults.writeFailed(QStringLiteral("defaults.json"), full);
    EXPECT_EQ(app->state().notice(), shared);

    emit defaults.writeFailed(QStringLiteral("defaults.json"), QStringLiteral("Permission denied"));
    EXPECT_EQ(app->state().notice(), AtomicFile::notSavedMessage(QStringLiteral("defaults.json"), QStringLiteral("Permission denied")));

    app->state().setNotice({});
    emit defaults.writeFailed(QStringLiteral("defaults.json"), full);
    EXPECT_EQ(app->state().notice(), AtomicFile::notSavedMessage(QStringLiteral("defaults.json"), full));
}
