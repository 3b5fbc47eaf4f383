#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <initializer_list>

namespace nubo {

// Symbol names stay data (they are stored and matched); they are drawn with
// glyphs of the Material Design icon font. A name without a glyph draws nothing.

// The glyph for a symbol name, or the empty text when the name has none.
QString symbolGlyph(const QString& name);
// The icon font at `pixelSize`; loaded once from the bundled copy.
QFont symbolFont(int pixelSize);
// True once the icon font could be loaded.
bool symbolFontAvailable();
// The symbol drawn in `color`; a null icon when the name has no glyph.
QIcon symbolIcon(const QString& name, const QColor& color, int pixelSize = 18);
// The same, drawn at each of `pixelSizes`: for icons that Qt's own widgets
// show at sizes of their choosing (a message box's symbol, a file list's).
QIcon symbolIcon(const QString& name, const QColor& color, std::initializer_list<int> pixelSizes);

}  // namespace nubo
