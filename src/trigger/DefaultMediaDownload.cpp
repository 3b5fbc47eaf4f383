#include "trigger/DefaultMediaDownload.h"

#include "core/DB.h"
#include "trigger/WindowState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace nubo {

namespace {

const QString defaultEncyclopediaBase = QStringLiteral("https://en.wikipedia.org");
const QString fallbackExtension = QStringLiteral("jpg");
constexpr qsizetype maxExtensionLength = 5;

bool isSuccessStatus(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return false;   // not an HTTP response
    const int code = status.toInt();
    return code >= 200 && code <= 299;
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isAsciiAlnum(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The extension of the address's last path segment, when it looks like one.
QString imageExtension(const QUrl& url) {
    const QString segment = url.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return fallbackExtension;
    const QString extension = segment.mid(dot + 1);
    if (extension.isEmpty() || extension.size() > maxExtensionLength ||
        !std::all_of(extension.cbegin(), extension.cend(), isAsciiAlnum))
        return fallbackExtension;
    return extension.toLower();
}

QNetworkRequest getRequest(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), DefaultMediaDownload::userAgent);
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed only to http or https, and never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

}  // namespace

// What one download carries from step to step. The shortcut itself is not
// kept: its key finds it again once the file is there.
struct DefaultMediaDownload::Task {
    QString key;
    QString article;
    QString profileDir;
    std::function<void()> completion;
    std::unique_ptr<QTemporaryFile> file;
    qint64 received = 0;
    bool tooLarge = false;

    // Every road out of a download ends here, so the completion runs once.
    void finish() {
        file.reset();   // a temporary file that was not moved into place goes away
        if (auto done = std::exchange(completion, nullptr)) done();
    }
};

DefaultMediaDownload::DefaultMediaDownload(WindowState& window, QObject* parent)
    : QObject(parent), m_window(window), m_network(new QNetworkAccessManager(this)) {}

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

    QNetworkReply* reply = m_network->get(getRequest(url, summaryTimeoutMs));
    connect(reply, &QNetworkReply::finished, this, [this, reply, task] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || !isSuccessStatus(reply)) return task->finish();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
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
    // The temporary file lives next to its destination, so the final move is
    // one rename on one file system.
    const QString folder = QDir(task->profileDir).filePath(DB::attachmentsFolder);
    if (!QDir().mkpath(folder)) return task->finish();
    task->file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    if (!task->file->open()) return task->finish();

    QNetworkReply* reply = m_network->get(getRequest(image, imageTimeoutMs));
    auto stop = [reply, task] {
        task->tooLarge = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isSuccessStatus(reply) && length.isValid() && length.toLongLong() > maxImageBytes) stop();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, task, stop] {
        const QByteArray chunk = reply->readAll();
        if (task->tooLarge || !task->file || !isSuccessStatus(reply)) return;
        task->received += chunk.size();
        if (task->received > maxImageBytes) return stop();
        if (task->file->write(chunk) != chunk.size()) {
            task->file.reset();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, task, image] {
        reply->deleteLater();
        if (task->tooLarge || !task->file || reply->error() != QNetworkReply::NoError || !isSuccessStatus(reply))
            return task->finish();
        const QByteArray rest = reply->readAll();
        task->received += rest.size();
        if (task->received > maxImageBytes || task->file->write(rest) != rest.size() || !task->file->flush())
            return task->finish();
        // The profile was switched meanwhile: the file belongs to neither.
        if (!m_window.db || m_window.db->dir() != task->profileDir) return task->finish();

        const QDir folder(QDir(task->profileDir).filePath(DB::attachmentsFolder));
        const QString destination = folder.absoluteFilePath(savedFileName(task->key, image));
        // The name is ours, but the check is cheap: the file must land in the folder itself.
        if (QFileInfo(destination).dir().canonicalPath() != folder.canonicalPath() ||
            folder.canonicalPath().isEmpty())
            return task->finish();
        // rename(2) replaces a file of the same name in one step.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(task->file->fileName()).constData(),
                                QFile::encodeName(destination).constData(), error);
        if (error) return task->finish();
        task->file->setAutoRemove(false);
        attach(task, destination);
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
