/*
 * Drives the studio's widgets by keys, clicks and model calls, with the keyring held in memory and
 * the image provider played by a local fake server. A StudioWorkspace holds one tool view at a
 * time, and the tests of the image tool mostly build an ImageStudioView alone from an
 * ImageStudioConfig, whose callbacks stand for the shortcut store. Generating, saving, reading
 * pictures and loading the key finish later, so a test starts the work, waits for a visible effect
 * and only then checks. The clipboard, the key cache and the fake server are shared between tests,
 * which is why they are cleared or reset before use.
 */
#include "studio/StudioWorkspace.h"
#include "studio/cutter/VideoCutterPage.h"
#include "studio/renamer/FileRenamerPage.h"
#include "studio/resizer/MediaResizerPage.h"
#include "studio/image/ImageStudioView.h"
#include "ui/DesktopOpen.h"
#include "ui/ElidedLabel.h"

#include "ai/support/FakeProviderServer.h"
#include "ai/support/ImageReply.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/NotificationCenter.h"
#include "core/SessionWork.h"
#include "support/HostilePictures.h"
#include "support/LongChoices.h"
#include "support/TestTime.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// Puts an in-memory keyring behind KeyStore for each test. KeyStore is given the address of a
// member, so TearDown takes it away again before the fixture is destroyed, and resetting the cache
// keeps one test's key from showing up in the next.
class StudioWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { KeyStore::setBackend(&keyring); }
    void TearDown() override {
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }
    // Saves each result at once, as a shortcut whose file is written.
    ImageStudioConfig savingConfig() const {
        // The third part of the outcome reports how the write ended: an empty text means it is on
        // disk, any other text is the failure to show. Here it calls done at once with an empty
        // text, so a generated result counts as saved without waiting.
        ImageStudioConfig config{.attachmentDirectory = dir.path(), .autoSaveOnGenerate = true, .defaultCollection = "CreateImage"};
        config.saveClip = [](const Clip& clip) {
            return StudioSaveOutcome{StudioSaveOutcome::Kind::Saved, "Saved as " + clip.key,
                                     [](QObject*, std::function<void(const QString&)> done) { done(QString()); }};
        };
        return config;
    }
    MemorySecretStore keyring;
    QTemporaryDir dir;
};

// Null while another kind of tool is shown, so callers assert it before reading the model.
ImageStudioView* imageView(const StudioWorkspace& page) { return qobject_cast<ImageStudioView*>(page.toolView()); }

// True only if the current tool view is a Page; a view of another class makes the cast null.
template <typename Page>
bool shows(const StudioWorkspace& page) {
    return qobject_cast<Page*>(page.toolView()) != nullptr;
}

TEST_F(StudioWidgetTest, ToolSwitchAndCaptureRule) {
    // The initial tool counts only together with a captured picture. None is given here, so the
    // page opens on Image Studio although Video Cutter was asked for.
    StudioWorkspace page(StudioInputs{.initialTool = "Video Cutter"});
    page.show();
    EXPECT_EQ(page.selected(), "Image Studio");
    ASSERT_TRUE(imageView(page));
    EXPECT_FALSE(imageView(page)->model().isEdit());

    page.select("ChatGPT Image Edit");
    ASSERT_TRUE(imageView(page));
    EXPECT_TRUE(imageView(page)->model().isEdit());
    EXPECT_TRUE(imageView(page)->editCaption()->isVisible());
    EXPECT_EQ(imageView(page)->editCaption()->text(), "Add at least one source image, then describe the edits you want.");
    // The pointer turns null when the view is destroyed. It is read right after select with no
    // event loop run by the test in between, so the old view has to be gone by the time select
    // returns.
    QPointer<QWidget> editView = page.toolView();
    page.select("Image Studio");
    EXPECT_TRUE(editView.isNull()) << "switching discards the previous tool view";
    EXPECT_FALSE(imageView(page)->model().isEdit());

    page.select("File Renamer");
    EXPECT_TRUE(shows<FileRenamerPage>(page));
    // The same rule on an open page: without a path the tool stays File Renamer, with a path it
    // changes to the one named.
    page.setCapture(std::nullopt, "Video Cutter");
    EXPECT_EQ(page.selected(), "File Renamer");
    page.setCapture(QStringLiteral("/tmp/crop.png"), "Video Cutter");
    EXPECT_EQ(page.selected(), "Video Cutter");
    EXPECT_TRUE(shows<VideoCutterPage>(page));
    // A name that belongs to no tool ends up showing the File Renamer.
    page.select("Something else");
    EXPECT_TRUE(shows<FileRenamerPage>(page));

    // Given a path from the start, the constructor follows the initial tool, and the checked
    // button has to agree with it.
    StudioWorkspace cropped(StudioInputs{.capturedPath = QStringLiteral("/tmp/crop.png"), .initialTool = "Media Resizer"});
    EXPECT_EQ(cropped.selected(), "Media Resizer");
    EXPECT_TRUE(shows<MediaResizerPage>(cropped));
    QAbstractButton* checked = cropped.toolButtons()->checkedButton();
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->text(), "Media Resizer");
}

