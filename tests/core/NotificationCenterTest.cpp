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
            seen << n.name + ":" + n.stringValue("query", "-");
        });

    bus.post(notifications::nuboOpenPicker, {{"slashTriggered", true}});
    bus.post(notifications::nuboPickerQuery, {{"query", "th"}});
    bus.post(notifications::nuboPickerQuery, {{"query", "tha"}});
    EXPECT_TRUE(seen.isEmpty());   // never inside the poster
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{"NuboOpenPicker:-", "NuboPickerQuery:th", "NuboPickerQuery:tha"}));
}

TEST(NotificationCenter, ObserversEndWithTheirContextAndSeeOnlyTheirName) {
    int calls = 0;
    {
        QObject context;
        NotificationCenter::shared().observe(notifications::nuboChooseFirst, &context,
                                             [&calls](const Notification&) { ++calls; });
        NotificationCenter::shared().post(notifications::nuboClosePicker);
        NotificationCenter::shared().post(notifications::nuboChooseFirst);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
    }
    NotificationCenter::shared().post(notifications::nuboChooseFirst);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, PayloadReadersFallBackOnMissingOrMistypedKeys) {
    const Notification n{notifications::nuboAutoExpand, {},
                         {{"trigger", "\\ty"}, {"length", 3}, {"suffix", 5}, {"slashTriggered", "yes"}}};
    EXPECT_EQ(n.stringValue("trigger"), "\\ty");
    EXPECT_EQ(n.stringValue("suffix"), "");              // mistyped
    EXPECT_EQ(n.intValue("length", -1), 3);
    EXPECT_EQ(n.intValue("missing", 9), 9);
    EXPECT_FALSE(n.boolValue("slashTriggered"));         // a string is not a bool
    EXPECT_EQ(n.stringValue("action", "none"), "none");
}
