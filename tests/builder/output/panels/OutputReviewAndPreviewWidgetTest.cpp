/*
 * Drives the output widgets off screen through a shared builder state and a fake host, and checks
 * what they show after each change of the values. A test edits the state, lets the event loop run,
 * then reads the widgets back by object name, caption or type. Clicks and typing go the other way:
 * they have to arrive in the state, the clipboard or the host's recorded calls. The live preview
 * and the review pane meet only through the state, where the preview button raises a flag and the
 * pane opens the sheet. The last test checks both inside the complete editor view.
 */
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/output/document/OutputFilePreview.h"
#include "builder/output/document/OutputPreviewDialog.h"
#include "builder/output/panels/LivePreviewPanel.h"
#include "builder/output/panels/OutputReviewPane.h"
#include "builder/output/panels/RecordCardsView.h"
#include "builder/views/BuilderLiveMediaPreview.h"
#include "core/Defaults.h"
#include "support/TestTime.h"
#include "ui/ElidedLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Matches the whole caption, case included, and returns null when no button has it. The tests use
// the result without a null check, so a changed caption has to be changed here too.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Visibility is judged relative to root, so the answer doesn't depend on root itself being on
// screen. A missing widget counts as not shown, which means an expected false also passes when the
// object name is misspelt.
bool shown(QWidget* root, const QString& objectName) {
    auto* widget = root->findChild<QWidget*>(objectName);
    return widget && widget->isVisibleTo(root);
}

// Skips labels hidden by themselves or by a parent below root, so a test can tell a text that is
// shown from one that merely exists.
QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

// The lambdas capture this and read clips when called, so a test may fill the list after
// construction. The recorded calls in ensured and saved stand in for a real store.
class ReviewAndPreviewTest : public ::testing::Test {
protected:
    ReviewAndPreviewTest() {
        host.clips = [this] { return clips; };
        host.onEnsureCollections = [this](const QStringList& names) { ensured << names; };
        host.onSave = [this](const Clip& clip) {
            saved << clip;
            // The stored code differs from the one asked for on purpose: a test can then tell
            // whether the status names the host's answer or the computed code.
            return SavedOutput{clip.key + "-2"};
        };
    }
    // Posted events run before this returns, so a refresh that a widget has put off to the event
    // loop is done by the next check.
    void edit(const std::function<void(BuilderEditorValues&)>& change) {
        state.edit(change);
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    Defaults defaults{QString()};
    QList<Clip> clips;
    // Needs defaults and clips declared above it: members are initialised in order of declaration,
    // and the state is built from both.
    AIUtilityBuilderState state{"Invoice Maker", defaults, [this] { return clips; }};
    BuilderEditorHost host;
    QStringList ensured;
    QList<Clip> saved;
};

}  // namespace

