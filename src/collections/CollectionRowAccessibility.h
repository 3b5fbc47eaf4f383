#pragma once

class QAbstractItemView;

namespace nubo {

// How the content pane's rows read to assistive technology. Qt reads a row of
// a list as its text alone, and the buttons a delegate paints are no objects
// at all; here each row is a list item named after its shortcut or record,
// described by the rest of what it shows (code, category and text; alias,
// field values and attachments), whose actions are its buttons ("Select shortcut", "Edit", "Delete record")
// and do what a click on them does. `view` must draw its rows with a
// CollectionRowDelegate; call before its accessible object is first asked for.
void makeRowsAccessible(QAbstractItemView* view);

}  // namespace nubo
