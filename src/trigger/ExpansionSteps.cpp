/*
 * Keeps the expansion's steps sorted by stage and asks them in turn what a typed code means. The
 * answer is an ExpansionResult, whose factories pair a delivery with the picker and tracking state
 * it needs; nothing is delivered while deciding.
 */
#include "trigger/ExpansionSteps.h"

#include <algorithm>

namespace nubo {

TypedCode TypedCode::read(const QString& trigger, const QString& suffix, int length) {
    return TypedCode{.trigger = trigger,
                     .suffix = suffix,
                     .length = length,
                     .code = trigger.trimmed(),
                     .inlineEnding = suffix == u" " || suffix == u"\n" || suffix == u"\r"};
}

ExpansionResult ExpansionResult::paste(std::function<bool()> deliver) {
    ExpansionResult result;
    result.deliver = std::move(deliver);
    return result;
}

ExpansionResult ExpansionResult::handOver(std::function<void()> start) {
    // start returns nothing, so the wrapper reports success on its behalf.
    return paste([start = std::move(start)] {
        start();
        return true;
    });
}

ExpansionResult ExpansionResult::enterMode(std::function<void()> enter) {
    ExpansionResult result = handOver(std::move(enter));
    result.picker = Picker::Keep;
    result.endsTracking = false;
    return result;
}

ExpansionResult ExpansionResult::showInPicker(const QString& query, std::function<void()> then) {
    ExpansionResult result = handOver([then = std::move(then)] {
        // Calling an empty std::function throws, and then is empty by default.
        if (then) then();
    });
    result.picker = Picker::ShowQuery;
    result.query = query;
    return result;
}

void ExpansionSteps::add(ExpansionStage stage, ExpansionStep step) {
    // upper_bound finds the first entry of a later stage: with Calculation and Batch present,
    // another Calculation step lands between them, keeping registration order.
    const auto after = std::upper_bound(m_steps.begin(), m_steps.end(), stage,
                                        [](ExpansionStage s, const auto& entry) { return s < entry.first; });
    m_steps.insert(after, {stage, std::move(step)});
}

std::optional<ExpansionResult> ExpansionSteps::decide(const TypedCode& typed) const {
    for (const auto& [stage, step] : m_steps)
        if (auto result = step(typed)) return result;
    return std::nullopt;
}

}  // namespace nubo
