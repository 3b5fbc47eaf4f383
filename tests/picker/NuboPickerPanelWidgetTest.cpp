/*
 * Drives the picker panel as the application does, from opening the window to clicking rows, and
 * checks what the user sees, what is stored in the settings and what reaches the callbacks. The
 * fixture joins a temporary database, a trigger session on a fake key tap and one panel, and
 * records picks and edits in lists. Queries and searches finish on later turns of the event loop,
 * so tests go through helpers that wait before they read results. Child widgets are looked up by
 * object name, and a test has to open the panel before it touches the view or its rows.
 */
#include "core/CollectionRecord.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "picker/FloatingPickerView.h"
#include "picker/NuboPickerPanel.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerSearch.h"
#include "picker/PickerShortcutRow.h"
#include "picker/WexaKeyablePickerWindow.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/LongChoices.h"
#include "support/TestTime.h"
#include "trigger/TriggerSession.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"
#include "picker/PickerSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QSlider>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nubo;

namespace {

const QString allCollections = QStringLiteral("All collections");

Clip clip(const QString& key, const QString& text, const QString& group = QStringLiteral("Personal")) {
    return Clip{.key = key, .name = "Name of " + key, .text = text, .group = group};
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        db.setCollections({"Personal", "Clients", "Secret"});
        db.setHiddenCollections({"Secret"});
        // One clip per collection, so a test can tell by key which collection a result came from;
        // "Secret" is the hidden one.
        db.setClips({clip("/thanks", "Thank you"), clip("/thx", "Cheers", "Clients"),
                     clip("/hush", "quiet", "Secret")});
    }
    void TearDown() override { panel.hide(); }

