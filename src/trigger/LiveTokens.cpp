/*
 * Replaces tokens written as {{name}} in a text with values worked out when the text is used. The
 * public expansions differ only in the token set and clipboard value they hand to expand(), which
 * finds the tokens and asks valueOf() about each. Values that show a date or time start from
 * now(); most are then put into a zone and worded by locale(). Clock, locale and zone fall back to
 * the defaults of Qt and the system when none was set.
 */
#include "trigger/LiveTokens.h"

#include <QList>
#include <QRegularExpression>
#include <QUuid>

namespace nubo {

namespace {

constexpr QStringView worldClockPrefix = u"worldclock:";

// An alias must be in lower case, because worldClock() lowers the typed name before comparing.
struct ZoneAlias {
    const char16_t* alias;
    const char* zone;
};

constexpr ZoneAlias zoneAliases[] = {
    {u"london", "Europe/London"},     {u"new york", "America/New_York"},
    {u"tokyo", "Asia/Tokyo"},         {u"sydney", "Australia/Sydney"},
    {u"india", "Asia/Kolkata"},       {u"mumbai", "Asia/Kolkata"},
};

// At least one character must stand between the braces and none may be a closing brace, so "{{}}"
// stays ordinary text. The pattern is built once, on first use.
const QRegularExpression& tokenPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    return pattern;
}

// The short name of a zone at an instant: the zone database's abbreviation
// when it is a word ("JST", "EST"), otherwise the offset from GMT in the form
// "GMT+5:30", because numeric abbreviations such as "+0530" read poorly.
QString shortZoneName(const QDateTime& local) {
    const QString abbreviation = local.timeZoneAbbreviation();
    const bool isWord = !abbreviation.isEmpty()
        && std::all_of(abbreviation.begin(), abbreviation.end(),
                       [](QChar c) { return c.isLetter(); });
    if (isWord) return abbreviation;
    // The sign comes from the offset and the digits from its absolute value: -12600 seconds are
    // 210 minutes, which gives "GMT-3" and then ":30". A whole hour gets no minutes.
    const int offset = local.offsetFromUtc();
    if (offset == 0) return QStringLiteral("GMT");
    const int minutes = std::abs(offset) / 60;
    QString name = QStringLiteral("GMT%1%2").arg(offset < 0 ? QChar(u'-') : QChar(u'+')).arg(minutes / 60);
    if (minutes % 60) name += QStringLiteral(":%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return name;
}

// The word that joins a long date and a time: English says "December 11,
// 2026 at 6:32 AM"; other languages get a plain space.
QString dateTimeJoiner(const QLocale& locale) {
    return locale.language() == QLocale::English ? QStringLiteral(" at ") : QStringLiteral(" ");
}

}  // namespace

// Cuts the weekday out of the locale's pattern, not out of the finished text, so the other parts
// keep the locale's order. "dddd, MMMM d, yyyy" loses its first six characters and becomes "MMMM
// d, yyyy". Where the weekday comes last, the separators left at the end are chopped too.
QString longDateWithoutWeekday(const QDate& date, const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    const qsizetype at = pattern.indexOf(QLatin1String("dddd"));
    if (at >= 0) {
        auto isSeparator = [](QChar c) {
            return c.isSpace() || c == u',' || c == u'\u060C' || c == u'\u3001';
        };
        qsizetype end = at + 4;
        while (end < pattern.size() && isSeparator(pattern.at(end))) ++end;
        pattern.remove(at, end - at);
        while (!pattern.isEmpty() && isSeparator(pattern.back())) pattern.chop(1);
    }
    return locale.toString(date, pattern);
}

LiveTokens::LiveTokens(ClipboardReader clipboard, Clock clock)
    : m_clipboard(std::move(clipboard)), m_clock(std::move(clock)) {}

LiveTokens& LiveTokens::shared() {
    static LiveTokens instance;
    return instance;
}

QString LiveTokens::expandTokens(const QString& text,
                                 const std::optional<QString>& clipboardValue) const {
    return expand(text, TokenSet::All, clipboardValue);
}

QString LiveTokens::promptExpandTokens(const QString& text) const {
    return expand(text, TokenSet::Prompt, std::nullopt);
}

QString LiveTokens::expandLiveTemplateTokens(const QString& text) const {
    return expand(text, TokenSet::All, std::nullopt);
}

QDateTime LiveTokens::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QLocale LiveTokens::locale() const { return m_locale.value_or(QLocale()); }

QTimeZone LiveTokens::localZone() const { return m_zone.value_or(QTimeZone::systemTimeZone()); }

QString LiveTokens::expand(const QString& text, TokenSet set,
                           const std::optional<QString>& clipboardValue) const {
    QList<QRegularExpressionMatch> matches;
    for (auto it = tokenPattern().globalMatch(text); it.hasNext();) matches << it.next();
    if (matches.isEmpty()) return text;

    // From the last match to the first, so the earlier ranges stay valid and
    // no inserted value is scanned again.
    QString result = text;
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        const QString tokenText = m->captured(1);
        // No value means an unknown name or one outside the set, and the token stays as typed. An
        // empty value still replaces it.
        if (const auto value = valueOf(tokenText, set, clipboardValue))
            result.replace(m->capturedStart(0), m->capturedLength(0), *value);
    }
    return result;
}

