#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include "core/RunningWrite.h"
#include "core/support/EndlessSource.h"
#include "core/support/FileSizeLimit.h"
#include "support/ApplicationLoop.h"
#include "support/QtPrinters.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace nubo;

namespace {

struct AnsweringFileChooser : FileChooser {
    QString answer;
    QString openFile(const QString&, const QString&, const QString&) override { return answer; }
    QString saveFile(const QString&, const QString&, const QString&) override { return answer; }
};

// The menu's window, shown and active as the user's window is.
bool showActiveWindow(QWidget& window, DesktopShareMenu& menu) {
    window.resize(700, 500);
    menu.setWindow(&window);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, nubo::test::scaledMs(5000));
}

QAction* action(QMenu* menu, const QString& text) {
    for (QAction* item : menu->actions())
        if (item->text() == text) return item;
    return nullptr;
}

// A desktop that opens folders: it takes every file address Qt hands to the desktop.
class OpeningDesktop : public QObject {
    Q_OBJECT
public:
    OpeningDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpeningDesktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

TEST(DesktopShareMenu, OffersTheFileAndCopiesOrSavesIt) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath("Wexa-logo-ABCDEF12.zip");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("ZIP");
    }
    std::unique_ptr<QMimeData> copied;
    AnsweringFileChooser files;
    DesktopShareMenu menu([&](QMimeData* data) { copied.reset(data); }, files);
    QString notice = "Share package ready. Choose a sharing option.";
    menu.setNotice([&](const QString& text) { notice = text; }, [&] { return notice; });

    menu.share(file);
    EXPECT_EQ(menu.sharingPicker(), nullptr) << "no window, no menu";

    QWidget window;
    window.resize(400, 300);
    window.show();
    menu.setWindow(&window);
    menu.share(file);
    ASSERT_NE(menu.sharingPicker(), nullptr);
    QStringList labels;
    for (QAction* item : menu.sharingPicker()->actions()) labels.append(item->text());
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("Save package as\u2026"), "Show in folder", "Copy file",
                                   QString::fromUtf8("Email\u2026")}));

    action(menu.sharingPicker(), "Copy file")->trigger();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(file).toEncoded());
    EXPECT_EQ(notice, "Package copied.");

    files.answer = QDir(temp.path()).filePath("saved.zip");
    action(menu.sharingPicker(), QString::fromUtf8("Save package as\u2026"))->trigger();
    EXPECT_TRUE(nubo::test::waitFor([&] { return notice == "Package saved to saved.zip."; }))
        << "the offer's prompt ends once the copy is whole: " << notice.toStdString();
    QFile saved(files.answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "ZIP");
}

// Saving over an earlier copy replaces it only once the new one is whole: a
// full disk keeps the earlier file and leaves nothing beside it. Its failure,
// naming the file, is a notice like every other outcome, so the next outcome
// replaces it: no message box stays behind.
TEST(DesktopShareMenu, ASavedCopyReplacesTheEarlierOneOnlyWhenWhole) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath("package.zip");
    const QString target = QDir(temp.path()).filePath("saved.zip");
    for (const auto& [path, bytes] : {std::pair{file, QByteArray(4096, 'Z')}, std::pair{target, QByteArray("OLD")}}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    AnsweringFileChooser files;
    files.answer = target;
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QString notice;
    menu.setNotice([&](const QString& text) { notice = text; }, [&] { return notice; });
    QWidget window;
    ASSERT_TRUE(showActiveWindow(window, menu));
    const auto savedBytes = [&] {
        QFile saved(target);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    {
        nubo::test::FileSizeLimit full(1024);
        menu.saveCopy(file);
        EXPECT_TRUE(nubo::test::waitFor([&] { return notice.startsWith("Could not"); })) << notice.toStdString();
    }
    EXPECT_EQ(notice, "Could not save the package: saved.zip: " + qt_error_string(EFBIG));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(window.findChildren<QDialog*>(), QList<QDialog*>());
    EXPECT_EQ(savedBytes(), "OLD");
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    menu.saveCopy(file);
    EXPECT_TRUE(nubo::test::waitFor([&] { return notice == "Package saved to saved.zip."; }));
    EXPECT_EQ(savedBytes(), QByteArray(4096, 'Z'));
    EXPECT_EQ(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 2);
}

// The menu opens below the button pressed, wherever it sits in the window,
// not at the window's corner over the sidebar.
TEST(DesktopShareMenu, OpensBesideTheButtonPressed) {
    AnsweringFileChooser files;
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QWidget window;
    window.resize(700, 500);
    auto* near = new QPushButton("Share selected", &window);
    near->setGeometry(40, 40, 120, 28);
    auto* far = new QPushButton("Share", &window);
    far->setGeometry(480, 260, 120, 28);
    // At the window's foot, the menu below it would hang past the window.
    auto* foot = new QPushButton("Publish", &window);
    foot->setGeometry(560, 470, 120, 28);
    menu.setWindow(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, nubo::test::scaledMs(5000)));

    for (QPushButton* button : {far, near}) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), button);
        menu.share("package.zip");
        ASSERT_NE(menu.sharingPicker(), nullptr);
        ASSERT_TRUE(nubo::test::waitFor([&] { return menu.sharingPicker()->isVisible(); }, 3000));
        const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
        const QRect shown = menu.sharingPicker()->geometry();
        EXPECT_LE((shown.topLeft() - corner).manhattanLength(), 8)
            << button->text().toStdString() << ": menu at " << shown.x() << "," << shown.y();
        menu.sharingPicker()->hide();
    }

    QTest::mouseClick(foot, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), foot);
    menu.share("package.zip");
    ASSERT_TRUE(nubo::test::waitFor([&] { return menu.sharingPicker()->isVisible(); }, 3000));
    const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(inWindow.contains(menu.sharingPicker()->geometry()))
        << "menu at " << menu.sharingPicker()->x() << "," << menu.sharingPicker()->y();
    menu.sharingPicker()->hide();
}