    // Can be called again while a picker is up: it then replaces the window, and pointers taken
    // from the earlier one go stale.
    void open() {
        panel.show(db, callbacks);
        settle();
    }
    void settle() {
        // A timeout is a fatal failure, but in GoogleTest that returns only from this helper; the
        // calling test goes on.
        ASSERT_TRUE(nubo::test::waitFor([&] { return !panel.search().isLoading(); }, 5000));
    }
    // Waits for the value first and for loading second. The panel applies a query later, so right
    // after setQuery the search may still look idle with the old results.
    void query(const QString& text) {
        panel.setQuery(text);
        ASSERT_TRUE(nubo::test::waitFor([&] { return panel.search().value() == text; }, 2000));
        settle();
    }
    QRectF visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    template <typename T>
    T* find(const char* name) const {
        // Gives null when no window is up or the name and type don't match; callers that
        // dereference the result directly count on an open panel.
        return panel.panel() ? panel.panel()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // A shortened line is read whole, as a screen reader reads it.
    QString text(const char* label) const {
        auto* shown = find<QLabel>(label);
        auto* elided = qobject_cast<ElidedLabel*>(shown);
        return elided ? elided->fullText() : shown->text();
    }
    // Reads the rows present now. The pointers may not survive a new query or a hide, so fetch
    // them again after either, or hold them in a QPointer.
    QList<PickerShortcutRow*> rows() const { return panel.panel()->findChildren<PickerShortcutRow*>(); }
    PickerShortcutRow* row(const QString& key) const {
        for (PickerShortcutRow* r : rows())
            if (r->clip().key == key) return r;
        return nullptr;
    }

    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    FakeKeyTap tap;
    TriggerSession session{tap};
    // Declared after the settings, the tap and the session it refers to, so that it is built last
    // of them and destroyed first.
    NuboPickerPanel panel{defaults, session};
    // The key of each pick in order, with true when it was pasted as media.
    QList<std::pair<QString, bool>> selected;
    QList<QString> edited;
    // The empty handlers belong to actions these tests don't trigger. A test that needs another
    // handler replaces it before open(), which is where the panel is given them.
    PickerHandle::Callbacks callbacks{
        .onSelect = [this](const Clip& c, bool media) { selected.append({c.key, media}); },
        .onManage = {},
        .onEdit = [this](const Clip& c) { edited.append(c.key); },
        .onDelete = {},
        .onRewritePaste = {},
        .onPromptPaste = {},
        .onPromptCopy = {},
        .onPromptMediaCopy = {},
    };
};

// ---- window placement and memory ------------------------------------------

TEST_F(Picker, OpensCentredBelowTheTopOrAtTheRememberedOriginPulledOntoTheScreen) {
    open();
    const QSizeF size = panel.normalSize();
    EXPECT_EQ(panel.panel()->size(), size.toSize());
    EXPECT_EQ(panel.panel()->pos(), defaultPickerOrigin(visible(), size).toPoint());

    // Only one coordinate remembered: the default position.
    defaults.remove(pickerSettings::originY.key);
    defaults.setDouble(pickerSettings::originX.key, 3);
    open();
    EXPECT_EQ(panel.panel()->pos(), defaultPickerOrigin(visible(), size).toPoint());

    defaults.setDouble(pickerSettings::originX.key, -5000);
    defaults.setDouble(pickerSettings::originY.key, 99999);
    open();
    // Each coordinate is pulled in by itself: x from -5000 to the left edge, y from 99999 to the
    // screen's bottom less the panel's height, so that the whole panel is visible.
    EXPECT_EQ(panel.panel()->pos(), QPointF(visible().left(), visible().bottom() - size.height()).toPoint());
}

TEST_F(Picker, RemembersWhereTheUserMovedItAndIgnoresEarlierWindows) {
    open();
    QPointer<WexaKeyablePickerWindow> first = panel.panel();
    panel.panel()->move(40, 50);
    EXPECT_EQ(defaults.doubleValue(pickerSettings::originX.key), 40);
    EXPECT_EQ(defaults.doubleValue(pickerSettings::originY.key), 50);

    open();   // a second trigger while the first picker is up
    EXPECT_NE(panel.panel(), first.data());
    EXPECT_EQ(panel.panel()->pos(), QPoint(40, 50));
    // The old window may be deleted or merely hidden by now; both count as gone. If it still
    // exists, the next line moves it to prove that its position is no longer stored.
    ASSERT_TRUE(nubo::test::waitFor([&] { return first.isNull() || !first->isVisible(); }, 1000));
    if (first) first->move(300, 300);
    EXPECT_EQ(defaults.doubleValue(pickerSettings::originX.key), 40);
}

// What the pointer sends: the event goes to the widget under it and climbs
// to its parents while they ignore it, as from the window system.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
    // Qt reports the button that changed separately from the buttons held. A move changes none, so
    // it carries NoButton while the held set still says whether this is a drag.
    QMouseEvent event(type, target->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at the centre, moves in four steps and releases at the end. For (60, 40) the steps are
// (15, 10), (30, 20), (45, 30) and (60, 40). The points are global and fixed at the start, because
// the target itself travels along when the panel follows the pointer.
void dragBy(QWidget* target, QPoint distance) {
    const QPoint start = target->mapToGlobal(target->rect().center());
    sendMouse(target, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(target, QEvent::MouseMove, start + distance * step / 4, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, start + distance, Qt::NoButton);
}

TEST_F(Picker, OnlyTheBackgroundMovesThePanelAndOnlyWhileTheButtonIsDown) {
    open();
    WexaKeyablePickerWindow* window = panel.panel();
    const QPoint origin = window->pos();
    const QPoint distance(60, 40);
    // A disabled button hands its presses to its parent; it is a control all the same.
    find<QPushButton>("manageButton")->setEnabled(false);
    QWidget* controls[] = {find<QLabel>("queryLabel"), find<QPushButton>("selectAreaButton"),
                           find<QScrollArea>("resultsScroll")->viewport(), find<QPushButton>("manageButton")};
    // All four are dragged by the same distance and the origin is compared after each, so a
    // control that lets the panel slip is named in the failure.
    for (QWidget* control : controls) {
        dragBy(control, distance);
        EXPECT_EQ(window->pos(), origin) << control->objectName().toStdString();
    }

    // A click on the background, press and release at once, starts no move.
    QWidget* title = find<QLabel>("titleLabel");
    const QPoint at = title->mapToGlobal(title->rect().center());
    sendMouse(title, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(title, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // A move with no button held, after the release: if the press had left a drag pending, the
    // panel would jump by the distance here.
    sendMouse(title, QEvent::MouseMove, at + distance, Qt::NoButton);
    EXPECT_EQ(window->pos(), origin);

    // A drag on the background moves the panel with the pointer until the release.
    dragBy(title, distance);
    EXPECT_EQ(window->pos(), origin + distance);
    // The pointer goes on after the release. The point is computed from the title's new place,
    // since the panel has moved by then.
    sendMouse(title, QEvent::MouseMove, title->mapToGlobal(QPoint(5, 5)) + distance, Qt::NoButton);
    EXPECT_EQ(window->pos(), origin + distance);
}

TEST_F(Picker, ResizesForTheImageCommandKeepingTheTopEdge) {
    open();
    panel.panel()->move(30, 60);
    // The image command has its own share of the screen, 0.22, and its own aspect. Going back
    // restores the normal size, and the top edge stays at 60 through both changes.
    panel.resizeForImageMode(true);
    EXPECT_EQ(panel.panel()->pos().y(), 60);
    EXPECT_EQ(panel.panel()->size(),
              pickerPopupSize(visible(), 0.22, pickerGeometry::imageAspect).toSize());
    panel.resizeForImageMode(false);
    EXPECT_EQ(panel.panel()->pos().y(), 60);
    EXPECT_EQ(panel.panel()->size(), panel.normalSize().toSize());
}

// ---- showing, query, choosing, hiding -------------------------------------

TEST_F(Picker, ShowingStartsInTheListWithAnEmptyQueryAndAValidCollection) {
    struct Case {
        QString remembered;
        QString expected;
    };
    const Case cases[] = {{"Clients", "Clients"},
                          {"clients", allCollections},   // compared exactly
                          {"Secret", allCollections},    // hidden, even while hidden ones are shown
                          {"Deleted", allCollections}};
    // Switched on before the loop so that "Secret" is a collection the filter could offer; opening
    // must drop it even so.
    panel.search().setShowHiddenCollections(true);
    for (const auto& c : cases) {
        // Leaves a remembered collection, rewrite mode and an old query behind, so that each reset
        // checked after open() has something to undo. The fallback is also written to the
        // settings, not just shown.
        panel.search().setCollection(c.remembered);
        panel.search().setRewriteMode(true);
        panel.search().setValue("old");
        open();
        EXPECT_EQ(panel.search().collection(), c.expected) << c.remembered.toStdString();
        EXPECT_EQ(defaults.stringValue(pickerSettings::collection.key), c.expected);
        EXPECT_FALSE(panel.search().rewriteMode());
        EXPECT_EQ(panel.search().value(), "");
        EXPECT_EQ(panel.view()->mode(), FloatingPickerView::Mode::list);
    }
}

TEST_F(Picker, OnlyTheLastQueryOfABurstReachesTheSearch) {
    open();
    QSignalSpy changes(&panel.search(), &PickerSearch::valueChanged);
    panel.setQuery("th");
    panel.setQuery("thanks");
    EXPECT_EQ(panel.search().value(), "");   // applied on the next turn of the event loop
    ASSERT_TRUE(nubo::test::waitFor([&] { return !changes.isEmpty(); }, 1000));
    // Gives a second change time to arrive; without the wait the count of one could be read too
    // early.
    QTest::qWait(20);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(panel.search().value(), "thanks");
}

// With no rows, choosing leaves the panel up and calls nobody. With a match, it reports the first
// row as a text paste, hence the false, and closes the panel.
TEST_F(Picker, ChooseFirstPastesTheFirstRowAndHidesOrDoesNothingWithoutRows) {
    open();
    query("nothing-matches-this");
    panel.chooseFirst();
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(panel.isShown());

    query("thanks");
    panel.chooseFirst();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0], std::make_pair(QStringLiteral("/thanks"), false));
    EXPECT_FALSE(panel.isShown());
}

TEST_F(Picker, HidingClearsTheKeyboardFlagsHandlersAndModeFields) {
    open();
    // Puts the session in tracking and image prompt mode and fills the rewrite and prompt fields,
    // so that the checks after hide() separate what is cleared from what is kept. Tracking and
    // prompt mode survive; the rest is reset and the database is let go.
    session.startTracking("\\");
    session.enterImagePrompt();
    session.startTracking("\\");
    panel.search().setRewriteMode(true);
    panel.search().setRewriteText("draft");
    panel.search().setPromptMode(true);
    panel.hide();
    EXPECT_FALSE(session.pickerActive());
    EXPECT_FALSE(session.imagePromptMode());
    EXPECT_TRUE(session.tracking());
    EXPECT_EQ(panel.database(), nullptr);
    EXPECT_FALSE(panel.search().rewriteMode());
    EXPECT_EQ(panel.search().rewriteText(), "");
    EXPECT_TRUE(panel.search().promptMode());   // the prompt composer keeps its fields
    panel.chooseFirst();                        // no handler any more
    EXPECT_TRUE(selected.isEmpty());
}

// The "img-" prefix counts in upper case too. "cat" resolves to its picture while "dog", which has
// no clip, adds no path. Without the prefix the same "cat" clears the references, although the
// panel is still in image mode.
TEST_F(Picker, ImageModeQueriesResolveReferencesOnlyAfterImgDash) {
    const QString png = folder.filePath("cat.png");
    QImage(4, 4, QImage::Format_RGB32).save(png);
    Clip cat = clip("/cat", "a cat");
    cat.files = {png};
    db.setClips({cat});
    open();
    panel.enterImageCommand("");
    EXPECT_EQ(panel.view()->mode(), FloatingPickerView::Mode::image);
    query("IMG-cat-dog");
    EXPECT_EQ(panel.search().imageReferencePaths(), QStringList{png});
    query("cat");
    EXPECT_TRUE(panel.search().imageReferencePaths().isEmpty());
}

TEST_F(Picker, ImageCommandSplitsReferencesFromThePromptAndShowsTheStudio) {
    auto image = [&](const char* name) {
        const QString path = folder.filePath(name);
        QImage(4, 4, QImage::Format_RGB32).save(path);
        return path;
    };
    const QString catPng = image("cat.png"), dogPng = image("dog.png");
    Clip cat = clip("/cat", "a cat");
    cat.files = {catPng};
    Clip dog = clip("/dog", "a dog");
    dog.files = {dogPng};
    db.setClips({cat, dog});
    int built = 0;
    // The factory is set before open(). The label it returns freezes the prompt text at the moment
    // of building, so a studio kept from an earlier command would show the wrong text.
    panel.setImageStudioFactory([&](NuboPickerPanel& p, QWidget* parent) {
        ++built;
        return new QLabel(p.search().imagePromptText(), parent);
    });
    open();
    struct Case { QString payload; QStringList paths; QString prompt; QString value; };
    // Each case holds the payload, the expected paths, the prompt and the query shown. In the
    // third, both pictures are found on either side of "-prompt", and "prompt fluffy" is left as
    // words after the two texts. In the fourth, "cat" comes twice: its text is repeated but its
    // path is not. In the last, without a marker, the leftover words stay out of the prompt.
    const Case cases[] = {
        {"", {}, "", "img"},
        {" cat ", {catPng}, "a cat", "img-cat"},
        {"cat-prompt-dog-fluffy", {catPng, dogPng}, "a cat\n\na dog\n\nprompt fluffy", "img-cat-prompt-dog-fluffy"},
        {"cat-dog-PROMPT-cat", {catPng, dogPng}, "a cat\n\na dog\n\na cat\n\nprompt", "img-cat-dog-PROMPT-cat"},
        {"prompt-cat-sunny", {catPng}, "a cat", "img-prompt-cat-sunny"},   // no "-" before "prompt": no marker
    };
    for (const Case& c : cases) {
        // Set again on every pass, so that the check after the command proves it switches
        // rewriting off.
        panel.search().setRewriteMode(true);
        panel.enterImageCommand(c.payload);
        EXPECT_FALSE(panel.search().rewriteMode());
        EXPECT_EQ(panel.search().imageReferencePaths(), c.paths) << c.payload.toStdString();
        EXPECT_EQ(panel.search().imagePromptText(), c.prompt) << c.payload.toStdString();
        EXPECT_EQ(panel.search().value(), c.value);
        EXPECT_EQ(panel.view()->mode(), FloatingPickerView::Mode::image);
        ASSERT_TRUE(panel.view()->imageStudio());
        EXPECT_EQ(qobject_cast<QLabel*>(panel.view()->imageStudio())->text(), c.prompt)
            << "each command starts a fresh studio";
        panel.view()->returnToShortcuts();
        EXPECT_FALSE(panel.view()->imageStudio());
    }
    // One build for each command: going back to the list drops the studio, and nothing builds an
    // extra one in between.
    EXPECT_EQ(built, int(std::size(cases)));
}

// ---- the popup view ---------------------------------------------------------

TEST_F(Picker, ShowsTheQueryOrItsPlaceholderAndCountsResults) {
    open();
    EXPECT_EQ(text("subtitleLabel"), "Keep typing in your app · exact shortcut + space expands");
    EXPECT_EQ(text("queryLabel"), "Search shortcuts…");
    query("thanks");
    EXPECT_EQ(text("subtitleLabel"), "Matches for “thanks”");
    EXPECT_EQ(text("queryLabel"), "thanks");
    EXPECT_EQ(text("footerLabel"), "Showing 1 result");
    EXPECT_EQ(text("shownCountLabel"), "1 shown");
    // Spaces are a query like any other; only an empty one brings the placeholder back.
    query("   ");
    EXPECT_EQ(text("queryLabel"), "   ");

    panel.setQuery("zzz-nothing");
    // Doesn't use query(), which would wait until the search is done: the longer footer appears
    // only while it is running.
    ASSERT_TRUE(nubo::test::waitFor([&] { return panel.search().isLoading(); }, 1000));
    EXPECT_EQ(text("footerLabel"), "Showing 0 results · searching in small batches…");
    settle();
    EXPECT_EQ(text("footerLabel"), "Showing 0 results");
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Picker, ResizeMenuOffersFourSharesAndResizesThePopup) {
    open();
    QMenu* menu = find<QMenu>("resizeMenu");
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"10% of screen", "15% of screen", "20% of screen", "25% of screen"}));
    // The second entry, 15%, is stored as the fraction 0.15 and applied to the open window at
    // once.
    menu->actions()[1]->trigger();
    EXPECT_EQ(defaults.doubleValue(pickerSettings::areaPercent.key), 0.15);
    EXPECT_EQ(panel.panel()->size(), pickerPopupSize(visible(), 0.15, pickerGeometry::listAspect).toSize());
}

