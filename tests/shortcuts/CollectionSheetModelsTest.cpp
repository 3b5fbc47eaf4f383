/*
 * Checks the models behind the collection sheets without a window: assigning shortcuts to
 * collections, managing the list of collections, and giving collections a category. A model is
 * filled when it is made, changed through its setters, and then read for its result, so a new
 * model stands for a reopened sheet. The assignment and manager models hand back name lists and
 * leave storing to the caller. The category model returns its definitions from done(), which is
 * also the step that writes the added categories to Defaults.
 */
#include "core/BuiltInCollections.h"
#include "core/Defaults.h"
#include "shortcuts/sheets/CollectionAssignmentModel.h"
#include "shortcuts/sheets/CollectionCategoryModel.h"
#include "shortcuts/sheets/CollectionManagerModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// Personal is ticked first, yet Work comes first in the answer: the order is that of the list
// given to the model, not of the clicks.
TEST(CollectionAssignment, HandsBackTickedNamesInCollectionOrder) {
    CollectionAssignmentModel model({"Work", "Personal"}, {});
    EXPECT_FALSE(model.canConfirm());
    model.setTicked("Personal", true);
    model.setTicked("Work", true);
    EXPECT_EQ(model.assignedNames(), QStringList({"Work", "Personal"}));
    model.setTicked("Work", false);
    EXPECT_EQ(model.assignedNames(), QStringList({"Personal"}));
    EXPECT_EQ(model.selectedCount(), 1);
}

// The hidden list matches ignoring case, so "ideas" hides "Ideas". Hiding again takes a ticked
// collection out of the choices but not out of the result, so it still counts and still lets the
// user confirm.
TEST(CollectionAssignment, HiddenCollectionsAreOfferedOnlyOnRequestAndKeepTheirTicks) {
    CollectionAssignmentModel model({"Work", "Ideas", "Personal"}, {"ideas"});
    EXPECT_EQ(model.choices(), QStringList({"Work", "Personal"}));
    EXPECT_TRUE(model.isHidden("Ideas"));

    model.setShowHiddenCollections(true);
    EXPECT_EQ(model.choices(), QStringList({"Work", "Ideas", "Personal"}));
    model.setTicked("Ideas", true);
    model.setShowHiddenCollections(false);
    EXPECT_EQ(model.selectedCount(), 1);
    EXPECT_TRUE(model.canConfirm());
    EXPECT_EQ(model.assignedNames(), QStringList({"Ideas"}));

    CollectionAssignmentModel allHidden({"Work"}, {"WORK"});
    EXPECT_TRUE(allHidden.choices().isEmpty());
    EXPECT_FALSE(allHidden.canConfirm());
}

// Built-in names are known in any case and keep the spelling they came with, here "WORK". The
// result groups them ahead of the custom ones, keeping the given order within both groups:
// Personal, Ideas, WORK becomes Personal, WORK, Ideas.
TEST(CollectionManager, ListsBuiltInsApartAndReturnsThemFirst) {
    CollectionManagerModel model({"Personal", "Ideas", "WORK"}, {}, {});
    EXPECT_EQ(model.builtInNames(), QStringList({"Personal", "WORK"}));
    EXPECT_EQ(model.custom(), QStringList({"Ideas"}));
    EXPECT_EQ(model.resultCollections(), QStringList({"Personal", "WORK", "Ideas"}));
    EXPECT_EQ(CollectionManagerModel::suffix("Websites & URLs"), ".web");
    EXPECT_EQ(CollectionManagerModel::suffix("Work"), "");
}

// Names are compared trimmed and ignoring case. A refused name stays in the field as typed, blanks
// included, so it can be corrected; an accepted one is stored trimmed and clears both the field
// and the earlier message.
TEST(CollectionManager, AddRefusesExistingNamesInAnyCase) {
    CollectionManagerModel model({"Work", "Old"}, {}, {});
    model.setNewName("  Work ");
    model.add();
    EXPECT_EQ(model.message(), CollectionManagerModel::existsMessage);
    EXPECT_EQ(model.newName(), "  Work ");

    model.setNewName(" Ideas ");
    model.add();
    EXPECT_EQ(model.custom(), QStringList({"Old", "Ideas"}));
    EXPECT_EQ(model.newName(), "");
    EXPECT_EQ(model.message(), "");

    model.setNewName("ideas");
    model.add();
    EXPECT_EQ(model.message(), CollectionManagerModel::existsMessage);

    // A name deleted in this opening cannot come back until the sheet is reopened.
    model.remove("Old");
    model.setNewName("old");
    model.add();
    EXPECT_EQ(model.message(), CollectionManagerModel::existsMessage);
    EXPECT_EQ(model.custom(), QStringList({"Ideas"}));

    // Made after the earlier edits, so it counts from here: setNewName() signals once, and add()
    // with a blank name must not signal again.
    QSignalSpy spy(&model, &CollectionManagerModel::changed);
    model.setNewName("   ");
    EXPECT_FALSE(model.canAdd());
    model.add();
    EXPECT_EQ(model.message(), CollectionManagerModel::existsMessage);   // blank adds nothing, says nothing
    EXPECT_EQ(spy.count(), 1);
}

