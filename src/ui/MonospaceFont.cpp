#include "ui/MonospaceFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace nubo {

namespace {

bool drawsFixedPitch(const QFont& font) { return QFontInfo(font).fixedPitch(); }

QFont findMonospaceFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (drawsFixedPitch(font)) return font;
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    font.setFamilies({QStringLiteral("monospace")});
    if (drawsFixedPitch(font)) return font;
    // Some font sets alias "monospace" to a family that only looks fixed: walk
    // the installed families, well-known ones first.
    QStringList candidates{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                           QStringLiteral("Noto Mono"), QStringLiteral("Noto Sans Mono")};
    candidates += QFontDatabase::families();
    for (const QString& family : candidates) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont candidate = font;
        candidate.setFamilies({family});
        if (drawsFixedPitch(candidate)) return candidate;
    }
    return font;
}

}  // namespace

QFont monospaceFont() {
    // The font database does not change while we run; asking it once is enough.
    static const QFont font = findMonospaceFont();
    return font;
}

}  // namespace nubo
