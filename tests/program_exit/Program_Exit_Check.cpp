// The program as main.cpp runs it, ended once its window is up in the way
// TESSARAN_EXIT_BY names: "quit-key" (Ctrl+Q), "exit-menu" (File > Exit),
// "close" (the window closed), "sigterm" or "sighup" (the session ends), or
// "sigterm-at-offer" (the session ends while the start-up question about
// waiting backups is open: the first signal must end the program, a second
// ten seconds later finds it still there).
// program_exit_test.sh runs it, under the sanitizers in CI: everything the
// window owns is destroyed on the way out, and any report there fails.
#include "app/Machine_Identifier.h"
#include "app/NetworkForm.h"
#include "app/Program_Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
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

// A backup of the network on the command line waits, as a killed session
// leaves it, so that the start-up offers it.
void leaveAWaitingBackup()
{
    const QStringList arguments = QCoreApplication::arguments();
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/Tessaran/AutoSaveFiles/";
    std::string machine = tessaran::GetMacAddressString();
    if (machine.empty())
        machine = tessaran::NoMachineIdentifier;
    const QString backup = "plant_" + QString::fromStdString(machine) + ".trz";
    QDir().mkpath(folder);
    if (arguments.size() < 2 || !QFile::copy(arguments.at(1), folder + backup)) {
        std::fprintf(stderr, "No waiting backup could be made in %s\n", qPrintable(folder));
        std::exit(2);
    }
    // The program records the whole path of a backup's file, and a record
    // naming a relative one is not taken: the script may pass either.
    const QString original = QFileInfo(arguments.at(1)).absoluteFilePath();
    QFile record(folder + "Backups_" + QString::fromStdString(machine) + ".txt");
    if (!record.open(QIODevice::WriteOnly) || record.write((backup + "\t" + original + "\n").toUtf8()) < 0)
        std::exit(2);
}

void endTheProgramAtTheOffer()
{
    leaveAWaitingBackup();
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, polls = 0]() mutable {
        auto *offer = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!offer || !offer->text().startsWith("Backups of systems with unsaved changes")) {
            // Said, rather than left to the script's time-out.
            if (++polls == 600) {
                std::fprintf(stderr, "The start-up offer of the waiting backup did not come within a minute\n");
                std::exit(3);
            }
            return;
        }
        poll->stop();
        std::raise(SIGTERM);
        QTimer::singleShot(10000, [] { std::raise(SIGTERM); });
    });
    poll->start(100);
}

void endTheProgramOnceItIsUp()
{
    const QByteArray way = qgetenv("TESSARAN_EXIT_BY");
    if (way == "sigterm-at-offer") {
        endTheProgramAtTheOffer();
        return;
    }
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
