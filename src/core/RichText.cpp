/*
 * Gathers styled text piece by piece and turns it into plain text or an HTML fragment. The
 * constructor goes through append(), which keeps the run list in the one form that comparison
 * relies on. Both conversions walk the runs in order and leave them unchanged; toHtml() builds
 * each run from its inline style and its escaped text.
 */
#include "core/RichText.h"

#include <QStringList>

namespace nubo {

namespace {

constexpr QChar lineSeparator = u'\u2028';

QString escapedHtml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        case u'\n': out += QLatin1String("<br>"); break;
        // Dropped because "\n" alone makes the break: "\r\n" gives one break, not two.
        case u'\r': break;
        default:
            if (c == lineSeparator) out += QLatin1String("<br>");
            else out += c;
        }
    }
    return out;
}

QString cssStyle(const RichTextFormat& f) {
    QStringList parts;
    if (f.size) parts << QStringLiteral("font-size:%1pt").arg(*f.size);
    if (f.color)
        parts << QStringLiteral("color:#%1%2%3")
                     .arg(f.color->red, 2, 16, QLatin1Char('0'))
                     .arg(f.color->green, 2, 16, QLatin1Char('0'))
                     .arg(f.color->blue, 2, 16, QLatin1Char('0'));
    if (!f.family.isEmpty()) {
        QString family = f.family;
        // The name stands in single quotes inside a double-quoted attribute, so a quote of either
        // kind would end one of them early.
        family.remove(u'\'').remove(u'"').remove(u';');
        parts << QStringLiteral("font-family:'%1'").arg(family);
    }
    return parts.join(u';');
}

}  // namespace

RichText::RichText(const QString& text, const RichTextFormat& format) { append(text, format); }

void RichText::append(const QString& text, const RichTextFormat& format) {
    if (text.isEmpty()) return;
    // Looking at the last run alone is enough to keep neighbours distinct: "a" then "b", both
    // bold, become one run "ab".
    if (!m_runs.isEmpty() && m_runs.last().format == format) {
        m_runs.last().text += text;
        return;
    }
    m_runs.append({text, format});
}

QString RichText::plainText() const {
    QString text;
    for (const auto& run : m_runs) text += run.text;
    text.replace(lineSeparator, u'\n');
    return text;
}

QString RichText::toHtml() const {
    // white-space:pre-wrap keeps runs of spaces and tabs as typed.
    QString html = QStringLiteral("<meta charset=\"utf-8\"><div style=\"white-space:pre-wrap\">");
    for (const auto& run : m_runs) {
        QString open, close;
        const QString style = cssStyle(run.format);
        if (!style.isEmpty()) {
            open += QStringLiteral("<span style=\"%1\">").arg(style);
            // Closing tags are prepended while opening ones are appended, so they nest: bold
            // italic text closes its italic first, then its bold, and the span last.
            close.prepend(QLatin1String("</span>"));
        }
        if (run.format.bold) { open += QLatin1String("<b>"); close.prepend(QLatin1String("</b>")); }
        if (run.format.italic) { open += QLatin1String("<i>"); close.prepend(QLatin1String("</i>")); }
        if (run.format.underline) { open += QLatin1String("<u>"); close.prepend(QLatin1String("</u>")); }
        html += open + escapedHtml(run.text) + close;
    }
    html += QLatin1String("</div>");
    return html;
}

}  // namespace nubo
