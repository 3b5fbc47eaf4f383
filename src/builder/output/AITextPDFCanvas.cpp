/*
 * Turns a title and body text into a paged PDF in two passes. The first pass splits the text into
 * lines, measures each paragraph with its own text document and places paragraphs and table rows
 * as pieces on a list of pages; the second paints those pages in order, which is why every footer
 * can name the total. The measured documents are shared by both passes and have to stay alive
 * until painting ends, because a piece only points at its document. The background form runs the
 * same routine on a worker and hands on the bytes only if they open as a PDF.
 */
#include "builder/output/AITextPDFCanvas.h"

#include "builder/richtext/RichTextDocument.h"
#include "core/RegularFile.h"
#include "core/WhenFinished.h"
#include "media/PictureReader.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace nubo {

namespace {

// The page geometry, in points from the top-left corner.
constexpr double left = 48;
constexpr double bodyWidth = 516;
// The body area runs from 94 to 735, so it is 641 points high; anything taller has to be cut
// before it is placed.
constexpr double bodyHeight = AITextPDFCanvas::bodyBottom - AITextPDFCanvas::bodyTop;
constexpr double accentBand = 14;
const QRectF titleRect(48, 42, 410, 34);
const QRectF logoRect(470, 35, 95, 55);
const QRectF footerRect(48, 755, 516, 20);
constexpr double titlePoints = 22;
constexpr double footerPoints = 8;
constexpr double emptyLineAdvance = 7;
constexpr double tableGap = 8;
constexpr double headerRowHeight = 27;
constexpr double rowHeight = 24;
constexpr double cellInsetX = 5;
constexpr double cellInsetY = 4;
constexpr int backgroundScale = 2;
constexpr int logoScale = 4;   // the logo's pixels per point: sharp in print

// Fixed stand-ins for the desktop's named colours, so documents look the same everywhere.
struct Rgb {
    int red, green, blue;
};
constexpr Rgb purple{175, 82, 222}, blue{0, 122, 255}, red{255, 59, 48}, green{52, 199, 89};
constexpr double footerGrey = 0.5, inkGrey = 1.0 / 3, strokeGrey = 0.82, stripeGrey = 0.96, cellGrey = 0.2;

QColor rgb(Rgb c) { return QColor(c.red, c.green, c.blue); }
QColor grey(double white) { return QColor::fromRgbF(float(white), float(white), float(white)); }

// Every alternative is exactly one UTF-16 unit. makePDF counts on that when it adds one per line
// to find a line's position in the rich text, so a pattern that took CR LF as a single break would
// shift all later formats.
const QRegularExpression& lineBreaks() {
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}]"));
    return breaks;
}

// The characters of `rich` at [from, from + length), formats kept.
RichText richSlice(const RichText& rich, qsizetype from, qsizetype length) {
    // `at` is where the current run begins in the whole text, and each run gives the part that
    // overlaps the wanted range. With runs "abc" and "defg", a slice from 2 of length 3 takes "c"
    // from the first and "de" from the second, each with its own format.
    RichText slice;
    qsizetype at = 0;
    const qsizetype end = from + length;
    for (const RichTextRun& run : rich.runs()) {
        const qsizetype runEnd = at + run.text.size();
        const qsizetype start = std::max(at, from), stop = std::min(runEnd, end);
        if (start < stop) slice.append(run.text.mid(start - at, stop - start), run.format);
        at = runEnd;
        if (at >= end) break;
    }
    return slice;
}

qsizetype richLength(const RichText& rich) {
    qsizetype length = 0;
    for (const RichTextRun& run : rich.runs()) length += run.text.size();
    return length;
}

// One piece drawn on one page: a slice of a measured body line, or a table row.
struct Piece {
    double y = 0;
    double height = 0;
    // Not owned: it points into the documents makePDF measured. Null marks the piece as a table
    // row, and the painting pass chooses by that.
    QTextDocument* line = nullptr;
    double from = 0;   // the part of `line` shown starts this far down its layout
    QStringList cells;
    // The column count of the whole table, not of this row, so that a short row keeps the same
    // column widths as its neighbours. It divides the body width and must be at least 1.
    int columns = 1;
    // Row 0 is the header, also when it is repeated on a later page; the other numbers choose the
    // stripe colour.
    int row = 0;
};

struct Page {
    std::vector<Piece> pieces;
};

