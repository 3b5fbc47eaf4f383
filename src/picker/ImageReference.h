#pragma once

#include <QString>
#include <QStringList>

namespace nubo {

class DB;
class Defaults;

// What the text after "img-" points at: the reference images of the shortcuts
// it names, their texts, and the words that named no shortcut.
struct ImageCommandResolution {
    QStringList paths;       // image files in the order found, no repeats, at most 10
    QString shortcutText;    // the named shortcuts' trimmed texts, a blank line between them
    QString promptWords;     // tokens that named nothing, "_" read as a space

    friend bool operator==(const ImageCommandResolution&, const ImageCommandResolution&) = default;
};

// The form in which image references compare codes: trimmed, lower-cased,
// without a leading "/" or "\" and without one type suffix, so "/Logo",
// "\logo.media" and "logo.APP" all read "logo".
QString imageKey(const QString& code);

// Resolves the codes written after "img-" (separated by "-", batch forms
// allowed) against the saved shortcuts of `db`; records are never consulted.
// Shortcuts whose collections are all hidden count only while the picker's
// "wexaPickerShowHiddenCollections" setting is on.
ImageCommandResolution resolveImageExpression(const QString& expression, const DB* db);
ImageCommandResolution resolveImageExpression(const QString& expression, const DB* db,
                                              const Defaults& defaults);

}  // namespace nubo
