/*
 * Opens the whole collections page on a temporary store and checks what a user sees, clicks, types
 * and hears from it. Input goes in through widgets, list rows or the accessibility interface,
 * passes through the page's workspace to the store, and comes back as rows, labels, sheets and
 * counts. Rows are reloaded in the background, so a test settles the page after a store change
 * before it reads them. Buttons inside rows are painted rather than being widgets, so their places
 * are asked of the row delegate. Sheets open without blocking the test, which then finds the
 * current one through openSheet().
 */
#include "collections/CollectionContentPane.h"
#include "apps/media/MediaPreview.h"
#include "collections/CollectionDefinitionEditor.h"
#include "collections/CollectionMediaTiles.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionPager.h"
#include "collections/CollectionRenameSheet.h"
#include "collections/CollectionRowDelegate.h"
#include "collections/CollectionRowsModel.h"
#include "core/TriggerGrammar.h"
#include "collections/CollectionsSidebar.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/AccessibleControls.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMap>
#include <QLayout>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPointer>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace nubo {
namespace {

using Workspace = CollectionLibraryWorkspace;

// Matches the shown text or the accessible name, so buttons with just an icon are found as well.
// Hidden buttons match too, which is why callers pair this with shown(). Tool buttons need the
// template argument, since QToolButton is no QPushButton.
template <typename Button = QPushButton>
Button* buttonNamed(QWidget* root, const QString& text) {
    for (Button* button : root->findChildren<Button*>())
        if (button->text() == text || button->accessibleName() == text) return button;
    return nullptr;
}

// Tells whether the widget would be seen once its window is, so a hidden ancestor inside the
// window counts but the window's own state does not. A null widget counts as not shown, so a
// failed lookup can be passed straight in.
bool shown(QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

// Wrapped lines of a sheet that are cut short: a label lower than its text needs.
QStringList clippedTexts(QWidget* sheet) {
    // A wrapping label's needed height depends on its width, so it is asked for at the width the
    // layout has given.
    QStringList clipped;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (shown(label) && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            clipped.append(label->text());
    return clipped;
}

// Numbers run from 0: the third of three is "Clip 2" with the key "/c2". Keys do not repeat within
// one call, so the list holds no repeated codes.
QList<Clip> numberedClips(int count, const QString& group = QStringLiteral("Leads")) {
    QList<Clip> clips;
    for (int i = 0; i < count; ++i)
        clips.append(Clip{.key = QStringLiteral("/c%1").arg(i), .name = QStringLiteral("Clip %1").arg(i), .group = group});
    return clips;
}

// A paint device that keeps the words drawn on it, as the painter hands them out.
class TextRecordingDevice : public QPaintDevice {
public:
    // The engine below appends through a reference to this list, so the list is declared first and
    // outlives it.
    QStringList texts;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // The screen's own resolution is reported so that text is measured as it would be in the list.
    // A different one would change the widths and with them the point where a code is cut.
    int metric(PaintDeviceMetric metric) const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth: case PdmHeight: return 2000;
        case PdmDpiX: case PdmPhysicalDpiX: return qRound(screen->logicalDotsPerInchX());
        case PdmDpiY: case PdmPhysicalDpiY: return qRound(screen->logicalDotsPerInchY());
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt reads this value as the ratio multiplied by a fixed scale, so a ratio of 1 is the
        // scale itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // Accepts the painter's calls and discards everything but text. Pixmaps and polygons have
    // empty handlers because a row may draw them as well.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : m_texts(texts) {}
        // Returning false here would leave the painter inactive, and no text would arrive.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // The item carries the string after the delegate has shortened it, ellipsis included.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts.append(item.text()); }
        Type type() const override { return User; }

    private:
        QStringList& m_texts;
    };
    // paintEngine() is const but has to hand out a pointer that can be changed, hence mutable.
    mutable Engine m_engine{texts};
};

// The store is declared after the settings and directory it uses, and `edited` collects what the
// page's edit callback receives. Pages are made inside the tests, so they are gone before these
// members are.
struct CollectionsPageTest : ::testing::Test {
    QTemporaryDir temp;
    Defaults defaults;
    DB db{defaults, temp.path()};
    QList<Clip> edited;

    CollectionsPageTest() {
        db.setCollections({"Work", "Clients", "Leads"});
        db.setCollectionDefinitions({});
        db.setCollectionRecords({});
        db.setClips({});
    }

    // The page gets a fixed size, so row positions and column widths start out the same from test
    // to test. It is returned shown and settled; data stored before the call is already in its
    // rows.
    std::unique_ptr<CollectionLibraryPage> makePage() {
        auto page = std::make_unique<CollectionLibraryPage>(
            db, defaults, CollectionLibraryCallbacks{.onEditShortcut = [this](const Clip& clip) { edited.append(clip); }});
        page->resize(1100, 800);
        page->show();
        settle(*page);
        return page;
    }
    // Returns once no refresh is running. It has to follow a store change, as the flag goes on
    // with the change and not later.
    static void settle(CollectionLibraryPage& page) {
        ASSERT_TRUE(nubo::test::waitFor([&] { return !page.workspace().collectionLoading(); }));
    }
    // Clicks the part of row `row` in the content list.
    static void clickRowPart(CollectionLibraryPage& page, int row, CollectionRowDelegate::Part part) {
        // The part has no widget to click, so its rectangle is computed from the row's place in
        // the list and the click is sent to the viewport. An empty rectangle means that the row
        // has no such part in its present state, and the helper then fails.
        QListView* list = page.contentPane()->rowList();
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = CollectionRowDelegate::partRect(part, list->visualRect(index).adjusted(1, 1, -1, -1), index);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(CollectionsPageTest, PagerAppearsFromFiftyOneItems) {
    // 50 is the largest count that fits one page: 50 rows and no pager. One more gives a second
    // page with a single row.
    db.setClips(numberedClips(50));
    auto page = makePage();
    CollectionPager* pager = page->contentPane()->pager();
    EXPECT_FALSE(shown(pager));
    EXPECT_EQ(page->contentPane()->rowList()->model()->rowCount(), 50);

    db.setClips(numberedClips(51));
    settle(*page);
    ASSERT_TRUE(shown(pager));
    EXPECT_EQ(pager->pageText(), "Page 1 of 2");
    EXPECT_FALSE(pager->previousButton()->isEnabled());
    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    // Nothing is waited for after the click, so turning the page must work from the rows already
    // loaded.
    EXPECT_EQ(pager->pageText(), "Page 2 of 2");
    EXPECT_EQ(page->contentPane()->rowList()->model()->rowCount(), 1);
    EXPECT_FALSE(pager->nextButton()->isEnabled());
    EXPECT_TRUE(pager->previousButton()->isEnabled());
}

TEST_F(CollectionsPageTest, HeaderFollowsSelectionAndMode) {
    db.setClips(numberedClips(3));
    auto page = makePage();
    QWidget* pane = page->contentPane();
    auto* subtitle = pane->findChild<QLabel*>("collectionSubtitle");
    EXPECT_EQ(subtitle->text(), "3 shortcuts · reusable phrases and media");
    // The page starts on all collections, which is not a collection of its own and so has neither
    // a rename button nor a category.
    EXPECT_FALSE(shown(buttonNamed(pane, "Rename collection")));
    EXPECT_TRUE(shown(buttonNamed(pane, "Share collection")));
    EXPECT_TRUE(shown(buttonNamed(pane, "New shortcut")));
    EXPECT_FALSE(shown(pane->findChild<QLabel*>("categoryLabel")));

    QTest::mouseClick(buttonNamed(pane, "Records"), Qt::LeftButton);
    // The subtitle is replaced in the same call as the click, before a reload could have finished.
    EXPECT_EQ(subtitle->text(), "Keep reusable records here, then select them in an app’s command slots.");
    EXPECT_TRUE(shown(buttonNamed(pane, "Add record")));
    EXPECT_FALSE(shown(buttonNamed(pane, "Share collection")));
    EXPECT_EQ(pane->findChild<QLineEdit*>("collectionSearch")->placeholderText(), "Search records…");
    EXPECT_EQ(pane->findChild<QLabel*>("emptyTitle")->text(), "No records yet");

    page->workspace().selectCollection("Leads");
    settle(*page);
    EXPECT_TRUE(shown(buttonNamed(pane, "Rename collection")));
    EXPECT_TRUE(shown(pane->findChild<QLabel*>("categoryLabel")));
    page->workspace().selectCollection("work");   // built in, in any case
    settle(*page);
    EXPECT_FALSE(shown(buttonNamed(pane, "Rename collection")));
    EXPECT_EQ(pane->findChild<QLabel*>("categoryLabel")->text(), "System generated");
}

// The view switch: exactly one of its two buttons is on, however it is pressed,
// and a press through the accessibility interface switches as a click does.
TEST_F(CollectionsPageTest, ViewSwitchKeepsExactlyOneModeOn) {
    installAccessibleControls();
    auto page = makePage();
    QWidget* pane = page->contentPane();
    QPushButton* records = buttonNamed(pane, Workspace::recordsMode);
    QPushButton* shortcuts = buttonNamed(pane, Workspace::shortcutsMode);
    ASSERT_TRUE(records && shortcuts);
    // Takes the button's first action instead of naming one, so the helper works whatever the
    // action is called.
    const auto accessiblePress = [](QPushButton* button) {
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(button)->actionInterface();
        actions->doAction(actions->actionNames().first());
    };
    // Some steps press the button that is already on. A plain checkable button would switch itself
    // off then and leave neither on; here the state must stay, for clicks and for accessible
    // presses alike.
    const struct {
        QPushButton* pressed;
        bool accessibly;
        QPushButton* on;
    } steps[] = {{records, false, records}, {records, false, records}, {shortcuts, true, shortcuts},
                 {shortcuts, true, shortcuts}, {records, true, records}};
    for (const auto& step : steps) {
        if (step.accessibly) accessiblePress(step.pressed);
        else QTest::mouseClick(step.pressed, Qt::LeftButton);
        const QString want = step.on->text();
        EXPECT_EQ(page->workspace().mode(), want);
        EXPECT_EQ(records->isChecked(), step.on == records) << want.toStdString();
        EXPECT_EQ(shortcuts->isChecked(), step.on == shortcuts) << want.toStdString();
    }
}

// As narrow as the page gets in the smallest window (920 less the sidebar and
// the page's padding), the header's title and buttons keep every letter.
TEST_F(CollectionsPageTest, HeaderKeepsItsWordsInTheNarrowestPage) {
    db.setClips(numberedClips(3, "Clients"));
    auto page = makePage();
    page->workspace().selectCollection("Clients");
    settle(*page);
    // 1400 follows 644 so that the wide layout is also checked after the page has been narrow.
    for (const int width : {644, 1400}) {
        page->resize(width, 700);
        QWidget* pane = page->contentPane();
        ASSERT_TRUE(nubo::test::waitFor([&] { return pane->findChild<QLabel*>("collectionTitle")->width() > 0; }, 2000));
        QCoreApplication::processEvents();
        auto* title = pane->findChild<QLabel*>("collectionTitle");
        EXPECT_EQ(title->text(), "Clients") << width;
        for (const char* name : {"Rename collection", "Share collection", "New shortcut"}) {
            QPushButton* button = buttonNamed(pane, name);
            ASSERT_TRUE(shown(button)) << name;
            // A button narrower than its size hint would cut its words.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name << " at " << width;
            // The right edge is mapped into the pane, since a button may sit in a nested widget
            // with coordinates of its own.
            EXPECT_LE(button->mapTo(pane, QPoint(button->width(), 0)).x(), pane->width()) << name << " at " << width;
            EXPECT_FALSE(button->geometry().intersects(title->geometry())) << name << " at " << width;
        }
    }
}

// The buttons a row paints are reached without a mouse: keys act on the
// focused row, and each row reads its buttons as named actions, which do what
// a click on them does.
TEST_F(CollectionsPageTest, RowButtonsAnswerKeysAndAccessibleActions) {
    db.setClips(numberedClips(3));
    db.setCollectionRecords({CollectionRecord{.collection = "Leads", .name = "Ada", .alias = "ada"},
                             CollectionRecord{.collection = "Leads", .name = "Bo", .alias = "bo"}});
    auto page = makePage();
    Workspace& workspace = page->workspace();
    workspace.selectCollection("Leads");
    settle(*page);
    QWidget* pane = page->contentPane();
    QListView* list = page->contentPane()->rowList();
    const auto focusRow = [&](int row) { list->setCurrentIndex(list->model()->index(row, 0)); };
    // Looks the row up anew on each call, so no interface pointer is kept while the list reloads.
    // It gives null for a row that is not there, and the tests assert on that before using it.
    const auto actionsOf = [&](int row) -> QAccessibleActionInterface* {
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface* item = rows && row < rows->childCount() ? rows->child(row) : nullptr;
        return item ? item->actionInterface() : nullptr;
    };

    // Shortcut rows: Return edits; there is no mark to tick yet.
    focusRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.last().name, "Clip 1");
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(list)->child(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), "Clip 1");
    ASSERT_TRUE(actionsOf(2));
    // Outside selecting mode a row offers no mark, so "Edit" is its one action.
    EXPECT_EQ(actionsOf(2)->actionNames(), QStringList{"Edit"});
    EXPECT_EQ(actionsOf(2)->keyBindingsForAction("Edit"), QStringList{"Return"});
    actionsOf(2)->doAction("Edit");
    EXPECT_EQ(edited.last().name, "Clip 2");

    // Selecting: Space and the row's action tick the mark, which the row reads as checked.
    QTest::mouseClick(pane->findChild<QPushButton*>("selectSwitch"), Qt::LeftButton);
    focusRow(0);
    // Space ticks row 0 and the action below ticks row 2, which makes two selected and leaves row
    // 1 as the unchecked one to compare with.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(pane->findChild<QLabel*>("selectedCount")->text(), "1 selected");
    ASSERT_TRUE(actionsOf(2));
    EXPECT_EQ(actionsOf(2)->actionNames(), (QStringList{"Select shortcut", "Edit"}));
    actionsOf(2)->doAction("Select shortcut");
    EXPECT_EQ(pane->findChild<QLabel*>("selectedCount")->text(), "2 selected");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(list)->child(2)->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(list)->child(1)->state().checked);
    // Leaves selecting mode again before the test goes on to the record cards.
    QTest::mouseClick(pane->findChild<QPushButton*>("selectSwitch"), Qt::LeftButton);

    // Record cards: Delete removes the focused one, and the actions edit and delete.
    QTest::mouseClick(buttonNamed(pane, "Records"), Qt::LeftButton);
    ASSERT_EQ(list->model()->rowCount(), 2);
    ASSERT_TRUE(actionsOf(0));
    EXPECT_EQ(actionsOf(0)->actionNames(), (QStringList{"Edit", "Delete record"}));
    actionsOf(1)->doAction("Edit");
    ASSERT_TRUE(workspace.editingRecord);
    EXPECT_EQ(workspace.editingRecord->name, "Bo");
    ASSERT_TRUE(page->openSheet());
    // The edit sheet is closed before the list is given keys again.
    page->openSheet()->reject();
    // Backspace is no key of the trash: a record goes only by Delete, the key the row names.
    focusRow(0);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(db.collectionRecords().size(), 2);
    focusRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    // The store has lost the record as soon as the key returns; the rows follow later, which is
    // what the wait below is for.
    ASSERT_EQ(db.collectionRecords().size(), 1);
    EXPECT_EQ(db.collectionRecords().first().name, "Bo");
    ASSERT_TRUE(nubo::test::waitFor([&] { return list->model()->rowCount() == 1; }));   // the page reloads behind
    // Row 0 is "Bo" now that "Ada" is gone, so this removes the last record.
    actionsOf(0)->doAction("Delete record");
    EXPECT_TRUE(db.collectionRecords().isEmpty());
}

// A row reads its name, and the rest of what it shows as its description:
// a shortcut's code, category and text; a record's alias, field values and
// attachments; a collection's category and count.
TEST_F(CollectionsPageTest, RowsReadWhatTheyShowBesideTheirName) {
    // The line break in the text must be read as a space, giving "Hello there". The second
    // shortcut has no text, so its two files are counted instead.
    db.setClips({Clip{.key = "/hi", .name = "Greeting", .text = "Hello\nthere", .group = "Leads"},
                 Clip{.key = "/logo", .name = "Logo", .group = "Leads", .files = {"/media/a.png", "/media/b.png"}}});
    // The values are written with Email first but are read as "City: Oslo · Email: …", because the
    // map they are kept in sorts by key.
    db.setCollectionRecords(
        {CollectionRecord{.collection = "Leads", .name = "Ada", .alias = "ada", .values = {{"Email", "ada@example.com"}, {"City", "Oslo"}}},
         CollectionRecord{.collection = "Leads", .name = "Bo", .alias = "bo", .files = {"/media/card.pdf"}}});
    auto page = makePage();
    Workspace& workspace = page->workspace();
    workspace.selectCollection("Leads");
    settle(*page);
    // Taken from the workspace, so the expected texts do not depend on how a category is chosen
    // for "Leads".
    const QString category = workspace.categoryOf("Leads");
    ASSERT_FALSE(category.isEmpty());
    // Name -> description of every item `list` reads.
    const auto read = [](QListView* list) {
        QMap<QString, QString> rows;
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(list);
        for (int i = 0; items && i < items->childCount(); ++i)
            if (QAccessibleInterface* item = items->child(i))
                rows.insert(item->text(QAccessible::Name), item->text(QAccessible::Description));
        return rows;
    };
    QListView* rows = page->contentPane()->rowList();
    const struct {
        const char* mode;
        QMap<QString, QString> read;
    } cases[] = {
        {"Shortcuts", {{"Greeting", "\\hi · " + category + " · Hello there"}, {"Logo", "\\logo · " + category + " · 2 attachments"}}},
        {"Records", {{"Ada", "ada · City: Oslo · Email: ada@example.com"}, {"Bo", "bo · 1 attachment"}}},
    };
    for (const auto& c : cases) {
        workspace.setMode(c.mode);
        settle(*page);
        EXPECT_EQ(read(rows), c.read) << c.mode;
    }
    // The page is in records mode by now, yet the sidebar still counts shortcuts.
    const QMap<QString, QString> collections = read(page->findChild<CollectionsSidebar*>()->collectionList());
    EXPECT_EQ(collections.value("Leads"), category + " · 2 shortcuts");
}

// The view's names follow its mode at once, and a row object read out before
// the list was reloaded never stands for another item afterwards: a reader
// keeps what it heard of an object, so the focused record would be announced
// with the shortcut's words that object once had.
TEST_F(CollectionsPageTest, RecordsReadAsRecordsFromTheSwitchAndAfterASave) {
    db.setClips(numberedClips(3));
    auto page = makePage();
    Workspace& workspace = page->workspace();
    workspace.selectCollection("Leads");
    settle(*page);
    QWidget* pane = page->contentPane();
    QListView* list = page->contentPane()->rowList();
    auto* search = pane->findChild<QLineEdit*>("collectionSearch");
    const auto nameOf = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    // The first row with the keyboard, as a reader hears it.
    const auto firstRowHeard = [&]() -> QAccessibleInterface* {
        // The list reports a focused child only while it has the keyboard in an active window, so
        // the window, the focus and the current row are set in that order.
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page.get())) return nullptr;
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        return QAccessible::queryAccessibleInterface(list)->focusChild();
    };
    QAccessibleInterface* heard = firstRowHeard();
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->text(QAccessible::Name), "Clip 0");
    // The id is kept for the comparison at the end, since the object itself may not survive the
    // reload.
    const QAccessible::Id heardID = QAccessible::uniqueId(heard);

    QTest::mouseClick(buttonNamed(pane, "Records"), Qt::LeftButton);
    // Read straight after the click, without settling, because the names must not lag behind the
    // mode.
    EXPECT_EQ(search->placeholderText(), "Search records…");
    EXPECT_EQ(nameOf(search), "Search records");
    EXPECT_EQ(nameOf(list), "Records");

    workspace.addRecord();
    ASSERT_TRUE(page->openSheet());
    // Counts the fields that were found, so that a renamed field fails here and not as a puzzling
    // save error later.
    int filled = 0;
    for (auto* field : page->openSheet()->findChildren<QLineEdit*>()) {
        if (field->accessibleName() == "Record name") field->setText("Grace Hopper"), ++filled;
        if (field->accessibleName() == "Shortcut alias") field->setText("grace"), ++filled;
    }
    ASSERT_EQ(filled, 2);
    QPushButton* save = buttonNamed(page->openSheet(), "Save record");
    ASSERT_TRUE(save);
    save->click();
    // Both conditions are needed: the row can be there while another refresh is still running, and
    // a reload could then replace the row object being checked.
    ASSERT_TRUE(nubo::test::waitFor([&] { return list->model()->rowCount() == 1 && !workspace.collectionLoading(); }));
    QAccessibleInterface* focused = firstRowHeard();   // back from the sheet
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(QAccessible::Name), "Grace Hopper");
    // A different id proves that the record has a new object instead of taking over the one
    // announced as "Clip 0".
    EXPECT_NE(QAccessible::uniqueId(focused), heardID) << "the shortcut's row object now reads a record";
    EXPECT_EQ(nameOf(list), "Records");
}

