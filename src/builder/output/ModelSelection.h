#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QList>
#include <QString>

#include <optional>

// Which of the shared model profiles a builder app writes text with and which
// it draws images with.
namespace nubo {

// The profile of `selectedID`, else the first profile, else the starter profile.
CollectionAIModelProfile selectedModel(const QList<CollectionAIModelProfile>& profiles, const QString& selectedID);

// The profiles whose provider (lower-cased) names OpenAI, Google or Gemini, in order;
// "OpenAI-compatible" counts, Anthropic and xAI do not.
QList<CollectionAIModelProfile> imageModelProfiles(const QList<CollectionAIModelProfile>& profiles);

// The image-capable profile of `imageProfileID`, else the first image-capable one.
std::optional<CollectionAIModelProfile> imageModelProfile(const QList<CollectionAIModelProfile>& profiles,
                                                          const QString& imageProfileID);

// True when the provider's name, lower-cased, contains "google" or "gemini".
bool isGeminiProvider(const QString& provider);

}  // namespace nubo