// A row's tool button takes no keyboard from a click: the menu still opens at
// the one clicked, not at the control that kept the keyboard far above it; a
// key press works the focused control, and the menu opens at that one.
TEST(DesktopShareMenu, OpensAtTheControlClickedOrTheOneAKeyPressed) {
    AnsweringFileChooser files;
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QWidget window;
    auto* newShortcut = new QPushButton("New shortcut", &window);
    newShortcut->setGeometry(40, 20, 120, 28);
    auto* rowShare = new QToolButton(&window);
    rowShare->setAccessibleName("Share shortcut and its media");
    rowShare->setGeometry(420, 240, 28, 28);
    ASSERT_TRUE(showActiveWindow(window, menu));
    newShortcut->setFocus(Qt::TabFocusReason);

    const auto opensBelow = [&](QWidget* control) {
        menu.share("package.zip");
        EXPECT_TRUE(nubo::test::waitFor([&] { return menu.sharingPicker()->isVisible(); }, 3000));
        const QPoint corner = control->mapToGlobal(QPoint(0, control->height()));
        const QPoint shown = menu.sharingPicker()->pos();
        menu.sharingPicker()->hide();
        return (shown - corner).manhattanLength() <= 8;
    };
    QTest::mouseClick(rowShare, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), newShortcut) << "a click leaves the keyboard where it was";
    EXPECT_TRUE(opensBelow(rowShare)) << "clicked";
    QTest::keyClick(newShortcut, Qt::Key_Space);
    EXPECT_TRUE(opensBelow(newShortcut)) << "pressed by a key after the click";
}

// When the control that asked is gone (the request switched pages) and the
// keyboard fell to a floating button over the page, the menu opens centred on
// the page instead of in the corner under that button; a button on the page
// that asked still gets the menu under it.
TEST(DesktopShareMenu, OpensCentredOnThePageWhenNoButtonOnItAsked) {
    AnsweringFileChooser files;
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QWidget window;
    window.resize(1000, 700);
    auto* sidebar = new QPushButton("Marketplace", &window);
    sidebar->setGeometry(10, 10, 180, 28);
    auto* page = new QWidget(&window);
    page->setGeometry(200, 0, 800, 700);
    auto* publish = new QPushButton("Publish", page);
    publish->setGeometry(300, 200, 120, 28);
    auto* voice = new QPushButton("Voice search", &window);
    voice->setGeometry(900, 640, 90, 50);
    menu.setWindow(&window);
    menu.setPage(page);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, nubo::test::scaledMs(5000)));
    QCursor::setPos(window.mapToGlobal(QPoint(-50, -50)));

    for (QPushButton* focused : {voice, sidebar}) {
        focused->setFocus(Qt::TabFocusReason);
        menu.share("package.zip");
        ASSERT_TRUE(nubo::test::waitFor([&] { return menu.sharingPicker()->isVisible(); }, 3000));
        const QPoint pageCentre = page->mapToGlobal(page->rect().center());
        EXPECT_LE((menu.sharingPicker()->geometry().center() - pageCentre).manhattanLength(), 8)
            << focused->text().toStdString() << ": menu at " << menu.sharingPicker()->x() << "," << menu.sharingPicker()->y();
        menu.sharingPicker()->hide();
    }

    QTest::mouseClick(publish, Qt::LeftButton);
    menu.share("package.zip");
    ASSERT_TRUE(nubo::test::waitFor([&] { return menu.sharingPicker()->isVisible(); }, 3000));
    EXPECT_LE((menu.sharingPicker()->pos() - publish->mapToGlobal(QPoint(0, publish->height()))).manhattanLength(), 8);
    menu.sharingPicker()->hide();
}

