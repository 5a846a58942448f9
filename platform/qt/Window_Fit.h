#pragma once
// A dialog opens at the size its design asks for, but never larger than the
// work area of the screen it opens on: a laptop screen at 200 % scale would
// otherwise put its buttons out of reach.

#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QSize>
#include <QWidget>

#include <algorithm>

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

namespace window_fit_detail {

inline void FitOnScreen(QWidget *window, QSize wanted)
{
    if (QLayout *layout = window->layout())
        layout->activate();
    if (!wanted.isValid())
        wanted = window->size();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize frame = window->frameGeometry().size() - window->size();
    if (screen)
        wanted = wanted.boundedTo(screen->availableGeometry().size() - frame);
    wanted = wanted.expandedTo(window->minimumSize());
    if (wanted != window->size())
        window->resize(wanted);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect shown(window->frameGeometry().topLeft(), wanted + frame);
    QPoint to = shown.topLeft();
    if (shown.right() > area.right())
        to.rx() -= shown.right() - area.right();
    if (shown.bottom() > area.bottom())
        to.ry() -= shown.bottom() - area.bottom();
    to.rx() = std::max(to.x(), area.left());
    to.ry() = std::max(to.y(), area.top());
    if (to != shown.topLeft())
        window->move(to);
}

} // namespace window_fit_detail

// A window that grew while shown (an entry panel opened in it) comes back
// onto the work area of its screen: at the size wanted (empty: its present
// size), no larger than the work area as far as its layout allows, moved
// up or left just enough to lie on it. The size is worked out here rather
// than read back, as a window system applies a resize later; and a panel
// shown for the first time settles its least size only with the events its
// showing posts, so the window is fitted once more after those.
inline void KeepWindowOnScreen(QWidget *window, QSize wanted = {})
{
    window_fit_detail::FitOnScreen(window, wanted);
    QTimer::singleShot(0, window, [window] { window_fit_detail::FitOnScreen(window, {}); });
}

} // namespace tessaran
