#include "core/Defaults.h"

#include "core/AtomicFile.h"
#include "core/FileQueue.h"
#include "core/StoredJson.h"
#include "core/UnsavedFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace nubo {

namespace {

Defaults* g_shared = nullptr;
constexpr int writeDelayMs = 50;

// Stored form: {"key": {"t": type, "v": value}} so every value keeps its type.
QJsonValue encode(const QVariant& value) {
    QJsonObject out;
    switch (value.typeId()) {
    case QMetaType::Bool: out["t"] = "bool"; out["v"] = value.toBool(); break;
    case QMetaType::LongLong: out["t"] = "int"; out["v"] = QString::number(value.toLongLong()); break;
    case QMetaType::Double: out["t"] = "double"; out["v"] = value.toDouble(); break;
    case QMetaType::QString: out["t"] = "string"; out["v"] = value.toString(); break;
    case QMetaType::QStringList: out["t"] = "strings"; out["v"] = QJsonArray::fromStringList(value.toStringList()); break;
    case QMetaType::QByteArray: out["t"] = "bytes"; out["v"] = QString::fromLatin1(value.toByteArray().toBase64()); break;
    case QMetaType::QVariantMap: {
        QJsonObject map;
        const QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) map[it.key()] = encode(it.value());
        out["t"] = "dict";
        out["v"] = map;
        break;
    }
    default: return QJsonValue();
    }
    return out;
}

QVariant decode(const QJsonValue& stored) {
    const QJsonObject o = stored.toObject();
    const QString t = o.value("t").toString();
    const QJsonValue v = o.value("v");
    if (t == "bool" && v.isBool()) return v.toBool();
    if (t == "int" && v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (t == "double" && v.isDouble()) return v.toDouble();
    if (t == "string" && v.isString()) return v.toString();
    if (t == "strings" && v.isArray()) {
        QStringList list;
        for (const auto& e : v.toArray()) list << e.toString();
        return list;
    }
    if (t == "bytes" && v.isString()) return QByteArray::fromBase64(v.toString().toLatin1());
    if (t == "dict" && v.isObject()) {
        QVariantMap map;
        const QJsonObject obj = v.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const QVariant d = decode(it.value());
            if (d.isValid()) map.insert(it.key(), d);
        }
        return map;
    }
    return {};
}

// What the file can keep of `value`: every integer kind as one qint64, so a
// value reads back the same type from memory as after a reload (readers want
// LongLong); nothing for a kind the file has no form for, said in `refused`,
// with the dictionary keys that lead to it in `where`.
std::optional<QVariant> storable(const QVariant& value, QString& refused, QStringList& where) {
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        if (n > qulonglong(std::numeric_limits<qint64>::max())) {
            refused = QStringLiteral("the integer %1, past the largest it holds").arg(n);
            return std::nullopt;
        }
        return QVariant::fromValue<qint64>(qint64(n));
    }
    case QMetaType::Double:
        // JSON has no NaN or infinity: either would be written as null.
        if (!std::isfinite(value.toDouble())) {
            refused = QStringLiteral("the number %1").arg(value.toDouble());
            return std::nullopt;
        }
        return value;
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray: return value;
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::optional<QVariant> kept = storable(it.value(), refused, where);
            if (!kept) {
                where.prepend(it.key());
                return std::nullopt;
            }
            it.value() = std::move(*kept);
        }
        return map;
    }
    default:
        refused = value.isValid() ? QStringLiteral("a %1").arg(QString::fromLatin1(value.metaType().name()))
                                  : QStringLiteral("an empty value");
        return std::nullopt;
    }
}

template <typename T>
std::optional<T> typed(const QVariantMap& values, const QString& key, QMetaType::Type type) {
    const auto it = values.constFind(key);
    if (it == values.constEnd() || it->typeId() != type) return std::nullopt;
    return it->value<T>();
}

}  // namespace

Defaults::Defaults(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)), m_files(new FileQueue(true, this)) {
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(writeDelayMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &Defaults::writeInBackground);
    connect(m_files, &FileQueue::writeFailed, this, [this](const QString& path, const QString& reason) {
        m_dirty = true;   // the file keeps what was saved before; the changes wait for the next write
        emit writeFailed(QFileInfo(path).fileName(), reason);
    });
    // Settings hold the local accounts: older versions left them readable by every user.
    if (!m_path.isEmpty()) {
        AtomicFile::restrictToOwner(QFileInfo(m_path).absolutePath(), AtomicFile::Depth::itself);
        AtomicFile::restrictToOwner(m_path, AtomicFile::Depth::itself);
    }
    reload();
}

Defaults::~Defaults() {
    flush();
    if (g_shared == this) g_shared = nullptr;
}

QString Defaults::defaultFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/Nubo/defaults.json";
}

Defaults& Defaults::shared() {
    if (!g_shared) g_shared = new Defaults(defaultFilePath());
    return *g_shared;
}

void Defaults::setShared(Defaults* defaults) { g_shared = defaults; }

QStringList Defaults::keys() const { return m_values.keys(); }

bool Defaults::contains(const QString& key) const { return m_values.contains(key); }
QVariant Defaults::value(const QString& key) const { return m_values.value(key); }

std::optional<bool> Defaults::boolValue(const QString& key) const { return typed<bool>(m_values, key, QMetaType::Bool); }
std::optional<qint64> Defaults::intValue(const QString& key) const { return typed<qint64>(m_values, key, QMetaType::LongLong); }
std::optional<double> Defaults::doubleValue(const QString& key) const {
    if (auto i = intValue(key)) return double(*i);
    return typed<double>(m_values, key, QMetaType::Double);
}
std::optional<QString> Defaults::stringValue(const QString& key) const { return typed<QString>(m_values, key, QMetaType::QString); }
std::optional<QStringList> Defaults::stringList(const QString& key) const { return typed<QStringList>(m_values, key, QMetaType::QStringList); }
std::optional<QByteArray> Defaults::bytesValue(const QString& key) const { return typed<QByteArray>(m_values, key, QMetaType::QByteArray); }
std::optional<QVariantMap> Defaults::dictionary(const QString& key) const { return typed<QVariantMap>(m_values, key, QMetaType::QVariantMap); }

