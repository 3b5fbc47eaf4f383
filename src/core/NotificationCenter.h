#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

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

// Typed payloads: each notification's name and payload keys are written once,
// here, so a poster and an observer cannot disagree on a key's spelling or type.
// Readers fall back to the defaults a missing or mistyped key stands for.
namespace notifications {

struct OpenPicker {
    static const QString& name() { return nuboOpenPicker; }
    bool slashTriggered = false;
    QVariantMap userInfo() const { return {{QStringLiteral("slashTriggered"), slashTriggered}}; }
    static OpenPicker read(const Notification& n) { return {n.boolValue(QStringLiteral("slashTriggered"), false)}; }
};

struct PickerQuery {
    static const QString& name() { return nuboPickerQuery; }
    QString query;
    QVariantMap userInfo() const { return {{QStringLiteral("query"), query}}; }
    static PickerQuery read(const Notification& n) { return {n.stringValue(QStringLiteral("query"))}; }
};

struct ChooseFirst {
    static const QString& name() { return nuboChooseFirst; }
    QVariantMap userInfo() const { return {}; }
    static ChooseFirst read(const Notification&) { return {}; }
};

// "action" is optional: "clipboard", "new", "many" or "media".
struct ClosePicker {
    static const QString& name() { return nuboClosePicker; }
    QString action;
    QVariantMap userInfo() const {
        return action.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("action"), action}};
    }
    static ClosePicker read(const Notification& n) { return {n.stringValue(QStringLiteral("action"))}; }
};

// Without "length" a receiver removes the trigger's own characters.
struct AutoExpand {
    static const QString& name() { return nuboAutoExpand; }
    QString trigger;
    QString suffix;
    std::optional<int> length;
    QVariantMap userInfo() const {
        QVariantMap info{{QStringLiteral("trigger"), trigger}, {QStringLiteral("suffix"), suffix}};
        if (length) info.insert(QStringLiteral("length"), *length);
        return info;
    }
    static AutoExpand read(const Notification& n) {
        AutoExpand e{n.stringValue(QStringLiteral("trigger")), n.stringValue(QStringLiteral("suffix")), std::nullopt};
        if (const qint64 length = n.intValue(QStringLiteral("length"), -1); length >= 0) e.length = int(length);
        return e;
    }
};

struct TapFailed {
    static const QString& name() { return wexaTapFailed; }
    QVariantMap userInfo() const { return {}; }
    static TapFailed read(const Notification&) { return {}; }
};

struct BuilderGenerateShortcut {
    static const QString& name() { return wexaBuilderGenerateShortcut; }
    QString trigger;
    QVariantMap userInfo() const { return {{QStringLiteral("trigger"), trigger}}; }
    static BuilderGenerateShortcut read(const Notification& n) { return {n.stringValue(QStringLiteral("trigger"))}; }
};

// "text": typed characters, a tab, or one of "__PASTE__", "__NEWLINE__", "__BACKSPACE__".
struct ImagePromptInput {
    static const QString& name() { return wexaImagePromptInput; }
    QString text;
    QVariantMap userInfo() const { return {{QStringLiteral("text"), text}}; }
    static ImagePromptInput read(const Notification& n) { return {n.stringValue(QStringLiteral("text"))}; }
};

// Posts `payload` under its name (see NotificationCenter::post).
template <typename Payload>
void post(const Payload& payload, const QVariant& object = {});

// Calls `handler` with the payload of each notification of its kind while `context` lives.
template <typename Payload>
QMetaObject::Connection observe(const QObject* context, std::function<void(const Payload&)> handler);

}  // namespace notifications

}  // namespace nubo

Q_DECLARE_METATYPE(nubo::Notification)

template <typename Payload>
void nubo::notifications::post(const Payload& payload, const QVariant& object) {
    NotificationCenter::shared().post(Payload::name(), payload.userInfo(), object);
}

template <typename Payload>
QMetaObject::Connection nubo::notifications::observe(const QObject* context,
                                                     std::function<void(const Payload&)> handler) {
    return NotificationCenter::shared().observe(
        Payload::name(), context,
        [handler = std::move(handler)](const Notification& n) { handler(Payload::read(n)); });
}
