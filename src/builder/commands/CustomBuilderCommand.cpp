/*
 * Tells a finished command from one cut short: the slot counts must match and no value may be
 * blank.
 */
#include "builder/commands/CustomBuilderCommand.h"

namespace nubo {

bool CustomBuilderCommand::isComplete() const {
    if (slotValues.size() != slotKinds.size()) return false;
    for (const QString& value : slotValues) {
        if (value.trimmed().isEmpty()) return false;
    }
    return true;
}

}  // namespace nubo
