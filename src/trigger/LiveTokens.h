#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace nubo {

// Resolves live tokens such as "{{date}}", "{{clipboard}}" or
// "{{worldclock:Asia/Kolkata}}" in a phrase, a prompt or a template at the
// moment it is used. Pure text functions: nothing but the result changes.
// The clock, the clipboard, the locale and the local zone are injected so
// that the values are reproducible where they need to be.
class LiveTokens {
public:
    using Clock = std::function<QDateTime()>;
    using ClipboardReader = std::function<QString()>;

    // An empty clock reads the system clock; an empty reader gives no
    // clipboard text. The locale defaults to QLocale() at the time of use and
    // the zone to the system's zone.
    explicit LiveTokens(ClipboardReader clipboard = {}, Clock clock = {});

    // The instance behind the free functions; the application sets its
    // clipboard reader to the general clipboard at start.
    static LiveTokens& shared();

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setClipboardReader(ClipboardReader reader) { m_clipboard = std::move(reader); }
    void setLocale(const QLocale& locale) { m_locale = locale; }
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }

    // Every token. A given clipboard value (also an empty one) wins over the
    // clipboard, so callers that clear the clipboard first still see what
    // the user had copied.
    QString expandTokens(const QString& text,
                         const std::optional<QString>& clipboardValue = std::nullopt) const;
    // Prompts and batch pastes: no "timestamp", "unix" or world clocks.
    QString promptExpandTokens(const QString& text) const;
    // Builder templates: every token, clipboard read at the time of use.
    QString expandLiveTemplateTokens(const QString& text) const;

private:
    enum class TokenSet { All, Prompt };
    QString expand(const QString& text, TokenSet set,
                   const std::optional<QString>& clipboardValue) const;
    std::optional<QString> valueOf(const QString& tokenText, TokenSet set,
                                   const std::optional<QString>& clipboardValue) const;
    QDateTime now() const;
    QLocale locale() const;
    QTimeZone localZone() const;
    QString worldClock(const QString& zoneText) const;

    ClipboardReader m_clipboard;
    Clock m_clock;
    std::optional<QLocale> m_locale;
    std::optional<QTimeZone> m_zone;
};

// The prompt and template resolvers on the shared instance.
QString promptExpandTokens(const QString& text);
QString expandLiveTemplateTokens(const QString& text);

// The locale's long date without its weekday ("December 11, 2026" in US
// English). Qt's long format carries the weekday; the token does not.
QString longDateWithoutWeekday(const QDate& date, const QLocale& locale);

}  // namespace nubo
