#include "builder/editor/BuilderOutputMembers.h"

#include "builder/editor/FormulaOrderModel.h"
#include "builder/output/ModelSelection.h"
#include "builder/output/OutputKey.h"

#include <QFileInfo>

namespace nubo {

CollectionAIModelProfile selectedModel(const BuilderEditorValues& v) {
    return selectedModel(v.modelProfiles, v.selectedModelProfileID);
}

QList<CollectionAIModelProfile> imageModelProfiles(const BuilderEditorValues& v) {
    return imageModelProfiles(v.modelProfiles);
}

bool isCoverVideo(const BuilderEditorValues& v) {
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                    QStringLiteral("avi"), QStringLiteral("webm")};
    return videos.contains(QFileInfo(v.appCoverPath).suffix().toLower());
}

QString shortcutKey(const BuilderEditorValues& v) {
    const auto ordered = [](const QHash<QString, QString>& values) {
        QMap<QString, QString> out;
        for (auto it = values.cbegin(); it != values.cend(); ++it) out.insert(it.key(), it.value());
        return out;
    };
    return shortcutKey(effectiveFormulaOrder(v), ordered(v.collectionValues), ordered(v.inputValues),
                       v.shortcutPrefix);
}

}  // namespace nubo