// In selecting mode the toolbar's buttons change their words; a screen reader
// hears the words they show.
TEST_F(CollectionsPageTest, SelectingButtonsReadTheWordsTheyShow) {
    db.setClips(numberedClips(3));
    auto page = makePage();
    Workspace& workspace = page->workspace();
    QWidget* pane = page->contentPane();
    const auto nameOf = [&](const char* object) {
        return QAccessible::queryAccessibleInterface(pane->findChild<QPushButton*>(object))->text(QAccessible::Name);
    };
    // The steps build on one another: the page is selected in the mode the second step turned on,
    // and the last step opens the add sheet for that selection. They cannot be reordered or run
    // alone.
    const struct {
        const char* step;
        std::function<void()> act;
        const char* selectSwitch;
        const char* pageSwitch;
        const char* move;
    } cases[] = {
        {"browsing", [] {}, "Select", "Select page", "Move"},
        {"selecting", [&] { workspace.setSelectingShortcuts(true); }, "Done selecting", "Select page", "Move"},
        {"page selected", [&] { workspace.toggleCurrentPageSelection(); }, "Done selecting", "Clear page", "Move"},
        {"adding", [&] { workspace.openBulkMove(Workspace::addMode); }, "Done selecting", "Clear page", "Add to"},
    };
    for (const auto& c : cases) {
        c.act();
        // The last step opens a sheet. Cancelling it must leave the button reading "Add to", as
        // the mode outlives the sheet.
        if (page->openSheet()) page->openSheet()->reject();
        QCoreApplication::processEvents();
        EXPECT_EQ(nameOf("selectSwitch"), c.selectSwitch) << c.step;
        EXPECT_EQ(nameOf("pageSwitch"), c.pageSwitch) << c.step;
        EXPECT_EQ(nameOf("moveButton"), c.move) << c.step;
        // The spoken name is also compared with the text on screen, so the two cannot drift apart
        // together with the table.
        EXPECT_EQ(nameOf("moveButton"), pane->findChild<QPushButton*>("moveButton")->text()) << c.step;
    }
}

