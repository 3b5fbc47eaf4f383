// Feeds arbitrary bytes to the RTF reader; whatever it recovers must write
// back as RTF that reads to the same text.
#include "core/RtfCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = nubo::readRtf(bytes);
    if (!read.ok()) return 0;
    const auto again = nubo::readRtf(nubo::writeRtf(read.value()));
    if (!again.ok() || again.value() != read.value()) std::abort();
    (void)read.value().toHtml();
    return 0;
}
