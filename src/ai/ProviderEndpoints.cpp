/*
 * Supplies the providers' base addresses and decides which URLs may carry an API key. The bases
 * are built once, on first use, and shared by the three getters; mayCarryKey relies on
 * isLoopbackHost for plain http.
 */
#include "ai/ProviderEndpoints.h"

#include <QHostAddress>

namespace nubo {

namespace {

struct Bases {
    QString openAI, anthropic, gemini;
};

QString fromEnvironment(const char* name, const char* fallback) {
    QString value = qEnvironmentVariable(name).trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

const Bases& bases() {
    static const Bases b{fromEnvironment("NUBO_OPENAI_BASE_URL", "https://api.openai.com"),
                         fromEnvironment("NUBO_ANTHROPIC_BASE_URL", "https://api.anthropic.com"),
                         fromEnvironment("NUBO_GEMINI_BASE_URL", "https://generativelanguage.googleapis.com")};
    return b;
}

}  // namespace

QString ProviderEndpoints::openAIBase() { return bases().openAI; }
QString ProviderEndpoints::anthropicBase() { return bases().anthropic; }
QString ProviderEndpoints::geminiBase() { return bases().gemini; }

bool ProviderEndpoints::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool ProviderEndpoints::mayCarryKey(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

}  // namespace nubo
