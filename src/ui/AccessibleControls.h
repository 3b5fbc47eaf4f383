#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QPushButton;

// Qt asks accessibility factories and the application root about its own
// internal objects (the widgets' windows and their accessible interfaces), whose
// type information the library keeps private: the sanitizer's dynamic-type check
// cannot see that they derive from QObject and would stop the program, so it is
// off where they are met.
#define NUBO_QT_INTERNAL_OBJECTS __attribute__((no_sanitize("vptr")))

namespace nubo {

// How the application's own controls read to assistive technology, where Qt's
// stock answers fall short:
// - a button's accessible press or toggle goes through click(), so a segmented
//   control switches its page exactly as a pointer click does;
// - a checkable button marked as one choice of several reads as a radio button;
// - a button with no text of its own (icon only, or an icon-font glyph) reads its
//   tool tip, and a field's clear button reads "Clear text"; a label showing
//   only an icon-font glyph reads nothing;
// - a combo box is named by its label and reads its choice as its value;
// - open popup menus are listed among the application's windows, so a walk of
//   the tree finds them while they are open; one without a name of its own reads
//   the name of the button that opens it.
// Installed once, before the first accessible object is asked for.
void installAccessibleControls();

// True when `text` is made only of icon-font glyphs (private-use characters),
// which mean nothing when read aloud.
bool isSymbolGlyphText(const QString& text);

// Makes `button` read as one choice of a group (a segment of a segmented
// control): a radio button, checked while chosen, rather than a check box.
void markAsChoice(QAbstractButton* button);

// Makes `button` read as the default button of a form that is not a dialog,
// where Return in a field presses it (see pressOnReturn).
void markAsDefault(QPushButton* button);

// Makes `label` a notification to assistive technology: read by its text, and
// announced when it appears. Call before the label is first shown.
void markAsNotice(QLabel* label);

}  // namespace nubo
