#pragma once
// Texts are stored in files in code page 1252: a character outside it (Greek,
// Japanese, ...) would come back as "?". Boxes whose text is stored name the
// first such character beside the box as soon as it is typed.

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace tessaran {

// The first character of the text that code page 1252 lacks; empty when
// every character can be stored.
QString FirstCharacterNotStored(const QString &text);
// The warning shown for that character.
QString CharacterNotStoredText(const QString &character);

// Watch a box the user types into (a line edit's own edits; any change of a
// multi-line box's text).
void WarnOfCharactersNotStored(QLineEdit *box);
void WarnOfCharactersNotStored(QPlainTextEdit *box);

} // namespace tessaran
