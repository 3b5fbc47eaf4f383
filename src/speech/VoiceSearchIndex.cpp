#include "speech/VoiceSearchIndex.h"

#include <QLocale>

namespace nubo {

namespace {

// Keeps a query from matching across the end of one field and the start of the next.
constexpr QChar fieldBreak = QChar(0x1F);

}  // namespace

QString VoiceSearchIndex::query(const QString& liveQuery, const QString& finalQuery) {
    return (liveQuery.isEmpty() ? finalQuery : liveQuery).trimmed();
}

void VoiceSearchIndex::setClips(QList<Clip> clips) {
    m_clips = std::move(clips);
    m_haystacks.clear();
    m_stale = true;
}

void VoiceSearchIndex::setCollections(QStringList collections) { m_collections = std::move(collections); }

QList<Clip> VoiceSearchIndex::matches(const QString& query) const {
    QList<Clip> found;
    if (query.isEmpty()) return found;
    const QLocale locale;
    if (m_stale) {
        m_haystacks.reserve(m_clips.size());
        for (const Clip& clip : m_clips) {
            QStringList fields{clip.key, clip.name, clip.text};
            fields += clip.allGroups();
            m_haystacks << locale.toLower(fields.join(fieldBreak));
        }
        m_stale = false;
    }
    const QString needle = locale.toLower(query);
    for (qsizetype i = 0; i < m_haystacks.size() && found.size() < matchLimit; ++i)
        if (m_haystacks[i].contains(needle)) found << m_clips[i];
    return found;
}

std::optional<QString> VoiceSearchIndex::collectionSuggestion(const QString& query) const {
    if (query.isEmpty()) return std::nullopt;
    const QLocale locale;
    const QString needle = locale.toLower(query);
    for (const QString& name : m_collections)
        if (locale.toLower(name).contains(needle)) return name;
    return std::nullopt;
}

}  // namespace nubo
