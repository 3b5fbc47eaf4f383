#pragma once

#include <QFont>

namespace nubo {

// The font for codes, live values and other text that must line up: a family
// that really is fixed-pitch on this machine's font set, which the system's
// "monospace" alias is not everywhere.
QFont monospaceFont();

}  // namespace nubo