TEST_F(StudioWidgetTest, GenerateAndRewriteNeedAKeyAPromptAndForEditAReference) {
    ImageStudioView view(ImageStudioConfig{.defaultTask = "Edit"});
    view.show();
    ImageStudioModel& model = view.model();
    // The changes add up from row to row. After the fourth there are a key and a prompt but no
    // picture, so only rewriting is possible; the fifth adds the picture and allows both; the
    // sixth takes the key away and blocks both again. A prompt of spaces and a line break counts
    // as empty.
    struct Step { std::function<void()> change; bool generate; bool rewrite; };
    const Step steps[] = {
        {[] {}, false, false},
        {[&] { model.setKey("sk"); }, false, false},
        {[&] { model.setPrompt("   \n"); }, false, false},
        {[&] { model.setPrompt("a fox"); }, false, true},   // "Edit" without a source image
        {[&] { model.addReferences({dir.filePath("a.png")}); }, true, true},
        {[&] { model.setKey(""); }, false, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].change();
        EXPECT_EQ(view.generateButton()->isEnabled(), steps[i].generate) << "step " << i;
        EXPECT_EQ(view.rewriteButton()->isEnabled(), steps[i].rewrite) << "step " << i;
    }
    // The last step removed only the key, so the source image added before it is still counted.
    EXPECT_EQ(view.editCaption()->text(), "Editing 1 source image with your instructions.");
    EXPECT_EQ(view.generateButton()->text(), "Edit image");
    // The source image's own button names it to a screen reader.
    QStringList removes;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == "Remove") removes << button->accessibleName();
    EXPECT_EQ(removes, QStringList{"Remove a.png"});
}

// A key typed while a locked keyring has not answered yet is the key.
TEST_F(StudioWidgetTest, AKeyTypedWhileTheStoredOneLoadsIsKept) {
    keyring.items.insert(ImageStudioModel::keyAccount, "sk-stored");
    // Holds back the keyring's answer until release, as a locked keyring would.
    keyring.hold();
    ImageStudioView view(ImageStudioConfig{});
    view.show();
    // The read has to be waiting in the keyring before the typing starts, or the test would not
    // meet the case it is about.
    ASSERT_TRUE(nubo::test::waitFor([&] { return keyring.waiting > 0; }, 2000));
    EXPECT_EQ(view.keyField()->placeholderText(), "Loading key\u2026");
    QTest::keyClicks(view.keyField(), "sk-mine");
    keyring.release();
    KeyStore::waitForBackground();
    // Gives the event loop time to deliver the stored key to the view. Checked any sooner,
    // "sk-mine" could still stand only because the late answer had not arrived yet.
    QTest::qWait(20);
    EXPECT_EQ(view.keyField()->text(), "sk-mine");
    EXPECT_EQ(view.model().key(), "sk-mine");
}

