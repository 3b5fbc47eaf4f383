/*
 * Parses the bytes of a stored file, then walks them a second time for raw control characters
 * inside strings, and hands out the document when both passes accept them.
 */
#include "core/StoredJson.h"

namespace nubo {

namespace {

// Following quotes and backslashes is enough because the parser has already accepted the text;
// newlines and tabs between tokens pass.
bool hasRawControlInString(QByteArrayView text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool inString = false;
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!inString) inString = c == '"';
        else if (c == '\\') ++p;   // whatever it escapes neither ends the string nor counts here
        else if (c == '"') inString = false;
        else if (c < 0x20) return true;
    }
    return false;
}

}  // namespace

std::optional<QJsonDocument> storedJson(const QByteArray& text) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || hasRawControlInString(text)) return std::nullopt;
    return document;
}

}  // namespace nubo
