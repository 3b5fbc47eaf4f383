#pragma once

#include "browser/BrowserRecords.h"
#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace nubo::chromeImport {

// Google Chrome bookmarks from a profile's JSON "Bookmarks" file or from an
// exported bookmarks page. Both are untrusted input: every address must be an
// http or https URL, and no pattern may take more than linear time on a
// hostile page.

inline constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
inline const QString errorDomain = QStringLiteral("WexaBrowserImport");

// Non-empty, a valid URL in strict mode, and http or https.
bool acceptedAddress(const QString& text);

// JSON when the extension is "json" (any case) or the first 100 bytes, trimmed,
// begin with "{".
bool isJSONFile(const QString& path, const QByteArray& contents);

QList<WexaSavedSite> parseChromeJSON(const QByteArray& json);
QList<WexaSavedSite> parseChromeHTML(const QString& html);
// A heading's or link's text: markup removed, the five entities decoded in order.
QString cleanedText(QString text);

// Reads and parses `path`; safe to run on a worker thread. A file that cannot
// be read, or is larger than maxFileBytes, is a failure with the reason.
Result<QList<WexaSavedSite>> readChromeFile(const QString& path);

}  // namespace nubo::chromeImport
