/*
 * Turns form text into collection definitions and records, and checks names for clashes. The
 * functions share no state: callers pass in the existing names or records and get a new value
 * back. Failed checks are reported as returned text, with an empty string meaning success.
 */
#include "collections/CollectionForms.h"

#include <QDateTime>
#include <QUuid>

namespace nubo {

// Keeps order and duplicates. In "Name, ,Email," the split drops the empty end piece, and the
// check after trimming drops the blank one, leaving "Name" and "Email".
QStringList parseFieldNames(const QString& fieldsText) {
    QStringList names;
    for (const QString& piece : fieldsText.split(u',', Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

// Returns the stored spelling, so typing " companies " finds "Companies".
std::optional<QString> matchingCollection(const QStringList& existing, const QString& name) {
    const QString trimmed = name.trimmed();
    for (const QString& stored : existing)
        if (stored.compare(trimmed, Qt::CaseInsensitive) == 0) return stored;
    return std::nullopt;
}

CollectionDefinition definitionFromForm(const QString& id, const QString& name, const QString& description,
                                        const QString& fieldsText, const QString& category) {
    CollectionDefinition definition{.id = id, .name = name.trimmed(), .description = description};
    for (const QString& field : parseFieldNames(fieldsText))
        definition.fields.append(CollectionFieldDefinition{.name = field});
    definition.category = category;
    return definition;
}

CollectionDefinition bareDefinition(const QString& name) { return CollectionDefinition{.name = name}; }

// The fallback gives a record form at least one input; it is not written back to the definition.
QList<CollectionFieldDefinition> recordFormFields(const CollectionDefinition& definition) {
    if (!definition.fields.isEmpty()) return definition.fields;
    return {CollectionFieldDefinition{.name = QStringLiteral("Details")}};
}

bool isMultilineField(const CollectionFieldDefinition& field) {
    return field.type.toLower().contains(QLatin1StringView("multiline"));
}

// Only the ends are stripped: " /Team/Acme/ " becomes "team/acme". Input made up solely of
// slashes, backslashes and spaces becomes empty, which recordFromForm rejects.
QString normalizedRecordAlias(const QString& alias) {
    const auto strip = [](QChar c) { return c == u'/' || c == u'\\' || c == u' '; };
    qsizetype begin = 0, end = alias.size();
    while (begin < end && strip(alias[begin])) ++begin;
    while (end > begin && strip(alias[end - 1])) --end;
    return alias.mid(begin, end - begin).toLower();
}

RecordFormOutcome recordFromForm(const CollectionDefinition& definition, const std::optional<CollectionRecord>& editing,
                                 const QList<CollectionRecord>& existingRecords, const QString& name,
                                 const QString& alias, const QMap<QString, QString>& values) {
    const QString normalizedAlias = normalizedRecordAlias(alias);
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty() || normalizedAlias.isEmpty()) return {std::nullopt, recordMissingError};
    const QString ownId = editing ? editing->id : QString();
    for (const CollectionRecord& other : existingRecords) {
        // Skipping the edited record lets it keep its own alias without clashing with itself.
        if (other.id == ownId) continue;
        // An alias must be unique only within its collection, so two collections may use the same
        // one.
        if (other.collection.compare(definition.name, Qt::CaseInsensitive) == 0
            && other.alias.compare(normalizedAlias, Qt::CaseInsensitive) == 0)
            return {std::nullopt, recordAliasTakenError};
    }
    // Editing starts from a copy, so the id and whatever is not assigned below survive. The values
    // are replaced as a whole, not merged.
    CollectionRecord record = editing ? *editing : CollectionRecord{.name = name};
    record.collection = definition.name;
    record.name = trimmedName;
    record.alias = normalizedAlias;
    record.values = values;
    record.updatedAt = QDateTime::currentDateTimeUtc();
    return {record, QString()};
}

QString collectionRenameError(const QString& proposed, const QString& currentName, const QStringList& existing) {
    const QString trimmed = proposed.trimmed();
    if (trimmed.isEmpty()) return renameEmptyError;
    for (const QString& name : existing) {
        // An entry equal to the current name is no clash, so changing "companies" to "Companies"
        // is allowed.
        if (name.compare(trimmed, Qt::CaseInsensitive) == 0 && name.compare(currentName, Qt::CaseInsensitive) != 0)
            return renameTakenError;
    }
    return {};
}

}  // namespace nubo
