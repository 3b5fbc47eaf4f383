/*
 * Renders text to PDF bytes and reads them back with Qt's PDF module, so that checks run against
 * the finished document. Extracted text proves page breaks, footers and that no line is lost;
 * single pixels of a rendered page prove accent colours, table headers and background assets. The
 * expected page counts and pixel positions depend on font metrics, which is why documents are made
 * through one helper that pins the font first.
 */
#include "builder/output/AITextPDFCanvas.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Page counts depend on the font's metrics: one font everywhere.
struct PinnedFont {
    PinnedFont() { QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"))); }
};

// Opens PDF bytes for inspection. The document reads from the buffer, so `buffer` is declared
// first and outlives it.
struct ReadBack {
    QBuffer buffer;
    QPdfDocument document;
    explicit ReadBack(const QByteArray& pdf) {
        // The data has to be set before the buffer is opened, as QBuffer refuses to change it
        // afterwards.
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    int pages() const { return document.pageCount(); }
    QString text(int page) { return document.getAllText(page).text(); }
    QString allText() {
        QString all;
        // The line break keeps the last word of one page from merging with the first word of the
        // next.
        for (int p = 0; p < pages(); ++p) all += text(p) + u'\n';
        return all;
    }
    // One pixel of a page drawn at one pixel per point.
    QColor pixel(int page, QPoint at) {
        return document.render(page, QSize(AITextPDFCanvas::pageWidthPoints, AITextPDFCanvas::pageHeightPoints))
            .pixelColor(at);
    }
};

QByteArray pdf(const QString& text, double size = 11, const std::optional<RichText>& rich = std::nullopt,
               const QString& asset = {}, const QString& style = QStringLiteral("Modern")) {
    // A static local sets the font once, on the first call, when the application object already
    // exists and before any document is laid out.
    static PinnedFont font;
    return AITextPDFCanvas::makePDF(QStringLiteral("Invoice"), text, asset, style, QStringLiteral("Acme Ltd"), size,
                                    false, false, false, QStringLiteral("Ink"), rich);
}

// Numbers start at 1001, so for up to 8999 lines the labels have equal length and none is the
// beginning of another. With plain numbers a search for "Row1" would also succeed on "Row10".
QString numberedLines(int count, const QString& stem = QStringLiteral("Row")) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << stem + QString::number(1000 + i);
    return lines.join(u'\n');
}

// A PDF whose pages are filled red, green and blue, in that order.
QString colouredAsset(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("background.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // At 72 dots per inch one painter unit is one point.
    writer.setResolution(72);
    QPainter painter(&writer);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int p = 0; p < 3; ++p) {
        if (p > 0) writer.newPage();
        // The painter's origin lies inside the page margins, so the rectangle starts at -100 and
        // reaches past the far edges to cover the whole page.
        painter.fillRect(QRectF(-100, -100, 900, 1000), colours[p]);
    }
    // The file is complete once the function returns, because the painter and then the writer are
    // destroyed on the way out.
    return path;
}

// Allows three steps per channel for the rounding between the colour asked for and the rendered
// pixel.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

}  // namespace

TEST(AITextPDFCanvasWidgetTest, PaginatesByTheBodySizeAndNumbersEveryPage) {
    // Heading and 31 rows make 32 lines, which would fit one page at 12 pt. The single 24 pt run
    // halves the page to 16 lines and gives two pages.
    RichTextFormat large;
    large.size = 24;
    RichText rich(QStringLiteral("Heading"), large);
    rich.append(u'\n' + numberedLines(31));
    struct Case {
        const char* name;
        QByteArray pdf;
        int pages;
        QString text;
    } cases[] = {
        {"empty text", pdf({}), 1, {}},
        {"100 lines at 12 pt", pdf(numberedLines(100), 12), 4, numberedLines(100)},
        {"a 24 pt run", pdf(rich.plainText(), 12, rich), 2, rich.plainText()},
    };
    for (auto& c : cases) {
        ReadBack read(c.pdf);
        // Stops the test on a wrong count, since the pages are addressed by number below.
        ASSERT_EQ(read.pages(), c.pages) << c.name;
        const QString all = read.allText();
        for (const QString& line : c.text.split(u'\n', Qt::SkipEmptyParts)) EXPECT_TRUE(all.contains(line)) << c.name << " " << line.toStdString();
        for (int p = 1; p <= c.pages; ++p)
            EXPECT_TRUE(read.text(p - 1).contains(QStringLiteral("Page %1 of %2").arg(p).arg(c.pages))) << c.name;
        EXPECT_TRUE(read.text(0).contains(QStringLiteral("Created with Nubo · ") + AITextPDFCanvas::footerDate()))
            << c.name;
    }
    // 32 lines a page at 12 pt: the second page starts with line 33; a 24 pt run makes it 16.
    ReadBack hundred(pdf(numberedLines(100), 12));
    EXPECT_TRUE(hundred.text(1).contains(QStringLiteral("Row1033")));
    EXPECT_FALSE(hundred.text(0).contains(QStringLiteral("Row1033")));
    ReadBack large24(pdf(rich.plainText(), 12, rich));
    // The first page holds the heading and Row1001 to Row1015, 16 lines in all.
    EXPECT_TRUE(large24.text(1).contains(QStringLiteral("Row1016")));
}

