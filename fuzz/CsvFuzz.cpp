// sources: src/transfer/ShortcutCsv.cpp
// The CSV reader on arbitrary UTF-8: it never fails, never yields a blank row,
// and whatever the writer quotes comes back cell for cell.
#include "transfer/ShortcutCsv.h"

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
    const QList<QStringList> rows = ShortcutCsv::parseCSV(input);
    for (const QStringList& row : rows) {
        require(!row.isEmpty());
        require(!(row.size() == 1 && row.front().isEmpty()));
    }

    // Five cells made of the input itself survive a write and a read.
    const QStringList cells = input.split(u'|');
    Clip clip{.key = cells.value(0), .name = cells.value(2), .text = cells.value(1), .group = cells.value(3)};
    const QList<QStringList> back = ShortcutCsv::parseCSV(ShortcutCsv::exportText({clip}));
    require(back.size() == 2);
    require(back[1] == (QStringList{clip.key, clip.text, clip.name, clip.group, QString()}));
    return 0;
}