// The vertical cuts of a line taller than the body area, at its text lines'
// tops, so no text line is cut in half across two pages.
std::vector<std::pair<double, double>> pageSlices(const QTextDocument& document, double height) {
    // Tops and bottoms are measured from the start of the document, while `start` is the top of
    // the slice being filled. If a slice starts at 0 and a text line spans 630 to 650, its bottom
    // passes 641, so the slice ends at 630 and the next one starts there.
    std::vector<std::pair<double, double>> slices;
    double start = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const double blockTop = document.documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = blockTop + line.y(), bottom = top + line.height();
            // The second condition stops a text line that is itself taller than the body from
            // producing an empty slice at its own top.
            if (bottom - start > bodyHeight && top > start) {
                slices.emplace_back(start, top - start);
                start = top;
            }
        }
    }
    // The rest after the last cut, or the whole height when nothing was cut. `height` is the
    // caller's padded height, so this slice can be slightly taller than its text.
    slices.emplace_back(start, height - start);
    return slices;
}

class Layout {
public:
    std::vector<Page> pages;

    // Must run once before the first place(), which appends to the last page and would otherwise
    // find no page at all.
    void startPage() {
        pages.emplace_back();
        m_y = AITextPDFCanvas::bodyTop;
    }
    void advance(double by) { m_y += by; }
    // Whether a piece of `height` goes on the current page (a page's first piece always does).
    bool fits(double height) const {
        // Without the second test, a piece taller than the body would fit nowhere and would leave
        // an untouched page behind it.
        return m_y + height <= AITextPDFCanvas::bodyBottom || m_y <= AITextPDFCanvas::bodyTop;
    }
    // Where a piece of `height` goes: here, or at the top of a following page
    // when it would run past the body area (what does not fit is carried, never dropped).
    Piece& place(double height) {
        if (!fits(height)) startPage();
        // The reference points into the page's vector, so the caller should fill the piece in
        // before placing another one, which may move the storage.
        Piece& piece = pages.back().pieces.emplace_back();
        piece.y = m_y;
        piece.height = height;
        m_y += height;
        return piece;
    }

private:
    double m_y = AITextPDFCanvas::bodyTop;
};

QStringList tableCells(const QString& trimmedLine) {
    QStringList cells;
    // The outer pipes of "| a | b |" leave an empty piece at each end. Dropping empty pieces
    // leaves just "a" and "b".
    for (const QString& piece : trimmedLine.split(u'|')) {
        const QString cell = piece.trimmed();
        if (!cell.isEmpty()) cells << cell;
    }
    return cells;
}

bool isSeparatorRow(const QStringList& cells) {
    // all_of is true for an empty list, so without this test a line holding only pipes would count
    // as a separator and vanish from the table.
    if (cells.isEmpty()) return false;
    // The cell is taken by value because the alignment colons are removed from it: ":---:" becomes
    // "---", which is all dashes.
    return std::all_of(cells.begin(), cells.end(), [](QString cell) {
        cell.remove(u':');
        return std::all_of(cell.begin(), cell.end(), [](QChar c) { return c == u'-'; });
    });
}

void drawRow(QPainter& painter, const Piece& piece, const QColor& accent, const QFont& base) {
    const QRectF rowRect(left, piece.y, bodyWidth, piece.height);
    QPainterPath rounded;
    rounded.addRoundedRect(rowRect, 3, 3);
    painter.fillPath(rounded, piece.row == 0 ? accent : piece.row % 2 == 1 ? QColor(Qt::white) : grey(stripeGrey));
    QFont font = base;
    font.setPointSizeF(piece.row == 0 ? 8.5 : 8);
    painter.setFont(font);
    // Columns share the width equally: three columns are 172 points each, so the second starts at
    // 220.
    const double width = bodyWidth / piece.columns;
    for (int c = 0; c < piece.columns; ++c) {
        const QRectF cell(left + c * width, piece.y, width, piece.height);
        painter.setPen(QPen(grey(strokeGrey), 1));
        painter.drawRect(cell);
        // The border is already drawn at this point, so a row with fewer cells than the widest one
        // still shows its full grid.
        if (c >= piece.cells.size()) continue;
        painter.setPen(piece.row == 0 ? QColor(Qt::white) : grey(cellGrey));
        const QRectF inner = cell.adjusted(cellInsetX, cellInsetY, -cellInsetX, -cellInsetY);
        // Text that wraps past the fixed row height is cut at the cell's inner edge instead of
        // running into the next row. The restore lifts the clip before the next border is drawn.
        painter.save();
        painter.setClipRect(inner);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, piece.cells.at(c));
        painter.restore();
    }
}

}  // namespace

