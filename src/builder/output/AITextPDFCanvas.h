#pragma once

#include "core/RichText.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace nubo {

// The PDF document of a builder output: the title, the body lines and pipe
// tables laid out on US Letter pages (612 x 792 points, one unit = one point)
// with the style's accent band, the brand asset (a logo image or a PDF drawn
// under each page) and a dated "Page n of N" footer. Touches no widget, so it
// may run on a worker thread.
class AITextPDFCanvas {
public:
    static constexpr int pageWidthPoints = 612;
    static constexpr int pageHeightPoints = 792;
    static constexpr double bodyTop = 94;
    static constexpr double bodyBottom = 735;
    // The largest PDF asset drawn behind the pages: a letterhead of a page or
    // two; a larger file is not read.
    static constexpr qint64 largestAsset = qint64(64) << 20;

    // The PDF bytes; empty when no document could be written. `richText`, when
    // given, holds the same characters as `text` and is sliced by its lines.
    // `details` travels with the document but is not drawn.
    static QByteArray makePDF(const QString& title, const QString& text, const QString& assetPath,
                              const QString& templateStyle, const QString& details, double fontSize, bool bold,
                              bool italic, bool underline, const QString& fontColor,
                              const std::optional<RichText>& richText);

    // The same document made on a worker thread; `done` runs on `context`'s
    // thread and never after `context` is gone. Bytes that do not open as a
    // PDF arrive empty, so a caller never stores a broken document.
    static void makePDFInBackground(const QString& title, const QString& text, const QString& assetPath,
                                    const QString& templateStyle, const QString& details, double fontSize, bool bold,
                                    bool italic, bool underline, const QString& fontColor,
                                    const std::optional<RichText>& richText, QObject* context,
                                    std::function<void(QByteArray)> done);

    static bool opensAsPDF(const QByteArray& pdf);
    // Lines as the pages count them: every newline character (LF, CR, U+2028,
    // U+2029, U+0085) ends one, so CR LF leaves an empty line and "" is one line.
    static QStringList documentLines(const QString& text);
    // Lines per page for a body of `size` points: 600 / max(1.55 size, 14), at least 1.
    static int linesPerPage(double size);
    static QColor accentColor(const QString& templateStyle);
    static QColor bodyColor(const QString& name);
    // Today's long date without the weekday ("December 13, 2026" in en_US).
    static QString footerDate();
};

}  // namespace nubo
