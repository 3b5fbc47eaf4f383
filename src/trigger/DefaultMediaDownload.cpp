#include "trigger/DefaultMediaDownload.h"

#include "core/DB.h"
#include "media/PictureReader.h"
#include "net/HttpClient.h"
#include "trigger/TriggerContext.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace nubo {

namespace {

const QString defaultEncyclopediaBase = QStringLiteral("https://en.wikipedia.org");
const QString fallbackExtension = QStringLiteral("jpg");

bool isWebAddress(const QUrl& url) { return HttpClient::isWebAddress(url); }

// The extension of the address's last path segment when it names an image
// type we read; anything else would give a picture a misleading name.
QString imageExtension(const QUrl& url) {
    const QString segment = url.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return fallbackExtension;
    const QString extension = segment.mid(dot + 1).toLower();
    return pictureSuffixes().contains(extension.toLatin1()) ? extension : fallbackExtension;
}

// Only bytes that decode as a picture become the shortcut's media. Read at
// a thumbnail's size: enough to prove the whole file is a picture, little to
// hold. Runs on the download's thread.
bool decodesAsImage(const QString& path) {
    return readPicture(path, PictureAsk{.box = QSize(64, 64)}).ok();
}

}  // namespace

// What one download carries from step to step. The shortcut itself is not
// kept: its key finds it again once the file is there.
struct DefaultMediaDownload::Task {
    QString key;
    QString article;
    QString profileDir;
    std::function<void()> completion;

    // Every road out of a download ends here, so the completion runs once.
    void finish() {
        if (auto done = std::exchange(completion, nullptr)) done();
    }
};

DefaultMediaDownload::DefaultMediaDownload(TriggerContext& window, QObject* parent) : QObject(parent), m_window(window) {}

DefaultMediaDownload::~DefaultMediaDownload() = default;

QString DefaultMediaDownload::encyclopediaBaseURL() {
    static const QString base = [] {
        QString value = qEnvironmentVariable("NUBO_ENCYCLOPEDIA_BASE_URL").trimmed();
        while (value.endsWith(QLatin1Char('/'))) value.chop(1);
        return value.isEmpty() ? defaultEncyclopediaBase : value;
    }();
    return base;
}

QUrl DefaultMediaDownload::summaryURL(const QString& base, const QString& article) {
    // One path segment: a "/" in the name is encoded too. The characters a
    // path allows unencoded stay as they are.
    const QByteArray segment = QUrl::toPercentEncoding(article, QByteArrayLiteral("!$&'()*+,;=:@"));
    // URL parsing undoes "%2E", so "." and ".." would step up the path: no article has such a name.
    if (segment == "." || segment == "..") return QUrl();
    const QUrl url = QUrl::fromEncoded(base.toUtf8() + summaryPath.toUtf8() + segment, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

QString DefaultMediaDownload::savedFileName(const QString& key, const QUrl& imageURL) {
    QString stem = key.startsWith(QLatin1Char('/')) ? key.mid(1) : key;
    for (QChar& c : stem) {
        const bool kept = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                          c == QLatin1Char('_');
        if (!kept) c = QLatin1Char('_');
    }
    QString name = savedFilePrefix + stem + QLatin1Char('.') + imageExtension(imageURL);
    // A key ending in "." would otherwise meet the extension's dot.
    while (name.contains(QLatin1String(".."))) name.replace(QLatin1String(".."), QLatin1String("."));
    return name;
}

void DefaultMediaDownload::downloadDefaultMedia(const Clip& clip, std::function<void()> completion) {
    if (!clip.defaultMediaArticle) {
        if (completion) completion();
        return;
    }
    auto task = std::make_shared<Task>();
    task->key = clip.key;
    task->article = *clip.defaultMediaArticle;
    task->completion = std::move(completion);
    // The task starts after this call has returned, as every caller expects.
    QMetaObject::invokeMethod(this, [this, task] { requestSummary(task); }, Qt::QueuedConnection);
}

void DefaultMediaDownload::requestSummary(std::shared_ptr<Task> task) {
    if (!m_window.db) return task->finish();
    task->profileDir = m_window.db->dir();
    const QUrl url = summaryURL(encyclopediaBaseURL(), task->article);
    if (url.isEmpty()) return task->finish();

    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = {{"User-Agent", userAgent}};
    request.timeoutMs = summaryTimeoutMs;
    request.deadlineMs = summaryTimeoutMs;
    HttpClient::shared().send(request, this, [this, task](const HttpResponse& response) {
        if (!response.isSuccess()) return task->finish();
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        const QJsonValue source = document.object().value(QLatin1String("thumbnail"))
                                      .toObject().value(QLatin1String("source"));
        if (!document.isObject() || !source.isString()) return task->finish();
        const QUrl image(source.toString(), QUrl::StrictMode);
        // Only a web address is followed: the reply must not make us read a local file.
        if (!isWebAddress(image)) return task->finish();
        requestImage(task, image);
    });
}

void DefaultMediaDownload::requestImage(std::shared_ptr<Task> task, const QUrl& image) {
    DownloadPolicy policy;
    policy.maxBytes = maxImageBytes;
    policy.idleTimeoutMs = imageTimeoutMs;
    policy.deadlineMs = imageDeadlineMs;
    policy.headers = {{"User-Agent", userAgent}};
    policy.savedName = savedFileName(task->key, image);
    policy.accept = decodesAsImage;
    const QString folder = QDir(task->profileDir).filePath(DB::attachmentsFolder);
    HttpClient::shared().download(image, folder, policy, this, [this, task](const DownloadResult& result) {
        // The profile was switched meanwhile: the file belongs to neither.
        if (result.ok() && m_window.db && m_window.db->dir() == task->profileDir) attach(task, result.path);
        task->finish();
    });
}

void DefaultMediaDownload::attach(const std::shared_ptr<Task>& task, const QString& path) {
    DB& db = *m_window.db;
    auto findClip = [&](const QList<Clip>& clips) {
        return std::find_if(clips.cbegin(), clips.cend(), [&](const Clip& c) { return c.key == task->key; }) -
               clips.cbegin();
    };
    QList<Clip> clips = db.clips();
    qsizetype index = findClip(clips);
    // Gone or renamed, or the user gave it media meanwhile: the file stays, attached to nothing.
    if (index == clips.size() || !clips[index].files.isEmpty()) return;
    clips[index].files = {path};
    db.setClips(clips);   // publishes and writes "clips.json"

    clips = db.clips();
    index = findClip(clips);
    if (index == clips.size()) return;
    clips[index].directMediaPaste = true;
    db.setClips(clips);
}

}  // namespace nubo
