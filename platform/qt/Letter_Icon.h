#pragma once
// The picture of a tool button for which the desktop's icon theme has none.

#include <QIcon>
#include <QString>

namespace tessaran {

// The button's short caption in a frame, so the button is never blank.
QIcon LetterIcon(const QString &letters);

} // namespace tessaran
