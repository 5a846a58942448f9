#pragma once
// Presses a key in a modal dialog as a user does: on the widget that has
// the focus, once the dialog is up and active.

#include <functional>
#include <string>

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

// A dialog in a key table: how it is opened, what a user does in it before
// the key, and what it hands back.
struct TDialogKeyCase {
    const char *Name;
    std::function<void()> Open;
    std::function<void(QDialog &)> Prepare;
    std::function<std::string()> Outcome = nullptr;
};

// Escape leaves what the dialog hands back as it was; Enter confirms and
// changes it. escapeFault names what Escape must not change.
inline void ExpectEscapeCancelsAndEnterConfirms(const TDialogKeyCase &c, const std::function<std::string()> &outcome,
                                                const char *escapeFault)
{
    SCOPED_TRACE(c.Name);
    const std::string before = outcome();
    EXPECT_EQ(PressWhileOpen(c.Open, Qt::Key_Escape, c.Prepare), QDialog::Rejected);
    EXPECT_EQ(outcome(), before) << escapeFault;
    EXPECT_EQ(PressWhileOpen(c.Open, Qt::Key_Return, c.Prepare), QDialog::Accepted);
    EXPECT_NE(outcome(), before) << "Enter did not keep the entries";
}

} // namespace tessaran::test
