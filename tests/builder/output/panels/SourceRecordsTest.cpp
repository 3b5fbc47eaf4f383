#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderCollectionsModel.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

using namespace nubo;

// The records a cost line's prompt lists follow every change of the profile's
// shortcuts and of the app's picks, though the scan itself is kept between keystrokes.
TEST(SourceRecords, FollowTheProfileAndThePicks) {
    QList<Clip> clips{Clip{.key = "/acme", .name = "Acme", .group = "Clients"},
                      Clip{.key = "/pen", .name = "Pen", .group = "Items"}};
    Defaults defaults{QString()};
    AIUtilityBuilderState state("Invoice", defaults, [&] { return clips; });
    const auto keys = [&] {
        QStringList out;
        for (const auto& clip : state.previewSourceRecords()) out << clip.key;
        return out;
    };
    EXPECT_EQ(keys(), QStringList());
    state.edit([](BuilderEditorValues& v) { v.selectedCollections = {"clients"}; });
    EXPECT_EQ(keys(), QStringList{"/acme"});

    clips.append(Clip{.key = "/zed", .name = "Zed", .group = "Clients"});
    EXPECT_EQ(keys(), (QStringList{"/acme", "/zed"}));
    clips[0].key = "/acme-co";   // changed in place by its owner
    EXPECT_EQ(keys(), (QStringList{"/acme-co", "/zed"}));

    state.edit([&](BuilderEditorValues& v) { v.selectedRecordIDs = {builderCollections::idText(clips.at(2))}; });
    EXPECT_EQ(keys(), QStringList{"/zed"});
}
