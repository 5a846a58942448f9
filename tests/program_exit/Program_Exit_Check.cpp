// The program as main.cpp runs it, ended once its window is up in the way
// TESSARAN_EXIT_BY names: "quit-key" (Ctrl+Q), "exit-menu" (File > Exit),
// "close" (the window closed), "sigterm" or "sighup" (the session ends), or
// "sigterm-at-offer" (the session ends while the start-up question about
// waiting backups is open: the first signal must end the program, a second
// ten seconds later finds it still there).
// With TESSARAN_EXIT_WITH naming one of the windows below, that window is
// opened first as the main window opens it (and typed into, where the name
// says so); a "sigterm" then comes while it is open, a "quit-key" or "close"
// once it is closed again. TESSARAN_UNSAVED=1 changes a pipe's length in the
// main window's panel before, so that the logout has unsaved work to keep.
// "pipe-length-entry" opens no window: a length is typed into the pipe
// panel's box and not confirmed, and the session's end must keep it, so
// the backup it leaves must hold that length.
// program_exit_test.sh runs it, under the sanitizers in CI: everything the
// window owns is destroyed on the way out, and any report there fails.
#include "app/Item_Dialogs.h"
#include "app/Machine_Identifier.h"
#include "app/NetworkForm.h"
#include "app/Program_Main.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using tessaran::TNetwork;
using tessaran::TNetworkForm;

tessaran::TNetworkForm *shownMainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<tessaran::TNetworkForm *>(window))
            if (form->isVisible() && form->FormInitialised)
                return form;
    return nullptr;
}

