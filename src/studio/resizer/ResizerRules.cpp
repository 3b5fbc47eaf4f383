/*
 * Turns what is typed or picked in the resizer into numbers, rectangles, codes and names, holding
 * no state between calls. Typed sizes pass through strict parsers: a side that cannot be read
 * leaves a field alone, falls back to a default or becomes a refusal text. The same refusal check
 * decides whether a size is given, so the message and the result cannot disagree. Codes are
 * checked only against the set passed in, so a batch has to add each new code before asking for
 * the next.
 */
#include "studio/resizer/ResizerRules.h"

#include "ui/IsolatedText.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace nubo::resizer {

namespace {

// A finite double within the 64-bit range, truncated toward zero.
std::optional<qint64> integerPart(double value) {
    // The upper bound is 2^63, one past the largest qint64, hence >=; -2^63 itself fits, hence <.
    // Casting a double outside this range is undefined behaviour.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(value));
}

// The whole text as a C-locale double; leading spaces or trailing characters fail.
std::optional<double> numberOf(const QString& text) {
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// A side as typed; a whole number past 64 bits is past the caps as well.
std::optional<qint64> sideOf(const QString& text) {
    // Twenty nines overflow integerOf but match here, so the user is told about the caps rather
    // than asked for valid dimensions. A minus sign does not match.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    if (const std::optional<qint64> value = integerOf(text))
        return value;
    if (digits.match(text).hasMatch())
        return std::numeric_limits<qint64>::max();
    return std::nullopt;
}

}  // namespace

std::optional<double> heightFactor(const QString& ratio) {
    if (ratio == u"1:1") return 1.0;
    if (ratio == u"4:5") return 1.25;
    if (ratio == u"16:9") return 0.5625;
    if (ratio == u"9:16") return 16.0 / 9.0;
    return std::nullopt;
}

std::optional<double> widthFactor(const QString& ratio) {
    if (ratio == u"1:1") return 1.0;
    if (ratio == u"4:5") return 0.8;
    if (ratio == u"16:9") return 16.0 / 9.0;
    if (ratio == u"9:16") return 0.5625;
    return std::nullopt;
}

std::optional<qint64> integerOf(const QString& text) {
    // The pattern comes first because toLongLong alone accepts surrounding spaces; digits past 64
    // bits still fail through ok.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

Dimensions updatedDimensions(const QString& ratio, const Dimensions& current, std::optional<QSize> imageSize) {
    Dimensions result = current;
    if (ratio == u"Original") {
        // Without a usable image size both fields stay as they are.
        if (imageSize && !imageSize->isEmpty()) {
            result.width = QString::number(imageSize->width());
            result.height = QString::number(imageSize->height());
        }
        return result;
    }
    // The width leads and its text is never changed here. If it is not a whole number, the height
    // falls back to the one that suits a width of 1024, such as 576 for 16:9. For 9:16,
    // multiplying first keeps whole results exact: 1080 gives 17280 / 9 = 1920.
    const std::optional<qint64> w = integerOf(current.width);
    std::optional<qint64> height;
    if (ratio == u"1:1")
        height = w ? *w : 1024;
    else if (ratio == u"4:5")
        height = w ? integerPart(double(*w) * 1.25) : 1280;
    else if (ratio == u"16:9")
        height = w ? integerPart(double(*w) * 9 * 0.0625) : 576;
    else if (ratio == u"9:16")
        height = w ? integerPart(double(*w) * 16 / 9) : 1820;
    else
        return result;
    // A product past 64 bits gives no height, and the old one stays.
    if (height)
        result.height = QString::number(*height);
    return result;
}

std::optional<QString> lockFollow(const QString& ratio, bool locked, const QString& changedText, bool widthChanged) {
    if (!locked)
        return std::nullopt;
    const std::optional<double> number = numberOf(changedText);
    // Written as a negated > so that NaN is turned away too; infinity passes here and is stopped
    // by integerPart.
    if (!number || !(*number > 0))
        return std::nullopt;
    const std::optional<double> factor = widthChanged ? heightFactor(ratio) : widthFactor(ratio);
    if (!factor)
        return std::nullopt;
    // Fractions are cut, not rounded: width 1366 at 16:9 gives 768.375, so 768.
    const std::optional<qint64> other = integerPart(*number * *factor);
    if (!other)
        return std::nullopt;
    return QString::number(*other);
}

QRect cropRectangle(QSize image, int width, int height, bool freeCrop) {
    const int iw = image.width();
    const int ih = image.height();
    QRect rect(0, 0, iw, ih);
    if (freeCrop || width <= 0 || height <= 0 || iw <= 0 || ih <= 0)
        return rect;
    const double t = double(width) / double(height);
    const double a = double(iw) / double(ih);
    // Nearly equal ratios keep the whole image, so rounding in the typed size does not shave off a
    // row or column.
    if (std::abs(a - t) < 0.001)
        return rect;
    // A target wider than the image keeps the full width and cuts top and bottom: 4000 x 3000 to
    // 1920 x 1080 keeps 2250 rows from y = 375. Otherwise the sides are cut. The minimum of 1
    // keeps extreme ratios from giving an empty rectangle.
    if (t >= a) {
        const int newHeight = std::max(1, int(double(iw) / t));
        return QRect(0, (ih - newHeight) / 2, iw, newHeight);
    }
    const int newWidth = std::max(1, int(t * double(ih)));
    return QRect((iw - newWidth) / 2, 0, newWidth, ih);
}

std::optional<QSize> outputSize(const QString& width, const QString& height) {
    if (!outputSizeRefusal(width, height).isEmpty())
        return std::nullopt;
    // Both values parse and fit an int, because the check above has already refused anything past
    // maxSide.
    return QSize(int(*integerOf(width)), int(*integerOf(height)));
}

QString outputSizeRefusal(const QString& width, const QString& height) {
    const std::optional<qint64> w = sideOf(width);
    const std::optional<qint64> h = sideOf(height);
    if (!w || !h || *w <= 0 || *h <= 0)
        return QStringLiteral("Enter valid output dimensions.");
    // The sides are tested before the product, which therefore cannot overflow. 12000 x 9000
    // passes the side cap but is refused at 108 million pixels.
    if (*w > maxSide || *h > maxSide || *w * *h > maxPixels)
        return QStringLiteral("The output can be at most %1 pixels a side and %2 megapixels.")
            .arg(maxSide)
            .arg(maxPixels / 1'000'000);
    return {};
}

bool isImageFile(const QString& path) {
    // The text after the file name's last "."; cheaper than QFileInfo on long lists.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count, and with neither dot nor slash both are -1, which
    // fails as well.
    return dot > slash && imageExtensions.contains(path.mid(dot + 1).toLower());
}

QString importKey(const QString& fileName) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // Only the last extension goes: "My Photo.final.png" becomes "/local-my-photo-final".
    QString stem = QFileInfo(fileName).completeBaseName().toLower();
    stem.replace(others, QStringLiteral("-"));
    stem = stem.left(14);
    if (stem.isEmpty())
        stem = QStringLiteral("image");
    return QStringLiteral("/local-") + stem;
}

QString outputCode(const QString& outputShortcut, int n, const QSet<QString>& takenLowerKeys) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9_-]+"));
    QString text = outputShortcut;
    const auto trimmed = [](QChar c) { return c == u'/' || c == u'\\' || c == u' '; };
    while (!text.isEmpty() && trimmed(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && trimmed(text.back()))
        text.chop(1);
    text = text.toLower().replace(others, QStringLiteral("-"));
    if (text.isEmpty())
        text = QStringLiteral("resized");
    // Cut before the suffix is added, so the number that tells codes apart is never cut off.
    const QString stem = text.left(16);
    QString candidate = QStringLiteral("/") + stem + (n >= 2 ? QStringLiteral("-%1").arg(n) : QString());
    // The retry replaces the "-n" suffix: if "/hero-2" is taken, "/hero-r2" is tried, then
    // "/hero-r3". The set is finite, so a free code is reached.
    for (int k = 2; takenLowerKeys.contains(candidate.toLower()); ++k)
        candidate = QStringLiteral("/%1-r%2").arg(stem).arg(k);
    return candidate;
}

QString outputName(const QString& outputNameText, const QString& sourceName, int n) {
    if (outputNameText.trimmed().isEmpty())
        return sourceName + QStringLiteral(" · resized");
    // The first keeps the typed name as it is, the second becomes "Banner 2"; trimming serves only
    // the blank test above.
    return n < 2 ? outputNameText : QStringLiteral("%1 %2").arg(outputNameText).arg(n);
}

AttachmentCopy::Options importOptions(qint64 largestFile) {
    AttachmentCopy::Options options;
    options.largestFile = largestFile;
    // The message names the file without its folder.
    options.failureText = [](const QString& source, const QString& reason) {
        return QStringLiteral("Could not import %1: %2.").arg(isolatedText(QFileInfo(source).fileName()), reason);
    };
    return options;
}

}  // namespace nubo::resizer
