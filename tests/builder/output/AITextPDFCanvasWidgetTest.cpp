#include "builder/output/AITextPDFCanvas.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

int pageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

}  // namespace

TEST(AITextPDFCanvasWidgetTest, LaysTheTextOutOnLetterPages) {
    const QByteArray one = AITextPDFCanvas::makePDF("Invoice", "Total: 236.00", {}, "Modern", {}, 11, false, false,
                                                    false, "Ink", std::nullopt);
    ASSERT_TRUE(one.startsWith("%PDF"));
    EXPECT_EQ(pageCount(one), 1);
    EXPECT_TRUE(one.contains("/MediaBox [0 0 612.000000 792.000000]"));

    const QString longText = QStringList(300, QStringLiteral("A line of the invoice body")).join(u'\n');
    EXPECT_GT(pageCount(AITextPDFCanvas::makePDF("Invoice", longText, {}, "Modern", {}, 11, true, false, false, "Ink",
                                                 RichText(longText))),
              2);
}
