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
