// The program as main.cpp runs it, ended once its window is up in the way
// TESSARAN_EXIT_BY names: "quit-key" (Ctrl+Q), "exit-menu" (File > Exit),
// "close" (the window closed), "sigterm" or "sighup" (the session ends).
// program_exit_test.sh runs it, under the sanitizers in CI: everything the
// window owns is destroyed on the way out, and any report there fails.
#include "app/NetworkForm.h"
#include "app/Program_Main.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

tessaran::TNetworkForm *shownMainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<tessaran::TNetworkForm *>(window))
            if (form->isVisible() && form->FormInitialised)
                return form;
    return nullptr;
}

void endTheProgramOnceItIsUp()
{
    const QByteArray way = qgetenv("TESSARAN_EXIT_BY");
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, way] {
        // Start-up pumps events before the event loop runs; an end asked
        // for then would be lost when the loop starts.
        tessaran::TNetworkForm *form = shownMainWindow();
        if (!form || QThread::currentThread()->loopLevel() == 0)
            return;
        if (way == "quit-key") {
            // The key reaches the window's commands once it is the active
            // window (the fading splash may still be).
            if (QApplication::activeWindow() != form) {
                form->activateWindow();
                return;
            }
            poll->stop();
            QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier);
            return;
        }
        poll->stop();
        if (way == "exit-menu") {
            form->Exit1->trigger();
        } else if (way == "close") {
            form->close();
        } else if (way == "sigterm") {
            std::raise(SIGTERM);
        } else if (way == "sighup") {
            std::raise(SIGHUP);
        } else {
            std::fprintf(stderr, "Unknown TESSARAN_EXIT_BY: %s\n", way.constData());
            std::exit(2);
        }
    });
    poll->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(endTheProgramOnceItIsUp)

int main(int argc, char *argv[]) { return tessaran::ProgramMainBlock(argc, argv); }