std::optional<QString> LiveTokens::valueOf(const QString& tokenText, TokenSet set,
                                           const std::optional<QString>& clipboardValue) const {
    // Names match in any case, but spaces are not trimmed: "{{ Date }}" stays as it is.
    const QString name = tokenText.toLower();
    const bool all = set == TokenSet::All;
    const QLocale loc = locale();
    auto local = [this] { return now().toTimeZone(localZone()); };

    if (name == u"date") return longDateWithoutWeekday(local().date(), loc);
    if (name == u"time") return loc.toString(local().time(), QLocale::ShortFormat);
    if (name == u"datetime") {
        const QDateTime at = local();
        return longDateWithoutWeekday(at.date(), loc) + dateTimeJoiner(loc)
            + loc.toString(at.time(), QLocale::ShortFormat);
    }
    if (all && name == u"timestamp") return now().toUTC().toString(Qt::ISODate);
    if (name == u"weekday") return loc.dayName(local().date().dayOfWeek(), QLocale::LongFormat);
    if (name == u"month") return loc.monthName(local().date().month(), QLocale::LongFormat);
    if (name == u"year") return loc.toString(local().date(), QStringLiteral("yyyy"));
    // Integer division drops the milliseconds: 1999 ms after the epoch gives 1.
    if (all && name == u"unix") return QString::number(now().toMSecsSinceEpoch() / 1000);
    if (name == u"uuid") return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (name == u"clipboard") {
        if (all && clipboardValue) return *clipboardValue;
        // Without a reader the token turns into empty text instead of staying visible.
        return m_clipboard ? m_clipboard() : QString();
    }
    // The zone is cut from the text as typed, not from the lowered name, to keep the case of ids
    // such as "Asia/Tokyo".
    if (all && name.startsWith(worldClockPrefix))
        return worldClock(tokenText.mid(worldClockPrefix.size()));
    return std::nullopt;
}

// An alias must match the whole name: "New York" lowers to "new york" and gives
// "America/New_York". Other text is tried as a zone id. An empty or unknown one falls back to the
// local zone, so the token still yields a time.
QString LiveTokens::worldClock(const QString& zoneText) const {
    const QString lowered = zoneText.toLower();
    QByteArray zoneId = zoneText.toUtf8();
    for (const auto& entry : zoneAliases) {
        if (lowered == QStringView(entry.alias)) {
            zoneId = entry.zone;
            break;
        }
    }
    QTimeZone zone;
    if (!zoneId.isEmpty() && QTimeZone::isTimeZoneIdAvailable(zoneId)) zone = QTimeZone(zoneId);
    if (!zone.isValid()) zone = localZone();

    const QDateTime at = now().toTimeZone(zone);
    return locale().toString(at, QStringLiteral("ddd, d MMM yyyy \u00B7 h:mm AP")) + u' '
        + shortZoneName(at);
}

QString promptExpandTokens(const QString& text) {
    return LiveTokens::shared().promptExpandTokens(text);
}

QString expandLiveTemplateTokens(const QString& text) {
    return LiveTokens::shared().expandLiveTemplateTokens(text);
}

}  // namespace nubo
