#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// A recognised builder command: the slot values typed for one builder app and
// a snapshot of that app's output settings. A plain value; recognition fills it.
struct CustomBuilderCommand {
    QString app;
    QString prefix;                   // as configured, not as typed
    QStringList fields;               // the app's variables taking part
    QStringList values;               // values of the variable slots, in slot order
    QStringList collections;          // the app's source collections taking part
    QStringList collectionValues;     // values of the collection slots, in slot order
    QStringList slotKinds;            // per slot: "collection" or "variable"
    QStringList slotNames;
    QStringList slotValues;           // "" where the command stopped early
    QStringList outputCollections;
    QString prompt;
    std::optional<QByteArray> richTextData{};
    QString details;
    QString assetPath;
    QString templateStyle;            // the name of the template style
    QString format;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontColor;
    QString key;                      // prefix + "-" + each non-empty slot value

    // Whether every slot holds more than blanks; a command without slots is complete.
    bool isComplete() const;
};

}  // namespace nubo
