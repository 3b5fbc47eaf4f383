#include "ui/ElidedLabel.h"

#include "support/FileOpens.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QLabel* shownToolTip() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) return static_cast<QLabel*>(top);
    return nullptr;
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

}  // namespace

// Names, titles and file names come from other people. Whatever markup they
// hold is shown as written, wherever a label, a tool tip or a message shows
// them, and nothing they name is opened: Qt would read and decode it on the
// window's thread (a picture that claims gigabytes froze the window for minutes).
TEST(PlainTextLabels, TextFromOutsideIsShownAsWrittenAndOpensNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.png"));
    test::writeFile(path, test::pngOf({300, 200}));
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + test::pngOf({300, 200}).toBase64();
    const QString tail = QStringLiteral(" and a name that runs on").repeated(12);
    const QString texts[] = {
        QStringLiteral("<b>x</b>"),
        QStringLiteral("<img src=\"%1\">").arg(path) + tail,
        QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(path).toString()) + tail,
        QStringLiteral("<p style=\"background-image:url(%1)\">x</p>").arg(path),
        QStringLiteral("<table background=\"%1\"><tr><td>x</td></tr></table>").arg(path),
        QStringLiteral("<img src=\"%1\">").arg(dataUrl) + tail,
    };
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(400, 300);
    window.show();
    for (const QString& text : texts) {
        const std::string label = text.left(60).toStdString();
        test::FileOpens opens(path);
        ASSERT_TRUE(opens.watching());

        // A label given the text before it was ever polished: measured for a
        // width and read by a screen reader.
        QLabel unpolished(text);
        unpolished.setWordWrap(true);
        EXPECT_LT(unpolished.heightForWidth(380), 150) << label;
        EXPECT_EQ(accessibleName(&unpolished), text) << label;

        // A row's name, cut short in a shown window, and hovered.
        auto* row = new ElidedLabel(text);
        column->addWidget(row);
        row->setFixedWidth(40);
        QCoreApplication::processEvents();
        row->grab();
        QHelpEvent hover(QEvent::ToolTip, row->rect().center(), row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &hover);
        QLabel* tip = shownToolTip();
        ASSERT_NE(tip, nullptr) << label;
        tip->grab();
        EXPECT_EQ(tip->textFormat(), Qt::PlainText) << label;
        EXPECT_EQ(tip->text(), ElidedLabel::toolTipText(text)) << label;
        // As tall as its lines of text, and no picture.
        const int lines = tip->fontMetrics()
                              .boundingRect(QRect(0, 0, tip->contentsRect().width(), 1 << 20),
                                            tip->wordWrap() ? Qt::TextWordWrap : 0, tip->text())
                              .height();
        EXPECT_LE(tip->height(), lines + 2 * tip->fontMetrics().lineSpacing()) << label;
        QToolTip::hideText();

        // A message that names it.
        QMessageBox message(QMessageBox::Warning, QStringLiteral("Nubo"), QStringLiteral("Could not import ") + text);
        message.show();
        message.grab();
        auto* words = message.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(accessibleName(words), QStringLiteral("Could not import ") + text) << label;

        EXPECT_FALSE(opens.opened()) << label;
        delete row;
    }
}

// Markup the program writes itself around text it escaped stays rich.
TEST(PlainTextLabels, ALabelAskedForRichTextKeepsIt) {
    QLabel label;
    label.setTextFormat(Qt::RichText);
    label.setText(QStringLiteral("<b>%1</b>").arg(QStringLiteral("<i>x</i>").toHtmlEscaped()));
    label.show();
    EXPECT_EQ(label.textFormat(), Qt::RichText);
    EXPECT_EQ(accessibleName(&label), QStringLiteral("<i>x</i>"));
}

// Made plain as its text control arrived, a selectable label made a second
// control for its plain text, which stayed on as an unused child.
TEST(PlainTextLabels, ASelectableLabelMadePlainKeepsOneTextControl) {
    const auto textControls = [](const QLabel& label) {
        int count = 0;
        for (const QObject* child : label.children())
            count += QByteArray(child->metaObject()->className()) == "QWidgetTextControl";
        return count;
    };
    for (const Qt::TextInteractionFlags flags : {Qt::TextInteractionFlags(Qt::TextSelectableByMouse),
                                                 Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard}) {
        QLabel label;
        label.setTextInteractionFlags(flags);
        label.setText(QStringLiteral("<b>x</b> & <i>y</i>"));
        label.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_EQ(textControls(label), 1) << int(flags);
        EXPECT_EQ(accessibleName(&label), QStringLiteral("<b>x</b> & <i>y</i>"));
        label.setSelection(0, 8);
        EXPECT_EQ(label.selectedText(), QStringLiteral("<b>x</b>")) << int(flags);
    }
}
