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
// "entry:<item>:<box>:<kind>" types into one number box of the main
// window's item panels (item pipe, tank, end-pressure or joint) a value of
// a kind: "refused" (the box refuses it), "corrected" (its panel corrects it
// with a message), "empty" or "valid"; the backup must hold the value the
// box stands at once the entry is taken (the one before it for a refusal,
// the corrected one for a correction). "calculator:<button>" opens a
// fitting calculator from the fittings manager and types a refused 0 into
// its first box; "refused:<window>" types a refused entry into the first
// number box of one of the windows below.
// A session's end (sigterm, sighup) is answered by nobody, as nobody does
// at a logout: any window shown after the signal fails the run (code 6), as
// does a program still running a few seconds after it (code 5) or a backup
// without the work done before it (code 4).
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
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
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

// What the backup the session's end leaves must hold: per item and field
// ("pipe 1 length"), the value in base units, read from a network.
struct TKeptValue {
    std::function<double(TNetwork &)> Read;
    double Value = 0;
};
std::map<std::string, TKeptValue> &keptValues()
{
    static std::map<std::string, TKeptValue> kept;
    return kept;
}

double pipeLength(TNetwork &n, int id) { return n.GetPipe(id).Length_m; }

void expectKept(const std::string &what, std::function<double(TNetwork &)> read, double value)
{
    keptValues()[what] = TKeptValue{std::move(read), value};
}

