/*
 * Fills templates by swapping each {{token}} for the value stored under its key, and wraps
 * generated text in an HTML page. The plain renderer makes a single pass when no inserted text
 * holds a brace, and replaces key after key when inserted text could itself form tokens. The rich
 * renderer joins the text of all runs, scans it once and maps each position back to its run, so
 * formats survive. No result is kept between calls.
 */
#include "builder/commands/BuilderTemplateRendering.h"

#include "builder/commands/BuilderFormulas.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace nubo {

namespace {

// The ampersand goes first: done last, it would escape the ones just added, and "<" would end up
// as "&amp;lt;" instead of "&lt;".
QString escapedHtml(QString text) {
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

}  // namespace

QString renderLocalTemplate(const QString& templateText, const QString& predefinedDetails, const QString& context,
                            const QMap<QString, QString>& values) {
    auto hasBrace = [](const QString& text) { return text.contains(u'{') || text.contains(u'}'); };
    bool bracesInserted = hasBrace(predefinedDetails) || hasBrace(context);
    for (auto it = values.cbegin(); it != values.cend() && !bracesInserted; ++it) bracesInserted = hasBrace(it.value());
    if (!bracesInserted) {
        // No replacement can make or break a token, so one pass over the
        // template gives what replacing key after key gives, without going
        // over a large result once per value. The first key of a token wins,
        // as it does when the keys are replaced in order.
        QHash<QString, const QString*> lookup;
        // Only pointers are stored, so no value is copied. They stay valid because the map and
        // both strings belong to the caller for the whole call.
        auto add = [&](const QString& key, const QString& value) {
            if (!lookup.contains(key)) lookup.insert(key, &value);
        };
        for (auto it = values.cbegin(); it != values.cend(); ++it) add(builderTokenKey(it.key()), it.value());
        add(QStringLiteral("details"), predefinedDetails);
        add(QStringLiteral("collections"), context);
        QString result;
        result.reserve(templateText.size());
        qsizetype copied = 0;
        for (qsizetype at = templateText.indexOf(QLatin1String("{{")); at >= 0;
             at = templateText.indexOf(QLatin1String("{{"), at)) {
            const qsizetype close = templateText.indexOf(QLatin1String("}}"), at + 2);
            if (close < 0) break;
            // The name is only case folded here, not passed through builderTokenKey(), so blanks
            // inside the braces count and "{{ x }}" does not find the key "x".
            const auto found = lookup.constFind(templateText.mid(at + 2, close - at - 2).toCaseFolded());
            if (found == lookup.constEnd()) {
                // Moves on by one character, not past the braces, because a token may start inside
                // the failed one. In "{{{x}}" the try at 0 looks up "{x" and fails; the try at 1
                // finds "x", and the first "{" stays as text.
                ++at;
                continue;
            }
            result += QStringView(templateText).mid(copied, at - copied);
            result += **found;
            // In "Hi {{x}}!" the token starts at 3 and closes at 6, so both positions become 8 and
            // only "!" is left for the final copy.
            copied = at = close + 2;
        }
        result += QStringView(templateText).mid(copied);
        return result;
    }
    // Here inserted text is searched again by the replacements that follow. With the token keys a
    // and b, where a holds "{{b}}" and b holds "2", "{{a}}" becomes "{{b}}" and then "2".
    QString result = templateText;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        result.replace(QStringLiteral("{{") + builderTokenKey(it.key()) + QStringLiteral("}}"), it.value(),
                       Qt::CaseInsensitive);
    // Details and collections come last, so these tokens are also filled where a value brought
    // them in.
    result.replace(QStringLiteral("{{details}}"), predefinedDetails, Qt::CaseInsensitive);
    result.replace(QStringLiteral("{{collections}}"), context, Qt::CaseInsensitive);
    return result;
}

RichText renderAttributedTemplate(const RichText& templateText, const QString& predefinedDetails,
                                  const QString& context, const QMap<QString, QString>& values,
                                  const LiveTokenResolver& liveTokens) {
    // Later inserts overwrite earlier ones, so details and collections win over a value with the
    // same key.
    QHash<QString, QString> lookup;
    for (auto it = values.cbegin(); it != values.cend(); ++it) lookup.insert(builderTokenKey(it.key()), it.value());
    lookup.insert(QStringLiteral("details"), predefinedDetails);
    lookup.insert(QStringLiteral("collections"), context);

    // The run of every position, so a replacement can take the format its token starts with.
    QString raw;
    // Holds one run index per character of raw, so the two always have the same length: runs "ab"
    // and "c" give 0, 0, 1.
    std::vector<qsizetype> runOf;
    const QList<RichTextRun>& runs = templateText.runs();
    for (qsizetype r = 0; r < runs.size(); ++r) {
        raw += runs[r].text;
        runOf.insert(runOf.end(), size_t(runs[r].text.size()), r);
    }
    static const QRegularExpression token(QStringLiteral("\\{\\{([^}]+)\\}\\}"));

    // Each replacement is worked out on the template as given and written once,
    // which leaves the same text as replacing from the last token to the first.
    RichText result;
    qsizetype done = 0;
    // Copies the range [from, to) in pieces that end where the run changes, so each piece keeps
    // its own format. An empty range adds nothing.
    auto copy = [&](qsizetype from, qsizetype to) {
        while (from < to) {
            const qsizetype r = runOf[size_t(from)];
            qsizetype end = from;
            while (end < to && runOf[size_t(end)] == r) ++end;
            result.append(raw.mid(from, end - from), runs[r].format);
            from = end;
        }
    };
    for (auto matches = token.globalMatch(raw); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString full = match.captured(0);
        const auto found = lookup.constFind(builderTokenKey(match.captured(1)));
        const QString replacement = found != lookup.cend() ? found.value() : (liveTokens ? liveTokens(full) : full);
        // An unchanged token leaves done where it is, so the next copy carries it over with its
        // own formats, even if it spans several runs.
        if (replacement == full) continue;
        copy(done, match.capturedStart());
        result.append(replacement, runs[runOf[size_t(match.capturedStart())]].format);
        done = match.capturedEnd();
    }
    copy(done, raw.size());
    return result;
}

QString makeBuilderStandaloneHTML(const QString& content, const QString& title, const QString& accent) {
    const QString trimmed = content.trimmed();
    // The markers are looked for anywhere, so a document that follows a comment or other leading
    // text still counts as whole and is not put inside a second page.
    if (trimmed.contains(QLatin1String("<html"), Qt::CaseInsensitive) ||
        trimmed.contains(QLatin1String("<!doctype"), Qt::CaseInsensitive))
        return trimmed;
    const QString color = accent == u"Bill" || accent == u"Quotation" ? QStringLiteral("#6828d9") : QStringLiteral("#5421a8");
    // The title is an app's name and the command's values: escaped, so a "<" cannot open markup.
    const QString heading = escapedHtml(title);
    // The content is escaped and set in a pre block with pre-wrap, so its line breaks show and
    // long lines still wrap.
    return QStringLiteral("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                          "content=\"width=device-width,initial-scale=1\"><title>") +
           heading +
           QStringLiteral("</title><style>body{font:16px/1.65 -apple-system,BlinkMacSystemFont,sans-serif;color:#242033;"
                          "margin:0;background:#f7f4ff}.page{max-width:900px;margin:40px auto;padding:40px;background:"
                          "#fff;border-radius:20px;box-shadow:0 12px 40px #28135a18}h1{color:") +
           color +
           QStringLiteral("}pre{white-space:pre-wrap;font:inherit}@media(max-width:650px){.page{margin:12px;padding:20px}}"
                          "</style></head><body><main class=\"page\"><h1>") +
           heading + QStringLiteral("</h1><pre>") + escapedHtml(trimmed) + QStringLiteral("</pre></main></body></html>");
}

}  // namespace nubo
