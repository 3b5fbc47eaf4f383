#include "builder/richtext/RichTemplateEditor.h"
#include "builder/richtext/RichTextDocument.h"
#include "builder/richtext/TemplateRichEditorController.h"
#include "core/RtfCodec.h"
#include "support/FileOpens.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace nubo;

namespace {

struct Written {
    QString text;
    std::optional<QByteArray> rtf;
};

class RichTemplateEditorTest : public ::testing::Test {
protected:
    void open(const QString& text, const std::optional<QByteArray>& rtf = std::nullopt) {
        editor = std::make_unique<RichTemplateEditor>(&controller, text, rtf);
        QObject::connect(editor.get(), &RichTemplateEditor::templateEdited, editor.get(),
                         [this](const QString& t, const std::optional<QByteArray>& r) { writes.push_back({t, r}); });
        editor->resize(400, 300);
        editor->show();
    }
    // Selects from `anchor` to `position`; the typing format is the character's before `position`.
    void select(int anchor, int position) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    QTextCharFormat formatAt(int position) const {
        QTextCursor cursor(editor->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    bool boldAt(int position) const { return formatAt(position).fontWeight() >= QFont::DemiBold; }
    RichText lastWritten() const {
        return writes.empty() ? RichText() : TemplateRichEditorController::attributed(writes.back().rtf).value_or(RichText());
    }

    TemplateRichEditorController controller;
    std::unique_ptr<RichTemplateEditor> editor;
    std::vector<Written> writes;
};

QByteArray boldThenPlain() {
    RichTextFormat bold;
    bold.bold = true;
    RichText text(QStringLiteral("bold "), bold);
    text.append(QStringLiteral("plain"));
    return writeRtf(text);
}

}  // namespace

TEST_F(RichTemplateEditorTest, BoldOnAMixedSelectionFlipsEachRunAsOneUndoableStep) {
    open(QStringLiteral("bold plain"), boldThenPlain());
    ASSERT_TRUE(boldAt(0));
    ASSERT_FALSE(boldAt(6));
    select(0, 10);

    controller.toggleBold();
    EXPECT_FALSE(boldAt(0));
    EXPECT_TRUE(boldAt(6));
    // The same range stays selected and the template is written once, text unchanged.
    EXPECT_EQ(editor->textCursor().anchor(), 0);
    EXPECT_EQ(editor->textCursor().position(), 10);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.back().text, QStringLiteral("bold plain"));
    ASSERT_EQ(lastWritten().runs().size(), 2);
    EXPECT_FALSE(lastWritten().runs()[0].format.bold);
    EXPECT_TRUE(lastWritten().runs()[1].format.bold);
    // A run without a font of its own was taken as the 14 point default font.
    EXPECT_EQ(formatAt(6).fontPointSize(), 14.0);

    // One undo puts back exactly the formatting before the toggle; redo applies it again.
    editor->undo();
    EXPECT_TRUE(boldAt(0));
    EXPECT_FALSE(boldAt(6));
    EXPECT_EQ(templatePlainText(*editor->document()), QStringLiteral("bold plain"));
    editor->redo();
    EXPECT_FALSE(boldAt(0));
    EXPECT_TRUE(boldAt(6));
}

TEST_F(RichTemplateEditorTest, EveryFormattingChangeOfASelectionUndoesOnItsOwn) {
    open(QString());
    QTest::keyClicks(editor.get(), QStringLiteral("Dear team"));
    select(5, 9);
    controller.setFontSize(40);
    EXPECT_EQ(formatAt(6).fontPointSize(), 40.0);
    controller.setColor(QColor(200, 0, 0));
    controller.toggleItalic();
    controller.toggleUnderline();
    EXPECT_TRUE(formatAt(6).fontItalic());
    EXPECT_TRUE(formatAt(6).fontUnderline());
    EXPECT_EQ(lastWritten().runs().back().format.color, (RichTextColor{200, 0, 0}));
    EXPECT_EQ(lastWritten().runs().back().format.size, 40.0);

    editor->undo();
    EXPECT_FALSE(formatAt(6).fontUnderline());
    EXPECT_TRUE(formatAt(6).fontItalic());
    editor->undo();
    EXPECT_FALSE(formatAt(6).fontItalic());
    editor->undo();
    EXPECT_FALSE(formatAt(6).hasProperty(QTextFormat::ForegroundBrush));
    editor->undo();
    EXPECT_EQ(formatAt(6).fontPointSize(), 0.0);
    EXPECT_EQ(templatePlainText(*editor->document()), QStringLiteral("Dear team"));
    // The typed text itself is still there; only the formatting steps were undone.
    EXPECT_EQ(formatAt(0).fontPointSize(), 0.0);
}

TEST_F(RichTemplateEditorTest, UnderlineFollowsTheTypingFormatNotTheSelection) {
    RichTextFormat underlined;
    underlined.underline = true;
    RichText text(QStringLiteral("a"), underlined);
    text.append(QStringLiteral("b"));
    open(QStringLiteral("ab"), writeRtf(text));

    // Selecting "b" backwards leaves the cursor after the underlined "a": underline counts as on.
    select(2, 1);
    controller.toggleUnderline();
    EXPECT_FALSE(formatAt(1).fontUnderline());
    EXPECT_TRUE(formatAt(1).hasProperty(QTextFormat::TextUnderlineStyle));
    EXPECT_TRUE(formatAt(0).fontUnderline());

    // Selected forwards the cursor ends after the plain "b": now it turns on.
    select(1, 2);
    controller.toggleUnderline();
    EXPECT_TRUE(formatAt(1).fontUnderline());
}

TEST_F(RichTemplateEditorTest, WithoutSelectionOnlyWhatIsTypedNextChanges) {
    open(QStringLiteral("Hello"));
    select(5, 5);
    const int undoSteps = editor->document()->availableUndoSteps();

    controller.toggleBold();
    controller.toggleUnderline();
    controller.setColor(QColor(0, 0, 255));
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(editor->document()->availableUndoSteps(), undoSteps);
    EXPECT_FALSE(boldAt(4));
    EXPECT_EQ(editor->currentCharFormat().fontWeight(), int(QFont::Bold));
    EXPECT_EQ(editor->currentCharFormat().fontPointSize(), 14.0);

    // Underline off removes the property rather than storing "none"; on again stores it.
    controller.toggleUnderline();
    EXPECT_FALSE(editor->currentCharFormat().hasProperty(QTextFormat::TextUnderlineStyle));
    controller.toggleUnderline();
    EXPECT_EQ(editor->currentCharFormat().underlineStyle(), QTextCharFormat::SingleUnderline);

    QTest::keyClicks(editor.get(), QStringLiteral("!"));
    EXPECT_TRUE(boldAt(5));
    EXPECT_TRUE(formatAt(5).fontUnderline());
    EXPECT_EQ(formatAt(5).foreground().color(), QColor(0, 0, 255));
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().text, QStringLiteral("Hello!"));
}