const std::vector<TOpenWindow> &openWindows()
{
    static const std::vector<TOpenWindow> windows = {
        {"pipe-length-entry", nullptr, [](TNetworkForm &form) { selectPipe(form, 1); },
         [](QWidget &window) {
             auto &form = static_cast<TNetworkForm &>(window);
             typeInto(child<tessaran::TRightEdit>(form, "RightEditPipeLength"), "800");
             expectKept("pipe 1 length", [](TNetwork &n) { return pipeLength(n, 1); },
                        tessaran::convertUnit(form.CurrentNetwork->ConfigOptions.UnitOfLength, tessaran::unt_m, 800));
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

// --- entries typed and not confirmed ---------------------------------------------------

// The first number box a person would type into: shown, enabled, first in
// the window's order of focus.
tessaran::TRightEdit *firstNumberBox(QWidget &window)
{
    for (QWidget *widget = window.nextInFocusChain(); widget && widget != &window; widget = widget->nextInFocusChain())
        if (auto *box = qobject_cast<tessaran::TRightEdit *>(widget);
            box && box->isVisible() && box->isEnabled() && box->window() == &window && !box->isReadOnly())
            return box;
    failSetUp("No number box to type into in " + window.objectName().toStdString());
}

// Typed as a person types, replacing what the box shows, and left open.
// Pasted, the text arrives whole, past the keys' filter ("1,5" under a
// point separator, which the box refuses once the entry is taken).
void typeAnEntry(tessaran::TRightEdit *box, const QString &text, bool pasted = false)
{
    if (!box->isVisible() || !box->isEnabled())
        failSetUp("The box " + box->objectName().toStdString() + " cannot be typed into");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(box, text);
    }
    if (box->text() != text || !tessaran::EntryIsOpen(box))
        failSetUp("Typing '" + text.toStdString() + "' into " + box->objectName().toStdString() + " left '" +
                  box->text().toStdString() + "'" + (tessaran::EntryIsOpen(box) ? "" : ", no entry open"));
}

int nodeOfType(TNetwork &n, tessaran::TNodeType type, int skip = 0)
{
    for (int id = 1; id <= n.GetNodeCount(); ++id)
        if (n.GetNode(id).NodeType == type && id != skip)
            return id;
    return 0;
}

void selectNode(TNetworkForm &form, int id)
{
    form.TabControlLeftMenu->setCurrentIndex(0);
    form.NetworkStates.CurrentPipeIdSelected = 0;
    form.NetworkStates.CurrentNodeIdSelected = id;
    form.UpdatePanelsNode(id, true);
}

// A box of an item panel: the item it shows is selected (made first for an
// end-pressure node, which the example lacks), and its field read back.
struct TPanelBox {
    const char *Item;
    const char *Box;
    // Selects the item; its id.
    std::function<int(TNetworkForm &)> Select;
    std::function<double &(TNetwork &, int)> Field;
    // A value typed, in the box's unit, as stored in base units.
    std::function<double(TNetwork &, double)> Stored;
};

int selectedPanelPipe(TNetworkForm &form)
{
    // Not pipe 1, whose length the unsaved change sets.
    const int id = form.CurrentNetwork->GetPipeCount() >= 2 ? 2 : 1;
    form.TabControlLeftMenu->setCurrentIndex(1);
    selectPipe(form, id);
    return id;
}

int selectedTank(TNetworkForm &form)
{
    const int id = nodeOfType(*form.CurrentNetwork, tessaran::Tank);
    if (!id)
        failSetUp("The network has no tank");
    selectNode(form, id);
    return id;
}

int selectedEndPressure(TNetworkForm &form)
{
    TNetwork &n = *form.CurrentNetwork;
    int id = nodeOfType(n, tessaran::Tank, nodeOfType(n, tessaran::Tank));
    if (!id)
        id = nodeOfType(n, tessaran::Joint);
    if (!id)
        failSetUp("The network has no node to make an end-pressure node");
    n.GetNode(id).NodeType = tessaran::EndPressure;
    selectNode(form, id);
    return id;
}

int selectedJoint(TNetworkForm &form)
{
    const int id = nodeOfType(*form.CurrentNetwork, tessaran::Joint);
    if (!id)
        failSetUp("The network has no joint");
    selectNode(form, id);
    return id;
}

std::function<double(TNetwork &, double)> inUnit(tessaran::TUnit tessaran::TConfigOptions::*unit, tessaran::TUnit base)
{
    return [unit, base](TNetwork &n, double value) { return tessaran::convertUnit(n.ConfigOptions.*unit, base, value); };
}

double storedPressure(TNetwork &n, double value)
{
    return tessaran::convertPressure(n.ConfigOptions.UnitOfSurfacePressure, tessaran::unt_Bar_G, value,
                                     n.ConfigOptions.Atmosphere_bar_a, n.GetPipeFluid(1).density_kgs_m3);
}

const std::vector<TPanelBox> &panelBoxes()
{
    using tessaran::TConfigOptions;
    static const std::vector<TPanelBox> boxes = {
        {"pipe", "RightEditPipeLength", selectedPanelPipe,
         [](TNetwork &n, int id) -> double & { return n.GetPipe(id).Length_m; },
         inUnit(&TConfigOptions::UnitOfLength, tessaran::unt_m)},
        {"pipe", "RightEditPipeDiameter", selectedPanelPipe,
         [](TNetwork &n, int id) -> double & { return n.GetPipe(id).InnerDiameter_m; },
         inUnit(&TConfigOptions::UnitOfDiameter, tessaran::unt_m)},
        {"pipe", "RightEditPipeRoughness", selectedPanelPipe,
         [](TNetwork &n, int id) -> double & { return n.GetPipe(id).InnerRoughness_m; },
         inUnit(&TConfigOptions::UnitOfRoughness, tessaran::unt_m)},
        {"tank", "RightEditSurfacePressure", selectedTank,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).Surface_Pressure_Bar_g; }, storedPressure},
        {"tank", "RightEditLiquidLevel", selectedTank,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).LiquidLevel_m; },
         inUnit(&TConfigOptions::UnitOfLiquidLevel, tessaran::unt_m)},
        {"tank", "RightEditTankElevation", selectedTank,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).Elevation_m; },
         inUnit(&TConfigOptions::UnitOfElevation, tessaran::unt_m)},
        {"end-pressure", "RightEditSurfacePressure", selectedEndPressure,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).Surface_Pressure_Bar_g; }, storedPressure},
        {"end-pressure", "RightEditTankElevation", selectedEndPressure,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).Elevation_m; },
         inUnit(&TConfigOptions::UnitOfElevation, tessaran::unt_m)},
        {"joint", "RightEditJointElevation", selectedJoint,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).Elevation_m; },
         inUnit(&TConfigOptions::UnitOfElevation, tessaran::unt_m)},
        // The panel never enables its demand boxes (the demands dialog
        // edits them), but its handler corrects equal flows with a message:
        // enabled here, a typed out-flow equal to the in-flow reaches it.
        {"joint", "RightEditDemandOutFlow", selectedJoint,
         [](TNetwork &n, int id) -> double & { return n.GetNode(id).JointDischarge_m3s; },
         inUnit(&TConfigOptions::UnitOfFlow, tessaran::unt_m3_sec)},
    };
    return boxes;
}

