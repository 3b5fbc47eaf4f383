/*
 * Holds what the command card shows and decides what it may send. The command and the run's
 * progress come in through setCommand() and setRun(), the user's edits through setValue() and
 * setSelectedFormat(), and each stored change emits changed(), after which the getters give the
 * new state. A command typed in full is composed from its typed values; otherwise the edited ones
 * are used. No run is started here: composedCommand() only makes the text.
 */
#include "builder/commands/BuilderCommandCardModel.h"

#include "builder/commands/BuilderCommandSyntax.h"
#include "core/CountText.h"

namespace nubo {

namespace {

const QString collectionKind = QStringLiteral("collection");

bool isBlank(const QString& value) { return value.trimmed().isEmpty(); }

}  // namespace

BuilderCommandCardModel::BuilderCommandCardModel(QObject* parent) : QObject(parent) {}

void BuilderCommandCardModel::setCommand(const CustomBuilderCommand& command) {
    // Recognition builds the key from the prefix and the filled values, so typing one more value
    // gives a new key and drops the edits, while the same command set again keeps them.
    const bool reset = !m_hasCommand || command.key != m_command.key;
    m_command = command;
    m_hasCommand = true;
    if (reset) {
        m_values = command.slotValues;
        m_selectedFormat = command.format;
    }
    emit changed();
}

void BuilderCommandCardModel::setRun(bool generating, int elapsed, const QString& status,
                                     const std::optional<Clip>& generatedClip) {
    m_generating = generating;
    m_elapsed = elapsed;
    m_status = status;
    m_generatedClip = generatedClip;
    emit changed();
}

void BuilderCommandCardModel::setStatus(const QString& status) {
    m_status = status;
    emit changed();
}

// QList::value() gives an empty string for an index out of range, so a slot without a value yet
// can be asked for.
QString BuilderCommandCardModel::value(int index) const { return m_values.value(index); }

void BuilderCommandCardModel::setValue(int index, const QString& value) {
    if (index < 0) return;
    while (m_values.size() <= index) m_values.append(QString());
    // The list has grown to reach the index by now: setting index 2 of an empty list leaves two
    // empty strings before the value.
    m_values[index] = value;
    emit changed();
}

void BuilderCommandCardModel::setSelectedFormat(const QString& format) {
    m_selectedFormat = format;
    emit changed();
}

bool BuilderCommandCardModel::hasMissingValue() const {
    if (typedComplete()) return false;
    // Spaces alone count as blank. A command without slots has an empty list here and so misses
    // nothing.
    const QStringList& current = m_values.isEmpty() ? m_command.slotValues : m_values;
    return std::any_of(current.begin(), current.end(), isBlank);
}

BuilderCommandCardModel::Body BuilderCommandCardModel::body() const {
    // Busy is tested first, so a clip left from an earlier run stays hidden while a new one is
    // generating.
    if (m_generating) return Body::Busy;
    if (m_generatedClip) return Body::Result;
    return Body::Form;
}

QString BuilderCommandCardModel::headerValues() const {
    QStringList shown;
    for (const QString& value : m_command.slotValues)
        if (!value.isEmpty()) shown << value;
    return shown.join(QStringLiteral(" · "));
}

QString BuilderCommandCardModel::busyText() const {
    return QStringLiteral("Creating output… ") + QString::number(m_elapsed) + u's';
}

QString BuilderCommandCardModel::resultStatus() const {
    return m_status.isEmpty() ? QStringLiteral("Output is ready to attach.") : m_status;
}

QString BuilderCommandCardModel::formStatus() const { return m_generatedClip ? QString() : m_status; }

QString BuilderCommandCardModel::generateTitle() const {
    return typedComplete() ? QStringLiteral("Generate this output now") : QStringLiteral("Generate with these details");
}

QString BuilderCommandCardModel::caption() const {
    const auto collections = m_command.slotKinds.count(collectionKind);
    const auto variables = m_command.slotKinds.count(QStringLiteral("variable"));
    return countText(collections, QStringLiteral("saved record")) + QStringLiteral(" · ") + countText(variables, QStringLiteral("detail"));
}

bool BuilderCommandCardModel::pastesMediaOnly() const {
    return m_generatedClip && m_generatedClip->directMediaPaste.value_or(false) && !m_generatedClip->files.isEmpty();
}

QList<BuilderCommandCardModel::RecordChoice> BuilderCommandCardModel::recordChoices(
    const QString& collection, const QList<CollectionRecord>& records, const QStringList& hiddenCollections) {
    QList<RecordChoice> choices;
    for (const CollectionRecord& record : records) {
        // Case is ignored here and for hidden collections: a slot named Customers also offers the
        // records stored under customers.
        if (record.collection.compare(collection, Qt::CaseInsensitive) != 0) continue;
        if (hiddenCollections.contains(record.collection, Qt::CaseInsensitive)) continue;
        choices.append({record.alias, record.alias + QStringLiteral(" · ") + record.name});
    }
    return choices;
}

std::optional<QString> BuilderCommandCardModel::composedCommand() const {
    // Short lists are padded to one value for each slot, so a missing value fails the blank test
    // below instead of giving a command with fewer parts. A list longer than the slots is refused
    // too.
    QStringList values = typedComplete() ? m_command.slotValues : m_values;
    while (values.size() < m_command.slotKinds.size()) values.append(QString());
    if (values.size() != m_command.slotKinds.size() || std::any_of(values.begin(), values.end(), isBlank))
        return std::nullopt;
    return composeBuilderCommand(m_command.prefix, values,
                                 m_selectedFormat.isEmpty() ? m_command.format : m_selectedFormat);
}

}  // namespace nubo
