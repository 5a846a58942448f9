#pragma once
// A tool button's picture from the desktop's icon theme.

#include <QIcon>
#include <QString>

namespace tessaran {

// The picture the theme has under the freedesktop name's "-symbolic"
// variant, else under the name itself, else the button's short caption in
// a frame. On a dark background the dark symbolic pictures are not taken.
// Where the platform names no theme (the offscreen platform, a bare X
// server) the stock desktop theme is looked in, if it is installed.
QIcon ThemeIcon(const QString &name, const QString &letters);

} // namespace tessaran