TEST_F(ReviewAndPreviewTest, TheLivePreviewFollowsTheEditorsValues) {
    // Acme has blank text and two files, Beta has text and no files, and Elsewhere sits in another
    // group, so it must not appear once Clients is picked.
    clips = {Clip{.key = "/inv-1", .name = "Acme", .text = "  ", .group = "Clients",
                  .files = {"/r/terms.avi", "/r/logo.PNG"}},
             Clip{.key = "inv-2", .name = "Beta", .text = "Beta Ltd", .group = "Clients"},
             Clip{.key = "/other", .name = "Elsewhere", .group = "Work"}};
    LivePreviewPanel panel(state);
    panel.resize(330, 1400);
    panel.show();
    EXPECT_EQ(panel.findChild<QLabel*>("livePreviewBadge")->text(), "PDF");
    // Without a prefix or values the command is the bare backslash.
    EXPECT_EQ(panel.findChild<ElidedLabel*>("livePreviewCommand")->fullText(), "\\");
    EXPECT_EQ(panel.findChild<QLabel*>("livePreviewName")->text(), "INVOICE MAKER");
    EXPECT_FALSE(shown(&panel, "livePreviewRecords"));
    EXPECT_FALSE(shown(&panel, "livePreviewOutput"));
    EXPECT_EQ(panel.artworkMediaPath(), "");
    EXPECT_FALSE(button(&panel, "Preview full output")->isVisibleTo(&panel));

    edit([](BuilderEditorValues& v) {
        v.selectedCollections = {"Clients"};
        v.shortcutPrefix = "invoice";
        v.variableNames = "Client, Amount";
        // The spaces around Acme must not reach the command, and Amount has no value yet, so the
        // prefix and one value give \invoice-Acme.
        v.inputValues = {{"Client", " Acme "}};
        v.outputFormat = "WhatsApp";
    });
    EXPECT_EQ(panel.findChild<QLabel*>("livePreviewBadge")->text(), "WHATSAPP");
    EXPECT_EQ(panel.findChild<ElidedLabel*>("livePreviewCommand")->fullText(), "\\invoice-Acme");
    // Stops the test here if the count is wrong, since the checks below rely on the Clients
    // records being on the cards.
    ASSERT_EQ(panel.recordCardCount(), 2);
    // The record's picture shows on the artwork and on its card; the .avi is a paperclip label.
    EXPECT_EQ(panel.artworkMediaPath(), "/r/logo.PNG");
    auto* cards = panel.findChild<RecordCardsView*>();
    ASSERT_EQ(cards->mediaPreviews().size(), 1);
    EXPECT_EQ(cards->mediaPreviews().first()->path(), "/r/logo.PNG");
    EXPECT_EQ(cards->mediaPreviews().first()->height(), 88);
    // The cards view has to grow past its one media preview, otherwise the rest of the cards would
    // have no room.
    EXPECT_GT(cards->height(), 88);
    const auto texts = visibleTexts(&panel);
    EXPECT_TRUE(texts.contains("Client"));
    EXPECT_TRUE(texts.contains("Template \u00B7 Blank"));

    // Typing a value keeps the record cards (and their playing media) as they are.
    const auto* media = cards->mediaPreviews().first();
    edit([](BuilderEditorValues& v) { v.inputValues["Amount"] = "500"; });
    // Compares addresses, not paths: a rebuilt card would show the same picture in a new widget,
    // and its playback would start over.
    EXPECT_EQ(cards->mediaPreviews().first(), media);

    // A run: "Creating…" and no button, even with an older output.
    edit([](BuilderEditorValues& v) {
        v.busy = true;
        v.output = "Older";
    });
    EXPECT_TRUE(visibleTexts(&panel).contains("Creating\u2026"));
    EXPECT_FALSE(button(&panel, "Preview full output")->isVisibleTo(&panel));
    edit([&](BuilderEditorValues& v) {
        v.busy = false;
        v.output = "Hello Acme";
        v.outputPath = folder.filePath("result.png");
    });
    EXPECT_TRUE(shown(&panel, "livePreviewOutput"));
    EXPECT_TRUE(visibleTexts(&panel).contains("Generated WhatsApp output"));
    // The result takes the artwork over from the record's logo. No result.png was ever written, so
    // the path in the values is enough to switch it.
    EXPECT_EQ(panel.artworkMediaPath(), folder.filePath("result.png"));
    // An image result hides its text but keeps the button, which opens the sheet.
    edit([](BuilderEditorValues& v) { v.outputFormat = "Image"; });
    EXPECT_FALSE(shown(&panel, "livePreviewOutput"));
    QTest::mouseClick(button(&panel, "Preview full output"), Qt::LeftButton);
    // Only the flag can be checked here, because this test has no review pane that would answer it
    // with a sheet.
    EXPECT_TRUE(state.values().showPreview);
}

// The editor's right-hand column is about 316 px wide: a result of one long
// line of markup breaks to the column instead of widening the card past it.
TEST_F(ReviewAndPreviewTest, ALongOutputLineKeepsTheCardInsideItsColumn) {
    // Made without a parent, so the unique_ptr is the sole owner of the scroll area and of the
    // panel inside it.
    std::unique_ptr<QScrollArea> column(LivePreviewPanel::inScrollArea(state, nullptr));
    column->resize(316, 900);
    column->show();
    // The only space comes right after the doctype keyword. Wrapping at words alone would leave
    // the rest as one unbreakable run, far wider than the column.
    const QString markup = "<!DOCTYPE html><html><head><style>body{font-family:sans-serif;margin:0;padding:24px}"
                           "</style></head><body><h1>Invoice</h1></body></html>";
    edit([&](BuilderEditorValues& v) {
        v.outputFormat = "HTML";
        v.output = markup;
    });
    // A second round after the one in edit, so that layout work started by the first is finished
    // before anything is measured.
    QCoreApplication::processEvents();
    auto* panel = column->findChild<LivePreviewPanel*>();
    // Measured against the viewport, not the scroll area, because a vertical scroll bar takes its
    // width from the column.
    EXPECT_LE(panel->width(), column->viewport()->width());
    auto* output = panel->findChild<QWidget*>("livePreviewOutput")->findChild<ElidedLabel*>();
    ASSERT_NE(output, nullptr);
    // The label keeps the complete markup even where it draws less of it.
    EXPECT_EQ(output->fullText(), markup);
    EXPECT_LE(output->geometry().right(), panel->width());
    auto* preview = button(panel, "Preview full output");
    // Maps the button's right edge into the panel's coordinates, since its own position is
    // relative to whichever parent it sits in.
    EXPECT_LE(preview->mapTo(panel, QPoint(preview->width(), 0)).x(), column->viewport()->width());
}