// Leaving the studio right after typing a key, for another tool or another
// page (a sign-out leaves it too), hands the key to the keyring at once.
TEST_F(StudioWidgetTest, LeavingTheStudioWritesTheKeyTypedLast) {
    const std::function<void(StudioWorkspace&)> ways[] = {
        [](StudioWorkspace& page) { page.select("File Renamer"); },
        [](StudioWorkspace& page) { page.hide(); },
    };
    for (const auto& leave : ways) {
        // Both ways type the same key, so the keyring and the cache are emptied first; otherwise
        // the second could pass on what the first one wrote.
        keyring.items.clear();
        KeyStore::resetCache();
        StudioWorkspace page(StudioInputs{});
        page.show();
        ASSERT_TRUE(imageView(page));
        QTest::keyClicks(imageView(page)->keyField(), "sk-left");
        leave(page);
        // Waits only for KeyStore's background work. A write the view put off to a timer would not
        // have been handed over yet and would fail the check.
        KeyStore::waitForBackground();
        EXPECT_EQ(keyring.items.value(ImageStudioModel::keyAccount), "sk-left");
    }
}

// A collection's name may be a stranger's of 700,000 characters: the box the
// picture is saved in cuts it short, in the box and its list.
TEST_F(StudioWidgetTest, TheSaveInCollectionBoxCutsAStrangersLongName) {
    ImageStudioConfig config;
    config.autoSaveOnGenerate = true;
    config.availableCollections = {nubo::test::strangersLongName(700'000)};
    ImageStudioView view(std::move(config));
    view.show();
    QComboBox* box = nullptr;
    for (auto* each : view.findChildren<QComboBox*>())
        if (each->accessibleName() == "Save in collection") box = each;
    nubo::test::expectLongChoiceCut(box);
}

TEST_F(StudioWidgetTest, CallbacksComeInTheirOrder) {
    QStringList calls;
    ImageStudioConfig config;
    config.autoSaveOnGenerate = true;
    config.onPromptFocus = [&] { calls << "focus"; };
    config.onPromptEdit = [&] { calls << "edit"; };
    config.onPromptBlur = [&] { calls << "blur"; };
    config.onDone = [&] { calls << "done"; };
    ImageStudioView view(std::move(config));
    view.show();
    // The prompt's own first focus has to arrive before the list is cleared, or it would land
    // among the calls counted below.
    ASSERT_TRUE(nubo::test::waitFor([&] { return calls.contains("focus"); }, 2000)) << "the prompt takes the focus on its own";
    calls.clear();
    EXPECT_EQ(view.editToggle()->text(), "Edit prompt");
    QTest::mouseClick(view.keyField(), Qt::LeftButton);
    QTest::mouseClick(view.codeField(), Qt::LeftButton);
    view.editToggle()->click();
    EXPECT_EQ(view.editToggle()->text(), "Done editing");
    view.editToggle()->click();
    view.referencesButton()->click();
    // The five clicks give exactly these five calls. "done" is not among them although onDone is
    // set, so turning "Done editing" back into "Edit prompt" must not report the picker as done.
    EXPECT_EQ(calls, (QStringList{"blur", "blur", "edit", "focus", "blur"}));
}

TEST_F(StudioWidgetTest, EveryStudioOnScreenTakesTheTypedKeys) {
    ImageStudioView shown(ImageStudioConfig{});
    ImageStudioView other(ImageStudioConfig{});
    ImageStudioView hidden(ImageStudioConfig{});
    shown.show();
    other.show();
    // Shown once and then hidden, so what counts is being on screen now, not having been there
    // before.
    hidden.show();
    hidden.hide();
    // The prompt goes "a", "ab", back to "a", then "a" with a line break, and ends as "a\nc". The
    // two names in underscores are commands and never appear as text.
    for (const char* text : {"a", "b", "__BACKSPACE__", "__NEWLINE__", "c"})
        notifications::post(notifications::ImagePromptInput{QString::fromLatin1(text)});
    NotificationCenter::shared().post(notifications::wexaImagePromptInput, {});   // no text: nothing
    ASSERT_TRUE(nubo::test::waitFor([&] { return other.model().prompt() == "a\nc"; }, 2000));
    EXPECT_EQ(shown.model().prompt(), "a\nc");
    EXPECT_EQ(shown.promptEditor()->toPlainText(), "a\nc");
    // Read after the other two have taken all the input, so an empty prompt here means it was
    // ignored and not merely late.
    EXPECT_EQ(hidden.model().prompt(), "");
}

TEST_F(StudioWidgetTest, TheCodeFieldStopsFollowingThePromptOnceTheUserEditsIt) {
    for (const bool autoSave : {false, true}) {
        ImageStudioView view(ImageStudioConfig{.autoSaveOnGenerate = autoSave});
        view.show();
        // With automatic saving the code is typed in the picker's field, without it in the manual
        // one; both have to follow the same rule.
        QLineEdit* code = autoSave ? view.codeField() : view.manualCodeField();
        ASSERT_TRUE(code);
        view.model().setPrompt("blue whale");   // the picker's prompt takes no typing of its own
        EXPECT_EQ(code->text().toStdString(), "blue-whale") << autoSave;
        // The selection makes the typed text replace "blue-whale" instead of being added to it,
        // and the key events make it the user's own edit.
        code->selectAll();
        QTest::keyClicks(code, "mine");
        // A field still following the prompt would now change away from "mine".
        view.model().setPrompt("blue whale song");
        EXPECT_EQ(code->text().toStdString(), "mine") << autoSave;
    }
}

// The picker's suggested code is cut with "…" where its row ends, not mid-letter.
TEST_F(StudioWidgetTest, ALongSuggestedCodeEndsWithAnEllipsisInsideItsRow) {
    ImageStudioView view(ImageStudioConfig{.autoSaveOnGenerate = true});
    // Narrow enough that the suggested code cannot fit its row whole.
    view.resize(300, 700);
    view.show();
    view.model().setPrompt("a very long prompt about a blue whale singing under the northern lights at midnight");
    // Lets the pending layout run, since the widths and positions below are only right after it.
    QCoreApplication::processEvents();
    QWidget* row = view.codeField()->parentWidget();
    auto* suggestion = row->findChild<ElidedLabel*>();
    ASSERT_NE(suggestion, nullptr);
    // The label keeps the whole code in fullText while text holds what is drawn, so the cut takes
    // nothing from the code itself.
    EXPECT_EQ(suggestion->fullText(), "\\" + view.model().suggestedShortcut());
    // Measures the drawn text in the label's own font against the room inside it; text that is
    // wider would be clipped in the middle of a letter.
    EXPECT_LE(suggestion->fontMetrics().horizontalAdvance(suggestion->text()), suggestion->contentsRect().width())
        << suggestion->text().toStdString();
    EXPECT_LE(suggestion->geometry().right(), row->width());
    EXPECT_LE(row->geometry().right(), view.width());
}

// "Shortcut saved" showed in green beside a failed write's message, and for a
// result whose shortcut was still on its way to disk.
TEST_F(StudioWidgetTest, ThePickerSaysShortcutSavedOnlyOnceTheShortcutIsOnDisk) {
    test::providerServer().reset();
    test::providerServer().handler = [](const auto&) { return test::FakeResponse::json(test::imageReply()); };
    QList<std::function<void(const QString&)>> writes;   // each save's landing, in the test's hands
    ImageStudioConfig config{.attachmentDirectory = dir.path(), .autoSaveOnGenerate = true, .defaultCollection = "CreateImage"};
    config.saveClip = [&](const Clip& clip) {
        // Saving answers "Saved" at once but only stores the done callback, so the test decides
        // when each write ends, in which order and with what text.
        return StudioSaveOutcome{StudioSaveOutcome::Kind::Saved, "Saved as " + clip.key,
                                 [&](QObject*, std::function<void(const QString&)> done) { writes << done; }};
    };
    ImageStudioView view(std::move(config));
    view.show();
    view.model().setKey("sk-test");
    view.model().setPrompt("blue circle");
    // True once this result's save has handed over its callback, which is also when the result
    // itself has arrived. Counting from the present size lets two saves wait side by side.
    const auto generated = [&] {
        const qsizetype before = writes.size();
        view.model().generate();
        return nubo::test::waitFor([&] { return writes.size() == before + 1; }, 15000);
    };
    // Finds the label by the start of its text even while it is hidden, so callers check its
    // visibility themselves. The cast of the null gives both returns the same type, which the
    // lambda needs to deduce one.
    const auto savedLabel = [&] {
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->text().startsWith("Shortcut saved")) return label;
        return static_cast<QLabel*>(nullptr);
    };
    // Looks for the theme's success colour in the style of the label that holds the current
    // message; false if no label shows that message.
    const auto messageIsGreen = [&] {
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->text() == view.model().message())
                return label->styleSheet().contains(Theme::of(&view).css(Theme::Role::SuccessText));
        return false;
    };
    ASSERT_TRUE(generated());
    ASSERT_TRUE(savedLabel());
    EXPECT_FALSE(savedLabel()->isVisible()) << "the write is on its way";

    const QString full = "Could not save shortcuts: No space left on device";
    // Takes the oldest callback out of the list and calls it with a failure text, as a full disk
    // would answer.
    writes.takeFirst()(full);
    EXPECT_EQ(view.model().message(), full);
    EXPECT_FALSE(savedLabel()->isVisible());
    EXPECT_FALSE(messageIsGreen());

    // Two results now wait for their writes. The first landing belongs to the older one and must
    // not bring up the label for the result on screen; the second landing does.
    ASSERT_TRUE(generated());
    ASSERT_TRUE(generated());
    writes.takeFirst()(QString());   // the earlier result landed while a newer one is on its way
    EXPECT_FALSE(savedLabel()->isVisible());
    writes.takeFirst()(QString());
    EXPECT_EQ(view.model().message(), "Image created and saved to CreateImage as \\blue-circle.");
    EXPECT_TRUE(savedLabel()->isVisible());
    EXPECT_TRUE(messageIsGreen());
}