TEST_F(CollectionsPageTest, SelectionToolbarEnablesWithASelectionAndDeletesIt) {
    db.setClips(numberedClips(5));
    auto page = makePage();
    QWidget* pane = page->contentPane();
    QTest::mouseClick(pane->findChild<QPushButton*>("selectSwitch"), Qt::LeftButton);
    EXPECT_EQ(pane->findChild<QPushButton*>("selectSwitch")->text(), "Done selecting");
    QPushButton* remove = buttonNamed(pane, "Delete");
    ASSERT_TRUE(shown(remove));
    // With nothing ticked there is nothing to delete or rename, while selecting the page is
    // already possible.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(buttonNamed(pane, "Rename")->isEnabled());
    EXPECT_TRUE(buttonNamed(pane, "Select page")->isEnabled());

    // Three of the five rows are ticked, so the confirmation has to name 3 and two shortcuts
    // remain at the end.
    for (int row = 0; row < 3; ++row) clickRowPart(*page, row, CollectionRowDelegate::Part::Mark);
    EXPECT_EQ(pane->findChild<QLabel*>("selectedCount")->text(), "3 selected");
    EXPECT_TRUE(remove->isEnabled());
    clickRowPart(*page, 0, CollectionRowDelegate::Part::Edit);   // still edits in selection mode
    ASSERT_EQ(edited.size(), 1);

    QTest::mouseClick(remove, Qt::LeftButton);
    // The click has already returned, so the question is open as a sheet and nothing is deleted
    // until its button is pressed.
    auto* confirm = qobject_cast<QMessageBox*>(page->openSheet());
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Delete selected shortcuts?");
    QPushButton* destructive = buttonNamed(confirm, "Delete 3 selected shortcuts");
    ASSERT_TRUE(destructive);
    QTest::mouseClick(destructive, Qt::LeftButton);
    EXPECT_EQ(db.clips().size(), 2);
    // Deleting the selection also ends selecting mode.
    EXPECT_FALSE(page->workspace().selectingShortcuts());
}

