#pragma once

#include <QCollator>
#include <QLocale>

namespace nubo {

// Orders for names shown to people. Under the C/POSIX locale Qt compares code
// points and ignores numeric mode, so "Item 10" would come before "Item 2";
// there these orders use English collation rules instead.

// The locale whose collation rules sort names: the default locale, or
// English (United States) when that is C/POSIX.
QLocale collationLocale();
// Letter case ignored; digits compared as text.
QCollator caseInsensitiveCollator();
// The order a file browser uses: letter case ignored, runs of digits by value.
QCollator fileBrowserCollator();

}  // namespace nubo
