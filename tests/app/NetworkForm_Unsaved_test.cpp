// Unsaved work is judged from the network itself: after a Save, every
// command that changes what Save would write leaves work that the close asks
// about, that a round keeps and that a logout keeps, whichever command it was
// (undo and redo, whole-drawing transforms, conversions, units, fluids); a
// change undone back to the saved network leaves none, and so does a
// dialog cancelled. A value typed into a panel's box and not confirmed is
// taken by a logout as by a close.
#include "Backup_Record_Check.h"
#include "Drawing_Fixture.h"

#include "app/Machine_Identifier.h"
#include "app/Termination_Signals.h"
#include "model/Fluid_Class.h"
#include "platform/Stream.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>

namespace tessaran::test {
namespace {

const QString CloseQuestion = "Any changes to the existing system that have not been saved will be lost.\r\r"
                              "Do you wish to continue to close the application?";
const QString NewZoneQuestion =
    "Do you wish to create a new Fluid Zone within your pipe system?\r\rYou will need to select a fluid for the new "
    "fluid zone.\r\rYou will then need to select any pipes that are to be associated with the fluid in this "
    "zone.\r\rChoose Yes to proceed and Open up the Fluid Manager to select the fluid for the new fluid zone.\r";

// The fluid database answers with a fluid of this name.
class TFluidChoice : public TScriptedItemDialogs {
public:
    bool OpenFluidDataManager(TFluid &TheFluid, bool, bool) override
    {
        TheFluid.name = "Brine";
        TheFluid.density_kgs_m3 = 1200;
        return true;
    }
};

class UnsavedWork;

// A command of the window, run on a network just saved; Before runs first,
// before the save.
struct TCommand {
    const char *Name;
    std::function<void(UnsavedWork &)> Before;
    std::function<void(UnsavedWork &)> Run;
};

void PrintTo(const TCommand &command, std::ostream *out) { *out << command.Name; }

class UnsavedWork : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        ASSERT_TRUE(files.isValid());
        form->ItemDialogs = &fluids;
        // The network is drawn with the mouse, as the undo log records it.
        DrawTwoTanksAndAPipe();
        form->ToolButtonCursorArrowClick();
    }

public:
    // What the commands of the tables below use.
    using DrawingTest::Drag;
    using DrawingTest::Net;
    using DrawingTest::ox;
    using DrawingTest::oy;
    using MainWindowTest::dialogs;
    using MainWindowTest::form;

    void PlaceTank(int x, int y)
    {
        form->ToolButtonTank1Click();
        Click(ox + x, oy + y);
        form->ToolButtonCursorArrowClick();
    }
    void ToIsometric()
    {
        ExpectInfo(ToIsometricNote);
        form->SetIsometricDrawingMode1->trigger();
    }
    void ExpectInfo(const QString &text) { dialogs.Expect(TDialogKind::Information, text); }
    int FirstPipe() { return Net().GetNodeLink(1).PipeId; }
    void HighlightFirstPipe()
    {
        States().CurrentPipeIdSelected = States().PipeIdClick1 = FirstPipe();
        form->UpdatePanelsPipe(FirstPipe(), false);
    }
    QByteArray PipeRecord(int id)
    {
        TMemoryStream stream;
        Net().GetPipe(id).Save(stream, "7.40");
        return QByteArray(reinterpret_cast<const char *>(stream.Bytes().data()),
                          static_cast<qsizetype>(stream.Bytes().size()));
    }
    // "Add / Edit Pump" from the highlighted pipe's menu ("More..."), in the
    // program's own pump editor, closed again by "Cancel and Close".
    void CancelThePumpEditorFromThePipeMenu()
    {
        form->ItemDialogs = programDialogs_;
        form->ExecPopupMenu = [](QMenu &menu, const QPoint &) -> QAction * {
            for (QAction *item : menu.actions())
                if (item->objectName() == "AddEditPump1") {
                    item->trigger();
                    return item;
                }
            ADD_FAILURE() << "the pipe menu has no Add / Edit Pump";
            return nullptr;
        };
        // Pressed once the editor is up, from inside its own loop; what is
        // still waiting goes with this call.
        QObject waiting;
        bool cancelled = false;
        std::function<void()> cancelOnceUp = [&] {
            QWidget *editor = QApplication::activeModalWidget();
            if (!editor || editor->objectName() != "PumpDataForm") {
                QTimer::singleShot(10, &waiting, cancelOnceUp);
                return;
            }
            QTest::mouseClick(editor->findChild<QPushButton *>("BitBtnCancelPump"), Qt::LeftButton);
            cancelled = !editor->isVisible();
        };
        QTimer::singleShot(0, &waiting, cancelOnceUp);
        QTest::mouseClick(form->BitBtnPipePopupMenu, Qt::LeftButton);
        EXPECT_TRUE(cancelled) << "the pump editor was not closed by Cancel and Close";
        form->ItemDialogs = &fluids;
    }

protected:
    // The program's own item dialogs, kept before the script's replace them.
    void Start() override
    {
        programDialogs_ = form->ItemDialogs;
        DrawingTest::Start();
    }