// Attachments show as the same media tiles as My shortcuts: their kind at a
// glance, the enlarged preview on hover, and they follow the row's layout.
TEST_F(CollectionsPageTest, AttachmentsShowAsMediaTilesWithTheirPreview) {
    // Row 0 has four files but shows three tiles, row 1 has none, and row 2 shows one. That makes
    // four tiles in total, and the last kind in the list is the report on row 2, not the notes on
    // row 0.
    QList<Clip> clips = numberedClips(3);
    clips[0].files = {"/media/photo.png", "/media/clip.mp4", "/media/song.mp3", "/media/notes.pdf"};
    clips[2].files = {"/media/report.pdf"};
    db.setClips(clips);
    auto page = makePage();
    QListView* list = page->contentPane()->rowList();
    CollectionMediaTiles* media = page->contentPane()->mediaTiles();
    ASSERT_TRUE(media);
    // Tiles 0 to 2 belong to row 0 and tile 3 is the first of row 2. Both the number of tiles and
    // their places must be right, and the places are computed afresh on each call, so the same
    // check serves after the layout changes.
    const auto placedAtTheirRows = [&] {
        QStringList wrong;
        const QList<MediaPreview*> tiles = media->tiles();
        for (int i = 0; i < tiles.size(); ++i) {
            const int row = i < 3 ? 0 : 2;
            const QModelIndex index = list->model()->index(row, 0);
            if (tiles[i]->geometry() != CollectionRowDelegate::tileRect(i < 3 ? i : 0, list->visualRect(index), index))
                wrong.append(tiles[i]->path());
        }
        return tiles.size() == 4 && wrong.isEmpty();
    };
    ASSERT_TRUE(nubo::test::waitFor(placedAtTheirRows, 3000));
    QList<MediaKind> kinds;
    for (MediaPreview* tile : media->tiles()) kinds.append(tile->kind());
    EXPECT_EQ(kinds, (QList<MediaKind>{MediaKind::Image, MediaKind::Video, MediaKind::Audio, MediaKind::Other}));

    MediaPreview* video = media->tiles().at(1);
    // The event is built by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), video->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(video, &enter);
    ASSERT_TRUE(video->popup());
    EXPECT_TRUE(video->popup()->isVisible());
    EXPECT_EQ(video->popup()->caption(), "clip.mp4");

    // Selection mode moves the tiles right of the marks.
    QTest::mouseClick(page->contentPane()->findChild<QPushButton*>("selectSwitch"), Qt::LeftButton);
    EXPECT_TRUE(nubo::test::waitFor(placedAtTheirRows, 3000));
    // The tile check above follows the delegate's own rectangles; this one makes sure that those
    // rectangles really clear the mark.
    EXPECT_GT(media->tiles().first()->x(), CollectionRowDelegate::partRect(CollectionRowDelegate::Part::Mark,
                                                                         list->visualRect(list->model()->index(0, 0)),
                                                                         list->model()->index(0, 0)).right());
}

