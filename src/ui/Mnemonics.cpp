/*
 * Doubles each "&" in a copy; escaping twice gives "&&&&".
 */
#include "ui/Mnemonics.h"

namespace nubo {

QString escapeMnemonics(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace nubo
