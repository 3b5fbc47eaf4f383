#pragma once

#include "core/Clip.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// What the voice card offers for the words heard so far: the first five
// shortcuts whose key, name, text or one of whose collections contains them,
// and the first collection that does, all ignoring case. The lowercased
// shortcut texts are kept per list, so each partial phrase costs one pass.
class VoiceSearchIndex {
public:
    static constexpr int matchLimit = 5;

    // The live phrase while one is being heard, else the last finished one; trimmed.
    static QString query(const QString& liveQuery, const QString& finalQuery);

    void setClips(QList<Clip> clips);
    void setCollections(QStringList collections);
    const QList<Clip>& clips() const { return m_clips; }

    QList<Clip> matches(const QString& query) const;
    std::optional<QString> collectionSuggestion(const QString& query) const;

private:
    QList<Clip> m_clips;
    QStringList m_collections;
    mutable QStringList m_haystacks;   // built on first use after a change
    mutable bool m_stale = true;
};

}  // namespace nubo
