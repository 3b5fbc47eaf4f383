// Lists whose rows are chosen: a keyboard or screen-reader user chooses a row
// as a pointer does, and sees where the keyboard is.
#include "builder/views/AppIconGallerySheet.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionsSidebar.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "studio/cutter/VideoCutterPage.h"
#include "studio/resizer/MediaResizerPage.h"
#include "support/FakeFilePicker.h"
#include "support/TestTime.h"
#include "ui/RowChoice.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace nubo {
namespace {

// One list on its page: how to make it, and what it has chosen.
struct Subject {
    std::shared_ptr<void> keep;   // the page and what it needs
    QWidget* window = nullptr;
    QAbstractItemView* view = nullptr;
    int keyRole = Qt::DisplayRole;   // what a row chooses, as `chosen` reads it
    std::function<QString()> chosen;
};

struct Kind {
    const char* name;
    std::function<Subject()> make;
};

QStringList threePictures(const QTemporaryDir& dir) {
    QStringList paths;
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        paths << dir.filePath(QString::fromLatin1(name));
        image.save(paths.last());
    }
    return paths;
}

Subject collectionsSidebar() {
    struct Held {
        QTemporaryDir dir;
        Defaults defaults;
        DB db{defaults, dir.path()};
        std::unique_ptr<CollectionLibraryPage> page;
    };
    auto held = std::make_shared<Held>();
    held->db.setCollections({"Work", "Clients", "Leads"});
    held->page = std::make_unique<CollectionLibraryPage>(held->db, held->defaults, CollectionLibraryCallbacks{});
    held->page->resize(1100, 800);
    CollectionLibraryWorkspace* workspace = &held->page->workspace();
    return {held, held->page.get(), held->page->sidebar()->collectionList(), Qt::DisplayRole,
            [workspace] { return workspace->selected(); }};
}

Subject iconGallery() {
    struct Held {
        QString picked;
        std::unique_ptr<AppIconGallerySheet> sheet;
    };
    auto held = std::make_shared<Held>();
    held->sheet = std::make_unique<AppIconGallerySheet>(QStringLiteral("Bill"), QStringLiteral("bolt.fill"),
                                                        [raw = held.get()](const QString& symbol) { raw->picked = symbol; });
    Held* raw = held.get();
    return {held, held->sheet.get(), held->sheet->grid(), Qt::DisplayRole, [raw] { return raw->picked; }};
}

Subject resizerImages() {
    struct Held {
        QTemporaryDir dir;
        test::FakeFilePicker picker;
        std::unique_ptr<MediaResizerPage> page;
    };
    auto held = std::make_shared<Held>();
    const Clip clip{.key = "/pictures", .files = threePictures(held->dir)};
    held->page = std::make_unique<MediaResizerPage>(QList<Clip>{clip}, held->dir.filePath("Attachments"), ResizerActions{},
                                                    held->picker);
    held->page->resize(1280, 810);
    held->page->model().loadShortcut(clip);
    MediaResizerModel* model = &held->page->model();
    return {held, held->page.get(), held->page->findChild<QListWidget*>(), Qt::UserRole,
            [model] { return model->selectedPath(); }};
}

Subject cutterMedia() {
    struct Held {
        QTemporaryDir dir;
        test::FakeFilePicker picker;
        std::unique_ptr<VideoCutterPage> page;
    };
    auto held = std::make_shared<Held>();
    held->picker.answer = threePictures(held->dir);
    held->page = std::make_unique<VideoCutterPage>(QList<Clip>{}, held->dir.filePath("Attachments"), CutterActions{},
                                                   held->picker);
    held->page->resize(1280, 810);
    VideoCutterModel* model = &held->page->model();
    model->setMediaTypeFilter("All");
    model->importMedia();
    EXPECT_TRUE(test::waitFor([model] { return !model->importing() && model->importedPaths().size() == 3; }));
    return {held, held->page.get(), held->page->findChild<QListWidget*>(), Qt::UserRole,
            [model] { return model->sourcePath(); }};
}

const QList<Kind> kinds{
    {"Collections sidebar", collectionsSidebar},
    {"App icon gallery", iconGallery},
    {"Resizer images", resizerImages},
    {"Cutter media", cutterMedia},
};

// Shows the page with the keyboard in its list; false when it never got there.
bool focusList(Subject& subject) {
    subject.window->show();
    subject.window->activateWindow();
    if (!QTest::qWaitForWindowActive(subject.window, test::scaledMs(5000))) return false;
    subject.view->setFocus(Qt::TabFocusReason);
    return test::waitFor([&] { return subject.view->hasFocus() && subject.view->currentIndex().isValid(); });
}

