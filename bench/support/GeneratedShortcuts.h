#pragma once

// A profile's worth of shortcuts for the benchmarks: realistic codes, names,
// texts of about 200 characters and a few collections, the same every run.
#include "core/Clip.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

namespace nubo::bench {

// 100,000 shortcuts; about one in five has a further collection, one in
// seventeen an attached file.
inline QList<Clip> generatedShortcuts() {
    const QStringList words{"thanks", "invoice", "meeting", "address", "signature", "follow",
                            "reply", "quote", "order", "refund", "schedule", "welcome",
                            "price", "update", "report", "contract", "support", "intro", "ps"};
    const QStringList collections{"Personal", "Work", "Sales", "Support", "Live & dynamic",
                                  "Ideas", "Archive"};
    const QString filler = QStringLiteral(
        "Hello, and thank you for getting in touch with us about your recent order. "
        "We have looked into it and will follow up with the details shortly. Best regards, ");
    QRandomGenerator random(2001);
    QHash<QString, int> numbered;
    QList<Clip> list;
    list.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        const QString& word = words[random.bounded(words.size())];
        Clip clip{.key = QStringLiteral("/%1%2").arg(word).arg(++numbered[word]),
                  .name = QStringLiteral("%1 number %2").arg(word).arg(i),
                  .text = filler + word + QStringLiteral(" {{date}} #%1").arg(i),
                  .group = collections[random.bounded(collections.size())]};
        if (i % 5 == 0)
            clip.groups = QStringList{collections[random.bounded(collections.size())]};
        if (i % 17 == 0)
            clip.files = {QStringLiteral("/home/u/.local/share/Nubo/Attachments/%1.png").arg(i)};
        list.append(std::move(clip));
    }
    return list;
}

}  // namespace nubo::bench
