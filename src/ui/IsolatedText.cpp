#include "ui/IsolatedText.h"

namespace nubo {

namespace {
constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t rightToLeftIsolate = 0x2067;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;
}  // namespace

QString isolatedText(const QString& text) {
    QString isolated;
    isolated.reserve(text.size() + 2);
    isolated += QChar(firstStrongIsolate);
    int open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == leftToRightIsolate || u == rightToLeftIsolate || u == firstStrongIsolate) {
            ++open;
        } else if (u == popDirectionalIsolate) {
            if (open == 0) continue;
            --open;
        }
        isolated += c;
    }
    // Isolates the text opened and left open end with it.
    isolated += QString(open + 1, QChar(popDirectionalIsolate));
    return isolated;
}

}  // namespace nubo
