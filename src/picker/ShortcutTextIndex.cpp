#include "picker/ShortcutTextIndex.h"

#include <algorithm>

namespace nubo {

namespace {

void appendFolded(QString& out, const QString& text) {
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    for (const QChar unit : text)
        *to++ = char16_t(QChar::toCaseFolded(unit.unicode()));
    out.append(QChar(ShortcutTextIndex::separator));
}

}  // namespace

ShortcutTextIndex::ShortcutTextIndex(const QList<Clip>& clips) {
    qsizetype total = 0;
    for (const Clip& clip : clips)
        total += clip.key.size() + clip.name.size() + clip.text.size() + 3;
    m_text.reserve(total);
    m_starts.reserve(clips.size() + 1);
    for (const Clip& clip : clips) {
        m_starts.append(m_text.size());
        appendFolded(m_text, clip.key);
        appendFolded(m_text, clip.name);
        appendFolded(m_text, clip.text);
    }
    m_starts.append(m_text.size());
}

QString ShortcutTextIndex::folded(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar unit : text)
        out.append(QChar(char16_t(QChar::toCaseFolded(unit.unicode()))));
    return out;
}

bool ShortcutTextIndex::canSearch(QStringView foldedQuery) {
    return !foldedQuery.isEmpty() && std::none_of(foldedQuery.begin(), foldedQuery.end(), [](QChar unit) {
        return unit == QChar(separator) || unit.isSurrogate();
    });
}

qsizetype ShortcutTextIndex::firstMatch(const QStringMatcher& needle, qsizetype from, qsizetype to) const {
    if (from >= to)
        return -1;
    const qsizetype begin = m_starts.at(from);
    const QStringView stretch = QStringView(m_text).sliced(begin, m_starts.at(to) - begin);
    const qsizetype found = needle.indexIn(stretch);
    if (found < 0)
        return -1;
    // The shortcut whose span holds the match: the last start at or before it.
    const auto it = std::upper_bound(m_starts.cbegin() + from, m_starts.cbegin() + to, begin + found);
    return qsizetype(it - m_starts.cbegin()) - 1;
}

}  // namespace nubo
