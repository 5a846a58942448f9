#pragma once
// A dialog opens at the size its design asks for, but never larger than the
// work area of the screen it opens on: a laptop screen at 200 % scale would
// otherwise put its buttons out of reach.

#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QWidget>

namespace tessaran {

inline void FitWindowToScreen(QWidget *window, QSize wanted = {})
{
    if (!wanted.isValid())
        wanted = window->sizeHint();
    wanted = wanted.expandedTo(window->minimumSizeHint());
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Room for the window manager's frame and title bar.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        wanted = wanted.boundedTo(room);
    }
    window->resize(wanted);
}

} // namespace tessaran