// The second list names the collections that shortcuts use. It is compared with case, unlike the
// check for existing names. A refused removal leaves the list as it was and sets a message.
TEST(CollectionManager, DeletesOnlyUnusedCollectionsByExactName) {
    CollectionManagerModel model({"Clients", "Drafts"}, {"Clients", "drafts"}, {});
    EXPECT_FALSE(model.canRemove("Clients"));
    EXPECT_TRUE(model.canRemove("Drafts"));   // a shortcut in "drafts" does not protect "Drafts"
    model.remove("Clients");
    EXPECT_EQ(model.message(), CollectionManagerModel::inUseMessage);
    model.remove("Drafts");
    EXPECT_EQ(model.custom(), QStringList({"Clients"}));

    // An added name can be deleted again before it reaches anyone.
    model.setNewName("Ideas");
    model.add();
    model.remove("Ideas");
    EXPECT_EQ(model.resultCollections(), QStringList({"Clients"}));
}

// Toggling Work twice leaves the hidden list as it started. "IDEAS" then removes the entry "Ideas"
// rather than adding a second spelling of it.
TEST(CollectionManager, HidingTogglesIgnoringCase) {
    CollectionManagerModel model({"Work", "Ideas"}, {}, {"Ideas"});
    model.toggleHidden("Work");
    EXPECT_TRUE(model.isHidden("work"));
    model.toggleHidden("Work");
    EXPECT_EQ(model.resultHidden(), QStringList({"Ideas"}));
    model.toggleHidden("IDEAS");
    EXPECT_TRUE(model.resultHidden().isEmpty());
}

// GoogleTest builds a new fixture for each test, so categories stored by one test are not there in
// the next. Within a test the same Defaults serves several models, which is how reopening is
// tried.
struct CategoryTest : ::testing::Test {
    Defaults defaults;   // in memory
};

TEST_F(CategoryTest, ChoosingACategoryEditsOrCreatesTheDefinition) {
    // The time is set to the epoch so that an edit, which stamps the definition anew, shows as a
    // later one.
    const CollectionDefinition clients{.id = "C1", .name = "Clients", .description = "d",
                                       .updatedAt = QDateTime::fromSecsSinceEpoch(0), .category = "Marketing"};
    const CollectionDefinition other{.id = "O1", .name = "Other stuff", .updatedAt = QDateTime::fromSecsSinceEpoch(0)};
    CollectionCategoryModel model({"Work", "Clients", "Recipes"}, {clients, other}, defaults);

    // Three sources of a category: fixed for a built-in collection, the saved definition when
    // there is one, matched ignoring case, and otherwise a suggestion made from the name.
    EXPECT_EQ(model.category("WORK"), "System generated");
    EXPECT_EQ(model.category("clients"), "Marketing");
    EXPECT_EQ(model.category("Recipes"), suggestedWexaCategory("Recipes", ""));

    model.setCategory("CLIENTS", "Operations");
    model.setCategory("Recipes", "Personal");
    // Definitions keep their order and new ones follow. "Other stuff" is not among the collections
    // given to the model, yet its definition comes back unchanged rather than being dropped.
    // Recipes had no definition, so it gets one with an id of its own.
    const QList<CollectionDefinition> saved = model.done();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].id, "C1");
    EXPECT_EQ(saved[0].category, "Operations");
    EXPECT_EQ(saved[0].description, "d");
    EXPECT_GT(saved[0].updatedAt, QDateTime::fromSecsSinceEpoch(0));
    EXPECT_EQ(saved[1], other);
    EXPECT_EQ(saved[2].name, "Recipes");
    EXPECT_EQ(saved[2].category, "Personal");
    EXPECT_TRUE(saved[2].description.isEmpty());
    EXPECT_TRUE(saved[2].fields.isEmpty());
    EXPECT_FALSE(saved[2].id.isEmpty());
    EXPECT_NE(saved[2].id, "C1");
}

// Of the four typed names one is added: " Travel " is trimmed, the blank is ignored, and "work"
// and "TRAVEL" match names already there in another case. The new category joins the picker's list
// in a model made after done(), at the end.
TEST_F(CategoryTest, AddedCategoriesAreStoredOnlyByDone) {
    CollectionCategoryModel model({"Recipes"}, {}, defaults);
    for (const char* typed : {"work", " Travel ", "   ", "TRAVEL"}) {
        model.setNewCategory(typed);
        model.addCategory();
    }
    EXPECT_EQ(model.customCategories(), QStringList({"Travel"}));
    EXPECT_EQ(model.newCategory(), "TRAVEL");   // an existing name is ignored and stays typed
    EXPECT_FALSE(model.pickerCategories().contains("Travel"));
    EXPECT_FALSE(model.pickerCategories().contains("System generated"));
    EXPECT_FALSE(defaults.contains(CollectionCategoryModel::customCategoriesKey));

    model.done();
    EXPECT_EQ(defaults.stringList(CollectionCategoryModel::customCategoriesKey), QStringList({"Travel"}));
    CollectionCategoryModel reopened({"Recipes"}, {}, defaults);
    EXPECT_EQ(reopened.pickerCategories().last(), "Travel");
}

// With no category chosen, the definition comes back equal to the one given, although done() was
// called.
TEST_F(CategoryTest, DoneWithoutChangesStillStoresTheList) {
    const CollectionDefinition d{.name = "Recipes", .category = "Personal"};
    CollectionCategoryModel model({"Recipes"}, {d}, defaults);
    EXPECT_EQ(model.done(), QList<CollectionDefinition>({d}));
    EXPECT_EQ(defaults.stringList(CollectionCategoryModel::customCategoriesKey), QStringList());
}

}  // namespace
}  // namespace nubo
