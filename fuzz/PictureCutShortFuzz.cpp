// sources: src/shortcuts/editor/PictureCutShort.cpp
// Walks arbitrary bytes, offered as each kind of picture a clipboard names, to
// tell a picture that arrived cut short from a whole one: it always ends, and
// a picture that was whole stays whole with more bytes after its end.
#include "shortcuts/editor/PictureCutShort.h"

#include <cstdint>
#include <cstdlib>

using namespace nubo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* kind : {"image/png", "image/jpeg", "image/gif", "image/bmp", "image/webp", "image/tiff"}) {
        const std::optional<bool> cut = pictureCutShort(kind, bytes);
        if (bytes.isEmpty() && cut != true) std::abort();
        if (cut == false && pictureCutShort(kind, bytes + bytes) != false) std::abort();
    }
    return 0;
}