QString keyOf(const Subject& subject, const QModelIndex& index) { return index.data(subject.keyRole).toString(); }

// Moves the keyboard's place down, past the row chosen now.
QModelIndex downToAnUnchosenRow(Subject& subject) {
    for (int step = 0; step < subject.view->model()->rowCount(); ++step) {
        QTest::keyClick(subject.view, Qt::Key_Down);
        if (keyOf(subject, subject.view->currentIndex()) != subject.chosen()) break;
    }
    return subject.view->currentIndex();
}

// Pixels of the theme's outline colour inside `row`'s box as the list draws it now.
int outlinePixels(QAbstractItemView* view, const QModelIndex& row, const QColor& outline) {
    const QImage shown = view->viewport()->grab().toImage();
    const QRect box = view->visualRect(row).intersected(shown.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            if (std::abs(pixel.red() - outline.red()) + std::abs(pixel.green() - outline.green()) +
                    std::abs(pixel.blue() - outline.blue()) <= 6)
                ++count;
        }
    return count;
}

}  // namespace

// Down moves the keyboard's place; Return, keypad Enter and Space choose that
// row, as a click does.
TEST(RowChoice, TheKeysChooseTheCurrentRow) {
    for (const Kind& kind : kinds) {
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
                                             std::pair{Qt::Key_Space, Qt::NoModifier}}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + QKeySequence(key).toString().toStdString());
            Subject subject = kind.make();
            ASSERT_NE(subject.view, nullptr);
            ASSERT_TRUE(focusList(subject));
            const QModelIndex target = downToAnUnchosenRow(subject);
            ASSERT_NE(keyOf(subject, target), subject.chosen());
            const QString wanted = keyOf(subject, target);
            QTest::keyClick(subject.view, key, modifiers);
            EXPECT_EQ(subject.chosen(), wanted);
            // A list rebuilt to show the choice keeps the keyboard's place on it.
            EXPECT_EQ(keyOf(subject, subject.view->currentIndex()), wanted);
        }
    }
}

// A screen reader's "activate" on a row chooses it, wherever the keyboard is.
TEST(RowChoice, TheRowsAccessiblePressChoosesIt) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Subject subject = kind.make();
        ASSERT_NE(subject.view, nullptr);
        subject.window->show();
        // The last row not chosen yet.
        int last = subject.view->model()->rowCount() - 1;
        while (last >= 0 && keyOf(subject, subject.view->model()->index(last, 0)) == subject.chosen()) --last;
        ASSERT_GE(last, 0);
        const QString wanted = keyOf(subject, subject.view->model()->index(last, 0));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(subject.view);
        ASSERT_NE(list, nullptr);
        QAccessibleInterface* row = list->child(last);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), subject.view->model()->index(last, 0).data().toString());
        QAccessibleActionInterface* actions = row->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(subject.chosen(), wanted);
    }
}

// A row is often named by a stranger (a file, a collection): a name that turns
// direction is heard set apart, one that turns nothing as typed.
TEST(RowChoice, ARowsTurnedNameIsHeardSetApart) {
    QListView view;
    QStringListModel names({QStringLiteral("Clients"), QStringLiteral("abc\u202Exyz")});
    view.setModel(&names);
    chooseRowsBy(&view, [](const QModelIndex&) {});
    view.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Clients"));
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("\u2068abc\u202Exyz\u2069"));
}

// The row the keys act on is outlined in the theme's ink, in light and dark,
// while the list has the keyboard, and only then.
TEST(RowChoice, TheCurrentRowIsOutlinedWhileTheListHasTheKeyboard) {
    for (const Kind& kind : kinds) {
        for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
            SCOPED_TRACE(std::string(kind.name) + (appearance == Appearance::Dark ? ", dark" : ", light"));
            Subject subject = kind.make();
            ASSERT_NE(subject.view, nullptr);
            subject.window->setPalette(Theme::forAppearance(appearance).windowPalette());
            ASSERT_TRUE(focusList(subject));
            const QModelIndex target = downToAnUnchosenRow(subject);
            const QColor ink = Theme::of(subject.view).color(Theme::Role::BrandInk);
            const int focused = outlinePixels(subject.view, target, ink);
            subject.view->clearFocus();
            ASSERT_TRUE(test::waitFor([&] { return !subject.view->hasFocus(); }));
            const int unfocused = outlinePixels(subject.view, target, ink);
            // Both sides of the row, two pixels wide, along most of its height.
            EXPECT_GE(focused - unfocused, subject.view->visualRect(target).height())
                << "outline pixels " << focused << " with the keyboard, " << unfocused << " without";
        }
    }
}

}  // namespace nubo