TEST_F(StudioWidgetTest, TheShareMenuOpensAtItsButtonAndSaysWhenNothingOpenedTheImage) {
    test::providerServer().reset();
    test::providerServer().handler = [](const auto&) { return test::FakeResponse::json(test::imageReply()); };
    ImageStudioView view(savingConfig());
    view.resize(700, 600);
    view.show();
    view.model().setKey("sk-test");
    view.model().setPrompt("blue circle");
    view.model().generate();
    QPushButton* share = nullptr;
    // The button shows only with a result, so this also waits for the image to arrive.
    ASSERT_TRUE(nubo::test::waitFor([&] {
        for (QPushButton* button : view.findChildren<QPushButton*>())
            if (button->text() == "Share image" && button->isVisible()) share = button;
        return share != nullptr;
    }, 15000));
    const QString image = view.model().imagePath().value_or(QString());
    ASSERT_FALSE(image.isEmpty());

    // Opened by keys, with the pointer far away: the menu is at the button.
    QCursor::setPos(0, 0);
    share->setFocus();
    QTest::keyClick(share, Qt::Key_Space);
    QMenu* menu = nullptr;
    ASSERT_TRUE(nubo::test::waitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    }));
    // Under the button, moved up as far as the screen's edge asks.
    const QRect button(share->mapToGlobal(QPoint(0, 0)), share->size());
    // The left edges have to meet exactly. The height is left some room: for a button 30 pixels
    // high at y 500 the menu has to touch the band from 460 to 570.
    EXPECT_EQ(menu->x(), button.x());
    EXPECT_TRUE(menu->geometry().intersects(button.adjusted(0, -40, 0, 40)))
        << "the button at " << button.y() << ", the menu at " << menu->y();

    // No program on PATH opens files.
    const QByteArray path = qgetenv("PATH");
    // Set up before PATH is changed, so the old value comes back even when an assertion below
    // leaves the test early.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", dir.path().toUtf8());
    QAction* open = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Open") open = action;
    ASSERT_TRUE(open);
    open->trigger();
    menu->close();
    // The message names the image that was to be opened and is compared with the text the opening
    // code itself builds.
    EXPECT_EQ(view.model().message(), noApplicationMessage(image));
}