TEST_F(Picker, TransparencySliderShowsAndStoresTheShare) {
    open();
    FloatingPickerView* view = panel.view();
    EXPECT_EQ(text("transparencyValue"), "10%");
    view->setOpaqueBackground(false);   // as with a compositor
    // Opacity is one less the transparency: the 10% shown above gives 0.9. The slider's far end is
    // 65%, so the background can't fade out entirely.
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 0.9);
    QSlider* slider = find<QSlider>("transparencySlider");
    slider->setValue(slider->maximum());
    EXPECT_DOUBLE_EQ(*defaults.doubleValue(pickerSettings::transparency.key), 0.65);
    EXPECT_EQ(text("transparencyValue"), "65%");
    view->setOpaqueBackground(true);   // no compositor: drawn opaque, setting kept
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 1.0);
}

TEST_F(Picker, ListContentKeepsClearOfTheScrollBarWhichKeepsItsOwnLook) {
    open();
    panel.panel()->resize(739, 477);   // its size on a 1600 x 1000 screen
    QCoreApplication::processEvents();
    QScrollBar* bar = find<QScrollArea>("resultsScroll")->verticalScrollBar();
    // Both edges are mapped into the view's coordinates, as the label and the row have different
    // parents. The gap between an item's right edge and the bar must be at least 4 pixels.
    const int barLeft = bar->mapTo(panel.view(), QPoint()).x();
    // value(0) gives null for an empty list instead of failing an assertion inside Qt, and the
    // check in the loop then reports it.
    for (QWidget* w : {static_cast<QWidget*>(find<QLabel>("transparencyValue")), static_cast<QWidget*>(rows().value(0))}) {
        ASSERT_NE(w, nullptr);
        EXPECT_GE(barLeft - w->mapTo(panel.view(), QPoint(w->width(), 0)).x(), 4) << w->objectName().toStdString();
    }
    // Only the list's own background is see-through; a style sheet rule on the
    // bar would draw it in the dithered fallback look.
    EXPECT_FALSE(bar->testAttribute(Qt::WA_StyleSheetTarget));
}