void Defaults::setBool(const QString& key, bool value) { set(key, value); }
void Defaults::setInt(const QString& key, qint64 value) { set(key, QVariant::fromValue<qint64>(value)); }
void Defaults::setDouble(const QString& key, double value) { set(key, value); }
void Defaults::setString(const QString& key, const QString& value) { set(key, value); }
void Defaults::setStringList(const QString& key, const QStringList& value) { set(key, value); }
void Defaults::setBytes(const QString& key, const QByteArray& value) { set(key, value); }
void Defaults::setDictionary(const QString& key, const QVariantMap& value) { set(key, value); }

void Defaults::remove(const QString& key) {
    if (m_values.remove(key) == 0) return;
    scheduleWrite();
    emit changed(key);
}

void Defaults::set(const QString& key, QVariant value) {
    // A value the file cannot keep would be written as nothing and read back
    // as absent after the next start: refused here, where the caller is known.
    QString refused;
    QStringList where;
    std::optional<QVariant> kept = storable(value, refused, where);
    if (!kept) {
        if (!where.isEmpty()) refused += QStringLiteral(" (at \"%1\")").arg(where.join(QStringLiteral("\", \"")));
        qWarning("Defaults: \"%s\" is not stored: the settings file has no form for %s", qPrintable(key),
                 qPrintable(refused));
        return;
    }
    value = std::move(*kept);
    auto it = m_values.find(key);
    if (it != m_values.end() && it->typeId() == value.typeId() && *it == value) return;
    m_values.insert(key, std::move(value));
    scheduleWrite();
    emit changed(key);
}

void Defaults::scheduleWrite() {
    m_dirty = true;
    if (m_path.isEmpty()) return;
    if (!m_writeTimer.isActive()) m_writeTimer.start();
}

namespace {

QByteArray encodeFile(const QVariantMap& values) {
    QJsonObject root;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QJsonValue v = encode(it.value());
        if (!v.isUndefined() && !v.isNull()) root[it.key()] = v;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace

std::function<QByteArray()> Defaults::encoder() const {
    // The values are implicitly shared: this copy costs nothing here.
    return [path = m_path, values = m_values] {
        AtomicFile::makeFolder(QFileInfo(path).absolutePath());
        return encodeFile(values);
    };
}

QString Defaults::keptOutReason() const {
    return QStringLiteral("%1 could not be read and is left as it was.").arg(QFileInfo(m_path).fileName());
}

void Defaults::writeInBackground() {
    if (!m_dirty || m_path.isEmpty() || m_keepOut) return;
    m_dirty = false;
    m_files->write(m_path, encoder());
}

quint64 Defaults::writeMark() const { return m_files->mark(); }

void Defaults::whenWritten(quint64 since, QObject* context, std::function<void(const QString&)> done) {
    // The user waits on this answer: held changes, and those a failed write
    // left pending, are written now rather than with the next change.
    if (m_dirty) {
        m_writeTimer.stop();
        writeInBackground();
    }
    if (m_dirty && m_keepOut) m_files->refuse(m_path, keptOutReason());
    m_files->whenWritten(since, context, std::move(done));
}

QString Defaults::saveFailedMessage(const QString& reason) const {
    return UnsavedFiles::notice(reason, QFileInfo(m_path).fileName());
}

bool Defaults::flush() {
    m_writeTimer.stop();
    // A background write lands first, and its outcome is known, before this one.
    m_files->flush();
    QCoreApplication::sendPostedEvents(m_files, QEvent::MetaCall);
    if (!m_dirty || m_path.isEmpty()) return true;
    // A file we could neither read nor keep aside is never replaced.
    const QString reason = m_keepOut ? keptOutReason() : m_files->writeNow(m_path, encoder());
    if (reason.isEmpty()) {
        m_dirty = false;
        return true;
    }
    // The file on disk keeps the last settings that were saved; the changes stay pending (writeFailed).
    UnsavedFiles::nameOnExit(m_path, reason);
    return false;
}

void Defaults::reload() {
    m_writeTimer.stop();
    if (m_files) m_files->flush();   // read what the last background write left
    m_dirty = false;
    m_keepOut = false;
    m_notice.clear();
    m_values.clear();
    if (m_path.isEmpty()) return;
    const AtomicFile::Contents contents = AtomicFile::read(m_path, AtomicFile::settingsLimit);
    if (contents.state == AtomicFile::State::Missing) return;
    const QJsonDocument doc = storedJson(contents.data).value_or(QJsonDocument());
    if (contents.state == AtomicFile::State::Unreadable || !doc.isObject()) {
        // Never overwrite settings we could not read: move them aside, or, when
        // even that fails, leave the file alone for this session.
        const QString name = QFileInfo(m_path).fileName();
        const QString kept = AtomicFile::setAside(m_path);
        m_keepOut = kept.isEmpty();
        m_notice = m_keepOut
                       ? QStringLiteral("Could not read %1 and could not set it aside; it will not be changed.").arg(name)
                       : QStringLiteral("Could not read %1. It was set aside as %2 and defaults are used.")
                             .arg(name, QFileInfo(kept).fileName());
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QVariant v = decode(it.value());
        if (v.isValid()) m_values.insert(it.key(), v);
    }
}

}  // namespace nubo