// The result was decoded whole on the window's thread, and "Copy image" read
// the file again there: a reply of a few bytes claiming gigabytes took them.
// Now both go through the picture reader off that thread; what it refuses
// leaves the result hidden or the clipboard as it was, and says why.
TEST_F(StudioWidgetTest, TheResultIsReadAtTheSizeDrawnAndAPictureThatCannotBeShownOrCopiedSaysWhy) {
    QByteArray reply = test::pngOf(QSize(1300, 600), Qt::blue);
    test::providerServer().reset();
    // Takes reply by reference, so assigning to it later in the test changes what the server sends
    // next.
    test::providerServer().handler = [&](const auto&) { return test::FakeResponse::json(test::imageReply(reply)); };
    ImageStudioView view(savingConfig());
    view.resize(700, 600);
    view.show();
    view.model().setKey("sk-test");
    view.model().setPrompt("blue circle");
    // The pixmap actually held by the result panel, or a null one when no label there has any.
    const auto shown = [&] {
        for (QLabel* label : view.resultPanel()->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label->pixmap();
        return QPixmap();
    };
    // Waits for a path other than the one before. A missing path counts as unchanged, so the first
    // result and later ones are recognised alike.
    const auto generate = [&] {
        const QString before = view.model().imagePath().value_or(QString());
        view.model().generate();
        return nubo::test::waitFor([&] { return view.model().imagePath().value_or(before) != before; }, 15000);
    };
    // Goes the user's way through the share menu. An assertion that fails in here leaves only this
    // lambda, and the test carries on after the call.
    const auto copy = [&] {
        QPushButton* share = nullptr;
        for (QPushButton* button : view.findChildren<QPushButton*>())
            if (button->text() == "Share image") share = button;
        ASSERT_TRUE(share);
        share->click();
        QMenu* menu = nullptr;
        ASSERT_TRUE(nubo::test::waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        for (QAction* action : menu->actions())
            if (action->text() == "Copy image") action->trigger();
        menu->close();
    };

    ASSERT_TRUE(generate());
    ASSERT_TRUE(nubo::test::waitFor([&] { return view.resultPanel()->isVisible(); }));
    // The 1300 by 600 picture is held at exactly half its size, 650 by 300, to fit a view 700
    // wide; a pixmap of the full size would mean it was decoded whole.
    EXPECT_EQ(shown().size(), QSize(650, 300));
    const QString path = *view.model().imagePath();
    // Emptied so that an image found on it can only come from this copy.
    QApplication::clipboard()->clear();
    copy();
    ASSERT_TRUE(nubo::test::waitFor([&] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasImage();
    }));
    // The copy carries the file's address beside the picture, for programs that paste files.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});

    // The file changed under the result: the copy is refused and says why.
    const QByteArray hostile = test::pngClaiming("tEXt", 0x7fffffff, "abc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(hostile);
    // Closed before the copy, so the reader finds the new bytes and not what is still in a buffer.
    file.close();
    QApplication::clipboard()->clear();
    copy();
    const QString copyFailure = "Could not copy " + QFileInfo(path).fileName() + ": ";
    ASSERT_TRUE(nubo::test::waitFor([&] { return view.model().message().startsWith(copyFailure); }))
        << view.model().message().toStdString();
    EXPECT_TRUE(view.model().message().endsWith("."));
    // Longer than the opening words plus the full stop, so a reason really stands between them.
    EXPECT_GT(view.model().message().size(), copyFailure.size() + 1);
    EXPECT_FALSE(QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasImage());

    // A reply of a few bytes that claim gigabytes: no result, and the line says why beside what it said.
    reply = hostile;
    // This still succeeds, because the reply is stored and gets a path; it is the showing that
    // fails afterwards.
    ASSERT_TRUE(generate());
    const QString showFailure = "Could not show " + QFileInfo(*view.model().imagePath()).fileName() + ": ";
    // Searched anywhere in the message, since the failure is added to what the line already said
    // about the result.
    ASSERT_TRUE(nubo::test::waitFor([&] { return view.model().message().contains(showFailure); }))
        << view.model().message().toStdString();
    EXPECT_FALSE(view.resultPanel()->isVisible());
    EXPECT_TRUE(shown().isNull());
}

// "Copy image", then Escape to paste elsewhere: the picker's studio went, the
// read went with it, and the clipboard kept its old text with nothing said.
// The copy is the session's work: it lands once the studio has gone, and one
// that cannot be made says why on the notice line.
TEST_F(StudioWidgetTest, ACopyAskedForLandsOrSaysWhyOnceTheStudioHasGone) {
    QByteArray reply = test::pngOf(QSize(1300, 600), Qt::blue);
    test::providerServer().reset();
    test::providerServer().handler = [&](const auto&) { return test::FakeResponse::json(test::imageReply(reply)); };
    // Lives outside the loop and so outlasts each view; a copy handed to it can finish after the
    // view that asked for it is gone.
    SessionWork work;
    QStringList notices;
    QObject::connect(&work, &SessionWork::notice, [&](const QString& text) { notices << text; });
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "a picture" : "a file that is no picture");
        notices.clear();
        ImageStudioConfig config = savingConfig();
        config.work = &work;
        auto view = std::make_unique<ImageStudioView>(config);
        view->resize(700, 600);
        view->show();
        view->model().setKey("sk-test");
        view->model().setPrompt("blue circle");
        view->model().generate();
        QPushButton* share = nullptr;
        ASSERT_TRUE(nubo::test::waitFor([&] {
            for (QPushButton* button : view->findChildren<QPushButton*>())
                if (button->text() == "Share image" && button->isVisible()) share = button;
            return share != nullptr;
        }, 15000));
        const QString path = view->model().imagePath().value_or(QString());
        ASSERT_FALSE(path.isEmpty());
        // The file is closed at the end of this block, so the spoiled bytes are in place before
        // the copy reads them.
        if (!readable) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(test::pngClaiming("tEXt", 0x7fffffff, "abc"));
        }
        // A text to recognise: it has to give way to the picture in the first round and still be
        // there in the second.
        QApplication::clipboard()->setText("old text");
        share->click();
        QMenu* menu = nullptr;
        ASSERT_TRUE(nubo::test::waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        for (QAction* action : menu->actions())
            if (action->text() == "Copy image") action->trigger();
        // No event loop runs in the test between choosing the action and this line, so an answer
        // that comes back through the event loop finds the view already destroyed.
        view.reset();   // the picker closes before the picture is read

        if (readable) {
            EXPECT_TRUE(nubo::test::waitFor([&] {
                const QMimeData* data = QApplication::clipboard()->mimeData();
                return data && data->hasImage();
            }));
            EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
            // A copy that worked says nothing on the notice line.
            EXPECT_EQ(notices, QStringList());
        } else {
            EXPECT_TRUE(nubo::test::waitFor([&] { return !notices.isEmpty(); }));
            const QString copyFailure = "Could not copy " + QFileInfo(path).fileName() + ": ";
            EXPECT_TRUE(notices.value(0).startsWith(copyFailure)) << notices.value(0).toStdString();
            EXPECT_GT(notices.value(0).size(), copyFailure.size() + 1);
            EXPECT_EQ(QApplication::clipboard()->text(), "old text");
        }
        // Each round waits for its work to end, so nothing from the first can reach the clipboard
        // or the notices of the second.
        EXPECT_TRUE(nubo::test::waitFor([&] { return work.running() == 0; }));
    }
}

