#pragma once

#include <QString>

namespace nubo {

// Buttons, menu entries, check boxes, tab titles and labels with a buddy read
// "&" as a keyboard mnemonic. Names the user or a collection chose go through
// this first, so "Websites & URLs" keeps its "&" instead of underlining the "U".
QString escapeMnemonics(const QString& text);

}  // namespace nubo
