#pragma once

#include <QString>

namespace nubo {

// The largest template read: templates are a few pages, and a larger file
// (or a larger part of a .docx once unpacked) is not read.
inline constexpr qint64 largestDocument = qint64(64) << 20;

// The plain text of a document file, its kind told by its content: RTF,
// Word (.docx, the body's paragraphs), Word 97 (.doc, through `antiword` when
// it is installed) or else UTF-8 text. Paragraphs end up on lines of their
// own. A file that cannot be read, or a binary file of another kind, gives "".
// Synchronous; call it off the main thread for files of unknown size.
QString documentText(const QString& path);

}  // namespace nubo