// A long category the user named is cut short with "…" in the pane's category
// line and box and in the create sheet's box, instead of widening them past
// the narrowest page and the sheet; the whole name stays the choice.
TEST_F(CollectionsPageTest, ALongCategoryIsCutShortInThePaneAndTheCreateSheet) {
    // Three repeats give a name far wider than the space it has, so it must be shortened in each
    // place it is shown.
    const QString category = QString("Customer accounts and supplier agreements ").repeated(3).trimmed();
    // The name is stored as a custom category before the page is made, so the boxes can offer it
    // as a choice.
    defaults.setStringList("wexaCustomCollectionCategories", {category});
    db.setClips(numberedClips(3, "Clients"));
    auto page = makePage();
    page->workspace().selectCollection("Clients");
    page->workspace().setCategory("Clients", category);
    settle(*page);
    page->resize(644, 700);
    QCoreApplication::processEvents();
    QWidget* pane = page->contentPane();
    // Compares right edges in the coordinates of `within`, so it also works for widgets nested
    // several levels deep.
    const auto inside = [](QWidget* widget, QWidget* within) {
        return widget->mapTo(within, QPoint(widget->width(), 0)).x() <= within->width();
    };
    auto* line = pane->findChild<ElidedLabel*>("categoryLabel");
    ASSERT_TRUE(line);
    // The label keeps the whole name apart from the shortened text it draws.
    EXPECT_EQ(line->fullText(), category);
    EXPECT_TRUE(line->text().contains(QChar(0x2026))) << line->text().toStdString();
    EXPECT_TRUE(inside(line, pane));
    ElidedComboBox* box = nullptr;
    for (auto* candidate : pane->findChildren<ElidedComboBox*>())
        if (candidate->accessibleName() == "Category") box = candidate;
    ASSERT_TRUE(box);
    // The box shortens just what it paints; its current text, the value that would be used, stays
    // complete.
    EXPECT_EQ(box->currentText(), category);
    EXPECT_TRUE(box->shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(inside(box, pane));

    QTest::mouseClick(buttonNamed<QToolButton>(page->sidebar(), "Create a collection"), Qt::LeftButton);
    auto* sheet = qobject_cast<CollectionDefinitionEditor*>(page->openSheet());
    ASSERT_TRUE(sheet);
    auto* chosen = sheet->findChild<ElidedComboBox*>();
    ASSERT_TRUE(chosen);
    chosen->setCurrentText(category);
    // Applies the layout at once, so the box has its final width without waiting for the event
    // loop.
    sheet->layout()->activate();
    EXPECT_TRUE(chosen->shownText().contains(QChar(0x2026)));
    // The tool tip is where the whole name can still be read.
    EXPECT_EQ(chosen->toolTip(), ElidedLabel::toolTipText(category));
    EXPECT_TRUE(inside(chosen, sheet));
}

TEST_F(CollectionsPageTest, DefinitionSheetOffersTheExistingCollection) {
    auto page = makePage();
    QTest::mouseClick(buttonNamed<QToolButton>(page->sidebar(), "Create a collection"), Qt::LeftButton);
    auto* sheet = qobject_cast<CollectionDefinitionEditor*>(page->openSheet());
    ASSERT_TRUE(sheet);
    auto* primary = sheet->findChild<QPushButton*>("primaryButton");
    // There is no name yet, so there is nothing to create.
    EXPECT_FALSE(primary->isEnabled());
    QLineEdit* name = sheet->findChildren<QLineEdit*>().value(0);
    // The leading space and the lower case are part of the test: the name must still be matched to
    // the stored "Clients".
    QTest::keyClicks(name, " clients");
    auto* matchLine = sheet->findChild<QLabel*>("matchLine");
    EXPECT_TRUE(shown(matchLine));
    EXPECT_EQ(matchLine->text(), "Clients already exists. Open it to add shortcuts or records there.");
    // The line appears while typing and wraps, so the sheet needs a few events to grow to its
    // height.
    EXPECT_TRUE(nubo::test::waitFor([&] { return clippedTexts(sheet).isEmpty(); }, 2000)) << clippedTexts(sheet).join(" | ").toStdString();
    EXPECT_EQ(primary->text(), "Open existing collection");
    EXPECT_TRUE(buttonNamed(sheet, "Open existing in Builder"));
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_EQ(page->workspace().selected(), "Clients");
    // Pressing the button opens the existing collection and stores nothing new.
    EXPECT_TRUE(db.collectionDefinitions().isEmpty());
    EXPECT_FALSE(page->workspace().showCollectionForm);
}

// Return in a field presses the form's primary button, as in the other forms.
TEST_F(CollectionsPageTest, ReturnInTheDefinitionSheetCreatesTheCollection) {
    auto page = makePage();
    QTest::mouseClick(buttonNamed<QToolButton>(page->sidebar(), "Create a collection"), Qt::LeftButton);
    auto* sheet = qobject_cast<CollectionDefinitionEditor*>(page->openSheet());
    ASSERT_TRUE(sheet);
    QLineEdit* name = sheet->findChildren<QLineEdit*>().value(0);
    QTest::keyClicks(name, "Companies");
    QTest::keyClick(name, Qt::Key_Return);
    // Creating is complete when the key press returns, so no wait is needed.
    ASSERT_EQ(db.collectionDefinitions().size(), 1);
    EXPECT_EQ(db.collectionDefinitions().first().name, "Companies");
    EXPECT_FALSE(sheet->isVisible());
}

// The sidebar's "+" pressed by the pointer while the keyboard rests elsewhere
// (on the window's own sidebar, from which the page was opened): the sheet it
// opens, cancelled or answered, gives the keyboard back to the "+".
TEST_F(CollectionsPageTest, TheCreateSheetGivesTheKeyboardBackToThePlusThatOpenedIt) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // Stands in for the window's own sidebar: a widget outside the page that has the keyboard
    // before the sheet opens.
    auto* section = new QPushButton("Collections", &window);
    row->addWidget(section);
    auto* page = new CollectionLibraryPage(db, defaults, CollectionLibraryCallbacks{}, &window);
    row->addWidget(page, 1);
    window.resize(1100, 800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(nubo::test::waitUntilActiveItself(&window));
    settle(*page);
    auto* plus = buttonNamed<QToolButton>(page->sidebar(), "Create a collection");
    ASSERT_TRUE(plus);

    // Each answer is given to the widget that has the focus in the open sheet, which is its name
    // field. Both ways of closing are tried because they may take different paths back.
    const std::pair<const char*, std::function<void(QWidget* name)>> answers[] = {
        {"cancelled by Escape", [](QWidget* name) { QTest::keyClick(name, Qt::Key_Escape); }},
        {"a collection made by Return", [](QWidget* name) {
             QTest::keyClicks(name, "Suppliers");
             QTest::keyClick(name, Qt::Key_Return);
         }},
    };
    for (const auto& [answer, give] : answers) {
        // The focus is put on the outside button in each round. Returning the keyboard to whatever
        // had it before the sheet would end there and fail the check.
        QTest::mouseClick(section, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), section) << answer;
        QTest::mouseClick(plus, Qt::LeftButton);
        // The sheet may be deleted when it closes, so it is held by a QPointer, and being gone
        // counts as closed in the wait below.
        QPointer<QDialog> sheet = page->openSheet();
        ASSERT_TRUE(qobject_cast<CollectionDefinitionEditor*>(sheet)) << answer;
        ASSERT_TRUE(nubo::test::waitUntilActiveItself(sheet)) << answer;
        give(QApplication::focusWidget());
        ASSERT_TRUE(nubo::test::waitFor([&] { return !sheet || !sheet->isVisible(); })) << answer;
        // As the window manager gives the window back its activation.
        window.activateWindow();
        ASSERT_TRUE(nubo::test::waitUntilActiveItself(&window)) << answer;
        EXPECT_TRUE(nubo::test::waitFor([&] { return QApplication::focusWidget() == plus; }))
            << answer << ": the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() + " " +
                                                  QApplication::focusWidget()->metaObject()->className()
                                            : std::string("nothing"));
    }
    // The second answer also has to have created its collection, at the end of the list.
    EXPECT_EQ(db.collections().last(), "Suppliers");
}

