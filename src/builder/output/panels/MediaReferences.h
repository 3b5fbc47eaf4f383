#pragma once

#include <QList>
#include <QString>

namespace nubo {

class AIUtilityBuilderState;
class FileChooser;

// The creative settings of image and video outputs: the picker entries and
// the app's reference images, copied into the attachment folder.
namespace mediaReferences {

inline constexpr int limit = 3;

struct Choice {
    QString text;
    QString value;
};
// Square, landscape and portrait for images; videos offer no square.
const QList<Choice>& aspectRatios(bool image);
const QList<Choice>& resolutions();

// Asks for images and copies the first ones that fit under the limit into
// `attachmentDirectory` as "media-reference-<UUID>.<extension>", off the
// window's thread; each copy is then read there, and one the picture reader
// refuses is removed. Each failed copy or refused picture says why in the
// status and the others go on. The list is stored once the copies are read
// (also when nothing fitted); a cancel changes nothing.
void choose(AIUtilityBuilderState& state, FileChooser& chooser, const QString& attachmentDirectory);
// Takes `path` off the list and stores it; the copy stays on disk.
void remove(AIUtilityBuilderState& state, const QString& path);

}  // namespace mediaReferences
}  // namespace nubo