TEST_F(StudioWidgetTest, WhatIsSavedIsWhatTheCodeFieldHoldsHoweverItGotThere) {
    ImageStudioView view(ImageStudioConfig{.autoSaveOnGenerate = true});
    view.show();
    view.model().setPrompt("a red fox in snow");
    // The suggestion is the prompt's first four words joined by hyphens; "snow" is the fifth and
    // is left out.
    ASSERT_EQ(view.codeField()->text(), "a-red-fox-in");
    // A screen reader or an automation tool sets the text without typing it.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(view.codeField());
    ASSERT_TRUE(field);
    // Sets the value with no key event, so a model that listened only for typing would keep
    // "a-red-fox-in" and save under another code than the field shows.
    field->setText(QAccessible::Value, QStringLiteral("beach"));
    EXPECT_EQ(view.codeField()->text(), "beach");
    EXPECT_EQ(view.model().shortcut(), "beach");
    // The longer prompt begins with the same four words, so a code still following it would fall
    // back to "a-red-fox-in".
    view.model().setPrompt("a red fox in snow at dusk");
    EXPECT_EQ(view.model().shortcut(), "beach");
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

// The studio's width in the smallest window (920 × 660), beside the sidebar.
constexpr int smallestStudioWidth = 630;

// Asks each tool for the least width its layout can take instead of resizing the page, so a tool
// that needs 631 pixels fails whatever size the window has here. Going through studioToolNames
// brings a newly added tool under the same limit.
TEST_F(StudioWidgetTest, EveryToolFitsTheStudioInTheSmallestWindow) {
    StudioWorkspace page(StudioInputs{});
    page.show();
    for (const QString& tool : studioToolNames()) {
        page.select(tool);
        EXPECT_LE(page.toolView()->minimumSizeHint().width(), smallestStudioWidth) << tool.toStdString();
    }
}

}  // namespace
}  // namespace nubo