// A collection made through the sheet joins the sidebar's list, perhaps below
// the rows in sight: the list scrolls to it and the keyboard's place is on it.
TEST_F(CollectionsPageTest, ANewCollectionIsBroughtIntoViewInTheSidebar) {
    QStringList many = db.collections();
    // Forty more names make the list longer than its view, so a collection added to it can land
    // out of sight.
    for (int index = 1; index <= 40; ++index) many << QStringLiteral("Project %1").arg(index);
    db.setCollections(many);
    auto page = makePage();
    QTest::mouseClick(buttonNamed<QToolButton>(page->sidebar(), "Create a collection"), Qt::LeftButton);
    auto* sheet = qobject_cast<CollectionDefinitionEditor*>(page->openSheet());
    ASSERT_TRUE(sheet);
    QLineEdit* name = sheet->findChildren<QLineEdit*>().value(0);
    QTest::keyClicks(name, "Zeta");
    QTest::keyClick(name, Qt::Key_Return);
    QListView* list = page->sidebar()->collectionList();
    // Looks for one exact match from the top; the index gives both the place to check and the row
    // that should be current.
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, "Zeta", 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The whole row has to be within the viewport, since a partly visible one is not yet in view.
    const auto inSight = [&] { return list->viewport()->rect().contains(list->visualRect(found.first())); };
    EXPECT_TRUE(nubo::test::waitFor(inSight, 2000))
        << "row at " << list->visualRect(found.first()).y() << " of " << list->viewport()->height();
    EXPECT_EQ(list->currentIndex(), found.first());
}

