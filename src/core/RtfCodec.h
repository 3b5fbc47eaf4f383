#pragma once

#include "core/Result.h"
#include "core/RichText.h"

#include <QByteArray>

namespace nubo {

// The RTF we write and read: \rtf1 with font and colour tables, \b \i \ul
// \fs \cf \f \plain, \par \line \tab, \'hh in the document's ANSI code page
// and \uN for everything else. Destinations we do not show (style sheets,
// pictures, \* groups, ...) are skipped whole.

// A complete RTF document of the text; 7-bit ASCII throughout.
QByteArray writeRtf(const RichText& text);

// The styled text of an RTF document. Fails only when the data is not RTF at
// all; damaged documents give whatever text could be recovered.
Result<RichText> readRtf(const QByteArray& rtf);

}  // namespace nubo
