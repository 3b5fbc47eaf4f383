#include "ui/ElidedLabel.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QTextBoundaryFinder>

using namespace nubo;

TEST(ElidedLabel, ShowsAtMostItsLineCountAndKeepsTheWholeTextForReaders) {
    const QString longText = QStringLiteral("Words that run on well past the width they are given ").repeated(6).trimmed();
    for (const int lines : {1, 2, 3}) {
        ElidedLabel label(longText, lines);
        label.setFixedWidth(180);
        label.show();
        EXPECT_EQ(label.text().count(QLatin1Char('\n')), lines - 1) << lines;
        EXPECT_TRUE(label.text().endsWith(QStringLiteral("…"))) << lines;
        EXPECT_EQ(label.accessibleName(), longText) << lines;
        EXPECT_EQ(label.toolTip(), ElidedLabel::toolTipText(longText)) << lines;
        for (const QString& line : label.text().split(QLatin1Char('\n')))
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), 180) << lines << ": " << line.toStdString();

        // A text that fits is shown whole and needs no tooltip.
        label.setFullText(QStringLiteral("Short"));
        EXPECT_EQ(label.text(), QStringLiteral("Short")) << lines;
        EXPECT_TRUE(label.toolTip().isEmpty()) << lines;
    }
}

// A word wider than the label (an address, a line of markup) is broken inside
// to fit, and does not make the label ask for more room than a few letters.
TEST(ElidedLabel, BreaksAWordWiderThanItselfInsteadOfWideningThePage) {
    const QString word = QStringLiteral("https://example.com/").append(QString(60, u'x'));
    ElidedLabel label(QStringLiteral("See ") + word, 4);
    EXPECT_GT(label.minimumSizeHint().width(), 180);   // by default a word is never broken
    label.setBreakLongWords(true);
    EXPECT_LT(label.minimumSizeHint().width(), 120);
    label.setFixedWidth(180);
    label.show();
    EXPECT_FALSE(label.text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(QString(label.text()).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
              QString(QStringLiteral("See ") + word).remove(QLatin1Char(' ')));
    for (const QString& line : label.text().split(QLatin1Char('\n')))
        EXPECT_LE(label.fontMetrics().horizontalAdvance(line), 180) << line.toStdString();
}

namespace {

const QString ellipsis = QStringLiteral("…");

// True where `position` in `text` falls between two graphemes.
bool atGraphemeBoundary(const QString& text, qsizetype position) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, QStringView(text).left(position + 16));
    graphemes.setPosition(position);
    return graphemes.isAtBoundary();
}

}  // namespace

// A stranger's million-character name (a data: address) is shaped only as far
// as the label could show it: what is shown, the size hint and the tool tip
// stay small, the cut falls between whole graphemes, and "…" says it goes on.
TEST(ElidedLabel, AMillionCharacterTextCostsWhatIsShown) {
    const int size = 1'000'000;
    const QString texts[] = {
        QStringLiteral("data:image/png;base64,") + QString(size, u'A'),
        QStringLiteral("word ").repeated(size / 5),
        QString::fromUtf16(u"\U0001F44D\U0001F3FD").repeated(size / 4),   // surrogate pairs with a modifier
        QString::fromUtf16(u"e\u0301").repeated(size / 2),                 // a letter and its accent
    };
    for (const QString& text : texts) {
        for (const int lines : {1, 3}) {
            const std::string what = text.left(8).toStdString() + " in " + std::to_string(lines);
            ElidedLabel label(text, lines);
            EXPECT_LT(label.sizeHint().width(), 6000) << what;
            EXPECT_LT(label.minimumSizeHint().width(), 6000) << what;
            EXPECT_LT(label.text().size(), 8000) << what;   // before it has a width of its own
            label.setFixedWidth(240);
            label.show();
            const QString shown = label.text();
            ASSERT_TRUE(shown.endsWith(ellipsis)) << what;
            EXPECT_LT(shown.size(), 400) << what;
            if (lines == 1) {
                const QString kept = shown.chopped(ellipsis.size());
                EXPECT_TRUE(text.startsWith(kept)) << what;
                EXPECT_TRUE(atGraphemeBoundary(text, kept.size())) << what << " cut at " << kept.size();
            }
            EXPECT_EQ(label.accessibleName().size(), text.size()) << what;
            EXPECT_LT(label.toolTip().size(), 4000) << what;
            EXPECT_TRUE(label.toolTip().contains(ellipsis)) << what;
        }
    }
}

// A layout of many rows that each hold such a name settles, at any width.
TEST(ElidedLabel, ManyRowsOfHugeNamesLayOut) {
    const QString name = QStringLiteral("data:text/plain,") + QString(700'000, u'z');
    const QString words = QStringLiteral("many words ").repeated(70'000);
    QWidget page;
    auto* rows = new QVBoxLayout(&page);
    for (int i = 0; i < 40; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("\\code%1").arg(i)));
        row->addWidget(new ElidedLabel(name), 1);
        row->addWidget(new ElidedLabel(words, 2), 1);
        rows->addLayout(row);
    }
    page.resize(920, 660);
    page.show();
    for (const int width : {400, 1440, 920}) {
        page.resize(width, 660);
        QCoreApplication::processEvents();
        EXPECT_LE(page.minimumSizeHint().width(), width) << width;
        EXPECT_LT(page.sizeHint().width(), 20000) << width;
    }
}

// Direction marks and markup in a stranger's text turn and style only that
// text: the label isolates it with "…" outside, the tool tip shows it plainly.
TEST(ElidedLabel, SetsApartDirectionMarksAndMarkupInTheToolTip) {
    const QString name = QStringLiteral("abc\u202Exyz <b>bold</b> <img src=x.png> & more words ").repeated(8);
    ElidedLabel label(name);
    label.setFixedWidth(160);
    label.show();
    const QString shown = label.text();
    EXPECT_TRUE(shown.startsWith(QChar(0x2068))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2069…"))) << shown.toStdString();
    // Plain, as every label: in lines a tool tip holds, each set apart.
    const QString tip = label.toolTip();
    EXPECT_FALSE(Qt::mightBeRichText(tip) && tip.contains(QStringLiteral("&lt;"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("<b>bold</b>"))) << tip.toStdString();
    for (const QString& line : tip.split(u'\n')) {
        EXPECT_LE(line.size(), 102) << line.toStdString();
        EXPECT_TRUE(line.startsWith(QChar(0x2068)) && line.endsWith(QChar(0x2069))) << line.toStdString();
    }
    // Broken at its spaces, and nothing else changed.
    EXPECT_EQ(QString(tip).remove(QChar(0x2068)).remove(QChar(0x2069)).replace(u'\n', u' '), name);
    // A screen reader hears it set apart too, or the override would turn what it reads next.
    EXPECT_EQ(label.accessibleName(), QChar(0x2068) + name + QChar(0x2069));

    // A text that turns nothing is shown, heard and given as a tool tip as it is.
    const QString plain = QStringLiteral("Plain words from a stranger ").repeated(4);
    label.setFullText(plain);
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)) && !label.text().contains(QChar(0x2068))) << label.text().toStdString();
    EXPECT_EQ(label.accessibleName(), plain);
    EXPECT_EQ(label.toolTip().replace(u'\n', u' '), plain);
}
