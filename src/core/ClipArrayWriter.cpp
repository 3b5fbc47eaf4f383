#include "core/ClipArrayWriter.h"

#include "core/ParallelJsonArray.h"

namespace nubo {

void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    const char* data = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype plain = 0;   // start of the run that needs no escaping
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(data + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
    out.append(data + plain, size - plain);
    out.append('"');
}

namespace {

void appendStrings(QByteArray& out, const QStringList& list) {
    out.append('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) out.append(',');
        appendJsonString(out, list[i]);
    }
    out.append(']');
}

void appendKey(QByteArray& out, const char* key) {
    out.append(",\"").append(key).append("\":");
}

void appendClip(QByteArray& out, const Clip& clip) {
    out.append("{\"id\":\"").append(clip.id.toByteArray(QUuid::WithoutBraces).toUpper()).append('"');
    appendKey(out, "key");
    appendJsonString(out, clip.key);
    appendKey(out, "name");
    appendJsonString(out, clip.name);
    appendKey(out, "text");
    appendJsonString(out, clip.text);
    appendKey(out, "group");
    appendJsonString(out, clip.group);
    appendKey(out, "files");
    appendStrings(out, clip.files);
    // Optional fields: written only when they hold a value, never as null.
    auto boolean = [&](const char* key, const std::optional<bool>& value) {
        if (!value) return;
        appendKey(out, key);
        out.append(*value ? "true" : "false");
    };
    auto string = [&](const char* key, const std::optional<QString>& value) {
        if (!value) return;
        appendKey(out, key);
        appendJsonString(out, *value);
    };
    boolean("directMediaPaste", clip.directMediaPaste);
    if (clip.groups) {
        appendKey(out, "groups");
        appendStrings(out, *clip.groups);
    }
    string("appBundleIdentifier", clip.appBundleIdentifier);
    string("appPath", clip.appPath);
    boolean("isMathResult", clip.isMathResult);
    string("webURL", clip.webURL);
    string("defaultMediaArticle", clip.defaultMediaArticle);
    out.append('}');
}

}  // namespace

QByteArray encodeClipArray(const QList<Clip>& clips) {
    const int parts = ParallelJsonArray::partsFor(clips.size());
    QList<QByteArray> pieces(parts);
    ParallelJsonArray::run(parts, [&](int part) {
        const qsizetype begin = clips.size() * part / parts;
        const qsizetype end = clips.size() * (part + 1) / parts;
        QByteArray& out = pieces[part];
        out.reserve((end - begin) * 400);
        for (qsizetype i = begin; i < end; ++i) {
            if (i > begin) out.append(',');
            appendClip(out, clips[i]);
        }
    });
    qsizetype total = 2 + parts;
    for (const QByteArray& piece : pieces) total += piece.size();
    QByteArray json;
    json.reserve(total);
    json.append('[');
    bool first = true;
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty()) continue;
        if (!first) json.append(',');
        json.append(piece);
        first = false;
    }
    json.append(']');
    return json;
}

}  // namespace nubo
