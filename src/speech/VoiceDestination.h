#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// One section as voice search hears it: its navigation name and the phrases
// that open it.
struct VoiceSection {
    QString name;
    QStringList aliases;
};

// The sections in the order given (the sidebar's), each with its spoken aliases.
QList<VoiceSection> voiceSectionTable(const QStringList& sectionNames);

// What a spoken sentence, a shortcut's key or "collection:<name>" opens.
struct VoiceDestination {
    enum class Kind { Nothing, Collection, Section, ShortcutSearch };
    Kind kind = Kind::Nothing;
    QString name;     // the collection or section
    QString search;   // the shortcut search text
    QString notice;   // what the notice line says about it
};

inline const QString voiceCollectionPrefix = QStringLiteral("collection:");

// Lowercase, runs of anything but a-z, 0-9 and "." as one space, trimmed.
QString normalizedVoiceText(const QString& text);

// Collections (in list order) before sections (in table order) before a
// shortcut search; blank text opens nothing.
VoiceDestination resolveVoiceDestination(const QString& destination, const QList<VoiceSection>& sections,
                                         const QStringList& visibleCollections);

}  // namespace nubo