TEST_F(RichTemplateEditorTest, HostUpdatesFollowTheGuard) {
    open(QStringLiteral("Hi"));
    QTest::keyClicks(editor.get(), QStringLiteral(" there"));
    select(3, 8);
    controller.toggleBold();
    ASSERT_FALSE(writes.empty());
    const Written written = writes.back();
    const size_t writeCount = writes.size();

    // The host hands back what the editor wrote: nothing changes, nothing is written.
    editor->setTemplate(written.text, written.rtf);
    EXPECT_EQ(editor->textCursor().anchor(), 3);
    EXPECT_EQ(editor->textCursor().position(), 8);
    EXPECT_TRUE(boldAt(4));
    // Only the RTF changed while the text is the same: the editor keeps what it shows.
    editor->setTemplate(written.text, writeRtf(RichText(written.text)));
    EXPECT_TRUE(boldAt(4));
    EXPECT_EQ(writes.size(), writeCount);

    // New text with matching RTF shows formatted; with stale RTF it shows plain.
    editor->setTemplate(QStringLiteral("bold plain"), boldThenPlain());
    EXPECT_TRUE(boldAt(0));
    editor->setTemplate(QStringLiteral("other"), boldThenPlain());
    EXPECT_EQ(templatePlainText(*editor->document()), QStringLiteral("other"));
    EXPECT_FALSE(boldAt(0));
    EXPECT_EQ(writes.size(), writeCount);
    // Host content is where the history starts, and typing goes on from there.
    EXPECT_EQ(editor->document()->availableUndoSteps(), 0);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.get(), QStringLiteral("!"));
    ASSERT_EQ(writes.size(), writeCount + 1);
    EXPECT_EQ(writes.back().text, QStringLiteral("other!"));
}

TEST_F(RichTemplateEditorTest, LoadsPlainTextWhenThereIsNoReadableRtf) {
    for (const std::optional<QByteArray>& rtf : {std::optional<QByteArray>(), std::optional<QByteArray>("not rtf")}) {
        open(QStringLiteral("Dear {{name}}"), rtf);
        EXPECT_EQ(templatePlainText(*editor->document()), QStringLiteral("Dear {{name}}"));
        const RichText shown = richTextFromDocument(*editor->document());
        ASSERT_EQ(shown.runs().size(), 1);
        EXPECT_EQ(shown.runs()[0].format.size, 14.0);
        EXPECT_EQ(shown.runs()[0].format.family, defaultTemplateFont().family());
        EXPECT_TRUE(writes.empty());
        EXPECT_EQ(controller.textView(), editor.get());
    }
}

TEST_F(RichTemplateEditorTest, ControllerWithoutTextViewDoesNothing) {
    open(QStringLiteral("gone"));
    editor.reset();
    EXPECT_EQ(controller.textView(), nullptr);
    controller.toggleBold();
    controller.toggleItalic();
    controller.toggleUnderline();
    controller.setFontSize(20);
    controller.setColor(Qt::red);
}

// A picture or style sheet named by pasted HTML is someone's file (or a data:
// URL): the template keeps none, so none is read or decoded (Qt would decode it
// whole on the window's thread).
TEST_F(RichTemplateEditorTest, APastedPictureIsNeverRead) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("red.png"));
    test::writeFile(path, test::pngOf({60, 40}, Qt::red));
    const QString pasted[] = {
        QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(path).toString()),
        QStringLiteral("<img src=\"%1\">").arg(path),
        QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(test::pngOf({60, 40}, Qt::red).toBase64())),
        QStringLiteral("<p style=\"background-image:url(%1)\">x</p>").arg(path),
        QStringLiteral("<table background=\"%1\"><tr><td>x</td></tr></table>").arg(path),
    };
    for (const QString& html : pasted) {
        test::FileOpens opens(path);
        ASSERT_TRUE(opens.watching());
        open(QStringLiteral("Dear client"));
        editor->insertHtml(html);
        const QImage shown = editor->grab().toImage();
        EXPECT_FALSE(opens.opened()) << html.left(60).toStdString();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_NE(shown.pixelColor(x, y), QColor(Qt::red)) << x << "," << y << " " << html.left(60).toStdString();
    }
}