TEST(AITextPDFCanvasWidgetTest, CarriesWhatDoesNotFitInsteadOfDroppingIt) {
    // Wrapping lines fill the first page before its table, whose rows then
    // start past the body area.
    const QString wrapping = QStringList(40, QStringLiteral("filler words")).join(u' ');
    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        // The ten table rows go in before the 21st long line, well behind text that has already
        // filled a page by wrapping.
        if (i == 20)
            for (int row = 0; row < 10; ++row) lines << QStringLiteral("| Item%1 | %2 |").arg(row).arg(row * 10);
        lines << QStringLiteral("Long%1 ").arg(1000 + i) + wrapping;
    }
    // One paragraph of 1500 words; the marker at its end shows that the tail is carried over too.
    lines << QStringLiteral("Tall ") + QStringList(1500, QStringLiteral("word")).join(u' ') + QStringLiteral(" TallEnd");

    ReadBack read(pdf(lines.join(u'\n')));
    const QString all = read.allText();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(all.contains(QStringLiteral("Item%1").arg(i))) << i;
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(all.contains(QStringLiteral("Long%1").arg(1000 + i))) << i;
    EXPECT_TRUE(all.contains(QStringLiteral("TallEnd")));
    // There are 60 long lines, 10 table rows and the tall one: 71 lines at 35 a page round up to
    // 3.
    EXPECT_GT(read.pages(), 3);   // the line count alone would give 3
    const int total = read.pages();
    // A single arg() call fills both places, as it replaces each occurrence of the same marker.
    EXPECT_TRUE(read.text(total - 1).contains(QStringLiteral("Page %1 of %1").arg(total)));
}

TEST(AITextPDFCanvasWidgetTest, LongTablesBreakBetweenRowsAndRepeatTheirHeader) {
    // 62 table lines at 11 pt run past the 35 lines of a page: the table is
    // not cut there, each page is filled with rows, and each page's table
    // starts with the header, never with a data row in its place.
    QStringList lines{QStringLiteral("| Name | Amount |"), QStringLiteral("|---|---|")};
    for (int row = 1; row <= 60; ++row) lines << QStringLiteral("| R%1 | %2 |").arg(1000 + row).arg(row * 10);
    lines << QStringLiteral("After the table");
    ReadBack read(pdf(lines.join(u'\n')));
    // 60 rows at 25 a page split into 25, 25 and 10.
    ASSERT_EQ(read.pages(), 3);
    QString all;
    for (int p = 0; p < read.pages(); ++p) {
        const QString page = read.text(p);
        EXPECT_EQ(page.count(QStringLiteral("Name")), 1) << p;
        // "R10" begins each row label from R1001 to R1060, so its first hit is the first data row
        // on the page.
        EXPECT_TRUE(page.indexOf(QStringLiteral("Name")) < page.indexOf(QStringLiteral("R10"))) << p;
        // The header row is in the accent colour at the top of the body, on every page.
        EXPECT_TRUE(near(read.pixel(p, {52, 100}), AITextPDFCanvas::accentColor(QStringLiteral("Modern")))) << p;
        all += page;
    }
    // Exactly one hit means that a row is neither lost nor drawn twice at a page break.
    for (int row = 1; row <= 60; ++row)
        EXPECT_EQ(all.count(QStringLiteral("R%1").arg(1000 + row)), 1) << row;
    // 641 points of body hold the header and 25 rows: page 2 runs to R1050.
    EXPECT_TRUE(read.text(0).contains(QStringLiteral("R1025")));
    EXPECT_TRUE(read.text(1).contains(QStringLiteral("R1050")));
    EXPECT_TRUE(read.text(2).contains(QStringLiteral("After the table")));
}