bool AITextPDFCanvas::opensAsPDF(const QByteArray& pdf) {
    if (pdf.isEmpty()) return false;
    // QBuffer needs a byte array it may modify, hence the copy. The copy and the buffer are
    // declared before the document so that they outlive it while it reads from them.
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
}

QStringList AITextPDFCanvas::documentLines(const QString& text) {
    return text.split(lineBreaks());
}

int AITextPDFCanvas::linesPerPage(double size) {
    // At 11 points a line counts as 17.05, which gives 35 lines per page; at 9 points the floor of
    // 14 applies and gives 42. The outer max keeps a huge size from returning 0, which would leave
    // the page limit in makePDF standing still.
    return std::max(1, int(600 / std::max(size * 1.55, 14.0)));
}

QColor AITextPDFCanvas::accentColor(const QString& templateStyle) {
    auto calibrated = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    if (templateStyle == u"Bill" || templateStyle == u"Quotation") return calibrated(0.39, 0.12, 0.78);
    if (templateStyle == u"Proposal") return calibrated(0.57, 0.16, 0.95);
    if (templateStyle == u"Receipt") return calibrated(0.72, 0.35, 0.12);
    if (templateStyle == u"Offer Letter" || templateStyle == u"Formal Letter" ||
        templateStyle == u"Appointment Letter")
        return calibrated(0.20, 0.12, 0.38);
    // Styles are matched by their exact, case-sensitive name; any other name, "Blank" included,
    // gets this colour.
    return calibrated(0.24, 0.14, 0.45);
}

QColor AITextPDFCanvas::bodyColor(const QString& name) {
    if (name == u"Purple") return rgb(purple);
    if (name == u"Blue") return rgb(blue);
    if (name == u"Red") return rgb(red);
    if (name == u"Green") return rgb(green);
    if (name == u"Gold") return QColor::fromRgbF(0.72f, 0.48f, 0.08f);
    return grey(inkGrey);
}

QString AITextPDFCanvas::footerDate() {
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The first alternative removes a weekday in front together with the punctuation after it, the
    // second one at the end together with what comes before it. "dddd, MMMM d, yyyy" becomes "MMMM
    // d, yyyy"; the single "d" of the day is not touched.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.\\s]*|[,\\s]*d{4}"));
    format.remove(weekday);
    return locale.toString(QDate::currentDate(), format.trimmed());
}