    QString autoSaveFolder() const { return folder.path() + "/AutoSaveFiles"; }

    void saveAs()
    {
        dialogs.FileNames.push_back(file);
        form->SaveAs1->trigger();
        ASSERT_TRUE(QFile::exists(file));
        ASSERT_TRUE(dialogs.AllShown());
    }

    QByteArray networkNow()
    {
        TMemoryStream stream;
        Net().Save(stream);
        return QByteArray(reinterpret_cast<const char *>(stream.Bytes().data()),
                          static_cast<qsizetype>(stream.Bytes().size()));
    }

    // The record names one backup, of the saved file, holding the network as
    // it is now; or, when nothing is unsaved, none.
    void expectRecorded(bool unsaved, const char *when)
    {
        const std::vector<TRecordLine> lines = RecordLinesIn(autoSaveFolder());
        if (!unsaved) {
            EXPECT_TRUE(lines.empty()) << when << " recorded " << lines.front().Name.toStdString();
            return;
        }
        ASSERT_EQ(lines.size(), 1u) << when;
        EXPECT_EQ(lines[0].Origin, file) << when;
        EXPECT_TRUE(BackupBytes(autoSaveFolder(), lines[0].Name) == networkNow()) << when;
    }

    // What a person meets: the close's question, then a logout, then a
    // round (which would let go of the logout's backup of work it found
    // saved).
    void expectUnsavedWork()
    {
        dialogs.Expect(TDialogKind::Confirmation, CloseQuestion, DialogNo);
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(dialogs.AllShown());
        form->AutoSaveBeforeEnding();
        expectRecorded(true, "the logout");
        form->TimerAutoSaveTimer();
        expectRecorded(true, "the round");
    }

    void expectNoUnsavedWork()
    {
        form->AutoSaveBeforeEnding();
        expectRecorded(false, "the logout");
        form->TimerAutoSaveTimer();
        expectRecorded(false, "the round");
        EXPECT_TRUE(form->close()) << "the close asked nothing";
        EXPECT_TRUE(dialogs.AllShown());
    }

    QTemporaryDir files;
    const QString file = files.path() + "/plant.trz";
    TFluidChoice fluids;
    TItemDialogs *programDialogs_ = nullptr;
};

class EveryChangeAfterASave : public UnsavedWork, public ::testing::WithParamInterface<TCommand> {};

TEST_P(EveryChangeAfterASave, IsAskedAboutAndKeptByTheRoundAndTheLogout)
{
    if (GetParam().Before)
        GetParam().Before(*this);
    saveAs();
    ASSERT_FALSE(form->TabHasUnsavedChanges(1)) << "just saved";
    GetParam().Run(*this);
    ASSERT_TRUE(dialogs.AllShown());
    expectUnsavedWork();
}