// Said, rather than left to the script's time-out; ended at once, since
// nothing of the run is worth a leak report.
[[noreturn]] void failSetUp(const std::string &why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

// --- the windows the main window opens ------------------------------------------------

int pipeWhere(TNetwork &n, const std::function<bool(const tessaran::TPipe &)> &wanted, const char *what)
{
    for (int id = 1; id <= n.GetPipeCount(); ++id)
        if (wanted(n.GetPipe(id)))
            return id;
    failSetUp(std::string("The network has no ") + what);
}

void selectPipe(TNetworkForm &form, int id)
{
    form.NetworkStates.CurrentNodeIdSelected = 0;
    form.NetworkStates.CurrentPipeIdSelected = id;
    form.UpdatePanelsPipe(id, true);
}

void selectPumpPipe(TNetworkForm &form)
{
    selectPipe(form, pipeWhere(*form.CurrentNetwork, [](const tessaran::TPipe &p) { return p.PumpCount > 0; },
                               "pipe with a pump"));
}

void click(TNetworkForm &form, const char *button)
{
    auto *widget = form.findChild<QAbstractButton *>(button);
    if (!widget)
        failSetUp(std::string("The main window has no button ") + button);
    widget->click();
}

void trigger(QWidget &window, const char *action)
{
    auto *command = window.findChild<QAction *>(action);
    if (!command)
        failSetUp(std::string("No command ") + action + " in " + window.objectName().toStdString());
    command->trigger();
}

void typeInto(QWidget *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// From a pump's pipe, by the pipe panel's pump button.
void openPumpEditor(TNetworkForm &form)
{
    selectPumpPipe(form);
    click(form, "BitBtnPump");
}

template <typename Widget> Widget *child(QWidget &window, const char *name)
{
    auto *widget = window.findChild<Widget *>(name);
    if (!widget)
        failSetUp(std::string("No ") + name + " in " + window.objectName().toStdString());
    return widget;
}

struct TOpenWindow {
    const char *name;
    // The window that is up once the opening is done (the last of nested
    // ones); none where the typing is into the main window itself.
    const char *window;
    std::function<void(TNetworkForm &)> open;
    // Typed into the window once it is up, left open.
    std::function<void(QWidget &)> type = {};
    // A window opened from the one before it, once that one is up.
    std::function<void(QWidget &)> openFromIt = {};
};

// The length typed and not confirmed, in metres, and its pipe: what the
// backup the session's end leaves must hold.
struct TTypedLength {
    int PipeId = 0;
    double Length_m = 0;
};
std::optional<TTypedLength> &typedLength()
{
    static std::optional<TTypedLength> typed;
    return typed;
}

const std::vector<TOpenWindow> &openWindows()
{
    static const std::vector<TOpenWindow> windows = {
        {"pipe-length-entry", nullptr, [](TNetworkForm &form) { selectPipe(form, 1); },
         [](QWidget &window) {
             auto &form = static_cast<TNetworkForm &>(window);
             typeInto(child<tessaran::TRightEdit>(form, "RightEditPipeLength"), "800");
             typedLength() = TTypedLength{
                 1, tessaran::convertUnit(form.CurrentNetwork->ConfigOptions.UnitOfLength, tessaran::unt_m, 800)};
         }},
        {"pump-editor", "PumpDataForm", openPumpEditor},
        {"pump-editor-speed-typed", "PumpDataForm", openPumpEditor,
         [](QWidget &editor) {
             child<QAbstractButton>(editor, "RadioButtonFixedSpeed")->click();
             typeInto(child<tessaran::TRightEdit>(editor, "RightEditPumpSpeed"), "2400");
         }},
        {"pump-editor-curve-cell-open", "PumpDataForm", openPumpEditor,
         [](QWidget &editor) {
             auto *grid = child<QTableWidget>(editor, "StringGridPumpPoints");
             // The first row of points, flow column, clicked; the first key
             // typed opens its editor, which takes the next.
             const QRect cell = grid->visualRect(grid->model()->index(3, 0));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::keyClick(grid, Qt::Key_2);
             QWidget *cellEditor = QApplication::focusWidget();
             if (!cellEditor || cellEditor == grid || !grid->isAncestorOf(cellEditor))
                 failSetUp("The pump curve's cell did not open for editing");
             QTest::keyClick(cellEditor, Qt::Key_0);
         }},
        {"pump-library", "PumpManagerForm", openPumpEditor, {},
         [](QWidget &editor) { trigger(editor, "LoadfromPumpDatabase1"); }},
        {"demands", "DemandsForm",
         [](TNetworkForm &form) {
             TNetwork &n = *form.CurrentNetwork;
             int joint = 0;
             for (int id = 1; id <= n.GetNodeCount() && !joint; ++id)
                 if (n.GetNode(id).NodeType == tessaran::Joint)
                     joint = id;
             if (!joint)
                 failSetUp("The network has no joint");
             form.NetworkStates.CurrentPipeIdSelected = 0;
             form.NetworkStates.CurrentNodeIdSelected = joint;
             form.UpdatePanelsNode(joint, true);
             click(form, "BitBtnDemandOutFlow");
         }},
        {"flow-control", "FlowControlForm",
         [](TNetworkForm &form) {
             selectPipe(form, pipeWhere(*form.CurrentNetwork, [](const tessaran::TPipe &p) { return p.PumpCount == 0; },
                                        "pipe without a pump"));
             click(form, "BitBtnFlowControl");
         }},
        {"component", "ComponentPressureForm",
         [](TNetworkForm &form) {
             selectPipe(form, 1);
             click(form, "BitBtnComponentPressure");
         }},
        {"free-text", "FreeTextsForm",
         [](TNetworkForm &form) {
             TNetwork &n = *form.CurrentNetwork;
             if (n.FreeTextsCount < 1)
                 n.AddFreeText("Note", 4100, 4100, tessaran::clWhite, 10, tessaran::TFontStyles{});
             form.ItemDialogs->FreeTextsOpenForm(n.GetFreeText(1), 1, n);
         }},
        {"background-picture", "FormImageEdit",
         [](TNetworkForm &form) {
             TNetwork &n = *form.CurrentNetwork;
             if (n.BackgroundImagesCount < 1) {
                 n.BackgroundImagesCount = 1;
                 n.BackgroundImages[1].ImageStretchWidth = 200;
                 n.BackgroundImages[1].ImageStretchHeight = 100;
             }
             form.ItemDialogs->ImageEditOpenForm(1, n, form.NetworkStates);
         }},
        {"pipe-grid", "PipeDataForm", [](TNetworkForm &form) { form.EditGrid->trigger(); }},
        {"fittings", "FittingManagerForm",
         [](TNetworkForm &form) {
             selectPipe(form, 1);
             click(form, "BitBtnPipeFittings");
         }},
        {"fluids", "FluidDataManagerForm", [](TNetworkForm &form) { trigger(form, "ChangeFluid1"); }},
        {"pipe-sizes", "PipeDiameterDataForm",
         [](TNetworkForm &form) {
             selectPipe(form, 1);
             click(form, "BitBtnPipeDiameter");
         }},
        // Offered once the network is calculated: its log is closed first.
        {"report", "FormPDFConfig", [](TNetworkForm &form) { click(form, "BitBtnCalculate"); }, {},
         [](QWidget &log) {
             QTimer::singleShot(0, &log, &QWidget::close);
             QTimer::singleShot(200, [] { shownMainWindow()->CreatePDFCustomizedReport->trigger(); });
         }},
        {"options", "ConfigForm", [](TNetworkForm &form) { form.Preferences1->trigger(); }},
    };
    return windows;
}

const TOpenWindow &openWindowNamed(const QByteArray &name)
{
    for (const TOpenWindow &window : openWindows())
        if (name == window.name)
            return window;
    std::fprintf(stderr, "Unknown TESSARAN_EXIT_WITH: %s\n", name.constData());
    std::exit(2);
}

// A pipe's length typed anew in the main window's panel.
void makeUnsavedChange(TNetworkForm &form)
{
    selectPipe(form, 1);
    auto *length = child<tessaran::TRightEdit>(form, "RightEditPipeLength");
    typeInto(length, "123");
    QTest::keyClick(length, Qt::Key_Return);
}

// --- the ends ----------------------------------------------------------------------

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

void endTheProgram(TNetworkForm *form, const QByteArray &way)
{
    if (way == "quit-key") {
        QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier);
    } else if (way == "exit-menu") {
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
}

// The steps with a window open: each poll takes the next step whose moment
// has come. The opening runs the window's own event loop, so it is started
// from a timer of its own and the polls go on inside it.
class TEndWithAWindowOpen : public QObject {
public:
    TEndWithAWindowOpen(const TOpenWindow &window, QByteArray way)
        : QObject(qApp), window_(window), way_(std::move(way))
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { step(); });
        poll->start(100);
    }

private:
    QWidget *modalNamed(const char *name) const
    {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && modal->objectName() == name ? modal : nullptr;
    }

    void step()
    {
        if (++polls_ == 600)
            failSetUp(std::string("Not done within a minute with ") + window_.name + ", at step " +
                      std::to_string(stage_));
        TNetworkForm *form = shownMainWindow();
        if (stage_ == 0) {
            // As in the ordinary ends: the window's keys, once it is the active window.
            if (!form || QThread::currentThread()->loopLevel() == 0)
                return;
            if (QApplication::activeWindow() != form) {
                form->activateWindow();
                return;
            }
            if (qEnvironmentVariable("TESSARAN_UNSAVED") == "1")
                makeUnsavedChange(*form);
            form_ = form;
            stage_ = 1;
            QTimer::singleShot(0, this, [this] { window_.open(*form_); });
            return;
        }
        if (stage_ == 1 && window_.window) {
            // The first window up; a window opened from it follows.
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (window_.openFromIt) {
                if (modal->objectName() == window_.window)
                    failSetUp(std::string("Not opened from another window: ") + window_.name);
                stage_ = 2;
                QTimer::singleShot(0, this, [this, modal] { window_.openFromIt(*modal); });
                return;
            }
        }
        if (stage_ == 1)
            stage_ = 2;
        if (stage_ == 2) {
            QWidget *open = window_.window ? modalNamed(window_.window) : form_;
            if (!open)
                return;
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            if (window_.type)
                window_.type(*open);
            stage_ = 3;
            if (way_ == "sigterm" || way_ == "sighup") {
                endTheProgram(form_, way_);
                return;
            }
            // The other ends come once every window opened is closed again.
            closeAsAPersonWould(open);
            return;
        }
        if (stage_ == 3) {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                closeAsAPersonWould(modal);
                return;
            }
            if (QApplication::activeWindow() != form_) {
                form_->activateWindow();
                return;
            }
            stage_ = 4;
            // Posted: the close may ask its question in a loop of its own,
            // and this poll must go on to answer it.
            QTimer::singleShot(0, form_, [this] { endTheProgram(form_, way_); });
            return;
        }
        // A window closed may have marked the network changed: the
        // question about closing without saving is answered as well.
        if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            closeAsAPersonWould(question);
    }

    // By the window's close button; a question on the way (close without
    // saving?) is answered Yes. Posted: either may open a loop of its own.
    static void closeAsAPersonWould(QWidget *window)
    {
        if (auto *question = qobject_cast<QMessageBox *>(window))
            if (QAbstractButton *yes = question->button(QMessageBox::Yes)) {
                QTimer::singleShot(0, yes, &QAbstractButton::click);
                return;
            }
        QTimer::singleShot(0, window, &QWidget::close);
    }

    const TOpenWindow &window_;
    const QByteArray way_;
    TNetworkForm *form_ = nullptr;
    int stage_ = 0;
    int polls_ = 0;
};