QByteArray AITextPDFCanvas::makePDF(const QString& title, const QString& text, const QString& assetPath,
                                    const QString& templateStyle, const QString& /*details*/, double fontSize,
                                    bool bold, bool italic, bool underline, const QString& fontColor,
                                    const std::optional<RichText>& richText) {
    const double bodySize = fontSize > 0 ? fontSize : 11;
    const QStringList lines = documentLines(text);
    // The largest run size sets the line count for the whole document. One 20-point run in an
    // 11-point text lowers it from 35 to 19 lines per page.
    double paginationSize = bodySize;
    if (richText) {
        for (const RichTextRun& run : richText->runs())
            if (run.format.size) paginationSize = std::max(paginationSize, *run.format.size);
    }
    const int perPage = linesPerPage(paginationSize);
    const qsizetype richChars = richText ? richLength(*richText) : 0;

    // The background PDF's pages are rendered once per document; every page
    // past its end shows its last page. The asset is someone's file: the
    // document reads it from a regular file opened without waiting (its own
    // open would wait on a pipe for good), which outlives the document.
    const std::unique_ptr<RegularFile> backgroundFile =
        assetPath.toLower().endsWith(u".pdf") ? RegularFile::open(assetPath, largestAsset) : nullptr;
    QPdfDocument background;
    // One null image per background page, rendered when a page first needs it. If the list stays
    // empty because the asset is no PDF or did not load, the asset is tried as a logo instead.
    std::vector<QImage> backgroundPages;
    if (backgroundFile) {
        background.load(backgroundFile.get());
        if (background.status() == QPdfDocument::Status::Ready)
            backgroundPages.resize(size_t(std::max(background.pageCount(), 0)));
    }
    QImage logo;
    if (!assetPath.isEmpty() && backgroundPages.empty()) {
        // Made on a worker; the logo is someone's file until read, and it is drawn no larger than its box.
        PictureAsk ask;
        // The 95 by 55 point box becomes 380 by 220 pixels.
        ask.box = logoRect.size().toSize() * logoScale;
        logo = readPicture(assetPath, ask).image;
    }

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Nubo"));
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, which all the rectangles above assume. It
    // has to be set before any text is measured, because the measuring uses this writer's metrics.
    writer.setResolution(72);

    QFont base = QGuiApplication::font();
    QFont body = base;
    body.setPointSizeF(bodySize);
    body.setWeight(bold ? QFont::Bold : QFont::Normal);
    body.setItalic(italic);
    QFont richDefault = base;
    richDefault.setPointSizeF(bodySize);
    QTextCharFormat plainFormat;
    plainFormat.setForeground(bodyColor(fontColor));
    plainFormat.setFontUnderline(underline);

    // Measure everything first: the footers need the final page count.
    std::vector<std::unique_ptr<QTextDocument>> measured;
    auto measure = [&](qsizetype lineStart, const QString& line, const QString& trimmed) -> QTextDocument& {
        auto& document = measured.emplace_back(std::make_unique<QTextDocument>());
        // Measuring against the writer rather than the screen makes the line breaks and heights
        // found here match what is painted later.
        document->documentLayout()->setPaintDevice(&writer);
        document->setDocumentMargin(0);
        // The rich slice is used only when the line lies entirely within the rich text. Otherwise
        // the trimmed plain line is drawn with the document-wide font and colour, so a rich text
        // that is too short loses formats but no words.
        if (richText && !line.isEmpty() && lineStart + line.size() <= richChars) {
            document->setDefaultFont(richDefault);
            setDocumentRichText(*document, richSlice(*richText, lineStart, line.size()));
        } else {
            document->setDefaultFont(body);
            QTextCursor(document.get()).insertText(trimmed, plainFormat);
        }
        document->setTextWidth(bodyWidth);
        return *document;
    };

    Layout layout;
    layout.startPage();
    qsizetype lineStart = 0;   // UTF-16 position of the current line in `text`
    // Each run of `perPage` lines starts a page, except inside a table: a
    // table is one whole, whose rows break across pages as rows.
    qsizetype pageEnd = perPage;
    for (qsizetype i = 0; i < lines.size();) {
        if (i >= pageEnd) {
            layout.startPage();
            pageEnd += perPage;
        }
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.startsWith(u'|')) {
            QList<QStringList> rows;
            for (; i < lines.size() && lines.at(i).trimmed().startsWith(u'|'); ++i) {
                // Table lines have to advance the position too, separators included, or the rich
                // text after a table would be sliced too early.
                lineStart += lines.at(i).size() + 1;
                const QStringList cells = tableCells(lines.at(i).trimmed());
                if (!isSeparatorRow(cells)) rows << cells;
            }
            while (pageEnd < i) pageEnd += perPage;
            int columns = 1;
            for (const QStringList& row : rows) columns = std::max(columns, int(row.size()));
            const auto placeRow = [&](int r, double height) {
                Piece& piece = layout.place(height);
                piece.cells = rows.at(r);
                piece.columns = columns;
                piece.row = r;
            };
            for (int r = 0; r < rows.size(); ++r) {
                if (r == 0) {
                    // A header never ends a page alone: it goes with the first row.
                    if (rows.size() > 1 && !layout.fits(headerRowHeight + rowHeight)) layout.startPage();
                    placeRow(0, headerRowHeight);
                    continue;
                }
                // A row that starts a new page brings the header with it.
                if (!layout.fits(rowHeight)) {
                    layout.startPage();
                    placeRow(0, headerRowHeight);
                }
                placeRow(r, rowHeight);
            }
            layout.advance(tableGap);
            continue;
        }
        const QString& line = lines.at(i);
        const qsizetype at = lineStart;
        lineStart += line.size() + 1;
        ++i;
        if (trimmed.isEmpty()) {
            // Only moves the position and never starts a page; if it passes the bottom, the next
            // piece goes to a new page.
            layout.advance(emptyLineAdvance);
            continue;
        }
        QTextDocument& document = measure(at, line, trimmed);
        const double textHeight = document.size().height();
        // Rounds up and adds 3 points of spacing, with a minimum of 15: a text height of 13.2
        // takes 17 points.
        const double height = std::max(std::ceil(textHeight) + 3, 15.0);
        if (height <= bodyHeight) {
            Piece& piece = layout.place(height);
            piece.line = &document;
            continue;
        }
        const auto slices = pageSlices(document, height);
        for (const auto& [from, sliceHeight] : slices) {
            // A text line taller than the body, or the padding on the last slice, can exceed 641;
            // the cap keeps the piece within one page.
            Piece& piece = layout.place(std::min(sliceHeight, bodyHeight));
            piece.line = &document;
            piece.from = from;
        }
    }
    while (layout.pages.size() < backgroundPages.size()) layout.pages.emplace_back();

    QPainter painter;
    if (!painter.begin(&writer)) return {};
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(templateStyle);
    QFont titleFont = base;
    titleFont.setPointSizeF(titlePoints);
    titleFont.setWeight(QFont::Bold);
    QFont footerFont = base;
    footerFont.setPointSizeF(footerPoints);
    const QString footerStart = QStringLiteral("Created with Nubo · ") + footerDate() + QStringLiteral(" · Page ");
    const int total = int(layout.pages.size());
    const QRectF pageRect(0, 0, pageWidthPoints, pageHeightPoints);

    for (int k = 0; k < total; ++k) {
        // begin() already opened the first page, so only the later ones ask for a new one.
        if (k > 0 && !writer.newPage()) return {};
        painter.fillRect(pageRect, Qt::white);
        painter.fillRect(QRectF(0, 0, pageWidthPoints, accentBand), accent);
        if (!backgroundPages.empty()) {
            // With two background pages, the third and all later pages use index 1.
            const int index = std::min<int>(k, int(backgroundPages.size()) - 1);
            // A reference, so the rendered image is stored and the last page, which may be reused
            // many times, is rendered once.
            QImage& image = backgroundPages[size_t(index)];
            if (image.isNull())
                image = background.render(index, QSize(pageWidthPoints, pageHeightPoints) * backgroundScale);
            painter.drawImage(pageRect, image);
        } else if (!logo.isNull()) {
            painter.drawImage(logoRect, logo);
        }

        // The title is repeated on each page and clipped to its box, so a long one cannot run into
        // the body. The restore must come before the pieces are drawn, or they would be clipped as
        // well.
        painter.save();
        painter.setClipRect(titleRect);
        painter.setFont(titleFont);
        painter.setPen(accent);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
        painter.restore();

        for (const Piece& piece : layout.pages[size_t(k)].pieces) {
            if (!piece.line) {
                drawRow(painter, piece, accent, base);
                continue;
            }
            painter.save();
            // Shifts the layout so that the slice's top lands on the piece's place: a slice from
            // 630 placed at 94 moves up by 536. The rectangle passed to drawContents is in layout
            // coordinates and hides the neighbouring slices.
            painter.translate(left, piece.y - piece.from);
            piece.line->drawContents(&painter, QRectF(0, piece.from, bodyWidth, piece.height));
            painter.restore();
        }

        painter.setFont(footerFont);
        painter.setPen(grey(footerGrey));
        painter.drawText(footerRect, Qt::AlignLeft | Qt::AlignTop,
                         footerStart + QString::number(k + 1) + QStringLiteral(" of ") + QString::number(total));
    }
    // The writer completes the file when painting ends, so `data` is not a whole PDF before this
    // call succeeds.
    if (!painter.end()) return {};
    return data;
}

void AITextPDFCanvas::makePDFInBackground(const QString& title, const QString& text, const QString& assetPath,
                                          const QString& templateStyle, const QString& details, double fontSize,
                                          bool bold, bool italic, bool underline, const QString& fontColor,
                                          const std::optional<RichText>& richText, QObject* context,
                                          std::function<void(QByteArray)> done) {
    // Captures by value, since the caller's arguments may be gone before the worker runs. The
    // check that the bytes open is made on the worker as well, which keeps that parsing off the
    // calling thread.
    whenFinished(QtConcurrent::run([=] {
                     const QByteArray pdf = makePDF(title, text, assetPath, templateStyle, details, fontSize, bold,
                                                    italic, underline, fontColor, richText);
                     return opensAsPDF(pdf) ? pdf : QByteArray();
                 }),
                 context, std::move(done));
}

}  // namespace nubo
