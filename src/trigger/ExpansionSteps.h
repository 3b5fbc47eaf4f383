#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace nubo {

// A finished trigger as the expansion steps read it.
struct TypedCode {
    QString trigger;             // as typed, its trigger character first
    QString suffix;              // the key that ended it, as text
    int length = 0;              // what the other application shows for it; every paste-back removes this
    QString code;                // the trigger without white space at either end
    bool inlineEnding = false;   // ended by Space or a line break (not Tab, not punctuation)

    static TypedCode read(const QString& trigger, const QString& suffix, int length);
    // The code without its trigger character, lower-cased: "\IMG-Cat" reads "img-cat".
    QString body() const { return code.mid(1).toLower(); }
};

// What one step decided for a typed code. The expansion carries it out in one
// place: the picker first, then tracking, then the delivery; when nothing was
// delivered, the ending key the observer took is given back.
struct ExpansionResult {
    enum class Picker { Hide, Keep, ShowQuery };

    Picker picker = Picker::Hide;
    QString query;               // with ShowQuery
    bool endsTracking = true;
    // Puts the result out; false when nothing reached the application (the
    // clipboard could not be written). No delivery counts as nothing delivered.
    std::function<bool()> deliver;

    // Clipboard and paste-back: the picker hides and tracking ends first.
    static ExpansionResult paste(std::function<bool()> deliver);
    // Work that goes on elsewhere (a launch, a download): reported as delivered.
    static ExpansionResult handOver(std::function<void()> start);
    // A command that switched the picker into one of its modes: the picker and
    // the tracking state stay as the mode set them.
    static ExpansionResult enterMode(std::function<void()> enter);
    // The picker shows `query` (a command waiting there for more); tracking ends.
    static ExpansionResult showInPicker(const QString& query, std::function<void()> then = {});
    // Nothing to deliver: the picker hides and the typed code stays as typed.
    static ExpansionResult nothing() { return {}; }
};

// Where a step runs among the others. Steps run stage by stage, in
// registration order within a stage, until one decides.
enum class ExpansionStage {
    InlineCommand,    // "\p", "\paste", tone codes
    ImageCommand,     // "\img", added by the picker's image view once it exists
    BuilderCommand,   // a builder app's command typed in full
    Calculation,
    Batch,
    RecordAlias,
    SavedShortcut,
    Unmatched,        // nothing matched: a builder command may still show its card
};

// One reading of a typed code: a result when the code means this, none to let
// the next step read it.
using ExpansionStep = std::function<std::optional<ExpansionResult>(const TypedCode& typed)>;

// The ordered steps of the expansion. Features above the trigger library add
// theirs here (ShortcutExpansion::steps()), so the trigger library never links them.
class ExpansionSteps {
public:
    void add(ExpansionStage stage, ExpansionStep step);
    // The first step's result, or none when no step applies.
    std::optional<ExpansionResult> decide(const TypedCode& typed) const;

private:
    std::vector<std::pair<ExpansionStage, ExpansionStep>> m_steps;   // sorted by stage, stable
};

}  // namespace nubo
