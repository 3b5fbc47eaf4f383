#include "builder/output/template/BrandLogoAsset.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/output/template/DocumentText.h"
#include "core/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace nubo::brandLogo {

namespace {

const QStringList textDocumentSuffixes{QStringLiteral("txt"), QStringLiteral("rtf"), QStringLiteral("doc"),
                                       QStringLiteral("docx")};

QString assetKey(const QString& app) { return builderStore::perApp(builderStore::asset, app); }

}  // namespace

QString chooserFilter() {
    return QStringLiteral("Images, PDF and documents (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic "
                          "*.svg *.pdf *.txt *.text *.rtf *.doc *.docx)");
}

void addAppAsset(BuilderEditorValues& v, const QString& app, Defaults& defaults, const QString& attachmentDirectory,
                 const QString& chosenPath) {
    const auto fail = [&](const QString& reason) { v.status = QStringLiteral("Could not add the reference: ") + reason; };
    if (!QDir().mkpath(attachmentDirectory)) {
        fail(QStringLiteral("The folder “%1” could not be created.").arg(attachmentDirectory));
        return;
    }
    const QFileInfo chosen(chosenPath);
    const auto copyPath = QDir(attachmentDirectory)
                              .absoluteFilePath(QStringLiteral("app-asset-") +
                                                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'-' +
                                                chosen.fileName());
    QFile source(chosenPath);
    if (!source.copy(copyPath)) {
        fail(source.errorString());
        return;
    }
    v.assetPath = copyPath;
    defaults.setString(assetKey(app), copyPath);
    if (!textDocumentSuffixes.contains(chosen.suffix().toLower())) return;
    const auto text = documentText(copyPath);
    if (text.trimmed().isEmpty()) return;
    v.prompt = text;
    // The old rich template would otherwise still be rendered over the new text.
    v.templateRTFData.reset();
}

void removeAppAsset(BuilderEditorValues& v, const QString& app, Defaults& defaults) {
    v.assetPath.clear();
    defaults.remove(assetKey(app));
}

}  // namespace nubo::brandLogo
