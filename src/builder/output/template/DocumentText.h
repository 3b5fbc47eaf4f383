#pragma once

#include <QString>

namespace nubo {

// The plain text of a document file, its kind told by its content: RTF,
// Word (.docx, the body's paragraphs), Word 97 (.doc, through `antiword` when
// it is installed) or else UTF-8 text. Paragraphs end up on lines of their
// own. A file that cannot be read, or a binary file of another kind, gives "".
// Synchronous; call it off the main thread for files of unknown size.
QString documentText(const QString& path);

}  // namespace nubo
