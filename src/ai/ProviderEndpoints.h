#pragma once

#include <QString>
#include <QUrl>

namespace nubo {

// Where the providers live. The OpenAI, Anthropic and Gemini bases (scheme,
// host and port) can each be replaced by an environment variable, read once:
// NUBO_OPENAI_BASE_URL, NUBO_ANTHROPIC_BASE_URL, NUBO_GEMINI_BASE_URL.
class ProviderEndpoints {
public:
    static inline const QString xAIBase = QStringLiteral("https://api.x.ai");

    static QString openAIBase();
    static QString anthropicBase();
    static QString geminiBase();

    static bool isLoopbackHost(const QString& host);
    // An API key may travel only over https, or over plain http to this computer.
    static bool mayCarryKey(const QUrl& url);
};

}  // namespace nubo
