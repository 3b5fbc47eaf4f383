/*
 * Turns a document file into plain text, choosing the reader by the file's first bytes rather than
 * its suffix. documentText opens the path through RegularFile, peeks at the head and hands over to
 * the RTF codec, the zip and XML pair, antiword or a strict UTF-8 decoder. The zip and antiword
 * branches open the path again by themselves. A failed read comes out as an empty string, so a
 * caller can't tell it from a document without text.
 */
#include "builder/output/template/DocumentText.h"

#include "core/ChildProcess.h"
#include "core/RegularFile.h"
#include "core/RtfCodec.h"
#include "core/ZipArchive.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace nubo {
namespace {

// The calling thread blocks for up to this long while antiword works.
constexpr int antiwordTimeoutMs = 15'000;

// One entry of a zip, read up to the cap whatever its header claims.
QByteArray zipEntry(const QString& zipPath, const char* name) {
    std::unique_ptr<zip_t, void (*)(zip_t*)> archive(ZipArchive::openToRead(zipPath), zip_discard);
    if (!archive) return {};
    const zip_int64_t index = zip_name_locate(archive.get(), name, 0);
    if (index < 0) return {};
    // Declared after the archive so that it is destroyed first: the entry must be closed before
    // zip_discard frees the archive.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0),
                                                           zip_fclose);
    if (!file) return {};
    QByteArray data;
    char buffer[64 * 1024];
    zip_int64_t count = 0;
    while ((count = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
        data.append(buffer, qsizetype(count));
        // Checked after each append, so the data passes the cap by at most one buffer. An
        // oversized entry is dropped whole, never cut short.
        if (data.size() > largestDocument) return {};
    }
    // A negative count is a read error, and the part read so far is thrown away.
    return count < 0 ? QByteArray() : data;
}

// The body of word/document.xml: <w:t> runs, tabs and breaks, one line per
// paragraph.
QString wordDocumentText(const QByteArray& xml) {
    // Elements are matched by namespace, since the usual "w:" prefix is only a convention.
    static const QString wordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    QXmlStreamReader reader(xml);
    QStringList paragraphs;
    QString paragraph;
    bool inParagraph = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.namespaceUri() != wordNamespace) continue;
        const auto name = reader.name();
        if (reader.isStartElement()) {
            if (name == u"p") {
                inParagraph = true;
                paragraph.clear();
            } else if (name == u"t") {
                // This moves the reader to the closing tag. Word may split a word over runs, so
                // "Hel" and "lo" join to "Hello".
                paragraph += reader.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (name == u"tab") {
                paragraph += u'\t';
            } else if (name == u"br" || name == u"cr") {
                paragraph += u'\n';
            }
        } else if (reader.isEndElement() && name == u"p" && inParagraph) {
            paragraphs.append(paragraph);
            inParagraph = false;
        }
    }
    // Broken XML loses the paragraphs already gathered too.
    if (reader.hasError()) return {};
    return paragraphs.join(u'\n');
}

QString antiwordText(const QString& path) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("antiword"));
    // antiword opens the file itself: a pipe put in its place would hold it.
    if (program.isEmpty() || !RegularFile::refusal(path).isEmpty()) return {};
    QProcess process;
    endsWithNubo(process);
    // No wrapping (-w 0), so paragraphs stay whole; UTF-8 out.
    process.start(program, {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-m"), QStringLiteral("UTF-8.txt"),
                            QStringLiteral("--"), path});
    // Also false when the program didn't start. After a kill, the second wait lets the process end
    // before QProcess is destroyed.
    if (!process.waitForFinished(antiwordTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A NUL byte marks the data as binary. Stateless makes a sequence cut off at the end count as an
// error, and hasError is only meaningful once the decoded text has been taken.
QString utf8Text(const QByteArray& data) {
    if (data.contains('\0')) return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    return decoder.hasError() ? QString() : text;
}

}  // namespace

QString documentText(const QString& path) {
    // A template is someone's file until read: only a regular file of a template's size is opened.
    const std::unique_ptr<RegularFile> file = RegularFile::open(path, largestDocument);
    if (!file) return {};
    // Peeking leaves the read position at the start, so the later readAll calls still return the
    // whole file.
    const QByteArray head = file->peek(8);
    if (head.startsWith("{\\rtf")) {
        const auto rich = readRtf(file->readAll());
        return rich ? rich->plainText() : QString();
    }
    if (head.startsWith("PK\x03\x04")) return wordDocumentText(zipEntry(path, "word/document.xml"));
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return antiwordText(path);
    return utf8Text(file->readAll());
}

}  // namespace nubo
