#pragma once

#include "core/RichText.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace nubo {

// The PDF document of a builder output: the title and the text laid out on
// US Letter pages (612 x 792 points), the rich text drawn when there is one.
class AITextPDFCanvas {
public:
    static constexpr int pageWidthPoints = 612;
    static constexpr int pageHeightPoints = 792;

    // The brand asset, template style, details and body style are carried for
    // the finished page design; this layout draws the title and the body only.
    static QByteArray makePDF(const QString& title, const QString& text, const QString& assetPath,
                              const QString& templateStyle, const QString& details, double fontSize, bool bold,
                              bool italic, bool underline, const QString& fontColor,
                              const std::optional<RichText>& richText);
};

}  // namespace nubo
