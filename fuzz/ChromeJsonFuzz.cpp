// sources: src/browser/ChromeBookmarkImport.cpp src/browser/BrowserRecords.cpp
// A Chrome profile's bookmarks file from anywhere: the parser never crashes,
// and every link it yields has a web address and lands in a named collection.
#include "browser/ChromeBookmarkImport.h"

#include <cstdint>
#include <cstdlib>

using namespace nubo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const WexaSavedSite& site : chromeImport::parseChromeJSON(input)) {
        if (!chromeImport::acceptedAddress(site.url) || site.collection.isEmpty() || site.tags.size() != 1)
            std::abort();
    }
    return 0;
}
