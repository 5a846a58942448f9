#pragma once
// Presses a key in a modal dialog as a user does: on the widget that has
// the focus, once the dialog is up and active.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessaran::test {

// Runs open (which shows a modal dialog); once the dialog is up, prepare
// acts in it and key is pressed on the widget that has the focus; afterKey
// looks at the dialog the key left. Hands
// back the dialog's result, -2 when the key left it open (it is then
// closed), or -1 when no dialog was shown.
inline int PressWhileOpen(const std::function<void()> &open, Qt::Key key,
                          const std::function<void(QDialog &)> &prepare = nullptr,
                          const std::function<void(QDialog &)> &afterKey = nullptr)
{
    int result = -1;
    QPointer<QDialog> shown;
    int waits = 0;
    std::function<void()> act = [&] {
        shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A form may pump events before it runs modally.
        if (!shown && ++waits < 100) {
            QTimer::singleShot(10, act);
            return;
        }
        if (!shown)
            return;
        shown->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
        if (prepare)
            prepare(*shown);
        QWidget *target = shown->focusWidget() ? shown->focusWidget() : shown.data();
        QTest::keyClick(target, key);
        if (afterKey && shown)
            afterKey(*shown);
        // Closes a dialog the key left open, so the test goes on.
        if (shown && shown->isVisible())
            QTimer::singleShot(0, shown, [d = shown] { d->done(-2); });
    };
    QTimer::singleShot(0, act);
    open();
    if (shown)
        result = shown->result();
    return result;
}

} // namespace tessaran::test
