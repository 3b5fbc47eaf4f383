#include "trigger/TriggerSession.h"

#include "platform/fake/FakeKeyTap.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nubo {
namespace {

TEST(TriggerSession, StepsReportEachRealChangeOnceAndTheGrabsFollowTracking) {
    FakeKeyTap tap;
    TriggerSession session(tap);
    QSignalSpy changed(&session, &TriggerSession::changed);

    session.startTracking("\\");
    session.extendTrigger("ty");
    EXPECT_TRUE(tap.grabsActive());
    EXPECT_EQ(session.trackedQuery(), "ty");
    EXPECT_EQ(changed.count(), 2);

    session.closePicker();   // nothing to close: no change reported
    EXPECT_EQ(changed.count(), 2);

    session.enterImagePrompt("img");   // the image prompt takes the keyboard from tracking
    EXPECT_FALSE(tap.grabsActive());
    EXPECT_TRUE(session.pickerActive());
    EXPECT_EQ(session.queryBuffer(), "img");
    EXPECT_EQ(session.triggerBuffer(), "\\ty");   // kept for a picked row

    session.returnToTracking();
    EXPECT_TRUE(tap.grabsActive());
    EXPECT_EQ(session.triggerBuffer(), "\\");
    EXPECT_FALSE(session.imagePromptMode());

    session.reset();   // a sign-out leaves nothing behind
    EXPECT_FALSE(tap.grabsActive());
    EXPECT_FALSE(session.tracking());
    EXPECT_TRUE(session.triggerBuffer().isEmpty());
    EXPECT_TRUE(session.queryBuffer().isEmpty());
    EXPECT_EQ(changed.count(), 5);
}

}  // namespace
}  // namespace nubo
