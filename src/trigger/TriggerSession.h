#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace nubo {

class KeyTap;

// The trigger state that the key observer, the picker, the expansion and the
// inline commands share: whether a trigger is tracked, whether the picker or
// the image prompt holds the keyboard, and the two buffers. It changes only
// through the named steps below, so the rule that follows tracking (Return,
// keypad Enter and Tab grabbed while a trigger is typed) applies at the very
// moment tracking changes, and every writer can be found by its step.
class TriggerSession : public QObject {
    Q_OBJECT
public:
    explicit TriggerSession(KeyTap& keyTap, QObject* parent = nullptr);

    bool tracking() const { return m_tracking; }
    bool pickerActive() const { return m_pickerActive; }
    bool imagePromptMode() const { return m_imagePromptMode; }
    // The trigger typed so far, its trigger character included; kept after
    // tracking ends so the expansion and a picked row can read it.
    const QString& triggerBuffer() const { return m_triggerBuffer; }
    // What was typed while the picker held the keyboard.
    const QString& queryBuffer() const { return m_queryBuffer; }
    // The tracked trigger without its trigger character: what the picker searches.
    QString trackedQuery() const;
    // Nothing but the trigger character is left (or not even that).
    bool onlyTriggerCharacter() const;

    // A trigger character typed in another application: the query is
    // forgotten and the trigger starts with that character.
    void startTracking(const QString& triggerCharacter);
    void extendTrigger(const QString& characters);
    // Removes the last character as the user sees it.
    void shortenTrigger();
    void endTracking();

    // The picker holds the keyboard: every key edits its query.
    void openPicker();
    // The picker gives the keyboard back; the image prompt stays as it is.
    void closePicker();
    void extendQuery(const QString& characters);
    void shortenQuery();
    void clearQuery();

    // The picker back on its shortcut list: a new trigger is tracked as "\".
    void returnToTracking();

    // Every key goes to the image prompt, through the picker; `query`, when
    // given, replaces the picker's query.
    void enterImagePrompt(const std::optional<QString>& query = std::nullopt);
    // Neither the image prompt nor the picker holds the keyboard any longer.
    void leaveImagePrompt();

    // Ends every mode at once: nothing tracked, nothing holds the keyboard.
    void returnToIdle();
    // Idle with both buffers empty: after a sign-out nothing of the last
    // trigger is left.
    void reset();

signals:
    void changed();

private:
    // Applies one step and reports it once, with the grabs in step.
    template <typename Step>
    void change(Step step);

    KeyTap& m_tap;
    bool m_tracking = false;
    bool m_pickerActive = false;
    bool m_imagePromptMode = false;
    QString m_triggerBuffer;
    QString m_queryBuffer;
};

}  // namespace nubo