TEST_F(CollectionsPageTest, RenameSheetShowsBothErrors) {
    auto page = makePage();
    page->workspace().selectCollection("Leads");
    page->workspace().startRename();
    auto* sheet = qobject_cast<CollectionRenameSheet*>(page->openSheet());
    ASSERT_TRUE(sheet);
    QLineEdit* field = sheet->findChild<QLineEdit*>();
    // The sheet starts with the current name, ready to be changed.
    EXPECT_EQ(field->text(), "Leads");
    // Three spaces count as empty, and "WORK" below counts as the existing "Work". After either
    // error the same sheet stays usable for the next try.
    field->setText("   ");
    QTest::mouseClick(buttonNamed(sheet, "Save name"), Qt::LeftButton);
    EXPECT_EQ(sheet->error(), "Enter a collection name.");
    field->setText("WORK");
    QTest::mouseClick(buttonNamed(sheet, "Save name"), Qt::LeftButton);
    EXPECT_EQ(sheet->error(), "A collection with that name already exists.");
    EXPECT_TRUE(nubo::test::waitFor([&] { return clippedTexts(sheet).isEmpty(); }, 2000)) << clippedTexts(sheet).join(" | ").toStdString();
    field->setText(" Prospects ");
    QTest::mouseClick(buttonNamed(sheet, "Save name"), Qt::LeftButton);
    // The shortcuts are rewritten in the background; the store changes once that is done.
    EXPECT_TRUE(nubo::test::waitFor([&] { return !page->workspace().renaming(); }, 5000));
    // The new name takes the old one's place in the list, without the spaces typed around it.
    EXPECT_EQ(db.collections(), QStringList({"Work", "Clients", "Prospects"}));
    EXPECT_EQ(page->workspace().selected(), "Prospects");
}

TEST_F(CollectionsPageTest, AnalyserCountsCopiesAndOpensACollectionWithoutTheSearch) {
    // "/X.web" counts as the same code as "/x", so the code is used three times. "Clients" and
    // "Leads" each hold just the same "X", which makes them identical collections.
    QList<Clip> clips{Clip{.key = "/x", .name = "X", .group = "Clients"}, Clip{.key = "/x", .name = "X", .group = "Leads"},
                      Clip{.key = "/X.web", .name = "Y", .group = "Work"}};
    db.setClips(clips);
    auto page = makePage();
    auto* badge = page->sidebar()->findChild<QLabel*>("duplicateBadge");
    EXPECT_EQ(badge->text(), "3");   // a code used three times, two identical collections
    // A search without matches and the other mode are set first, because opening a collection from
    // the analyser has to reset both.
    page->workspace().setQuery("zzz");
    page->workspace().setMode(Workspace::recordsMode);
    settle(*page);

    QTest::mouseClick(page->sidebar()->findChild<QToolButton*>("duplicateAnalyzerHeader"), Qt::LeftButton);
    QTest::mouseClick(page->sidebar()->findChild<QToolButton*>("identicalCollectionsToggle"), Qt::LeftButton);
    // Cards show once the event loop runs.
    ASSERT_TRUE(nubo::test::waitFor([&] { return shown(buttonNamed(page->sidebar(), "Leads")); }));
    QTest::mouseClick(buttonNamed(page->sidebar(), "Leads"), Qt::LeftButton);
    EXPECT_EQ(page->workspace().selected(), "Leads");
    EXPECT_EQ(page->workspace().query(), "");
    EXPECT_EQ(page->workspace().mode(), Workspace::shortcutsMode);
    // The search field must be cleared along with the query, or it would show a search that no
    // longer applies.
    EXPECT_EQ(page->contentPane()->findChild<QLineEdit*>("collectionSearch")->text(), "");

    // Each pencil names the copy it edits, not only "this repeated shortcut".
    ASSERT_TRUE(nubo::test::waitFor([&] { return shown(buttonNamed<QToolButton>(page->sidebar(), "Edit X in Leads")); }));
    QStringList pencils;
    // The tool tip is shared by the pencils and serves to find them; what tells them apart is the
    // accessible name. They are sorted because their order among the children is not part of the
    // test.
    for (QToolButton* pencil : page->sidebar()->findChildren<QToolButton*>())
        if (pencil->toolTip() == "Edit this repeated shortcut") pencils << pencil->accessibleName();
    pencils.sort();
    EXPECT_EQ(pencils, QStringList({"Edit X in Clients", "Edit X in Leads", "Edit Y in Work"}));
    QTest::mouseClick(buttonNamed<QToolButton>(page->sidebar(), "Edit X in Leads"), Qt::LeftButton);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].key, "/x");
    // The key "/x" occurs twice, so the collection is what shows that the right copy was handed
    // over.
    EXPECT_EQ(edited[0].group, "Leads");
}

