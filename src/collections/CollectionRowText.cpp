/*
 * Builds the short texts of a row from a record or shortcut: sorted field entries, a counted noun,
 * and a preview that falls back to the count.
 */
#include "collections/CollectionRowText.h"

#include "collections/DuplicateDetection.h"
#include "core/CountText.h"

#include <QStringList>

#include <algorithm>

namespace nubo {

QString recordValuesLine(const CollectionRecord& record) {
    QStringList fields = record.values.keys();
    // Just the comparison sees normalized names, so a composed and a decomposed é sort alike while
    // the lookup below still uses the stored key.
    std::stable_sort(fields.begin(), fields.end(), [](const QString& a, const QString& b) {
        return compareCodePoints(a.normalized(QString::NormalizationForm_C), b.normalized(QString::NormalizationForm_C)) < 0;
    });
    QStringList entries;
    for (const QString& field : fields) entries.append(field + QStringLiteral(": ") + record.values.value(field));
    return entries.join(QStringLiteral(" · "));
}

QString attachmentCountText(qsizetype count) { return countText(count, QStringLiteral("attachment")); }

QString shortcutPreview(const Clip& clip) { return clip.text.isEmpty() ? attachmentCountText(clip.files.size()) : clip.text; }

}  // namespace nubo
