#pragma once

#include <QSet>
#include <QString>

namespace nubo {

// Free names for downloads in one folder. A name is held from the moment a
// download takes it until that download ends, so two downloads of report.pdf
// running at once never write the same file.
class DownloadNames {
public:
    // The name a download suggests, as a plain file name by the web client's
    // rules (last path component, no control characters, "." and ".." refused,
    // length capped); "download" when nothing is left.
    static QString plainName(const QString& suggested);

    // `folder`/name, or the first free "base (n).ext" from n = 2, reserved.
    QString reserve(const QString& folder, const QString& name);
    void release(const QString& path);

private:
    QSet<QString> m_reserved;
};

}  // namespace nubo
