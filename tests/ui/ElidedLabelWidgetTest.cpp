#include "ui/ElidedLabel.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(label.toolTip(), longText) << lines;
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
