/*
 * Reads a bookmarks file and turns its links into saved-site records. readChromeFile loads the
 * bytes, isJSONFile picks the format, and the parser for that format builds the list. The JSON
 * side walks a tree and hands the folder name down; the HTML side goes through the page with
 * PageScanner and keeps the open folders on a stack. Both file a link under its innermost folder
 * only, and both put its address through acceptedAddress first.
 */
#include "browser/ChromeBookmarkImport.h"

#include "core/ReasonText.h"
#include "core/RegularFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <memory>

namespace nubo::chromeImport {

namespace {

const QString importNote = QStringLiteral("Imported from Google Chrome");
const QString unfiled = QStringLiteral("Chrome imports");
const QString chromeTag = QStringLiteral("Chrome");

QString decodeReplacing(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Goes depth first, so links come out in stored order. `folder` is the nearest enclosing named
// folder: a link in "News" inside "Work" gets the collection "News" and that one tag. A url node
// with a refused address adds no record and falls through to the children test.
void walk(const QJsonObject& node, const QString& folder, QList<WexaSavedSite>& out) {
    const QJsonValue typeValue = node.value(QLatin1String("type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    const QJsonValue url = node.value(QLatin1String("url"));
    if (type == u"url" && url.isString() && acceptedAddress(url.toString())) {
        const QJsonValue name = node.value(QLatin1String("name"));
        WexaSavedSite site;
        site.title = name.isString() ? name.toString() : url.toString();
        site.url = url.toString();
        site.collection = folder.isEmpty() ? unfiled : folder;
        site.tags = {folder.isEmpty() ? chromeTag : folder};
        site.note = importNote;
        out.append(std::move(site));
        return;
    }
    const QJsonValue name = node.value(QLatin1String("name"));
    const QString next = type == u"folder" && name.isString() ? name.toString() : folder;
    const QJsonValue children = node.value(QLatin1String("children"));
    if (!children.isArray()) return;
    const QJsonArray array = children.toArray();
    // Checked before walking, so one child that is not an object leaves out this whole list rather
    // than part of it.
    for (const QJsonValue& child : array)
        if (!child.isObject()) return;
    for (const QJsonValue& child : array) walk(child.toObject(), next, out);
}

// Stands in for the \b after a tag name: it keeps "<address" from being read as "<a".
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The exported page's structure, found in one pass with the meaning of
//   (?is)<h3\b[^>]*>(.*?)</h3>|<a\b([^>]*)>(.*?)</a>|</dl>
// Each alternative needs the next ">" and the next closing tag; remembering
// where those were last found (or that there is none) keeps a page full of
// unclosed tags linear instead of quadratic under a backtracking engine.
class PageScanner {
public:
    // Only a reference is kept, and the matches hold views into the same text, so the text has to
    // outlive both.
    explicit PageScanner(const QString& text) : m_text(text) {}

    struct Match {
        enum Kind { None, Heading, Anchor, ListEnd } kind = None;
        qsizetype end = 0;
        QStringView first;    // heading text, or anchor attributes
        QStringView second;   // anchor text
    };

    Match next(qsizetype from) {
        for (qsizetype i = m_text.indexOf(u'<', from); i >= 0; i = m_text.indexOf(u'<', i + 1)) {
            if (Match m = headingOrAnchor(i, u"h3", m_h3Close, Match::Heading); m.kind != Match::None) return m;
            if (Match m = headingOrAnchor(i, u"a", m_aClose, Match::Anchor); m.kind != Match::None) return m;
            if (startsWithAt(i, u"</dl>")) return {Match::ListEnd, i + 5, {}, {}};
        }
        return {};
    }

private:
    struct Cached {
        QString needle;
        qsizetype from = -1;
        qsizetype at = -1;
    };

    bool startsWithAt(qsizetype i, QStringView what) const {
        return QStringView(m_text).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
    }

    // The first occurrence of the cache's needle at or after `from`.
    qsizetype find(Cached& cache, qsizetype from) {
        // The last answer still holds if the search has moved forward without passing it, or if
        // there was no hit at all. After a search from 10 that hit 50, one from 30 gives 50 at
        // once, while one from 51 searches again.
        if (cache.from >= 0 && from >= cache.from && (cache.at < 0 || cache.at >= from)) return cache.at;
        cache.from = from;
        cache.at = m_text.indexOf(cache.needle, from, Qt::CaseInsensitive);
        return cache.at;
    }

    // For <a href="x">Y</a> at 0, nameEnd is 2, gt is 11 and closeAt is 13, so `first` is the
    // attribute text from 2 up to 11, `second` is "Y" and the next scan starts at 17.
    Match headingOrAnchor(qsizetype i, QStringView tag, Cached& close, Match::Kind kind) {
        const qsizetype nameEnd = i + 1 + tag.size();
        if (!startsWithAt(i + 1, tag)) return {};
        if (nameEnd < m_text.size() && isWordCharacter(m_text.at(nameEnd))) return {};
        const qsizetype gt = find(m_gt, nameEnd);
        if (gt < 0) return {};
        const qsizetype closeAt = find(close, gt + 1);
        if (closeAt < 0) return {};
        const QStringView text(m_text);
        if (kind == Match::Heading) return {kind, closeAt + close.needle.size(), text.mid(gt + 1, closeAt - gt - 1), {}};
        return {kind, closeAt + close.needle.size(), text.mid(nameEnd, gt - nameEnd), text.mid(gt + 1, closeAt - gt - 1)};
    }

    const QString& m_text;
    Cached m_gt{QStringLiteral(">")};
    Cached m_h3Close{QStringLiteral("</h3>")};
    Cached m_aClose{QStringLiteral("</a>")};
};

}  // namespace

// Strict mode refuses a malformed address where QUrl's tolerant mode would try to correct it. The
// scheme test keeps out bookmarks such as javascript: and file: ones.
bool acceptedAddress(const QString& text) {
    if (text.isEmpty()) return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// The extension decides first, so a .json file with other contents still goes to the JSON parser
// and gives an empty list. The look at the contents serves files without that extension.
bool isJSONFile(const QString& path, const QByteArray& contents) {
    if (QFileInfo(path).suffix().toLower() == u"json") return true;
    return decodeReplacing(contents.left(100)).trimmed().startsWith(u'{');
}

// Text that is not JSON, or has no "roots" object, gives an empty list, not a failure. A root
// starts without a folder; if it is itself a named folder node, its links take that name.
QList<WexaSavedSite> parseChromeJSON(const QByteArray& json) {
    QList<WexaSavedSite> out;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return out;
    const QJsonValue roots = document.object().value(QLatin1String("roots"));
    if (!roots.isObject()) return out;
    const QJsonObject rootObject = roots.toObject();
    for (auto it = rootObject.begin(); it != rootObject.end(); ++it)
        if (it.value().isObject()) walk(it.value().toObject(), QString(), out);
    return out;
}

QString cleanedText(QString text) {
    static const QRegularExpression markup(QStringLiteral("<[^>]+>"));
    // Markup goes before the entities are decoded; the other way round, a title containing
    // "&lt;b&gt;" would turn into a tag and lose that text.
    text.remove(markup);
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return text;
}

QList<WexaSavedSite> parseChromeHTML(const QString& html) {
    static const QRegularExpression hrefPattern(QStringLiteral("(?i)href=[\"']([^\"']+)"));
    QList<WexaSavedSite> out;
    QStringList folders;
    PageScanner scanner(html);
    for (auto match = scanner.next(0); match.kind != PageScanner::Match::None; match = scanner.next(match.end)) {
        switch (match.kind) {
        case PageScanner::Match::ListEnd:
            // A list can close with no heading left on the stack, as the one around the whole page
            // does, so the pop has to allow for an empty stack.
            if (!folders.isEmpty()) folders.removeLast();
            break;
        case PageScanner::Match::Heading:
            folders.append(cleanedText(match.first.toString()));
            break;
        case PageScanner::Match::Anchor: {
            const QRegularExpressionMatch href = hrefPattern.match(match.first);
            if (!href.hasMatch()) break;
            const QString address = href.captured(1);
            if (!acceptedAddress(address)) break;
            WexaSavedSite site;
            site.title = cleanedText(match.second.toString());
            site.url = address;
            site.collection = folders.isEmpty() ? unfiled : folders.last();
            // Unlike the JSON side, the "Chrome" tag is always added here: a link outside any
            // folder is tagged "Chrome" and "Chrome imports".
            site.tags = {chromeTag, site.collection};
            site.note = importNote;
            out.append(std::move(site));
            break;
        }
        case PageScanner::Match::None: break;
        }
    }
    return out;
}

Result<QList<WexaSavedSite>> readChromeFile(const QString& path) {
    const auto failed = [](const QString& reason) {
        return Failure{errorDomain, 1, QStringLiteral("Could not import bookmarks: ") + reason};
    };
    // A pipe picked as the export would hold the import for good, and a file
    // over the limit is refused before a byte is read.
    QString reason;
    const std::unique_ptr<RegularFile> file = RegularFile::open(path, maxFileBytes, &reason);
    if (!file) return failed(reasonSentence(reason));
    const QByteArray contents = file->readAll();
    // readAll() has no way to report an error itself, so without this test a read that broke off
    // would be parsed as if it were the whole file.
    if (file->error() != QFileDevice::NoError) return failed(reasonSentence(file->errorString()));
    return isJSONFile(path, contents) ? parseChromeJSON(contents) : parseChromeHTML(decodeReplacing(contents));
}

}  // namespace nubo::chromeImport
