/*
 * Picks a text or image profile by id with the first candidate as fallback, telling providers
 * apart by substrings of their lower-cased names; text selection always yields a profile, while
 * image selection filters first and can yield none.
 */
#include "builder/output/ModelSelection.h"

namespace nubo {

CollectionAIModelProfile selectedModel(const QList<CollectionAIModelProfile>& profiles, const QString& selectedID) {
    for (const CollectionAIModelProfile& profile : profiles)
        if (profile.id == selectedID) return profile;
    return profiles.isEmpty() ? CollectionAIModelProfile::starter() : profiles.first();
}

bool isGeminiProvider(const QString& provider) {
    const QString lower = provider.toLower();
    return lower.contains(u"google") || lower.contains(u"gemini");
}

QList<CollectionAIModelProfile> imageModelProfiles(const QList<CollectionAIModelProfile>& profiles) {
    QList<CollectionAIModelProfile> capable;
    for (const CollectionAIModelProfile& profile : profiles)
        if (profile.provider.toLower().contains(u"openai") || isGeminiProvider(profile.provider)) capable << profile;
    return capable;
}

std::optional<CollectionAIModelProfile> imageModelProfile(const QList<CollectionAIModelProfile>& profiles,
                                                          const QString& imageProfileID) {
    // Filtering comes before the id match, so the id of a profile that cannot draw images falls
    // through to the first capable one.
    const QList<CollectionAIModelProfile> capable = imageModelProfiles(profiles);
    for (const CollectionAIModelProfile& profile : capable)
        if (profile.id == imageProfileID) return profile;
    if (capable.isEmpty()) return std::nullopt;
    return capable.first();
}

}  // namespace nubo
