/*
 * Manages the reference file attached to an app, keeping the editor values and the stored setting
 * in step. A chosen file is first given a target path, and once the copy has been made its result
 * is taken over here. Text from a document can then replace the prompt.
 */
#include "builder/output/template/BrandLogoAsset.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/BuilderAttachments.h"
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

builderAttachments::Copy assetCopy(const QString& attachmentDirectory, const QString& chosenPath) {
    // Only names source and target; no file is copied here.
    return {chosenPath, builderAttachments::newPath(attachmentDirectory, QStringLiteral("app-asset-"),
                                                    u'-' + QFileInfo(chosenPath).fileName())};
}

bool takeAppAsset(BuilderEditorValues& v, const QString& app, Defaults& defaults, const Result<QString>& copy) {
    // A failed copy changes nothing but the status, so an earlier reference stays in use.
    if (!copy) {
        v.status = QStringLiteral("Could not add the reference: ") + copy.failure().message;
        return false;
    }
    v.assetPath = *copy;
    defaults.setString(assetKey(app), *copy);
    return true;
}

bool isTemplateDocument(const QString& path) {
    // The suffix is what follows the last dot, so "Notes.v2.DOCX" counts as a document.
    return textDocumentSuffixes.contains(QFileInfo(path).suffix().toLower());
}

void seedTemplateText(BuilderEditorValues& v, const QString& text) {
    // A document without readable text must not wipe the existing prompt.
    if (text.trimmed().isEmpty()) return;
    v.prompt = text;
    // The old rich template would otherwise still be rendered over the new text.
    v.templateRTFData.reset();
}

void removeAppAsset(BuilderEditorValues& v, const QString& app, Defaults& defaults) {
    v.assetPath.clear();
    // Forgets the reference but leaves the copied file on disk.
    defaults.remove(assetKey(app));
}

}  // namespace nubo::brandLogo
