// Batch requests on arbitrary UTF-8: the first line is the typed code, every
// further line one saved code ("code|kind", kind m = media, w = website,
// a = application). Checks the request's bounds and that resolving returns
// only given shortcuts, at most one per requested code.
#include "core/ShortcutBatchRequest.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace nubo;

static void require(bool condition) {
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    const auto request = parseBatchTrigger(lines.front());
    if (!request)
        return 0;
    require(!request->keys.isEmpty() && request->keys.size() <= 19);
    require(request->separator == QLatin1StringView("\r\n") || request->separator == QLatin1StringView(" "));

    QList<Clip> clips;
    QSet<QUuid> ids;
    for (qsizetype i = 1; i < lines.size() && i <= 64; ++i) {
        const QString& line = lines[i];
        const qsizetype bar = line.lastIndexOf(u'|');
        Clip clip{.id = QUuid::fromRfc4122(QByteArray(16, char(i))), .key = bar < 0 ? line : line.left(bar)};
        const QString kind = bar < 0 ? QString() : line.mid(bar + 1);
        if (kind.contains(u'm'))
            clip.files = {QStringLiteral("/tmp/media")};
        if (kind.contains(u'w'))
            clip.webURL = QStringLiteral("https://example.org");
        if (kind.contains(u'a'))
            clip.appPath = QStringLiteral("/usr/share/applications/x.desktop");
        ids.insert(clip.id);
        clips.append(clip);
    }
    const QList<Clip> found = resolveBatch(*request, clips);
    require(found.size() <= request->keys.size());
    for (const Clip& clip : found)
        require(ids.contains(clip.id));
    return 0;
}
