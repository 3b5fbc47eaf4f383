#pragma once

#include <QString>

namespace nubo {

// Hands a local file or folder to the desktop: a folder to the file manager,
// a file to the application that opens its kind. False when nothing took it
// (no file manager, no application for the kind): the caller says so, with
// one of the texts below, instead of leaving the user waiting.
bool openOnDesktop(const QString& path);

// "No file manager opened. <what> is in the folder <folder>."
QString noFileManagerMessage(const QString& what, const QString& folder);
// "No application opened <file's name>. It is in the folder <its folder>."
QString noApplicationMessage(const QString& file);

}  // namespace nubo
