/*
 * Turns a spoken sentence, a shortcut's key or a prefixed collection name into one destination.
 * The rules are tried in a fixed order and the first match returns: the explicit prefix, a visible
 * collection, a section, and last a shortcut search. Collection names and section aliases may
 * stand anywhere in the normalised text, while a section's own name must equal all of it.
 */
#include "speech/VoiceDestination.h"
#include "ui/IsolatedText.h"

#include <QHash>
#include <QRegularExpression>

namespace nubo {

namespace {

// Aliases are compared with normalised text, so they must be lowercase, with single spaces and no
// punctuation but a dot. A section name without an entry here gets an empty list and answers only
// to its own name.
const QHash<QString, QStringList>& aliasesBySection() {
    static const QHash<QString, QStringList> table{
        {QStringLiteral("Dashboard"), {QStringLiteral("dashboard"), QStringLiteral("home")}},
        {QStringLiteral("My shortcuts"),
         {QStringLiteral("my shortcuts"), QStringLiteral("shortcuts"), QStringLiteral("saved phrases")}},
        {QStringLiteral("Collections"), {QStringLiteral("collections"), QStringLiteral("collection")}},
        {QStringLiteral("Marketplace"), {QStringLiteral("marketplace"), QStringLiteral("market place")}},
        {QStringLiteral("AppBuilder"),
         {QStringLiteral("app builder"), QStringLiteral("appbuilder"), QStringLiteral("apps builder")}},
        {QStringLiteral("API configuration"),
         {QStringLiteral("api configuration"), QStringLiteral("api keys"), QStringLiteral("api setup")}},
        {QStringLiteral("Live & dynamic"),
         {QStringLiteral("live and dynamic"), QStringLiteral("live dynamic"), QStringLiteral("live values")}},
        {QStringLiteral("Sound & media"),
         {QStringLiteral("sound and media"), QStringLiteral("sound media"), QStringLiteral("media files"),
          QStringLiteral("images"), QStringLiteral("videos"), QStringLiteral("audio")}},
        {QStringLiteral("Shortcut ideas"), {QStringLiteral("shortcut ideas"), QStringLiteral("ideas")}},
        {QStringLiteral("Apps & links"),
         {QStringLiteral("apps and links"), QStringLiteral("apps links"), QStringLiteral("web links")}},
        {QStringLiteral("Desktop apps"), {QStringLiteral("desktop apps")}},
        {QStringLiteral("User guide"), {QStringLiteral("user guide"), QStringLiteral("help guide")}},
        {QStringLiteral("Browser"), {QStringLiteral("browser"), QStringLiteral("web browser")}},
        {QStringLiteral("Nubo Studio"), {QStringLiteral("nubo studio"), QStringLiteral("studio")}},
        {QStringLiteral("Settings"), {QStringLiteral("settings"), QStringLiteral("preferences")}},
    };
    return table;
}

VoiceDestination openCollection(const QString& name) {
    return {VoiceDestination::Kind::Collection, name, QString(), QStringLiteral("Opened collection · ") + isolatedText(name)};
}

}  // namespace

QList<VoiceSection> voiceSectionTable(const QStringList& sectionNames) {
    QList<VoiceSection> table;
    for (const QString& name : sectionNames) table.append({name, aliasesBySection().value(name)});
    return table;
}

QString normalizedVoiceText(const QString& text) {
    // Letters outside a-z count as separators too: “Sound & media” becomes “sound media”, and
    // “Café” becomes “caf”.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9.]+"));
    return text.toLower().replace(others, QStringLiteral(" ")).trimmed();
}

VoiceDestination resolveVoiceDestination(const QString& destination, const QList<VoiceSection>& sections,
                                         const QStringList& visibleCollections) {
    const QString trimmed = destination.trimmed();
    if (trimmed.isEmpty()) return {};
    const QString spoken = normalizedVoiceText(trimmed);

    // Tested on the trimmed text, because normalising turns the colon into a space. The prefix is
    // case-sensitive, and the name is not looked up in visibleCollections.
    if (trimmed.startsWith(voiceCollectionPrefix)) return openCollection(trimmed.mid(voiceCollectionPrefix.size()).trimmed());

    for (const QString& name : visibleCollections) {
        // A blank name is "contained" in every sentence and would swallow them all.
        if (name.trimmed().isEmpty()) continue;
        if (spoken.contains(name.toLower())) return openCollection(name);
    }

    for (const VoiceSection& section : sections) {
        // A name such as “Sound & media” cannot equal normalised text, which has no “&”; its alias
        // “sound media” catches it instead.
        const bool named = spoken == section.name.toLower() ||
                           std::any_of(section.aliases.cbegin(), section.aliases.cend(),
                                       [&](const QString& alias) { return spoken.contains(alias); });
        if (named)
            return {VoiceDestination::Kind::Section, section.name, QString(), QStringLiteral("Opened ") + section.name};
    }

    // Starts from the trimmed text, so the search keeps its capitals and punctuation. The lead
    // words go wherever they stand: “Open search .sig” becomes “search .sig” and then “.sig”.
    QString search = trimmed;
    search.remove(QStringLiteral("open "), Qt::CaseInsensitive);
    search.remove(QStringLiteral("search "), Qt::CaseInsensitive);
    search = search.trimmed();
    return {VoiceDestination::Kind::ShortcutSearch, QString(), search,
            QStringLiteral("Searching shortcuts for “") + search + QStringLiteral("”")};
}

}  // namespace nubo