const TCommand Commands[] = {
    {"TankPlaced", nullptr, [](UnsavedWork &t) { t.PlaceTank(1000, 300); }},
    {"UndoOfATankPlacedBeforeTheSave", [](UnsavedWork &t) { t.PlaceTank(1000, 300); },
     [](UnsavedWork &t) { t.form->ToolButtonUndo1Click(); }},
    {"RedoOfATankUndoneBeforeTheSave",
     [](UnsavedWork &t) {
         t.PlaceTank(1000, 300);
         t.form->ToolButtonUndo1Click();
     },
     [](UnsavedWork &t) { t.form->ToolButtonRedo1Click(); }},
    {"UndoOfAPipeDeletedBeforeTheSave",
     [](UnsavedWork &t) {
         t.HighlightFirstPipe();
         t.dialogs.Expect(TDialogKind::Confirmation, "Are you sure you wish to delete the current highlighted pipe? ",
                          DialogYes);
         t.form->Delete1Click();
         ASSERT_EQ(t.Net().GetPipeCount(), 0);
     },
     [](UnsavedWork &t) {
         t.form->ToolButtonUndo1Click();
         ASSERT_EQ(t.Net().GetPipeCount(), 1);
     }},
    {"WholeDrawingMirrored", nullptr, [](UnsavedWork &t) { t.form->RotateMirror1->trigger(); }},
    {"WholeDrawingInverted", nullptr, [](UnsavedWork &t) { t.form->RotateInvert1->trigger(); }},
    {"IsometricFromTheMenu", nullptr, [](UnsavedWork &t) { t.ToIsometric(); }},
    {"StandardFromTheMenu", [](UnsavedWork &t) { t.ToIsometric(); },
     [](UnsavedWork &t) {
         t.ExpectInfo(ToStandardNote);
         t.form->SetStandardDrawingMode1->trigger();
     }},
    {"IsometricFromTheToolButton", nullptr,
     [](UnsavedWork &t) {
         t.ExpectInfo(ToIsometricNote);
         t.form->ToolButtonIsometric->click();
     }},
    {"TankViewFromTheRight", [](UnsavedWork &t) { t.ToIsometric(); },
     [](UnsavedWork &t) { t.form->IsometricTankViewFromRight1->trigger(); }},
    {"ImperialUnits", nullptr,
     [](UnsavedWork &t) {
         t.dialogs.Expect(TDialogKind::Confirmation,
                          "Change To Imperial Units\r\rThe Units will be set as follows: \r\r" +
                              QString::fromStdString(
                                  unitsSummaryImperial(t.Net().ConfigOptions.PressureReference)) +
                              "\r\rAll existing values will be converted to the new units.\r\rDo you wish to "
                              "proceed?",
                          DialogYes);
         t.form->RadioButtonImperialUnits->click();
     }},
    {"FluidChanged", nullptr, [](UnsavedWork &t) { t.form->ChangeFluid1Click(); }},
    {"FluidZoneAdded", nullptr,
     [](UnsavedWork &t) {
         t.dialogs.Expect(TDialogKind::Confirmation, NewZoneQuestion, DialogYes);
         t.form->CreateNewFluidZone1Click();
     }},
    {"PipeClosed", [](UnsavedWork &t) { t.HighlightFirstPipe(); },
     [](UnsavedWork &t) { t.form->ClosePipe1Click(); }},
    {"PipeRenamedInItsPanel", [](UnsavedWork &t) { t.HighlightFirstPipe(); },
     [](UnsavedWork &t) {
         t.form->EditPipeName->selectAll();
         QTest::keyClicks(t.form->EditPipeName, "Main");
     }},
    {"NodeDragged", nullptr,
     [](UnsavedWork &t) {
         t.form->ToolButtonDragNodeClick();
         t.Drag(t.ox + 200, t.oy + 200, t.ox + 200, t.oy + 600);
         t.form->ToolButtonCursorArrowClick();
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, EveryChangeAfterASave, ::testing::ValuesIn(Commands),
                         [](const ::testing::TestParamInfo<TCommand> &info) { return std::string(info.param.Name); });

// Changes taken back to the network saved: nothing to ask about or keep.
class BackToTheSavedNetwork : public UnsavedWork, public ::testing::WithParamInterface<TCommand> {};

TEST_P(BackToTheSavedNetwork, LeavesNoUnsavedWork)
{
    if (GetParam().Before)
        GetParam().Before(*this);
    saveAs();
    GetParam().Run(*this);
    ASSERT_TRUE(dialogs.AllShown());
    expectNoUnsavedWork();
}

const TCommand WaysBack[] = {
    {"TankPlacedAndUndone", nullptr,
     [](UnsavedWork &t) {
         t.PlaceTank(1000, 300);
         t.form->ToolButtonUndo1Click();
     }},
    {"UndoneAndRedone", [](UnsavedWork &t) { t.PlaceTank(1000, 300); },
     [](UnsavedWork &t) {
         t.form->ToolButtonUndo1Click();
         t.form->ToolButtonRedo1Click();
     }},
    {"MirroredTwice", nullptr,
     [](UnsavedWork &t) {
         t.form->RotateMirror1->trigger();
         t.form->RotateMirror1->trigger();
     }},
    {"InvertedTwice", nullptr,
     [](UnsavedWork &t) {
         t.form->RotateInvert1->trigger();
         t.form->RotateInvert1->trigger();
     }},
    {"OnlyLookedAt", nullptr,
     [](UnsavedWork &t) {
         t.form->ToolButtonZoomInClick();
         t.HighlightFirstPipe();
         t.form->RefreshScreen(true);
     }},
    // The pipe has no pump, and its start lies above the ground: a pump
    // there would stand at 100 m, but none was saved.
    {"PumpEditorCancelledOnAPipeWithoutAPump",
     [](UnsavedWork &t) {
         int from = 0, to = 0;
         t.Net().GetFromAndToNodeIds(t.FirstPipe(), from, to);
         t.Net().GetNode(from).Elevation_m = 100;
         t.HighlightFirstPipe();
     },
     [](UnsavedWork &t) {
         ASSERT_EQ(t.Net().GetPipe(t.FirstPipe()).PumpCount, 0);
         const QByteArray before = t.PipeRecord(t.FirstPipe());
         t.CancelThePumpEditorFromThePipeMenu();
         EXPECT_TRUE(t.PipeRecord(t.FirstPipe()) == before) << "the pipe's record changed";
         EXPECT_FALSE(t.form->TabHasUnsavedChanges(1));
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, BackToTheSavedNetwork, ::testing::ValuesIn(WaysBack),
                         [](const ::testing::TestParamInfo<TCommand> &info) { return std::string(info.param.Name); });

// A pipe's length typed into its panel's box, neither Enter nor Tab
// pressed, when the session ends: the logout judges the entry as a close
// would, keeps a number in the network and its backup, and puts back what
// the box held for anything else.
struct TTypedLength {
    const char *Name;
    const char *Typed;
    bool Stands;
};

void PrintTo(const TTypedLength &entry, std::ostream *out) { *out << entry.Name; }

class ALogoutWithALengthTypedNotConfirmed : public UnsavedWork, public ::testing::WithParamInterface<TTypedLength> {};

TEST_P(ALogoutWithALengthTypedNotConfirmed, JudgesItAndKeepsWhatStands)
{
    HighlightFirstPipe();
    saveAs();
    TRightEdit *length = form->RightEditPipeLength;
    const double before = Net().GetPipe(FirstPipe()).Length_m;
    const QString shown = length->text();
    length->setFocus();
    length->selectAll();
    QTest::keyClick(length, Qt::Key_Backspace);
    QTest::keyClicks(length, GetParam().Typed);
    ASSERT_TRUE(EntryIsOpen(length));
    ASSERT_EQ(Net().GetPipe(FirstPipe()).Length_m, before) << "stored before the entry ended";
    form->AutoSaveBeforeEnding();
    QApplication::processEvents();
    // Nobody answers a box at a logout: a refusal is said in the log only.
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(std::count_if(MessagesNotShown().begin(), MessagesNotShown().end(),
                            [](const TMessageBoxRequest &message) {
                                return message.Text == "Numeric entry is not valid: Length";
                            }),
              GetParam().Stands ? 0 : 1);
    if (GetParam().Stands) {
        EXPECT_EQ(Net().GetPipe(FirstPipe()).Length_m,
                  convertUnit(Net().ConfigOptions.UnitOfLength, unt_m, QLocale().toDouble(GetParam().Typed)));
        expectRecorded(true, "the logout");
    } else {
        EXPECT_EQ(Net().GetPipe(FirstPipe()).Length_m, before);
        EXPECT_EQ(length->text(), shown);
        expectRecorded(false, "the logout");
    }
}

const TTypedLength TypedLengths[] = {
    {"ANumber", "800", true},
    {"TheBoxEmptied", "", false},
};

INSTANTIATE_TEST_SUITE_P(Entries, ALogoutWithALengthTypedNotConfirmed, ::testing::ValuesIn(TypedLengths),
                         [](const ::testing::TestParamInfo<TTypedLength> &info) {
                             return std::string(info.param.Name);
                         });

} // namespace
} // namespace tessaran::test

namespace tessaran::test {
namespace {

// A logout while the tank's surface pressure box holds a value below a
// perfect vacuum, typed and not confirmed: nobody is there to answer the
// panel's message. The work as it stood is kept before the entry is taken;
// the entry is then taken as the panel takes it (0 bar absolute), its
// message goes to the log instead of a box, and the backup holds it.
TEST_F(UnsavedWork, ALogoutWithAnEntryItsPanelCorrectsKeepsTheWorkWithoutABox)
{
    saveAs();
    int tank = 0, other = 0;
    Net().GetFromAndToNodeIds(FirstPipe(), tank, other);
    ASSERT_EQ(Net().GetNode(tank).NodeType, Tank);
    Net().GetNode(tank).Elevation_m += 1; // work not saved
    const double before = Net().GetNode(tank).Surface_Pressure_Bar_g;
    States().CurrentPipeIdSelected = 0;
    States().CurrentNodeIdSelected = tank;
    form->UpdatePanelsNode(tank, false);
    TRightEdit *pressure = form->RightEditSurfacePressure;
    pressure->setFocus();
    pressure->selectAll();
    QTest::keyClicks(pressure, "-2000");
    ASSERT_TRUE(EntryIsOpen(pressure));

    std::vector<double> pressuresWritten;
    form->BackupRoundStep = [&](const std::string &path) {
        if (QString::fromStdString(path).endsWith(".trz"))
            pressuresWritten.push_back(Net().GetNode(tank).Surface_Pressure_Bar_g);
    };
    bool ended = false;
    {
        const TTerminationSignals termination([this] { form->AutoSaveBeforeEnding(); }, [&ended] { ended = true; });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    }
    form->BackupRoundStep = nullptr;
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.AllShown());
    ASSERT_FALSE(pressuresWritten.empty());
    EXPECT_EQ(pressuresWritten.front(), before) << "the work as it stood is kept first";
    const double vacuum = -Net().ConfigOptions.Atmosphere_bar_a;
    EXPECT_NEAR(Net().GetNode(tank).Surface_Pressure_Bar_g, vacuum, 1e-12);
    EXPECT_TRUE(std::any_of(MessagesNotShown().begin(), MessagesNotShown().end(),
                            [](const TMessageBoxRequest &message) {
                                return message.Text.startsWith("The pressure value is less than that of a perfect "
                                                               "vacuum");
                            }));
    expectRecorded(true, "the logout");
}

} // namespace
} // namespace tessaran::test
