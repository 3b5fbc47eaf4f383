#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace nubo {

class FileQueue;

// The user defaults: a typed key-value store kept in one JSON file.
// Keys are literal ("/", "." and "\\" are ordinary characters) and values keep
// their type (bool, integer, double, string, string list, bytes, dictionary),
// because readers tell "a bool is stored" from "something else is stored".
// Writes are coalesced and the file is replaced atomically; the coalesced
// write is encoded and written on a background thread, so a large value (a
// list of 200,000 collection names) never stalls the window.
class Defaults : public QObject {
    Q_OBJECT
public:
    // A store backed by `filePath`; an empty path keeps everything in memory.
    explicit Defaults(QString filePath = {}, QObject* parent = nullptr);
    ~Defaults() override;

    // The process-wide store (~/.config/Nubo/defaults.json, or under
    // XDG_CONFIG_HOME). Tests may replace it with setShared().
    static Defaults& shared();
    static void setShared(Defaults* defaults);
    static QString defaultFilePath();

    bool contains(const QString& key) const;
    // Every stored key, for readers that find their entries by prefix.
    QStringList keys() const;
    QVariant value(const QString& key) const;

    // Typed readers: absent when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;   // integers count too
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QByteArray> bytesValue(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // A dictionary's integers of any kind are kept as qint64, as setInt keeps
    // them. A value the file has no form for (a QPoint, an integer past
    // qint64) is not stored, and a warning names its key.
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setBytes(const QString& key, const QByteArray& value);
    void setDictionary(const QString& key, const QVariantMap& value);
    void remove(const QString& key);

    // Writes pending changes now, blocking (also done in the background shortly
    // after every change, and on destruction): the way out. False, with
    // writeFailed and the file named on stderr, when the file could not be
    // replaced; the file then keeps what was saved before and the changes stay pending.
    bool flush();
    // Re-reads the file, dropping unsaved changes.
    void reload();
    QString filePath() const { return m_path; }

    // Every change made up to now; see whenWritten().
    quint64 writeMark() const;
    // Calls `done` on the main thread once the changes made since `since` are
    // in the file: with the reason when the write failed, or an empty text.
    // Changes still held for the coalesced write, or left pending by a failed
    // one, are written now. Dropped when `context` is gone.
    void whenWritten(quint64 since, QObject* context, std::function<void(const QString& failure)> done);
    // What the user is told about a failed write of the settings file, with
    // every other file not saved for `reason` (UnsavedFiles).
    QString saveFailedMessage(const QString& reason) const;
    // What the user should hear about the settings file (it could not be read
    // and was set aside); empty when nothing.
    QString notice() const { return m_notice; }

signals:
    void changed(const QString& key);
    // The settings file (its name, "defaults.json") could not be written.
    void writeFailed(const QString& fileName, const QString& reason);

private:
    void set(const QString& key, QVariant value);
    void scheduleWrite();
    void writeInBackground();
    std::function<QByteArray()> encoder() const;   // the file as the values stand now
    QString keptOutReason() const;

    QString m_path;
    QVariantMap m_values;
    QTimer m_writeTimer;
    FileQueue* m_files = nullptr;
    bool m_dirty = false;
    bool m_keepOut = false;   // the file could be neither read nor kept aside
    QString m_notice;
};

}  // namespace nubo