TEST_F(ReviewAndPreviewTest, TheReviewPaneEditsTextResultsAndSavesThemUnderTheStoredCode) {
    QWidget window;
    // The window is the parent and deletes the pane, so the reference is valid until the end of
    // the test.
    auto& pane = *new OutputReviewPane(state, host, &window);
    window.show();
    EXPECT_FALSE(pane.isVisible());   // no output yet
    edit([](BuilderEditorValues& v) {
        v.shortcutPrefix = "note";
        v.outputFormat = "Text";
        v.output = "Dear Acme";
    });
    ASSERT_TRUE(pane.isVisible());
    EXPECT_EQ(pane.title(), "Step 5 \u00B7 Review and save");
    auto* text = pane.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(text->isVisible());
    // Puts the typed text behind the existing result; the expected string depends on it.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, ", thanks");
    // The keystrokes alone must update the state, with no call to edit, because saving takes its
    // text from there.
    EXPECT_EQ(state.values().output, "Dear Acme, thanks");
    EXPECT_TRUE(visibleTexts(&pane).contains("Shortcut preview: note"));

    QTest::mouseClick(button(&pane, "Save result as shortcut"), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().text, "Dear Acme, thanks");
    // No destination was picked, so the app's own name is the collection to make sure of.
    EXPECT_EQ(ensured, QStringList{"Invoice Maker"});
    // The host was given /note and answered /note-2, and the status has to repeat the answer.
    EXPECT_EQ(state.values().status, "Saved as /note-2. Type it in another app to expand or attach the result.");

    // With no input values either, nothing is left to build a code from, so saving must be off.
    edit([](BuilderEditorValues& v) { v.shortcutPrefix.clear(); });
    EXPECT_FALSE(button(&pane, "Save result as shortcut")->isEnabled());
}

TEST_F(ReviewAndPreviewTest, AFileResultIsPreviewedAndSharedFromThePane) {
    // The capital ending checks that the kind of file is recognised whatever its case.
    const QString path = folder.filePath("Invoice.PDF");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    QWidget window;
    auto* pane = new OutputReviewPane(state, host, &window);
    window.show();
    edit([&](BuilderEditorValues& v) {
        v.output = "Invoice text";
        v.outputPath = path;
    });
    // Once there is a file the text editor stays hidden, even though the output also holds text.
    EXPECT_FALSE(pane->findChild<QPlainTextEdit*>()->isVisibleTo(pane));
    const auto texts = visibleTexts(pane);
    EXPECT_TRUE(texts.contains("Invoice.PDF"));
    EXPECT_TRUE(texts.contains("Full file \u00B7 all PDF pages"));

    QStringList actions;
    for (auto* action : pane->shareMenu()->actions()) actions << action->text();
    EXPECT_EQ(actions, (QStringList{"Copy file", "Open", "Show in folder"}));
    // Takes the first entry as Copy file, which relies on the order checked just above.
    pane->shareMenu()->actions().first()->trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    // GNOME's file managers read this format: the word copy on one line, then the encoded URL. The
    // plain URL list beside it serves other programs.
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    // A desktop that opens nothing says nothing: the editor's status line
    // says so, and where the file is.
    const std::pair<QString, QString> unopened[] = {
        {"Open", "No application opened Invoice.PDF. It is in the folder " + folder.path() + "."},
        {"Show in folder", "No file manager opened. Invoice.PDF is in the folder " + folder.path() + "."},
    };
    for (const auto& [choice, said] : unopened) {
        // Clears the previous round's message, so that only a new one can end the wait.
        state.setStatus({});
        for (auto* action : pane->shareMenu()->actions())
            if (action->text() == choice) action->trigger();
        // The answer may come after trigger has returned, hence the wait instead of a direct
        // comparison.
        EXPECT_TRUE(nubo::test::waitFor([&] { return state.values().status == said; }))
            << choice.toStdString() << ": " << state.values().status.toStdString();
    }

    QTest::mouseClick(button(pane, "Preview full output"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* sheet = pane->previewSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->minimumWidth(), 760);
    EXPECT_GE(sheet->minimumHeight(), 620);
    EXPECT_EQ(sheet->windowTitle(), "Invoice.PDF");
    // The viewer is chosen although the file holds nothing but a header line, so this says nothing
    // about pages being drawn.
    EXPECT_EQ(sheet->preview()->viewer(), OutputFilePreview::Viewer::Pdf);
    // Dismissing the sheet resets the flag, so it can open again.
    sheet->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.values().showPreview);
}

TEST_F(ReviewAndPreviewTest, TheEditorHostsTheReviewPaneAndTheScrollingLivePreview) {
    // The view has a state of its own. Edits must go through view.state(), and the fixture's edit
    // helper would not reach these widgets.
    AIUtilityBuilderView view(host, "Invoice Maker");
    view.resize(1400, 860);
    view.show();
    QCoreApplication::processEvents();
    auto* column = view.findChild<QWidget*>("builderOutputColumn");
    auto* scroll = column->findChild<QScrollArea*>("livePreviewScroll");
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->widget()->findChild<LivePreviewPanel*>());
    auto* pane = view.findChild<OutputReviewPane*>();
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->isVisibleTo(&view));
    view.state().edit([](BuilderEditorValues& v) { v.output = "Result"; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->isVisibleTo(&view));
    // The live preview's button opens the review pane's sheet.
    QTest::mouseClick(button(scroll->widget(), "Preview full output"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->previewSheet());
    // The result is text without an output path, so there is no file for a viewer to show.
    EXPECT_EQ(pane->previewSheet()->preview()->viewer(), OutputFilePreview::Viewer::Unavailable);
}
