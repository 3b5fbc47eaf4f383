#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace nubo {

class TriggerContext;

// Fetches the portrait of a shortcut that names an encyclopedia article in
// `defaultMediaArticle`: the article's summary gives the lead image, which is
// saved under "Attachments" in the profile folder and attached to the
// shortcut when its bytes decode as a picture. Failures are silent; the completion tells the caller it is over
// and the caller looks at the shortcut's files. Main thread only.
class DefaultMediaDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int summaryTimeoutMs = 25'000;
    static constexpr int imageTimeoutMs = 45'000;
    static constexpr int imageDeadlineMs = 120'000;
    static constexpr qint64 maxImageBytes = 25LL * 1024 * 1024;
    static inline const QByteArray userAgent = QByteArrayLiteral("Wexa macOS shortcut app");
    static inline const QString summaryPath = QStringLiteral("/api/rest_v1/page/summary/");
    static inline const QString savedFilePrefix = QStringLiteral("default-");

    explicit DefaultMediaDownload(TriggerContext& window, QObject* parent = nullptr);
    ~DefaultMediaDownload() override;

    // Returns at once. `completion` (when given) runs exactly once on the main
    // thread: immediately when the shortcut names no article, otherwise when
    // the download has ended, whatever the outcome.
    void downloadDefaultMedia(const Clip& clip, std::function<void()> completion);

    // NUBO_ENCYCLOPEDIA_BASE_URL (scheme, host and port) when set, otherwise
    // the public encyclopedia; read once.
    static QString encyclopediaBaseURL();
    // The page-summary address of `article` on `base`; invalid when `base` is.
    static QUrl summaryURL(const QString& base, const QString& article);
    // The name the portrait of the shortcut `key` is saved under when it came
    // from `imageURL`: built by us, never a path, never "..".
    static QString savedFileName(const QString& key, const QUrl& imageURL);

private:
    struct Task;
    void requestSummary(std::shared_ptr<Task> task);
    void requestImage(std::shared_ptr<Task> task, const QUrl& image);
    void attach(const std::shared_ptr<Task>& task, const QString& path);

    TriggerContext& m_window;
};

}  // namespace nubo