// "entry:<item>:<box>:<kind>".
TOpenWindow panelEntry(const QByteArray &name)
{
    const QList<QByteArray> parts = name.split(':');
    if (parts.size() != 4)
        failSetUp("An entry row is entry:<item>:<box>:<kind>: " + name.toStdString());
    const TPanelBox *panel = nullptr;
    for (const TPanelBox &box : panelBoxes())
        if (parts[1] == box.Item && parts[2] == box.Box)
            panel = &box;
    if (!panel)
        failSetUp("No panel box " + name.toStdString());
    const QByteArray kind = parts[3];
    static std::string label;
    label = name.toStdString();
    return {label.c_str(), nullptr, [](TNetworkForm &) {},
            [panel, kind](QWidget &window) {
                auto &form = static_cast<TNetworkForm &>(window);
                TNetwork &n = *form.CurrentNetwork;
                const int id = panel->Select(form);
                auto *box = child<tessaran::TRightEdit>(form, panel->Box);
                const bool demand = std::string(panel->Box) == "RightEditDemandOutFlow";
                const auto read = [panel, id](TNetwork &network) { return panel->Field(network, id); };
                const std::string what = std::string(panel->Item) + " " + std::to_string(id) + " " + panel->Box;
                if (kind == "refused" || kind == "empty") {
                    const double before = read(n);
                    typeAnEntry(box, kind == "refused" ? QStringLiteral("1,5") : QString(), kind == "refused");
                    expectKept(what, read, before);
                } else if (kind == "valid") {
                    typeAnEntry(box, QStringLiteral("7"));
                    expectKept(what, read, panel->Stored(n, 7));
                } else if (kind == "corrected" && std::string(panel->Box) == "RightEditSurfacePressure") {
                    // Below a perfect vacuum in every pressure unit: stored
                    // as 0 bar absolute.
                    typeAnEntry(box, QStringLiteral("-2000"));
                    expectKept(what, read, -n.ConfigOptions.Atmosphere_bar_a);
                } else if (kind == "corrected" && demand) {
                    // The out-flow typed equal to the in-flow: set to zero.
                    n.GetNode(id).JointSupply_m3s = panel->Stored(n, 7);
                    form.UpdatePanelsNode(id, false);
                    box->setEnabled(true);
                    typeAnEntry(box, QStringLiteral("7"));
                    expectKept(what, read, 0);
                } else {
                    failSetUp("No " + kind.toStdString() + " entry for " + panel->Box);
                }
            }};
}

// "calculator:<button>": the fittings manager's calculator opened from its
// button, a refused 0 typed into its first box.
TOpenWindow calculatorEntry(const QByteArray &name)
{
    static std::string button, calculator, label;
    label = name.toStdString();
    button = name.mid(name.indexOf(':') + 1).toStdString();
    calculator = button == "PipeEntranceRadiusBitBtn" ? "PipeEntranceCalculationForm"
                 : button == "LongPipeBendBitBtn"     ? "LongPipeBendCalculationForm"
                                                      : button.substr(0, button.size() - 6) + "CalculationForm";
    return {label.c_str(), calculator.c_str(),
            [](TNetworkForm &form) {
                selectPipe(form, 1);
                click(form, "BitBtnPipeFittings");
            },
            [](QWidget &window) { typeAnEntry(firstNumberBox(window), QStringLiteral("0")); },
            [](QWidget &manager) {
                auto *opener = child<QAbstractButton>(manager, button.c_str());
                QTimer::singleShot(0, opener, &QAbstractButton::click);
            }};
}

TOpenWindow openWindowNamed(const QByteArray &name)
{
    if (name.startsWith("entry:"))
        return panelEntry(name);
    if (name.startsWith("calculator:"))
        return calculatorEntry(name);
    // "refused:<window>": the window with a refused entry in its first box.
    const bool refused = name.startsWith("refused:");
    const QByteArray windowName = refused ? name.mid(name.indexOf(':') + 1) : name;
    for (const TOpenWindow &window : openWindows())
        if (windowName == window.name) {
            if (!refused)
                return window;
            TOpenWindow typed = window;
            typed.type = [](QWidget &open) { typeAnEntry(firstNumberBox(open), QStringLiteral("1,5"), true); };
            return typed;
        }
    std::fprintf(stderr, "Unknown TESSARAN_EXIT_WITH: %s\n", name.constData());
    std::exit(2);
}

