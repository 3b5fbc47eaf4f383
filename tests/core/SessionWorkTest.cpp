#include "core/SessionWork.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

// A sign-out stops what still runs, in the order it started, and hears what
// each left unsaved; a piece that ended by itself is neither stopped nor named.
TEST(SessionWork, ASignOutStopsWhatStillRunsAndNamesWhatItLost) {
    SessionWork work;
    QStringList stopped;
    auto* first = new QObject;
    auto* done = new QObject;
    auto* quiet = new QObject;
    work.add(first, [&] { stopped << "first"; return QStringLiteral("The first was not saved."); });
    work.add(done, [&] { stopped << "done"; return QStringLiteral("never"); });
    work.add(quiet, [&] { stopped << "quiet"; return QString(); });
    EXPECT_EQ(first->parent(), &work);
    delete done;
    EXPECT_EQ(work.running(), 2);

    EXPECT_EQ(work.stopAll(), QStringList{QStringLiteral("The first was not saved.")});
    EXPECT_EQ(stopped, (QStringList{"first", "quiet"}));
    // Each is stopped once: it ends by itself once its worker has.
    stopped.clear();
    EXPECT_TRUE(work.stopAll().isEmpty());
    EXPECT_TRUE(stopped.isEmpty());
}

}  // namespace
}  // namespace nubo