// The offer's prompt ends with the menu, whichever way it closes: a choice
// says what it did (or nothing, for a save given up), Escape or a click
// elsewhere clears it. Words that replaced the prompt meanwhile stay, and a
// later offer's prompt is not ended by the earlier menu going.
TEST(DesktopShareMenu, ThePromptEndsWithTheMenu) {
    const QString prompt = "Share package ready. Choose a sharing option.";
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath("package.zip");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("ZIP");
    }
    AnsweringFileChooser files;
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QString notice;
    menu.setNotice([&](const QString& text) { notice = text; }, [&] { return notice; });
    QWidget window;
    ASSERT_TRUE(showActiveWindow(window, menu));

    const auto offer = [&] {
        notice = prompt;
        menu.share(file);
        return nubo::test::waitFor([&] { return menu.sharingPicker() && menu.sharingPicker()->isVisible(); }, 3000);
    };
    // Moves the menu's keyboard place to `label` and presses Return, as a user choosing by keys does.
    const auto choose = [&](const QString& label) {
        QMenu* picker = menu.sharingPicker();
        for (int step = 0; step < picker->actions().size() && picker->activeAction() != action(picker, label); ++step)
            QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(picker->activeAction(), action(picker, label));
        QTest::keyClick(picker, Qt::Key_Return);
    };
    struct Case {
        const char* how;
        std::function<void()> close;
        QString saveAnswer;
        QString after;
    };
    const QList<Case> cases{
        {"Escape", [&] { QTest::keyClick(menu.sharingPicker(), Qt::Key_Escape); }, {}, ""},
        // An open menu takes the pointer: a press elsewhere reaches it outside its own box.
        {"a click elsewhere",
         [&] {
             QMenu* picker = menu.sharingPicker();
             QTest::mouseClick(picker, Qt::LeftButton, {}, picker->mapFromGlobal(window.mapToGlobal(QPoint(690, 490))));
         },
         {}, ""},
        {"Copy file", [&] { choose("Copy file"); }, {}, "Package copied."},
        {"a save given up", [&] { choose(DesktopShareMenu::saveAsLabel); }, {}, ""},
        {"a save", [&] { choose(DesktopShareMenu::saveAsLabel); }, QDir(temp.path()).filePath("saved.zip"),
         "Package saved to saved.zip."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        files.answer = c.saveAnswer;
        ASSERT_TRUE(offer());
        EXPECT_EQ(notice, prompt);
        c.close();
        EXPECT_TRUE(nubo::test::waitFor([&] { return !menu.sharingPicker()->isVisible(); }, 3000));
        EXPECT_TRUE(nubo::test::waitFor([&] { return notice == c.after; }, 3000)) << notice.toStdString();
    }

    ASSERT_TRUE(offer());
    notice = "Imported 2 shortcuts.";
    QTest::keyClick(menu.sharingPicker(), Qt::Key_Escape);
    EXPECT_TRUE(nubo::test::waitFor([&] { return !menu.sharingPicker()->isVisible(); }, 3000));
    EXPECT_EQ(notice, "Imported 2 shortcuts.") << "other words are not the menu's to end";

    ASSERT_TRUE(offer());
    QPointer<QMenu> earlier = menu.sharingPicker();
    ASSERT_TRUE(offer());
    EXPECT_TRUE(nubo::test::waitFor([&] { return earlier.isNull(); }, 3000));
    EXPECT_EQ(notice, prompt) << "the earlier menu going leaves the later offer's prompt";
    QTest::keyClick(menu.sharingPicker(), Qt::Key_Escape);
    EXPECT_EQ(notice, "");

    // "Show in folder" opens the folder where no file manager service answers;
    // where nothing opens that either, the words say so, and where the file is.
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "a folder that opens" : "nothing opens");
        std::optional<OpeningDesktop> desktop;
        if (opens) desktop.emplace();
        ASSERT_TRUE(offer());
        choose(DesktopShareMenu::showInFolderLabel);
        if (opens) {
            ASSERT_TRUE(nubo::test::waitFor([&] { return !desktop->opened.isEmpty(); }));
            EXPECT_EQ(desktop->opened, QList<QUrl>{QUrl::fromLocalFile(temp.path())});
            QCoreApplication::processEvents();
            EXPECT_EQ(notice, "");
        } else {
            EXPECT_TRUE(nubo::test::waitFor([&] {
                return notice == "No file manager opened. package.zip is in the folder " + temp.path() + ".";
            })) << notice.toStdString();
        }
    }
}

