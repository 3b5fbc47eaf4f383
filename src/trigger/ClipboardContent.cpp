#include "trigger/ClipboardContent.h"

#include "core/CountText.h"
#include "core/FileReferences.h"
#include "core/RegularFile.h"
#include "core/RichText.h"
#include "core/RtfCodec.h"
#include "media/PictureReader.h"
#include "platform/Pasteboard.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <memory>

namespace nubo {

namespace {

constexpr const char* tabularTextType = "text/tab-separated-values";
constexpr const char* rtfTypes[] = {"text/rtf", "application/rtf"};

// Extensions whose files go onto the clipboard as image data.
bool isImageExtension(const QString& suffix) {
    static const QStringList extensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
        QStringLiteral("bmp"),  QStringLiteral("ico")};
    return extensions.contains(suffix);
}

QString escapedRow(QString row) {
    row.replace(u'&', QLatin1String("&amp;"));
    row.replace(u'<', QLatin1String("&lt;"));
    row.replace(u'>', QLatin1String("&gt;"));
    row.replace(u'"', QLatin1String("&quot;"));
    row.replace(u'\'', QLatin1String("&#39;"));
    return row;
}

const QString mediaCopiedNotice =
    QStringLiteral("Media copied to clipboard \u00B7 choose Paste in the target app");

}  // namespace

QString htmlTable(const QStringList& rows) {
    QString html = QStringLiteral("<table>");
    for (const auto& row : rows) html += QLatin1String("<tr><td>") + escapedRow(row) + QLatin1String("</td></tr>");
    html += QLatin1String("</table>");
    return html;
}

ClipboardContent::ClipboardContent() : m_data(std::make_unique<QMimeData>()) {}
ClipboardContent::ClipboardContent(ClipboardContent&&) noexcept = default;
ClipboardContent& ClipboardContent::operator=(ClipboardContent&&) noexcept = default;
ClipboardContent::~ClipboardContent() = default;

std::unique_ptr<QMimeData> ClipboardContent::takeData() {
    auto data = std::move(m_data);
    m_data = std::make_unique<QMimeData>();
    return data;
}

bool ClipboardContent::isEmpty() const { return m_data->formats().isEmpty(); }

ClipboardContent::Font ClipboardContent::systemFont() {
    Font font{QStringLiteral("Sans Serif"), 13.0};
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QFont desktop = QGuiApplication::font();
        font.family = desktop.family();
        if (desktop.pointSizeF() > 0) font.standardSize = desktop.pointSizeF();
    }
    return font;
}

ClipboardContent ClipboardContent::build(const Clip& clip, const ClipboardRequest& request,
                                         const QString& clipboardValue, const LiveTokens& tokens,
                                         const Font& font) {
    ClipboardContent content;
    QMimeData& data = *content.m_data;

    if (request.includeText) {
        const QString text = request.textOverride
            ? *request.textOverride
            : tokens.expandTokens(clip.text, clipboardValue);
        data.setText(text);
        if (!request.style.isEmpty()) {
            // Table rows give way to the style: styled text has no table form.
            RichTextFormat format;
            format.family = font.family;
            format.size = request.style.size.value_or(font.standardSize);
            format.bold = request.style.bold;
            format.italic = request.style.italic;
            format.underline = request.style.underline;
            const RichText styled(text, format);
            const QByteArray rtf = writeRtf(styled);
            for (const char* type : rtfTypes) data.setData(QString::fromLatin1(type), rtf);
            // Many Linux programs ignore RTF but read HTML.
            data.setHtml(styled.toHtml());
        } else if (request.tabularRows) {
            data.setData(QString::fromLatin1(tabularTextType), text.toUtf8());
            data.setHtml(htmlTable(*request.tabularRows));
        }
    }

    int mediaWritten = 0;
    if (request.includeMedia) {
        QList<QUrl> references;
        bool imageWritten = false;
        for (const QString& path : clip.files) {
            const QFileInfo info(path);
            // A reference to a file that is not there pastes nothing, so it is
            // reported instead of being offered.
            if (!info.isFile()) {
                content.m_missingFiles << path;
                continue;
            }
            ++mediaWritten;
            const QUrl reference = QUrl::fromLocalFile(info.absoluteFilePath());
            // The clipboard holds one value per type, so only the first image
            // travels as data; later ones go as files like other media.
            if (request.mediaAsFiles || imageWritten || !isImageExtension(info.suffix().toLower())) {
                references << reference;
                continue;
            }
            const QMimeType type =
                QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
            // Read only as a regular file of at most what one picture read may
            // hold: one swapped for a pipe since it was looked at would hold
            // the expansion for good, and a huge one would fill the memory and
            // the clipboard. It goes as a file then.
            const std::unique_ptr<RegularFile> file =
                type.isDefault() ? nullptr : RegularFile::open(path, pictureBudget);
            if (!file) {
                references << reference;
                continue;
            }
            data.setData(type.name(), file->readAll());
            imageWritten = true;
        }
        setFileReferences(data, references);
    }

    if (mediaWritten == 0 && !content.m_missingFiles.isEmpty()) {
        QStringList names;
        for (const auto& path : content.m_missingFiles) names << QFileInfo(path).fileName();
        content.m_notice = QStringLiteral("Media not found: ") + names.join(QLatin1String(", "));
        content.m_problem = content.m_notice;
    } else if (content.isEmpty()) {
        content.m_notice = QStringLiteral("Nothing to copy for ") + clip.key;
    } else if (mediaWritten > 0) {
        content.m_notice = mediaCopiedNotice;
        if (const auto missing = content.m_missingFiles.size()) {
            content.m_problem = countText(missing, QStringLiteral("file")) + QStringLiteral(" not found");
            content.m_notice += QStringLiteral(" \u00B7 ") + content.m_problem;
        }
    } else {
        content.m_notice = clip.key + QStringLiteral(" copied");
    }
    return content;
}

ClipboardContent::Report ClipboardContent::prepareClipboard(Pasteboard& pasteboard, const Clip& clip,
                                                            const ClipboardRequest& request,
                                                            const LiveTokens& tokens) {
    const QString clipboardValue = pasteboard.text();
    ClipboardContent content = build(clip, request, clipboardValue, tokens);
    Report report{content.notice(), !content.isEmpty(), content.problem()};
    // Written even when empty: the previous content is replaced either way.
    pasteboard.write(content.takeData().release());
    return report;
}

ClipboardContent::Report ClipboardContent::copyText(Pasteboard& pasteboard, const Clip& clip) {
    return prepareClipboard(pasteboard, clip, ClipboardRequest{.includeText = true, .includeMedia = false});
}

}  // namespace nubo