TEST_F(Picker, DefaultSizeShowsWholeResultRowsBelowTheControls) {
    QList<Clip> many;
    for (int i = 0; i < 8; ++i) many << clip("/item" + QString::number(i), "A phrase to paste");
    db.setClips(many);
    open();
    panel.panel()->resize(739, 477);   // the default share of a 1600 x 1000 screen
    QCoreApplication::processEvents();
    QWidget* viewport = find<QScrollArea>("resultsScroll")->viewport();
    ASSERT_GE(rows().size(), 2);
    int whole = 0;
    // Counts only rows that lie entirely within the viewport; one cut off at the bottom edge
    // doesn't count.
    for (PickerShortcutRow* r : rows())
        if (viewport->rect().contains(QRect(r->mapTo(viewport, QPoint()), r->size()))) ++whole;
    EXPECT_GE(whole, 2) << "the transparency and filter controls must leave the list room";
    EXPECT_TRUE(find<QSlider>("transparencySlider")->isVisible());
    EXPECT_TRUE(find<QCheckBox>("hiddenOnlySwitch")->isVisible());
}

TEST_F(Picker, FiltersFallBackToAllCollectionsWhenTheirChoiceGoesAway) {
    open();
    PickerSearch& search = panel.search();
    search.setCollection("Clients");
    search.setCategory("All categories");
    EXPECT_EQ(search.collection(), "Clients");
    // A category that no collection has leaves the chosen collection without a place in the list,
    // so the choice falls back.
    search.setCategory("Nothing like it");
    EXPECT_EQ(search.collection(), allCollections);

    search.setShowHiddenCollections(true);
    search.setCollection("Secret");
    search.setShowHiddenCollections(false);
    EXPECT_EQ(search.collection(), allCollections);

    search.setCollection("Clients");
    // "Clients" isn't hidden, so showing only hidden collections drops it. The reverse switch
    // keeps a valid choice: it is set again while the switch is on and survives turning it off.
    search.setShowHiddenOnly(true);
    EXPECT_EQ(search.collection(), allCollections);
    search.setCollection("Clients");
    search.setShowHiddenOnly(false);
    EXPECT_EQ(search.collection(), "Clients");

    // The name is in lower case, yet it hides "Clients". The search and the menu must both follow
    // the database without being reopened.
    db.setHiddenCollections({"Secret", "clients"});   // hidden in the main window meanwhile
    EXPECT_EQ(search.collection(), allCollections);
    QComboBox* menu = find<QComboBox>("collectionMenu");
    EXPECT_EQ(menu->findText("Clients"), -1);
}

