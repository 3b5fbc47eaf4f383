#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QObject;

namespace nubo {

class RunningWrite;

namespace builderAttachments {

// A new file name in the attachment folder: `prefix`, a new upper-case UUID,
// then `tail` (".png", or "-" and the source's own file name).
QString newPath(const QString& folder, const QString& prefix, const QString& tail);

// Copies `source` to `target`, creating the folder first; the copy's path, or
// why it could not be made (code 1: the folder, code 2: the copy). The editor
// never deletes its copies. With `write`, a quit may stop the copy.
Result<QString> copyTo(const QString& source, const QString& target, RunningWrite* write = nullptr);

// copyTo() for each (source, target) of `copies`, in order, on the worker
// pool, since a chosen file may be large; `done` gets the outcomes in that
// order on `context`'s thread, never once `context` is gone. A quit meanwhile
// lets the copies end, or stops them (RunningWrite).
using Copy = std::pair<QString, QString>;
using Copied = std::function<void(const QList<Result<QString>>& copies)>;
void copyLater(const QList<Copy>& copies, QObject* context, Copied done);
// Lists each made copy in `paths` while they are fewer than `limit` (another
// choice may have filled them meanwhile); why the last failed one failed, or "".
QString listCopies(QStringList& paths, qsizetype limit, const QList<Result<QString>>& copies);

}  // namespace builderAttachments
}  // namespace nubo
