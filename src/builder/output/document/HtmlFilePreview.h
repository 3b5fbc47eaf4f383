#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

class QWebEnginePage;
class QWebEngineProfile;

namespace nubo {

// Lets a page read files from its own folder (and below) and nothing else: no
// http, https, data or other schemes, no other folder.
class LocalFolderRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit LocalFolderRequestInterceptor(const QString& folder, QObject* parent = nullptr);

    static bool allows(const QString& folder, const QUrl& url);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    // Emitted on the main thread for each request that was refused.
    void blocked(const QUrl& url);

private:
    QString m_folder;
};

// A generated HTML page, shown without trust: the page was written by a model
// from record texts, so it runs in an off-the-record profile with scripts and
// plugins off, reads only its own folder, and never navigates away from the
// file it was opened with. The file is loaded once, when the view is made.
class HtmlFilePreview : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlFilePreview(const QString& path, QWidget* parent = nullptr);
    ~HtmlFilePreview() override;

    QString path() const { return m_path; }
    QWebEngineProfile* sandboxProfile() const { return m_profile; }
    LocalFolderRequestInterceptor* interceptor() const { return m_interceptor; }

private:
    QString m_path;
    QWebEngineProfile* m_profile;
    QWebEnginePage* m_page = nullptr;
    LocalFolderRequestInterceptor* m_interceptor;
};

}  // namespace nubo
