#pragma once

#include <QString>

class QMessageBox;
class QPushButton;

namespace nubo {

// Gives a confirmation of a removal its two answers: the button that removes,
// labelled `removeText`, and Cancel, which is the default button, holds the
// focus and answers Escape, so Return on a confirmation that has just opened
// removes nothing. Answers the removing button.
QPushButton* addRemovalAnswers(QMessageBox* box, const QString& removeText);

}  // namespace nubo
