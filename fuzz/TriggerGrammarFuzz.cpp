// Every parser of the code grammar on arbitrary UTF-8, with the invariants the
// rest of the system relies on: stored forms begin with "/" and are stable,
// shown forms convert back, and style peeling only ever shortens the code.
#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace nubo;

static void require(bool condition) {
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line is a code, the rest a collection name.
    const qsizetype newline = input.indexOf(u'\n');
    const QString code = newline < 0 ? input : input.left(newline);
    const QString collection = newline < 0 ? QString() : input.mid(newline + 1);

    for (const QString& text : {input, code}) {
        const QString stored = normalizedTrigger(text);
        require(stored.startsWith(u'/'));
        require(normalizedTrigger(stored) == stored);
        require(normalizedTrigger(displayTrigger(stored)) == stored);

        const StyledTrigger styled = parseStyledTrigger(text);
        require(text.startsWith(styled.base));
        require(styled.base.size() < text.size() || styled.style.isEmpty());

        const QString placed = collectionTrigger(text, collection);
        require(placed.startsWith(u'/'));

        if (const auto request = parseBatchTrigger(text)) {
            require(request->keys.size() >= 1 && request->keys.size() <= 19);
            for (const QString& key : request->keys)
                require(key.startsWith(u'/'));
        }
    }
    return 0;
}
