#include "builder/editor/BuilderOutputMembers.h"

#include "builder/editor/FormulaOrderModel.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nubo {

const CollectionAIModelProfile& selectedModel(const BuilderEditorValues& v) {
    for (const auto& profile : v.modelProfiles)
        if (profile.id == v.selectedModelProfileID) return profile;
    return v.modelProfiles.isEmpty() ? CollectionAIModelProfile::starter() : v.modelProfiles.first();
}

QList<CollectionAIModelProfile> imageModelProfiles(const BuilderEditorValues& v) {
    QList<CollectionAIModelProfile> profiles;
    for (const auto& profile : v.modelProfiles)
        if (profile.provider == QLatin1String("OpenAI") || profile.provider == QLatin1String("Google Gemini"))
            profiles << profile;
    return profiles;
}

bool isCoverVideo(const BuilderEditorValues& v) {
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                    QStringLiteral("avi"), QStringLiteral("webm")};
    return videos.contains(QFileInfo(v.appCoverPath).suffix().toLower());
}

QString shortcutKey(const BuilderEditorValues& v) {
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9]+"));
    QStringList values;
    for (const auto& block : effectiveFormulaOrder(v)) {
        std::optional<QString> value;
        if (block.startsWith(formulaBlocks::collection)) {
            const auto name = block.mid(formulaBlocks::collection.size());
            if (v.collectionValues.contains(name)) value = v.collectionValues.value(name);
        } else if (block.startsWith(formulaBlocks::variable)) {
            const auto name = block.mid(formulaBlocks::variable.size());
            if (v.inputValues.contains(name)) value = v.inputValues.value(name);
        }
        if (value) values << value->trimmed().replace(outside, QStringLiteral("-"));
    }
    QStringList parts;
    if (!v.shortcutPrefix.isEmpty()) parts << v.shortcutPrefix;
    const auto joined = values.join(u'-');
    if (!joined.isEmpty()) parts << joined;
    return parts.join(u'-').left(40);
}

}  // namespace nubo
