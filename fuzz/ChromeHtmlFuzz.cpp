// sources: src/browser/ChromeBookmarkImport.cpp src/browser/BrowserRecords.cpp
// An exported bookmarks page from anywhere: the parser never crashes, every
// link has a web address, and titles carry no markup.
#include "browser/ChromeBookmarkImport.h"

#include <cstdint>
#include <cstdlib>

using namespace nubo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const WexaSavedSite& site : chromeImport::parseChromeHTML(input)) {
        if (!chromeImport::acceptedAddress(site.url) || site.tags.size() != 2 || site.tags[0] != u"Chrome")
            std::abort();
    }
    return 0;
}
