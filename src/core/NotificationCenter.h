#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace nubo {

// The names of the notifications that pass between the keyboard engine, the
// main window, the picker and the workspaces.
namespace notifications {
inline const QString nuboOpenPicker = QStringLiteral("NuboOpenPicker");
inline const QString nuboPickerQuery = QStringLiteral("NuboPickerQuery");
inline const QString nuboChooseFirst = QStringLiteral("NuboChooseFirst");
inline const QString nuboClosePicker = QStringLiteral("NuboClosePicker");
inline const QString nuboAutoExpand = QStringLiteral("NuboAutoExpand");
inline const QString wexaTapFailed = QStringLiteral("WexaTapFailed");
inline const QString wexaBuilderGenerateShortcut = QStringLiteral("WexaBuilderGenerateShortcut");
inline const QString wexaBuilderGenerationFinished = QStringLiteral("WexaBuilderGenerationFinished");
inline const QString wexaBuilderIconChanged = QStringLiteral("WexaBuilderIconChanged");
inline const QString wexaImagePromptInput = QStringLiteral("WexaImagePromptInput");
inline const QString wexaOpenAPIConfiguration = QStringLiteral("WexaOpenAPIConfiguration");
inline const QString wexaCaptureRequested = QStringLiteral("WexaCaptureRequested");
}  // namespace notifications

struct Notification {
    QString name;
    QVariant object;        // the sender's identity where it matters (a delegate marker, an app name)
    QVariantMap userInfo;

    // Typed payload readers: the default when the key is missing or of another type.
    bool boolValue(const QString& key, bool fallback = false) const;
    QString stringValue(const QString& key, const QString& fallback = {}) const;
    qint64 intValue(const QString& key, qint64 fallback) const;
    bool has(const QString& key, QMetaType::Type type) const;
};

// The in-process notification bus. post() never delivers inside the caller: every
// notification is queued on the main thread and delivered there later, in the
// order of posting, to every observer of its name.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name, const QVariantMap& userInfo = {}, const QVariant& object = {});

    // Calls `handler` for each notification named `name` while `context` lives.
    QMetaObject::Connection observe(const QString& name, const QObject* context,
                                    std::function<void(const Notification&)> handler);

signals:
    void delivered(const nubo::Notification& notification);

private:
    using QObject::QObject;
};

}  // namespace nubo

Q_DECLARE_METATYPE(nubo::Notification)
