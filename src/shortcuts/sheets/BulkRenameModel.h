#pragma once

#include "core/Clip.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace nubo {

// The new code and name of one shortcut after a bulk rename.
struct RenamedShortcut {
    QString key;
    QString name;
    friend bool operator==(const RenamedShortcut&, const RenamedShortcut&) = default;
};

using BulkRenameResult = QHash<QUuid, RenamedShortcut>;

// The rules of the bulk rename sheet: one rename rule applied to the codes,
// the names or both of the selected shortcuts, with the length and
// duplicate-code checks. It stores nothing; apply() hands back the result.
class BulkRenameModel : public QObject {
    Q_OBJECT
public:
    static inline const QString codesTarget = QStringLiteral("Shortcut codes");
    static inline const QString namesTarget = QStringLiteral("Shortcut names");
    static inline const QString bothTarget = QStringLiteral("Codes and names");
    static inline const QString useNameMode = QStringLiteral("Use shortcut name");
    static inline const QString lengthError = QStringLiteral(
        "A resulting shortcut code is empty or longer than 48 characters. Shorten the added text and try again.");
    static constexpr int maximumCodeLength = 48;
    static QString duplicateMessageFor(const QString& code);

    static const QStringList& targets();
    static const QStringList& modes();
    // The placeholder of the first text field, or empty when the mode has none.
    static QString fieldLabel(const QString& mode);
    static bool takesReplacement(const QString& mode);

    // `clips` are the selected shortcuts; `profileClips` every shortcut of the
    // profile, the selected ones included (told apart by id).
    BulkRenameModel(QList<Clip> clips, QList<Clip> profileClips, QObject* parent = nullptr);

    const QList<Clip>& clips() const { return m_clips; }
    QString target() const { return m_target; }
    QString mode() const { return m_mode; }
    QString findText() const { return m_findText; }
    QString replacement() const { return m_replacement; }
    QString error() const { return m_error; }

    void setTarget(const QString& target);
    void setMode(const QString& mode);
    void setFindText(const QString& text);
    void setReplacement(const QString& text);
    void clearError();

    bool showsFindField() const { return !fieldLabel(m_mode).isEmpty(); }
    bool showsReplacementField() const { return takesReplacement(m_mode); }
    bool showsNameNote() const { return m_target != codesTarget; }
    // "Use shortcut name" on names alone changes nothing; the sheet says so.
    bool showsUseNameHint() const { return m_mode == useNameMode && m_target == namesTarget; }
    bool canApply() const;

    QString transformed(const QString& value) const;
    QString transformedCode(const Clip& clip) const;

    // The new code and name of every selected shortcut, or no value with
    // error() telling why (a code too long or empty, or a duplicate code).
    std::optional<BulkRenameResult> apply();

signals:
    void changed();

private:
    QList<Clip> m_clips;
    QList<Clip> m_profileClips;
    QString m_target = codesTarget;
    QString m_mode = QStringLiteral("Add prefix");
    QString m_findText;
    QString m_replacement;
    QString m_error;
};

}  // namespace nubo
