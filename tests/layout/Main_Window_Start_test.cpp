// The main window as it opens on a 1366 x 768 laptop (and, in the second
// run, at 200 % on 2560 x 1440): the whole frame, status bar and fluid row
// included, on the screen, at the first start and when a second start of
// the program brings the window back from the task bar.
#include "app/Main_Window_Fixture.h"

#include "app/Single_Instance.h"
#include "app/Status_Bar.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QScreen>

#include <string>
#include <vector>

namespace tessaran::test {
namespace {

class MainWindowStart : public MainWindowTest {
protected:
    // Shown as the program shows it, with no size of the test's own.
    void Start() override
    {
        form->show();
        Settle();
    }
    static void Settle()
    {
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
    }
    QRect WorkArea() const { return form->screen()->availableGeometry(); }

    // The frame and the controls along the window's bottom edge lie on the
    // work area.
    void ExpectOnTheWorkArea(const char *when) const
    {
        SCOPED_TRACE(when);
        const QRect workArea = WorkArea();
        EXPECT_TRUE(workArea.contains(form->frameGeometry()))
            << "frame " << form->frameGeometry().height() << " px high at y " << form->frameGeometry().y()
            << " on a work area " << workArea.height() << " px high";
        for (const QWidget *bottom : {static_cast<const QWidget *>(form->StatusBar1),
                                      static_cast<const QWidget *>(form->EditFluid),
                                      static_cast<const QWidget *>(form->BitBtnFluid)}) {
            const QRect shown(bottom->mapToGlobal(QPoint(0, 0)), bottom->size());
            EXPECT_TRUE(bottom->isVisible() && workArea.contains(shown)) << bottom->objectName().toStdString();
        }
    }

    // A second start of the program asks this one to come forward, as the
    // program's main block wires it.
    void StartASecondCopy()
    {
        QTemporaryDir runtime;
        TSingleInstanceGuard first(runtime.path());
        int raised = 0;
        first.OnRaiseRequested = [&] {
            ++raised;
            form->ComeForward();
        };
        ASSERT_FALSE(first.CheckSingleInstance(SingleInstanceName, 1, {}));
        std::vector<std::string> warnings;
        TSingleInstanceGuard second(runtime.path());
        EXPECT_TRUE(second.CheckSingleInstance(SingleInstanceName, 1,
                                               [&](const std::string &text) { warnings.push_back(text); }));
        EXPECT_EQ(warnings, std::vector<std::string>{AlreadyRunningText});
        for (QDeadlineTimer deadline(5000); raised == 0 && !deadline.hasExpired();)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(raised, 1);
        Settle();
    }
};

TEST_F(MainWindowStart, TheWindowOpensOnTheScreenAndASecondStartBringsItBackAsItWas)
{
    // A laptop's work area: 1366 x 768, or 1280 x 720 device-independent
    // pixels at 200 % on 2560 x 1440.
    ASSERT_LE(WorkArea().width(), 1366);
    ASSERT_LE(WorkArea().height(), 768);
    EXPECT_TRUE(form->isMaximized());
    ExpectOnTheWorkArea("first start");

    // Minimised, then a second start: the window comes back maximised.
    form->setWindowState(form->windowState() | Qt::WindowMinimized);
    Settle();
    StartASecondCopy();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isMaximized());
    ExpectOnTheWorkArea("second start, maximised");

    // Restored by the user, the window still fits; a second start keeps it
    // restored.
    form->showNormal();
    Settle();
    EXPECT_FALSE(form->isMaximized());
    ExpectOnTheWorkArea("restored");
    const QRect restored = form->geometry();
    form->setWindowState(form->windowState() | Qt::WindowMinimized);
    Settle();
    StartASecondCopy();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->geometry(), restored);
    ExpectOnTheWorkArea("second start, restored");
}

} // namespace
} // namespace tessaran::test