namespace {

// Asks where to save as a modal file dialog does, in an event loop of its
// own, and meanwhile lets `meanwhile` run as a package made in the
// background arrives.
struct AskingFileChooser : FileChooser {
    QString answer;
    std::function<void()> meanwhile;
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override {
        QEventLoop asking;
        QTimer::singleShot(0, &asking, [&] {
            if (meanwhile) meanwhile();
            QTimer::singleShot(0, &asking, &QEventLoop::quit);
        });
        asking.exec();
        return answer;
    }
};

}  // namespace

// A later package arriving while "Save package as…" asks where to save
// replaced the menu beneath the running save: the menu was destroyed inside
// the dialog's event loop with its own click still on the stack, and the
// program crashed as the dialog closed. The save finishes, the later menu
// shows, and the earlier one goes once its click is over.
TEST(DesktopShareMenu, ALaterPackageWaitsForTheSaveChosenInTheEarlierMenu) {
    QTemporaryDir temp;
    const auto package = [&](const QString& name) {
        const QString file = QDir(temp.path()).filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("ZIP");
        return file;
    };
    const QString first = package("first.zip");
    const QString second = package("second.zip");
    AskingFileChooser files;
    files.answer = QDir(temp.path()).filePath("saved.zip");
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QString notice;
    menu.setNotice([&](const QString& text) { notice = text; }, [&] { return notice; });
    QWidget window;
    ASSERT_TRUE(showActiveWindow(window, menu));

    QPointer<QMenu> earlier;
    bool aliveWhileAsking = false;
    bool aliveAfterTheClick = false;
    files.meanwhile = [&] {
        menu.share(second);
        QTimer::singleShot(0, [&] { aliveWhileAsking = !earlier.isNull(); });   // while the dialog's loop still runs
    };
    const bool gone = nubo::test::inApplicationLoop(
        [&] {
            menu.share(first);
            earlier = menu.sharingPicker();
            ASSERT_TRUE(nubo::test::waitFor([&] { return earlier && earlier->isVisible(); }, 3000));
            QAction* save = action(earlier, DesktopShareMenu::saveAsLabel);
            QTest::mouseClick(earlier, Qt::LeftButton, {}, earlier->actionGeometry(save).center());
            aliveAfterTheClick = !earlier.isNull();
        },
        [&] { return aliveAfterTheClick && earlier.isNull(); });

    EXPECT_TRUE(aliveWhileAsking);
    EXPECT_TRUE(aliveAfterTheClick);
    EXPECT_TRUE(gone) << "the earlier menu goes once its click is over";
    EXPECT_TRUE(nubo::test::waitFor([&] { return notice == "Package saved to saved.zip."; }));
    QFile saved(files.answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "ZIP");
    ASSERT_NE(menu.sharingPicker(), nullptr);
    EXPECT_NE(menu.sharingPicker(), earlier.data());
    EXPECT_TRUE(menu.sharingPicker()->isVisible());
}

// A large package is copied off the window's thread: the save returns while
// the package is still coming, and says so on the status line. A quit
// meanwhile stops the copy, leaves nothing beside the chosen file, and names
// it on the way out.
TEST(DesktopShareMenu, ASaveUnderWayLeavesTheWindowFreeAndAQuitStopsIt) {
    QTemporaryDir from;
    QTemporaryDir to;
    const QString package = QDir(from.path()).filePath("package.zip");
    AnsweringFileChooser files;
    files.answer = QDir(to.path()).filePath("saved.zip");
    DesktopShareMenu menu([](QMimeData* data) { delete data; }, files);
    QString notice;
    menu.setNotice([&](const QString& text) { notice = text; }, [&] { return notice; });
    const auto left = [&] { return QDir(to.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };

    nubo::test::EndlessSource coming(package);
    menu.saveCopy(package);
    EXPECT_FALSE(coming.ended()) << "the window waited for the whole package";
    EXPECT_EQ(notice, QString::fromUtf8("Saving the package\u2026"));
    ASSERT_TRUE(nubo::test::waitFor([&] { return !left().isEmpty(); })) << "under way";

    testing::internal::CaptureStderr();
    RunningWrite::finishAll(0, nubo::test::scaledMs(5000));
    const std::string named = testing::internal::GetCapturedStderr();
    EXPECT_NE(named.find("saved.zip was not saved"), std::string::npos) << named;
    EXPECT_EQ(left(), QStringList());
}

#include "ShareMenuWidgetTest.moc"
