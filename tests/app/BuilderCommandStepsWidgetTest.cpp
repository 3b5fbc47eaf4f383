#include "builder/commands/BuilderStoreKeys.h"
#include "core/NotificationCenter.h"
#include "support/TestApplication.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/TriggerContext.h"
#include "trigger/support/RecordingPicker.h"

#include <gtest/gtest.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

struct BuilderCommandStepsTest : ::testing::Test {
    test::TestApplication t{false};
    RecordingPicker picker;
    QObject context;
    QStringList posted;

    void SetUp() override {
        t.signIn();
        t.defaults.setString(keys::appsJSON, "[\"Invoice\"]");
        t.defaults.setString(keys::perApp(keys::prefix, "Invoice"), "inv");
        t.defaults.setString(keys::perApp(keys::collections, "Invoice"), "Customers");
        t.defaults.setString(keys::perApp(keys::variables, "Invoice"), "Amount");
        t.app->db().setCollectionRecords({CollectionRecord{.collection = "Customers", .name = "Acme", .alias = "acme"}});
        t.app->state().floatingPanel = &picker;
        NotificationCenter::shared().observe(notifications::wexaBuilderGenerateShortcut, &context,
                                             [this](const Notification& n) { posted << n.stringValue("trigger"); });
    }
};

}  // namespace

TEST_F(BuilderCommandStepsTest, TypedCommandsRunShowTheirCardOrPasteTheSavedResult) {
    const struct {
        const char* trigger;
        const char* suffix;
        QStringList picker;
        QStringList posted;
        const char* clipboard;   // "" when untouched
    } cases[] = {
        // Complete: the card shows it and the run starts.
        {"\\inv-acme-2500", " ", {"query:\\inv-acme-2500"}, {"\\inv-acme-2500"}, ""},
        // Incomplete: the card waits for the missing value.
        {"\\inv-acme", "\n", {"query:\\inv-acme"}, {}, ""},
        // Tab is no inline ending: nothing else matched, so the card shows it without a run.
        {"\\inv-acme-2500", "\t", {"query:\\inv-acme-2500"}, {}, ""},
        // The saved result of this code is pasted instead of being made again...
        {"\\inv-acme-7", " ", {"hide"}, {}, "Saved result "},
        // ...while another format is a new command.
        {"\\inv-acme-7-html", " ", {"query:\\inv-acme-7-html"}, {"\\inv-acme-7-html"}, ""},
        {"\\nothing", " ", {"hide"}, {}, ""},
    };
    t.app->db().setClips(t.app->db().clips() +
                         QList<Clip>{Clip{.key = "/inv-acme-7", .name = "Invoice · acme · 7", .text = "Saved result"}});
    for (const auto& c : cases) {
        picker.calls.clear();
        posted.clear();
        auto* pasteboard = static_cast<MemoryPasteboard*>(t.platform.pasteboard.get());
        const int writes = pasteboard->writes;
        const QString trigger = QString::fromUtf8(c.trigger);
        t.app->expansion().autoExpand(trigger, QString::fromUtf8(c.suffix), int(trigger.size()) + 1);
        QTest::qWait(20);
        EXPECT_EQ(picker.calls, c.picker) << c.trigger;
        EXPECT_EQ(posted, c.posted) << c.trigger;
        EXPECT_EQ(pasteboard->writes != writes ? pasteboard->text() : QString(), QString::fromUtf8(c.clipboard))
            << c.trigger;
    }
}