// --- after the signal: nobody there ---------------------------------------------------

// Any window shown once the session has ended: nobody would answer it.
class TWindowsShownAfterTheSignal : public QObject {
public:
    using QObject::QObject;
    static bool &Seen()
    {
        static bool seen = false;
        return seen;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() &&
            widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup) {
            const auto *box = qobject_cast<QMessageBox *>(widget);
            std::fprintf(stderr, "A window was shown after the signal: %s %s\n",
                         widget->metaObject()->className(),
                         qPrintable(box ? box->text() : widget->windowTitle()));
            Seen() = true;
        }
        return false;
    }
};

// A few seconds; under the address sanitizer the teardown and the leak
// check at exit take several times as long.
#if defined(__SANITIZE_ADDRESS__)
constexpr int EndGraceSeconds = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int EndGraceSeconds = 20;
#else
constexpr int EndGraceSeconds = 5;
#endif
#else
constexpr int EndGraceSeconds = 5;
#endif

// The session ends: nothing is answered from now on, and the program must
// be gone within a few seconds.
void endTheSession(int signalNumber)
{
    qApp->installEventFilter(new TWindowsShownAfterTheSignal(qApp));
    const int grace = qEnvironmentVariableIsSet("TESSARAN_EXIT_GRACE_S")
                          ? qEnvironmentVariableIntValue("TESSARAN_EXIT_GRACE_S")
                          : EndGraceSeconds;
    std::thread([grace] {
        std::this_thread::sleep_for(std::chrono::seconds(grace));
        std::fprintf(stderr, "Still running %d seconds after the session ended\n", grace);
        std::fflush(stderr);
        std::_Exit(5);
    }).detach();
    std::raise(signalNumber);
}

// A pipe's length typed anew in the main window's panel: the work the
// session's end must keep.
void makeUnsavedChange(TNetworkForm &form)
{
    selectPipe(form, 1);
    auto *length = child<tessaran::TRightEdit>(form, "RightEditPipeLength");
    typeInto(length, "123");
    QTest::keyClick(length, Qt::Key_Return);
    if (!keptValues().contains("pipe 1 length"))
        expectKept("pipe 1 length", [](TNetwork &n) { return pipeLength(n, 1); },
                   tessaran::convertUnit(form.CurrentNetwork->ConfigOptions.UnitOfLength, tessaran::unt_m, 123));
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
        endTheSession(SIGTERM);
    } else if (way == "sighup") {
        endTheSession(SIGHUP);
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
    TEndWithAWindowOpen(TOpenWindow window, QByteArray way)
        : QObject(qApp), window_(std::move(window)), way_(std::move(way))
    {
        poll_ = new QTimer(this);
        connect(poll_, &QTimer::timeout, this, [this] { step(); });
        poll_->start(100);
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
                // Nobody answers anything from here on.
                poll_->stop();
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

    const TOpenWindow window_;
    const QByteArray way_;
    QTimer *poll_ = nullptr;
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

bool sameValue(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// Whether a backup in the folder holds every value the work before the
// session's end and the entry taken at it leave, read as the next start
// would read it. Said, with code 4, where none does.
int checkTheWorkWasKept()
{
    const std::map<std::string, TKeptValue> &kept = keptValues();
    if (kept.empty() || qEnvironmentVariable("TESSARAN_UNSAVED") != "1")
        return 0;
    const QDir folder(qEnvironmentVariable("XDG_DATA_HOME") + "/Tessaran/AutoSaveFiles");
    std::string closest = "no backup";
    for (const QString &name : folder.entryList({"*.trz"}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        tessaran::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        TNetwork network;
        if (!network.Load(stream))
            continue;
        std::string missing;
        for (const auto &[what, value] : kept)
            if (const double held = value.Read(network); !sameValue(held, value.Value))
                missing += " " + what + " holds " + std::to_string(held) + ", not " + std::to_string(value.Value) + ";";
        if (missing.empty())
            return 0;
        closest = name.toStdString() + ":" + missing;
    }
    std::fprintf(stderr, "No backup holds the work before the session ended: %s\n", closest.c_str());
    return 4;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(endTheProgramOnceItIsUp)

int main(int argc, char *argv[])
{
    const int code = tessaran::ProgramMainBlock(argc, argv);
    if (code != 0)
        return code;
    if (TWindowsShownAfterTheSignal::Seen())
        return 6;
    return checkTheWorkWasKept();
}
