#pragma once

#include "core/Result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace nubo {

// One saved shortcut. A plain value: copy it freely, find it again by `id`.
// Build one with designated initialisers, e.g. Clip{.key = "/hi", .name = "Hi", .text = "Hello"}.
struct Clip {
    QUuid id = QUuid::createUuid();
    QString key{};                    // stored form, always beginning with "/"
    QString name{};
    QString text{};
    QString group = QStringLiteral("Personal");
    QStringList files{};             // absolute paths of the attached media
    // Optional fields keep three states: no value, false/empty, set.
    std::optional<bool> directMediaPaste = false;
    std::optional<QStringList> groups{};
    std::optional<QString> appBundleIdentifier{};
    std::optional<QString> appPath{};
    std::optional<bool> isMathResult{};
    std::optional<QString> webURL{};
    std::optional<QString> defaultMediaArticle{};

    // The shortcut's collections, primary first; later entries equal to an
    // earlier one but for case are dropped (the first spelling wins).
    QStringList allGroups() const;
    // Whether `collection` is one of the shortcut's collections, ignoring case.
    // Reads the fields directly: allGroups() would build a list per shortcut.
    bool inCollection(QStringView collection) const;
};

// Error codes of the record decoders (domain "WexaRecord").
inline constexpr int recordKeyMissing = 1;
inline constexpr int recordKeyMistyped = 2;

QJsonObject toJson(const Clip& clip);
// A missing or mistyped required key fails the whole record and names the key;
// optional keys that are absent or null decode to no value; unknown keys are ignored.
Result<Clip> clipFromJson(const QJsonObject& object);

}  // namespace nubo
