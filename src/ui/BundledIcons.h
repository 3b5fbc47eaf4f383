#pragma once

namespace nubo {

// The pictures Qt draws by itself (message box symbols, dialog buttons, file
// dialog icons) come from the program's bundle: the application style answers
// them with bundled symbols, Qt's own icon theme lookup is kept off the
// desktop's folders, and every dialog is Qt's own rather than the desktop's. Any program can put a picture of any size there under a
// name Qt asks for (dialog-warning, folder), and Qt decodes it on the window's
// thread, outside the bounded picture reader. The theme's name stays the
// desktop's: launcher icons of desktop applications are found under it by the
// program's own lookup, which reads them through that reader. Installed once,
// on the application, before the first window is built.
void installBundledIcons();

}  // namespace nubo