// Collections and their categories are named by other people: a name of
// 700,000 characters is cut short in each filter box and in its list.
TEST_F(Picker, AStrangersLongNamesAreCutInTheFilters) {
    const QString collection = nubo::test::strangersLongName(700'000, u'c');
    db.setCollections({"Personal", collection});
    db.setCollectionDefinitions({CollectionDefinition{.name = collection, .category = nubo::test::strangersLongName(700'000, u'g')}});
    open();
    // The category menu is checked as well as the collection menu, since each is filled from a
    // different field of the definition.
    for (const char* filter : {"categoryMenu", "collectionMenu"}) nubo::test::expectLongChoiceCut(find<QComboBox>(filter));
}

TEST_F(Picker, AddingOrRemovingShortcutsRestartsTheSearchEvenInImageMode) {
    open();
    query("thanks");
    // From here the query reads "thx" while the results still belong to "thanks". That mismatch
    // shows when a search really restarts: editing a clip keeps the number at three and changes
    // nothing, while a fourth clip runs the search for "thx".
    panel.search().setImageMode(true);
    query("thx");
    EXPECT_EQ(panel.search().results().first().key, "/thanks");   // typing in image mode does not search
    QList<Clip> clips = db.clips();
    clips[1].text = "edited";
    db.setClips(clips);
    settle();
    EXPECT_EQ(panel.search().results().first().key, "/thanks");   // same number: no restart
    clips.append(clip("/new", "new one"));
    db.setClips(clips);
    settle();
    EXPECT_EQ(panel.search().results().first().key, "/thx");
}

TEST_F(Picker, BuilderRunsShowBusyAndTheirResult) {
    open();
    FloatingPickerView* view = panel.view();
    NotificationCenter::shared().post(notifications::wexaBuilderGenerateShortcut, {{"trigger", "/x"}});
    // Only the notification is delivered, not a tick of the run's clock, whose
    // second may be about to end: a new run starts at zero.
    QCoreApplication::sendPostedEvents(&NotificationCenter::shared());
    ASSERT_TRUE(view->isGeneratingBuilder());
    EXPECT_EQ(view->builderElapsed(), 0);
    ASSERT_TRUE(nubo::test::waitFor([&] { return view->builderElapsed() >= 1; }, 2500));

    // Posted without details: the status falls back to a default text and no clip is offered.
    NotificationCenter::shared().post(notifications::wexaBuilderGenerationFinished);
    ASSERT_TRUE(nubo::test::waitFor([&] { return !view->isGeneratingBuilder(); }, 1000));
    EXPECT_EQ(view->builderStatus(), "Generated.");
    EXPECT_FALSE(view->generatedBuilderClip());

    // "THX" has neither the slash nor the case of the saved key, yet it leads to the clip "/thx".
    NotificationCenter::shared().post(notifications::wexaBuilderGenerationFinished,
                                      {{"status", "Saved."}, {"key", "THX"}});
    ASSERT_TRUE(nubo::test::waitFor([&] { return view->builderStatus() == "Saved."; }, 1000));
    ASSERT_TRUE(view->generatedBuilderClip());
    EXPECT_EQ(view->generatedBuilderClip()->key, "/thx");
}

TEST_F(Picker, QuickAddAsksTheMainWindowToCloseThePickerWithItsAction) {
    open();
    QStringList actions;
    QObject context;
    NotificationCenter::shared().observe(notifications::nuboClosePicker, &context, [&](const Notification& n) {
        // Records the action with the number of entries sent along; "/1" means the action is the
        // only one.
        actions << n.stringValue("action") + "/" + QString::number(n.userInfo.size());
    });
    // Triggers the entries in menu order, so the list compared below also fixes that order.
    for (QAction* action : find<QMenu>("quickAddMenu")->actions()) action->trigger();
    ASSERT_TRUE(nubo::test::waitFor([&] { return actions.size() == 4; }, 1000));
    EXPECT_EQ(actions, (QStringList{"clipboard/1", "new/1", "many/1", "media/1"}));
}

TEST_F(Picker, ReturningToShortcutsTracksAFreshTrigger) {
    open();
    panel.enterImageCommand("cat");
    // Puts the session in image prompt mode too, so that the return has to reset the session as
    // well as the view. It ends as if a lone backslash had just been typed: tracking, with an
    // empty query and no active picker.
    session.enterImagePrompt("img");
    panel.view()->returnToShortcuts();
    EXPECT_EQ(panel.view()->mode(), FloatingPickerView::Mode::list);
    EXPECT_EQ(panel.search().value(), "");
    EXPECT_FALSE(panel.imageCommandWasActivated());
    EXPECT_EQ(session.triggerBuffer(), "\\");
    EXPECT_EQ(session.queryBuffer(), "");
    EXPECT_TRUE(session.tracking());
    EXPECT_FALSE(session.pickerActive());
    EXPECT_FALSE(session.imagePromptMode());
}

// ---- rows -------------------------------------------------------------------

TEST_F(Picker, RowsChooseEditAndCopySavedShortcuts) {
    // Has a file but no text, so a plain click on its row pastes media. The file need not exist
    // for the row to be chooseable.
    Clip media{.key = "/pic", .name = "Picture", .files = {folder.filePath("none.png")}};
    db.setClips({clip("/thanks", "Thank you"), media, Clip{.key = "/empty", .name = "Empty"}});
    open();
    query("/");
    PickerShortcutRow* thanks = row("/thanks");
    ASSERT_NE(thanks, nullptr);
    QTest::mouseClick(thanks, Qt::LeftButton);
    QTest::mouseClick(row("/pic"), Qt::LeftButton);
    QTest::mouseClick(row("/empty"), Qt::LeftButton);   // nothing to paste: not chooseable
    EXPECT_EQ(selected, (QList<std::pair<QString, bool>>{{"/thanks", false}, {"/pic", true}}));

    // Only a row with files has the media button; a text-only row doesn't create it.
    EXPECT_EQ(thanks->findChild<QToolButton*>("pasteMediaButton"), nullptr);
    row("/pic")->findChild<QToolButton*>("pasteMediaButton")->click();
    EXPECT_EQ(selected.last(), std::make_pair(QStringLiteral("/pic"), true));

    thanks->findChild<QToolButton*>("editButton")->click();
    EXPECT_EQ(edited, QStringList{"/thanks"});
    thanks->findChild<QToolButton*>("copyButton")->click();
    // The copied command starts with a backslash, though the key is saved with a slash.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\\thanks");
    EXPECT_NE(row("/empty")->findChild<QToolButton*>("editButton"), nullptr);   // still editable
}

// A stranger's long code, name or text is cut short in its row: the row's
// buttons stay inside the list, which never scrolls sideways, and the header
// keeps its own words whole.
TEST_F(Picker, ARowOfLongWordsKeepsItsButtonsInView) {
    const QString name = QStringLiteral("ImageMagick (color depth=q16) ") + QString(300, u'n');
    // Key, name and text are all far wider than the row, so any one of them that isn't cut would
    // push the buttons out of view.
    db.setClips({Clip{.key = "/" + QString(120, u'k'), .name = name, .text = "data:" + QString(5000, u'x')}});
    open();
    panel.panel()->resize(739, 477);   // the default share of a 1600 x 1000 screen
    query("/");
    ASSERT_EQ(rows().size(), 1);
    PickerShortcutRow* shown = rows().first();
    QScrollArea* scroll = find<QScrollArea>("resultsScroll");
    // The row is first created and laid out later; measuring before it has its minimum width would
    // test a passing state.
    ASSERT_TRUE(nubo::test::waitFor([&] { return shown->isVisible() && shown->width() >= shown->minimumSizeHint().width(); }));
    QCoreApplication::processEvents();
    // A maximum of zero means there is nothing to scroll to sideways.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    QWidget* viewport = scroll->viewport();
    for (const char* button : {"editButton", "copyButton", "moreButton"}) {
        auto* b = shown->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_TRUE(viewport->rect().contains(QRect(b->mapTo(viewport, QPoint()), b->size()))) << button;
    }
    auto* nameLabel = shown->findChild<QLabel*>("nameLabel");
    EXPECT_TRUE(nameLabel->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(nameLabel->toolTip(), ElidedLabel::toolTipText(name));
    auto* share = find<QLabel>("transparencyValue");
    // The percentage must keep its full preferred width and not be squeezed by the long row below
    // it.
    EXPECT_GE(share->width(), share->sizeHint().width()) << share->text().toStdString();
}

// The application's pick handler hides the picker before it pastes the row it
// was given; the row and its shortcut must outlive that handler.
TEST_F(Picker, AClickedRowOutlivesAHandlerThatHidesThePicker) {
    // Replaced before open(), and it reads the clip after hiding. If hide() deleted the row at
    // once, the reference would dangle.
    callbacks.onSelect = [this](const Clip& c, bool media) {
        panel.hide();
        selected.append({c.key, media});
    };
    open();
    query("thanks");
    // A QPointer turns null when the row is deleted, which lets the last line see that the row
    // does go once the click is over.
    QPointer<PickerShortcutRow> thanks = row("/thanks");
    ASSERT_NE(thanks, nullptr);
    QTest::mouseClick(thanks, Qt::LeftButton);
    EXPECT_EQ(selected, (QList<std::pair<QString, bool>>{{"/thanks", false}}));
    EXPECT_FALSE(panel.isShown());
    EXPECT_TRUE(nubo::test::waitFor([&] { return thanks.isNull(); }, 1000));   // taken down afterwards
}

TEST_F(Picker, RecordAndCalculationRowsOfferNoEditOrDelete) {
    // The record is found by its alias and isn't a saved clip, so its row has nothing to edit or
    // delete and its menu keeps only the copy entry. The sum "2+2" gives a calculated row under
    // the same rule.
    db.setCollectionRecords({CollectionRecord{.collection = "Clients", .name = "Acme Corp", .alias = "acme",
                                              .values = {{"Phone", "555"}}}});
    open();
    query("acme");
    ASSERT_EQ(rows().size(), 1);
    PickerShortcutRow* record = rows().first();
    EXPECT_EQ(record->findChild<QToolButton*>("editButton"), nullptr);
    QStringList menu;
    for (QAction* action : record->findChild<QToolButton*>("moreButton")->menu()->actions()) menu << action->text();
    EXPECT_EQ(menu, QStringList{"Copy command"});

    query("2+2");
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first()->findChild<QToolButton*>("editButton"), nullptr);
}

}  // namespace

TEST_F(Picker, DrawsItselfInTheThemeOfTheApplicationWhenItOpens) {
    for (const Appearance appearance : {Appearance::Dark, Appearance::Light}) {
        const Theme theme = Theme::forAppearance(appearance);
        // Set before open(), as the picker is expected to take up the application's palette when
        // it opens; both appearances run in one test to show that it isn't kept from the first
        // opening.
        QApplication::setPalette(theme.windowPalette());
        open();
        auto* view = find<FloatingPickerView>("floatingPickerView");
        ASSERT_TRUE(view);
        EXPECT_EQ(Theme::of(view).isDark(), theme.isDark());
        // Its pale (or deep) fill.
        const QImage shot = view->grab().toImage();
        // Samples the middle of the view 12 pixels above its lower edge, where the background
        // should end in the PickerBackgroundEnd colour. Only lightness is compared, with a
        // tolerance of 40, which is enough to tell pale from deep.
        const QColor fill = shot.pixelColor(view->width() / 2, view->height() - 12);
        EXPECT_LT(qAbs(fill.lightness() - theme.color(Theme::Role::PickerBackgroundEnd).lightness()), 40)
            << fill.name().toStdString();
        panel.hide();
    }
    // The palette belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setPalette(QPalette());
}