void endTheProgramOnceItIsUp()
{
    const QByteArray way = qgetenv("TESSARAN_EXIT_BY");
    if (way == "sigterm-at-offer") {
        endTheProgramAtTheOffer();
        return;
    }
    if (const QByteArray with = qgetenv("TESSARAN_EXIT_WITH"); !with.isEmpty()) {
        new TEndWithAWindowOpen(openWindowNamed(with), way);
        return;
    }
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, way] {
        // Start-up pumps events before the event loop runs; an end asked
        // for then would be lost when the loop starts.
        tessaran::TNetworkForm *form = shownMainWindow();
        if (!form || QThread::currentThread()->loopLevel() == 0)
            return;
        if (way == "quit-key" && QApplication::activeWindow() != form) {
            // The key reaches the window's commands once it is the active
            // window (the fading splash may still be).
            form->activateWindow();
            return;
        }
        poll->stop();
        endTheProgram(form, way);
    });
    poll->start(100);
}

// Whether a backup in the folder holds the length typed, read as the next
// start would read it. Said, with code 4, where none does.
int checkTheTypedLengthWasKept()
{
    const std::optional<TTypedLength> &typed = typedLength();
    if (!typed)
        return 0;
    const QDir folder(qEnvironmentVariable("XDG_DATA_HOME") + "/Tessaran/AutoSaveFiles");
    for (const QString &name : folder.entryList({"*.trz"}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        tessaran::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        TNetwork network;
        if (network.Load(stream) && network.GetPipeCount() >= typed->PipeId &&
            network.GetPipe(typed->PipeId).Length_m == typed->Length_m)
            return 0;
    }
    std::fprintf(stderr, "No backup holds the length typed and not confirmed (pipe %d, %g m)\n", typed->PipeId,
                 typed->Length_m);
    return 4;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(endTheProgramOnceItIsUp)

int main(int argc, char *argv[])
{
    const int code = tessaran::ProgramMainBlock(argc, argv);
    return code != 0 ? code : checkTheTypedLengthWasKept();
}