TEST(AITextPDFCanvasWidgetTest, DrawsTablesWithTheirHeaderInTheAccent) {
    // The data row has one cell more than the header, and the widest row sets the number of
    // columns. The dashes only mark the header and must not be printed.
    ReadBack table(pdf(QStringLiteral("| Item | Qty |\n|---|:---:|\n| Pens | 3 | Blue |"), 11, std::nullopt, {},
                       QStringLiteral("Bill")));
    ASSERT_EQ(table.pages(), 1);
    EXPECT_TRUE(table.text(0).contains(QStringLiteral("Pens")));
    EXPECT_TRUE(table.text(0).contains(QStringLiteral("Blue")));
    EXPECT_FALSE(table.text(0).contains(QStringLiteral("---")));
    // The header row fills its first cell with the accent; 3 columns of 172 points.
    EXPECT_TRUE(near(table.pixel(0, {52, 100}), AITextPDFCanvas::accentColor(QStringLiteral("Bill"))));

    // A table made of separator rows alone has nothing to draw, so the place where a header would
    // be filled stays white.
    ReadBack separators(pdf(QStringLiteral("|---|---|\n| :-: |")));
    ASSERT_EQ(separators.pages(), 1);
    EXPECT_TRUE(near(separators.pixel(0, {100, 100}), Qt::white));
}

TEST(AITextPDFCanvasWidgetTest, ChoosesTheAccentByTheExactStyleName) {
    // "bill" is there to show that case matters: it must not receive the accent of "Bill".
    const struct {
        const char* style;
        QColor accent;
    } cases[] = {
        {"Bill", QColor::fromRgbF(0.39f, 0.12f, 0.78f)},
        {"bill", QColor::fromRgbF(0.24f, 0.14f, 0.45f)},
        {"Receipt", QColor::fromRgbF(0.72f, 0.35f, 0.12f)},
        {"Formal Letter", QColor::fromRgbF(0.20f, 0.12f, 0.38f)},
    };
    for (const auto& c : cases) {
        ReadBack read(pdf(QStringLiteral("Total"), 11, std::nullopt, {}, QString::fromLatin1(c.style)));
        // The point lies at the very top of the page, above the body text, where the accent is
        // drawn.
        EXPECT_TRUE(near(read.pixel(0, {300, 7}), c.accent)) << c.style;
    }
    // An unknown ink name falls back to the same colour as "Ink".
    EXPECT_EQ(AITextPDFCanvas::bodyColor(QStringLiteral("gold")), AITextPDFCanvas::bodyColor(QStringLiteral("Ink")));
}

TEST(AITextPDFCanvasWidgetTest, DrawsAPdfAssetUnderEachPageAndRepeatsItsLastPage) {
    QTemporaryDir dir;
    const QString asset = colouredAsset(dir);

    ReadBack onePage(pdf(QStringLiteral("Dear client"), 11, std::nullopt, asset));
    // The text needs one page, but the asset has three, and none of its pages is left out.
    ASSERT_EQ(onePage.pages(), 3);
    EXPECT_TRUE(onePage.text(2).contains(QStringLiteral("Page 3 of 3")));
    EXPECT_TRUE(near(onePage.pixel(1, {300, 400}), Qt::green));

    // 175 lines at 35 a page give five pages, two more than the asset has. Pages 4 and 5 therefore
    // both show its last, blue page; x 600 lies to the right of the body, clear of the text.
    ReadBack fivePages(pdf(numberedLines(5 * 35), 11, std::nullopt, asset));
    ASSERT_EQ(fivePages.pages(), 5);
    for (int page : {0, 3, 4})
        EXPECT_TRUE(near(fivePages.pixel(page, {600, 400}), page == 0 ? Qt::red : Qt::blue)) << page;
    EXPECT_TRUE(fivePages.allText().contains(QStringLiteral("Row1175")));
}

TEST(AITextPDFCanvasWidgetTest, PutsAnImageAssetInTheTopRightCorner) {
    QTemporaryDir dir;
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::green);
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(path));
    // 40 lines exceed the 35 of one page, which gives a second page to show that the image is
    // repeated.
    ReadBack read(pdf(numberedLines(40), 11, std::nullopt, path));
    ASSERT_EQ(read.pages(), 2);
    for (int page : {0, 1}) {
        EXPECT_TRUE(near(read.pixel(page, {517, 62}), Qt::green)) << page;
        // A point further left at the same height stays white, so the image is kept to the corner
        // and not stretched across the page.
        EXPECT_TRUE(near(read.pixel(page, {460, 62}), Qt::white)) << page;
    }
}
