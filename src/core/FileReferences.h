#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

namespace nubo {

// Puts references to files on the clipboard: the URL list, the list that file
// managers paste, and, unless a text is there already, the files' paths as
// plain text, one per line. Qt would otherwise derive that text from the URLs
// half-encoded (spaces decoded, quotes as "%22"), which is neither a path nor a URL.
void setFileReferences(QMimeData& data, const QList<QUrl>& urls);

}  // namespace nubo
