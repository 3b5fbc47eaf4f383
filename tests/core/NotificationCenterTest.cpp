/*
 * Checks how named notifications travel from a poster to observers through one shared,
 * process-wide bus. post() only queues, so a test must run processEvents() before it looks at what
 * arrived. Observers are tied to a context object, which keeps them from outliving the locals
 * their lambdas capture by reference. The payload is a map of variants, read through typed getters
 * with fallbacks or through structs that convert to and from it.
 */
#include "core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <QObject>

#include <gtest/gtest.h>

using namespace nubo;

TEST(NotificationCenter, DeliversLaterOnTheMainThreadInPostingOrder) {
    QObject context;
    QStringList seen;
    auto& bus = NotificationCenter::shared();
    for (const QString& name : {notifications::nuboOpenPicker, notifications::nuboPickerQuery})
        bus.observe(name, &context, [&seen](const Notification& n) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            // The "-" fallback marks a payload without a query, which is how the open-picker post
            // shows up as "NuboOpenPicker:-".
            seen << n.name + ":" + n.stringValue("query", "-");
        });

    bus.post(notifications::nuboOpenPicker, {{"slashTriggered", true}});
    bus.post(notifications::nuboPickerQuery, {{"query", "th"}});
    bus.post(notifications::nuboPickerQuery, {{"query", "tha"}});
    EXPECT_TRUE(seen.isEmpty());   // never inside the poster
    QCoreApplication::processEvents();
    // Order holds across different names, and two posts of the same name both arrive instead of
    // merging into the newest.
    EXPECT_EQ(seen, (QStringList{"NuboOpenPicker:-", "NuboPickerQuery:th", "NuboPickerQuery:tha"}));
}

TEST(NotificationCenter, ObserversEndWithTheirContextAndSeeOnlyTheirName) {
    int calls = 0;
    {
        QObject context;
        NotificationCenter::shared().observe(notifications::nuboChooseFirst, &context,
                                             [&calls](const Notification&) { ++calls; });
        // Posted first, so a bus that ignored names would have counted 2 by the check below.
        NotificationCenter::shared().post(notifications::nuboClosePicker);
        NotificationCenter::shared().post(notifications::nuboChooseFirst);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
    }
    // The bus is still alive but the context is gone; a leftover observer would raise the count to
    // 2.
    NotificationCenter::shared().post(notifications::nuboChooseFirst);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, PayloadReadersFallBackOnMissingOrMistypedKeys) {
    // The getters are stricter than QVariant's own conversions, which would turn the number 5 into
    // "5" and the string "yes" into true.
    const Notification n{notifications::nuboAutoExpand, {},
                         {{"trigger", "\\ty"}, {"length", 3}, {"suffix", 5}, {"slashTriggered", "yes"}}};
    EXPECT_EQ(n.stringValue("trigger"), "\\ty");
    EXPECT_EQ(n.stringValue("suffix"), "");              // mistyped
    EXPECT_EQ(n.intValue("length", -1), 3);
    EXPECT_EQ(n.intValue("missing", 9), 9);
    EXPECT_FALSE(n.boolValue("slashTriggered"));         // a string is not a bool
    EXPECT_EQ(n.stringValue("action", "none"), "none");
}

// A raw and a typed observer listen to the same name, so each post is seen both as a map and as a
// struct, whichever form it was sent in.
TEST(NotificationCenter, TypedPayloadsTravelUnderTheirLiteralNamesAndKeys) {
    QObject context;
    QList<Notification> raw;
    QList<notifications::AutoExpand> typed;
    NotificationCenter::shared().observe(notifications::nuboAutoExpand, &context,
                                         [&](const Notification& n) { raw << n; });
    notifications::observe<notifications::AutoExpand>(&context,
                                                      [&](const notifications::AutoExpand& e) { typed << e; });
    notifications::post(notifications::AutoExpand{"\\ty", " ", 4});
    // A poster of the literal keys is read the same way; an absent length stays absent.
    NotificationCenter::shared().post(notifications::nuboAutoExpand, {{"trigger", "\\a"}, {"suffix", "\t"}});
    QCoreApplication::processEvents();

    // The sizes are asserted before indexing, since reading past the end of a QList is undefined.
    ASSERT_EQ(raw.size(), 2);
    EXPECT_EQ(raw[0].userInfo, (QVariantMap{{"trigger", "\\ty"}, {"suffix", " "}, {"length", 4}}));
    ASSERT_EQ(typed.size(), 2);
    EXPECT_EQ(typed[0].trigger, "\\ty");
    EXPECT_EQ(typed[0].length, 4);
    EXPECT_EQ(typed[1].suffix, "\t");
    EXPECT_FALSE(typed[1].length.has_value());

    // Optional keys are left out rather than sent empty.
    EXPECT_TRUE(notifications::ClosePicker{}.userInfo().isEmpty());
    // A ClosePicker with an action yields just that one key.
    EXPECT_EQ(notifications::ClosePicker{"new"}.userInfo(), (QVariantMap{{"action", "new"}}));
}