TEST_F(CollectionsPageTest, ARefreshKeepsTheRowsOnScreenAndRedrawsOnlyWhatChanged) {
    QPromise<CollectionContentResult> never;   // outlives the page
    never.start();
    db.setClips(numberedClips(3));
    auto page = makePage();
    QAbstractItemModel* rows = page->contentPane()->rowList()->model();
    QAbstractItemModel* sidebar = page->sidebar()->collectionList()->model();
    // The spies start after the page has settled, so the first load is not counted.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy sidebarRows(sidebar, &QAbstractItemModel::dataChanged);
    auto* loading = page->findChild<QLabel*>("loadingText");

    // A change elsewhere in the library: the same rows, the same counts.
    db.setCollectionRecords({});
    EXPECT_TRUE(page->workspace().collectionLoading());
    EXPECT_FALSE(shown(loading)) << "the rows stay while a short refresh runs";
    settle(*page);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(sidebarRows.size(), 0);

    // One more shortcut in "Leads": the rows and that one sidebar row are redrawn.
    db.setClips(numberedClips(4));
    settle(*page);
    // One reset and no more: a refresh must not clear the rows first and fill them afterwards.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(rows->rowCount(), 4);
    ASSERT_EQ(sidebarRows.size(), 1);
    // The signal's first and last index are both "Leads", so the redrawn range is that single row.
    EXPECT_EQ(sidebarRows[0][0].value<QModelIndex>().data().toString(), "Leads");
    EXPECT_EQ(sidebarRows[0][1].value<QModelIndex>().data().toString(), "Leads");

    // A refresh that takes long shows the loading line.
    page->workspace().setRefreshRunner([&](CollectionContentRequest) { return never.future(); });
    page->workspace().refreshCollectionContent();
    // The line comes after a delay, which is why the short refresh above did not show it.
    ASSERT_TRUE(nubo::test::waitFor([&] { return shown(loading); }, 2000));
    EXPECT_EQ(loading->text(), QString::fromUtf8("Loading shortcuts\u2026"));
}

// A row draws its code whole wherever the code column has room for it, however
// the code's width rounds; only a code longer than half the row ends in "…".
TEST_F(CollectionsPageTest, RowsDrawACodeWholeWhereItFits) {
    // Codes of 4 to 32 characters give 29 rows of slowly growing width, so that different
    // roundings of the width are met. Together with the overlong one that is 30 rows, which fit on
    // one page.
    const QString longest = QStringLiteral("AccRef2024sixteenMoreLettersHere");
    QList<Clip> clips;
    for (int length = 4; length <= longest.size(); ++length)
        clips.append(Clip{.key = u'\\' + longest.left(length), .name = QStringLiteral("Code"), .group = QStringLiteral("Leads")});
    // Six repeats make 192 characters, meant to be too long for the code column.
    clips.append(Clip{.key = u'\\' + longest.repeated(6), .name = QStringLiteral("Too long"), .group = QStringLiteral("Leads")});
    db.setClips(clips);
    auto page = makePage();
    QListView* list = page->contentPane()->rowList();
    const auto* rows = qobject_cast<const CollectionRowsModel*>(list->model());
    ASSERT_TRUE(rows);
    // Guards against paging: a row moved to a second page would go unchecked.
    ASSERT_EQ(rows->rowCount(), clips.size());
    QStringList cut;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        // Drawn codes are compared in their displayed form, which can differ from the stored key.
        const QString code = displayTrigger(rows->clipAt(row).key);
        // A fresh device for each row, so that the words of one row cannot satisfy the check of
        // another.
        TextRecordingDevice device;
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.widget = list;
        {
            // The inner block ends the painting before the recorded words are read and before the
            // device goes away.
            QPainter painter(&device);
            page->contentPane()->rowDelegate()->paint(&painter, option, index);
        }
        bool elided = false;
        // A text counts as the shortened code if it ends in "…" and the rest is how the code
        // begins. A shortened name or description therefore does not pass for it.
        for (const QString& text : device.texts) elided |= text.endsWith(u'…') && code.startsWith(text.chopped(1));
        // The lengths lie far apart, about 33 characters against more than 190, so 100 separates
        // the codes that must be whole from the one that must be cut.
        const bool fits = code.size() < 100;
        // A short code has to be drawn in one piece exactly as it is; the long one has to be drawn
        // shortened. The failures are collected so that one run lists them together.
        if (fits ? !device.texts.contains(code) : !elided) cut << code;
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u' ').toStdString();
}

}  // namespace
}  // namespace nubo
