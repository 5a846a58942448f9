// Fluid zones from the main window: creating, withdrawing, deleting and
// renumbering zones, their colours and flags, the zone box and the pipe
// menu's zone items.
#include "Drawing_Fixture.h"
#include "support/Test_Paths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>
#include <optional>

namespace tessaran::test {
namespace {

// The fluid database answered by a script: a fluid taken, or none (cancel).
class TFluidDialogs : public TScriptedItemDialogs {
public:
    bool OpenFluidDataManager(TFluid &TheFluid, bool, bool) override
    {
        Calls.push_back("Fluids");
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected fluid dialog";
            return false;
        }
        const std::optional<TFluid> answer = Answers.front();
        Answers.pop_front();
        if (!answer)
            return false;
        TheFluid.CopyFluid(*answer);
        return true;
    }
    std::deque<std::optional<TFluid>> Answers;
};

TFluid NamedFluid(const std::string &name)
{
    TFluid fluid;
    fluid.name = name;
    return fluid;
}

const QString CreateQuestion =
    "Do you wish to create a new Fluid Zone within your pipe system?\r\rYou will need to select a fluid for the new "
    "fluid zone.\r\rYou will then need to select any pipes that are to be associated with the fluid in this "
    "zone.\r\rChoose Yes to proceed and Open up the Fluid Manager to select the fluid for the new fluid zone.\r";

class Fluids : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // Every fluid-database prompt the form raises goes to the scripted fluidDialogs, which the
        // fixture owns, so no real dialog opens and each call is recorded.
        form->ItemDialogs = &fluidDialogs;
    }
    // Zones 1..count named "Fluid 1".. with their pipes, one pipe per zone.
    void MakeZones(int count)
    {
        // Each zone gets one vertical pipe of 120 pixels, and the pipes sit 200 pixels apart along
        // x so they never touch. The pipe count taken right after adding a pipe is used as that
        // pipe's id.
        Net().FluidZonesCount = count;
        for (int zone = 1; zone <= count; ++zone) {
            Net().FluidZones[zone].Fluid.name = "Fluid " + std::to_string(zone);
            const int a = JointAt(ox + 200 * zone, oy), b = JointAt(ox + 200 * zone, oy + 120);
            Net().GetPipe(Pipe(a, b)).FluidZoneIndex = zone;
            pipeOfZone.push_back(Net().GetPipeCount());
        }
        // The zones were set directly on the network, so the box has to be refilled before its
        // entry count matches FluidZonesCount.
        form->RefillFluidZoneList();
    }
    int ZoneOfPipe(int pipeId) { return Net().GetPipe(pipeId).FluidZoneIndex; }
    // Box entry 0 is zone 1. Qt emits activated only on user interaction, so the signal is emitted
    // by hand after setCurrentIndex.
    void ChooseZoneInBox(int zone)
    {
        form->ComboBoxFluidZone->setCurrentIndex(zone - 1);
        emit form->ComboBoxFluidZone->activated(zone - 1);
    }

    TFluidDialogs fluidDialogs;
    // Slot 0 is a placeholder, so pipeOfZone[zone] holds the pipe of that zone after MakeZones.
    std::vector<int> pipeOfZone{0};
};

TEST_F(Fluids, ACancelledFluidDialogWithdrawsOnlyAZoneBeingCreated)
{
    // The user agrees to create a zone but then cancels the fluid dialog. The zone being made is
    // withdrawn, so the count stays at the single default zone.
    ExpectQuestion(CreateQuestion, true);
    fluidDialogs.Answers = {std::nullopt};
    form->CreateNewFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 1);
    EXPECT_EQ(Net().CurrentFluidZone, 1);
    EXPECT_EQ(form->ComboBoxFluidZone->count(), 1);
    EXPECT_FALSE(form->CreatingFluidZone);

    // A taken fluid keeps the zone; a later cancelled change keeps it too.
    ExpectQuestion(CreateQuestion, true);
    // Three answers: Brine for the creation, then a cancel for each of the two fluid edits below.
    fluidDialogs.Answers = {NamedFluid("Brine"), std::nullopt, std::nullopt};
    form->CreateNewFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 2);
    EXPECT_EQ(Net().CurrentFluidZone, 2);
    EXPECT_EQ(Net().FluidZones[2].Fluid.name, "Brine");
    EXPECT_EQ(form->ComboBoxFluidZone->count(), 2);
    // Index 1 is zone 2, the new zone, which the box now shows.
    EXPECT_EQ(form->ComboBoxFluidZone->currentIndex(), 1);
    form->EditCurrentFluid1Click();
    form->ChangeFluid1Click();
    EXPECT_EQ(Net().FluidZonesCount, 2);
    EXPECT_EQ(Net().FluidZones[2].Fluid.name, "Brine");
    // Four fluid dialogs were opened: one per creation attempt plus one each for edit and change.
    EXPECT_EQ(fluidDialogs.Calls.size(), 4u);

    // Answered No: no zone and no fluid dialog.
    ExpectQuestion(CreateQuestion, false);
    form->CreateNewFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 2);
    EXPECT_EQ(fluidDialogs.Calls.size(), 4u);
    // Every expected question was asked, and the No answer stopped before any fluid dialog.
    EXPECT_TRUE(dialogs.AllShown());
}

TEST_F(Fluids, ANewZoneCanTakeTheHighlightedPipe)
{
    MakeZones(1);
    const int pipe = pipeOfZone[1];
    // Both answers to the move question run in turn, each against the same pipe in zone 1.
    for (const bool yes : {true, false}) {
        // Setting both the selection and the first click makes the pipe the highlighted one.
        States().CurrentPipeIdSelected = States().PipeIdClick1 = pipe;
        ExpectQuestion(CreateQuestion, true);
        ExpectQuestion("Do you wish to change the current highlighted pipe to use the new fluid zone?\r", yes);
        fluidDialogs.Answers = {NamedFluid("Oil")};
        form->CreateNewFluidZone1Click();
        EXPECT_TRUE(dialogs.AllShown());
        if (yes) {
            EXPECT_EQ(ZoneOfPipe(pipe), 2);
            EXPECT_EQ(States().CurrentPipeIdSelected, pipe);
            // The pipe is moved back to zone 1 so the No round starts from the same state.
            Net().GetPipe(pipe).FluidZoneIndex = 1;
        } else {
            EXPECT_EQ(ZoneOfPipe(pipe), 1);
            EXPECT_EQ(States().CurrentPipeIdSelected, 0);
            EXPECT_EQ(States().PipeIdClick1, 0);
            // After No the highlight is cleared and the pipe keeps zone 1. The zone created in
            // this round is 3, since the Yes round left two zones, and it becomes current.
            EXPECT_EQ(Net().CurrentFluidZone, 3);
        }
    }
}

TEST_F(Fluids, TheFluidButtonOffersTheZoneCommandsAndATakenGasMakesVolumeDemandsGasFlows)
{
    // The pipe sits in zone 2, and its joint a has a volume-flow demand, which a gas fluid must
    // turn into a gas-flow demand.
    const int a = JointAt(ox, oy + 600), b = JointAt(ox + 200, oy + 600);
    Net().GetPipe(Pipe(a, b)).FluidZoneIndex = 2;
    Net().GetNode(a).JointDemandUseFlowType = VolumeFlow;
    Net().FluidZonesCount = 2;
    Net().CurrentFluidZone = 2;
    // The flag is cleared first so the test can see that taking a fluid sets it again.
    States().SystemUpdatedSinceLoad = false;

    QStringList offered;
    // The menu is never run. The hook records the text of each non-separator action and triggers
    // Edit Current Fluid as if the user chose it.
    form->ExecPopupMenu = [&](QMenu &menu, const QPoint &) -> QAction * {
        EXPECT_EQ(menu.objectName(), "PopupMenuFluids");
        for (QAction *action : menu.actions())
            if (!action->isSeparator())
                offered << action->text();
        QAction *chosen = menu.findChild<QAction *>("EditCurrentFluid1");
        chosen->trigger();
        return chosen;
    };
    TFluid air;
    air.SetToAir();
    // Air, marked as gas by SetToAir, is the single answer to the fluid dialog opened by Edit
    // Current Fluid.
    fluidDialogs.Answers = {air};
    QTest::mouseClick(form->BitBtnFluid, Qt::LeftButton);
    EXPECT_EQ(offered, QStringList({"Change Fluid", "Create New Fluid Zone", "Delete Current Fluid Zone",
                                    "Change Color for this Fluid Zone", "Select / Add Pipes to this Fluid Zone",
                                    "On / Off  Show Colors for Fluid Zones", "Reset Fluid Zones to Default Colors",
                                    "Close"}));
    EXPECT_TRUE(States().SystemUpdatedSinceLoad);
    EXPECT_TRUE(Net().FluidZones[2].Fluid.FluidIsGas);
    EXPECT_EQ(Net().GetNode(a).JointDemandUseFlowType, GasFlow);
    EXPECT_EQ(form->EditFluid->text().toStdString(), Net().FluidZones[2].Fluid.name);

    // The main menu's "Fluid" holds the same commands but "Close".
    QMenu *fluid = form->findChild<QMenu *>("Fluid1");
    ASSERT_NE(fluid, nullptr);
    EXPECT_EQ(fluid->title(), "Fluid");
    QStringList commands;
    for (QAction *action : fluid->actions())
        commands << action->text();
    // The pop-up's last item, Close, is dropped because the main menu has no Close.
    offered.removeLast();
    EXPECT_EQ(commands, offered);
}

TEST_F(Fluids, DeletingAZoneMovesItsPipesToZoneOneAndRenumbersTheLaterZones)
{
    MakeZones(4);
    // A distinct colour on zone 4 shows that the colour travels with the zone when it is
    // renumbered to 3.
    Net().FluidZones[4].Color = 0x112233;
    Net().CurrentFluidZone = 3;
    ExpectQuestion("Please confirm that you wish to delete Fluid Zone 3\r\rAll pipes in the deleted fluid zone will be "
                   "updated to be use the fluid from Fluid Zone 1.\r\rAll remaining Fluid Zones will be renumbered "
                   "starting from Fluid Zone 1\r\rChoose Yes to proceed or No to cancel.\r",
                   true);
    // Zone 3 is deleted. Its pipe drops to zone 1, zone 4 becomes zone 3 with its name and colour,
    // and the current zone resets to 1.
    form->DeleteCurrentFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 3);
    EXPECT_EQ(Net().CurrentFluidZone, 1);
    EXPECT_EQ(ZoneOfPipe(pipeOfZone[1]), 1);
    EXPECT_EQ(ZoneOfPipe(pipeOfZone[2]), 2);
    EXPECT_EQ(ZoneOfPipe(pipeOfZone[3]), 1);
    EXPECT_EQ(ZoneOfPipe(pipeOfZone[4]), 3);
    EXPECT_EQ(Net().FluidZones[3].Fluid.name, "Fluid 4");
    EXPECT_EQ(Net().FluidZones[3].Color, 0x112233u);
    EXPECT_EQ(form->ComboBoxFluidZone->count(), 3);

    // No keeps everything; zone 1 is never deleted.
    Net().CurrentFluidZone = 2;
    ExpectQuestion("Please confirm that you wish to delete Fluid Zone 2\r\rAll pipes in the deleted fluid zone will be "
                   "updated to be use the fluid from Fluid Zone 1.\r\rAll remaining Fluid Zones will be renumbered "
                   "starting from Fluid Zone 1\r\rChoose Yes to proceed or No to cancel.\r",
                   false);
    form->DeleteCurrentFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 3);
    EXPECT_EQ(ZoneOfPipe(pipeOfZone[2]), 2);
    // Zone 1 gets an information notice instead of a question and is left in place.
    Net().CurrentFluidZone = 1;
    dialogs.Expect(TDialogKind::Information,
                   "Fluid Zone 1 cannot be deleted since it is always the default zone.\r\r ");
    form->DeleteCurrentFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 3);
    EXPECT_TRUE(dialogs.AllShown());
}

TEST_F(Fluids, RefusalsLeaveTheZonesAsTheyWere)
{
    // The 21st zone, before any question.
    Net().FluidZonesCount = 20;
    // At 20 zones the notice appears before the create question, so neither the question nor the
    // fluid dialog is reached.
    dialogs.Expect(TDialogKind::Information, "A maximum of 20 Fluid Zones are allowed.\r\r ");
    form->CreateNewFluidZone1Click();
    EXPECT_EQ(Net().FluidZonesCount, 20);
    EXPECT_TRUE(fluidDialogs.Calls.empty());

    // Results mode refuses each change of zones.
    Net().FluidZonesCount = 3;
    Net().CurrentFluidZone = 2;
    form->ResultsMode = true;
    // Each command is paired with the refusal text it must show in results mode. They are called
    // through member pointers so one loop checks all four.
    const struct {
        void (TNetworkForm::*Command)();
        const char *Text;
    } refusals[] = {
        {&TNetworkForm::ChangeFluid1Click, "Fluid Data cannot be changed in results mode."},
        {&TNetworkForm::CreateNewFluidZone1Click, "New Fluid Zones cannot be created in results mode."},
        {&TNetworkForm::DeleteCurrentFluidZone1Click, "Fluid Zones cannot be deleted in results mode."},
        {&TNetworkForm::SelectAddPipestothisFluidZone1Click, "Pipe Fluid Zones cannot be changed in results mode."},
    };
    for (const auto &r : refusals) {
        dialogs.Expect(TDialogKind::Information, r.Text);
        (form.get()->*r.Command)();
        EXPECT_TRUE(dialogs.AllShown()) << r.Text;
        // No refusal may change the zone count or the current zone.
        EXPECT_EQ(Net().FluidZonesCount, 3);
        EXPECT_EQ(Net().CurrentFluidZone, 2);
    }
    EXPECT_TRUE(fluidDialogs.Calls.empty());
    form->ResultsMode = false;

    // With one zone there is nothing to assign; zone 1 keeps its colour.
    Net().FluidZonesCount = 1;
    Net().CurrentFluidZone = 1;
    dialogs.Expect(TDialogKind::Information,
                   "Only the default Fluid Zones exists.\r\rAll pipes are already associated with default fluid zone.\r");
    form->SelectAddPipestothisFluidZone1Click();
    // The one-zone refusal must not enter the zone rectangle tool.
    EXPECT_NE(form->DrawingObject, DrawingFluidZone);
    dialogs.Expect(TDialogKind::Information,
                   "The color of Fluid Zone 1 cannot be changed.\r\rFluid Zone 1 is the default zone and pipes in this "
                   "zone are not background highlighted.\r\r ");
    form->ChangeColorforthisFluid1Click();
    EXPECT_TRUE(dialogs.AllShown());
    // The zone 1 colour refusal comes before any colour dialog opens.
    EXPECT_TRUE(dialogs.ColourDialogsInitial.empty());
}

TEST_F(Fluids, ShowColoursTwiceRestoresEveryFlagAndResetGivesTheDefaultColours)
{
    // Indices 1 to 20 are used; index 0 is padding. Zones 3, 6, 9 and so on start off, the rest
    // on, so a toggle that set every flag alike would fail.
    bool before[21] = {};
    for (int zone = 1; zone <= 20; ++zone) {
        before[zone] = zone % 3 != 0;
        Net().FluidZones[zone].ShowColor = before[zone];
    }
    // Each zone's flag is inverted on its own, so two presses give back the mixed pattern.
    form->OnOffShowColorforthisFluidZone1Click();
    for (int zone = 1; zone <= 20; ++zone)
        EXPECT_EQ(Net().FluidZones[zone].ShowColor, !before[zone]) << zone;
    form->OnOffShowColorforthisFluidZone1Click();
    for (int zone = 1; zone <= 20; ++zone)
        EXPECT_EQ(Net().FluidZones[zone].ShowColor, before[zone]) << zone;

    // Red, green, blue of zones 1 to 20.
    const int rgb[21][3] = {{0, 0, 0},       {255, 255, 255}, {255, 192, 192}, {208, 160, 160}, {255, 169, 111},
                            {230, 230, 192}, {192, 255, 192}, {192, 255, 255}, {192, 224, 255}, {255, 192, 255},
                            {192, 192, 255}, {201, 201, 201}, {255, 64, 64},   {192, 96, 96},   {255, 128, 64},
                            {192, 192, 0},   {128, 255, 128}, {128, 255, 255}, {96, 208, 255},  {255, 128, 255},
                            {128, 128, 255}};
    // Every colour is overwritten first so the reset must set each zone, not just leave values in
    // place.
    for (int zone = 1; zone <= 20; ++zone)
        Net().FluidZones[zone].Color = 0x010203;
    form->ResetFluidZonestoDefaultColors1Click();
    // The packing puts red in the low byte: zone 2's {255, 192, 192} gives 0xFF | 0xC0<<8 |
    // 0xC0<<16 = 0xC0C0FF.
    for (int zone = 1; zone <= 20; ++zone)
        EXPECT_EQ(Net().FluidZones[zone].Color,
                  static_cast<TColor>(rgb[zone][0] | rgb[zone][1] << 8 | rgb[zone][2] << 16))
            << zone;

    // A zone's own colour: a cancelled dialog keeps it.
    Net().FluidZonesCount = 2;
    Net().CurrentFluidZone = 2;
    // The first colour dialog is cancelled and the second returns (1, 2, 3), which packs to
    // 0x030201.
    dialogs.Colours = {std::nullopt, QColor(1, 2, 3)};
    form->ChangeColorforthisFluid1Click();
    // After the cancel, zone 2 still has its default 0xC0C0FF from the reset.
    EXPECT_EQ(Net().FluidZones[2].Color, 0xC0C0FFu);
    form->ChangeColorforthisFluid1Click();
    EXPECT_EQ(Net().FluidZones[2].Color, 0x030201u);
    // The first dialog was opened with the zone's current colour.
    EXPECT_EQ(dialogs.ColourDialogsInitial.front(), QColor(255, 192, 192));
    // The box's button background follows the current zone's new colour.
    EXPECT_EQ(form->ComboBoxFluidZone->palette().color(QPalette::Button), QColor(1, 2, 3));
}

TEST_F(Fluids, ChoosingAZoneInTheBoxAsksToMoveTheHighlightedPipe)
{
    MakeZones(3);
    const int pipe = pipeOfZone[2];
    const struct {
        bool ResultsMode;
        std::optional<bool> Answer;
        int PipeZone;
        int Selected;
        int Click1;
    } cases[] = {{false, false, 2, 0, 0}, {false, true, 3, pipe, pipe}, {true, std::nullopt, 2, 0, pipe}};
    for (const auto &c : cases) {
        // Each case restarts with the pipe in zone 2 and fully highlighted.
        Net().GetPipe(pipe).FluidZoneIndex = 2;
        form->ResultsMode = c.ResultsMode;
        States().CurrentPipeIdSelected = States().PipeIdClick1 = States().PipeIdClick2 = pipe;
        if (c.Answer)
            ExpectQuestion("Do you wish to change the current highlighted pipe to use this fluid zone?\r", *c.Answer);
        ChooseZoneInBox(3);
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(ZoneOfPipe(pipe), c.PipeZone);
        EXPECT_EQ(States().CurrentPipeIdSelected, c.Selected);
        EXPECT_EQ(States().PipeIdClick1, c.Click1);
        // Whatever the answer, the chosen zone becomes current and the box shows it at index 2.
        EXPECT_EQ(Net().CurrentFluidZone, 3);
        EXPECT_EQ(form->ComboBoxFluidZone->currentIndex(), 2);
    }
    form->ResultsMode = false;

    // Without a highlighted pipe the box only makes the zone current.
    ChooseZoneInBox(2);
    EXPECT_EQ(Net().CurrentFluidZone, 2);
    // A highlighted pipe shows its own zone.
    States().CurrentPipeIdSelected = pipeOfZone[1];
    // With true, the display takes the zone from the highlighted pipe, here zone 1.
    form->UpdateFluidDisplay(true);
    EXPECT_EQ(Net().CurrentFluidZone, 1);
    EXPECT_EQ(form->ComboBoxFluidZone->currentIndex(), 0);
}

TEST_F(Fluids, ThePipeMenuListsTheZonesInUseAndMovesTheHighlightedPipe)
{
    MakeZones(3);
    Net().FluidZones[2].Fluid.name = "Brine";
    QMenu *menu = form->PopupMenu1->findChild<QMenu *>("ChangeFluidZone1");
    ASSERT_NE(menu, nullptr);
    // The zone items are filled when the menu is about to show, so the signal is emitted by hand
    // before reading them.
    emit menu->aboutToShow();
    QStringList shown;
    for (QAction *action : menu->actions())
        if (action->isVisible())
            shown << action->objectName();
    // Only items for the three zones in use are visible, in zone order.
    EXPECT_EQ(shown, QStringList({"FluidZone1", "FluidZone2", "FluidZone3"}));
    const QString text = menu->findChild<QAction *>("FluidZone2")->text();
    EXPECT_TRUE(text.startsWith("Zone 2: Brine [")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("]")) << text.toStdString();
    EXPECT_TRUE(text.contains(" at ")) << text.toStdString();

    const int pipe = pipeOfZone[1];
    States().CurrentPipeIdSelected = pipe;
    // Triggering a zone item moves the highlighted pipe into that zone and makes the zone current.
    menu->findChild<QAction *>("FluidZone3")->trigger();
    EXPECT_EQ(ZoneOfPipe(pipe), 3);
    EXPECT_EQ(Net().CurrentFluidZone, 3);
}

TEST_F(Fluids, TheRectangleToolPutsThePipesInsideItIntoTheCurrentZone)
{
    MakeZones(2);
    Net().CurrentFluidZone = 2;
    // Joints a and b lie 120 apart inside the rectangle dragged below. Joint c lies 600 to the
    // right, outside it.
    const int a = JointAt(ox, oy + 400), b = JointAt(ox + 120, oy + 400), c = JointAt(ox + 600, oy + 400);
    const int inside = Pipe(a, b), across = Pipe(b, c);
    States().CurrentPipeIdSelected = States().PipeIdClick1 = inside;
    // Entering the zone rectangle tool clears the highlight and disables editing commands such as
    // Cut and the tank button.
    form->SelectAddPipestothisFluidZone1Click();
    EXPECT_EQ(form->DrawingObject, DrawingFluidZone);
    EXPECT_EQ(States().CurrentPipeIdSelected, 0);
    EXPECT_EQ(States().PipeIdClick1, 0);
    EXPECT_FALSE(form->Cut1->isEnabled());
    EXPECT_FALSE(form->ToolButtonTank1->isEnabled());

    // The rectangle spans x from ox-40 to ox+160 and y from oy+360 to oy+440. It encloses both
    // ends of the inside pipe but only one end of the pipe across, which keeps zone 1.
    Drag(ox - 40, oy + 360, ox + 160, oy + 440);
    EXPECT_EQ(ZoneOfPipe(inside), 2);
    EXPECT_EQ(ZoneOfPipe(across), 1);
    // One drag finishes the tool, which returns to the standard cursor and re-enables the buttons.
    EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);
    EXPECT_TRUE(form->ToolButtonTank1->isEnabled());
}

TEST_F(Fluids, TheInformationPanelShowsTheFluidOfTheChosenZoneWhileTheMouseIsOverTheBox)
{
    MakeZones(2);
    Net().FluidZones[2].Fluid.name = "Brine";
    // 0x6FA9FF packs red 0xFF, green 0xA9 and blue 0x6F, the (255, 169, 111) the panel is expected
    // to show.
    Net().FluidZones[2].Color = 0x6FA9FF;
    Net().CurrentFluidZone = 2;
    form->UpdateFluidDisplay(false);
    QEvent enter(QEvent::Enter);
    // Enter and Leave are sent straight to the box, so no real mouse movement is needed.
    QApplication::sendEvent(form->ComboBoxFluidZone, &enter);
    EXPECT_TRUE(form->PanelResultInfo->isVisible());
    EXPECT_EQ(form->LabelInfoTitle->text(), "  Fluid Data");
    EXPECT_TRUE(form->LabelInfo1->text().startsWith("Name:Brine\n")) << form->LabelInfo1->text().toStdString();
    EXPECT_EQ(form->PanelResultInfo->palette().color(QPalette::Window), QColor(255, 169, 111));
    // The panel is sized to the label plus a 20-pixel margin.
    EXPECT_EQ(form->PanelResultInfo->height(), form->LabelInfo1->height() + 20);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->ComboBoxFluidZone, &leave);
    EXPECT_FALSE(form->PanelResultInfo->isVisible());

    // The box's entries are drawn in their zone's colour; keys choose nothing.
    QImage entry(300, 18, QImage::Format_RGB32);
    entry.fill(Qt::white);
    {
        QPainter painter(&entry);
        // Item 1 is zone 2. Its entry is painted onto a white image so pixels can be checked.
        form->ComboBoxFluidZoneDrawItem(painter, 1, entry.rect());
    }
    // A pixel near the far bottom corner, away from the text, must carry the zone's colour.
    EXPECT_EQ(QColor(entry.pixel(250, 16)), QColor(255, 169, 111));
    bool black = false;
    // Some pixel in the first 100 columns darker than gray 80 shows that text was drawn.
    for (int x = 0; x < 100 && !black; ++x)
        for (int y = 0; y < 18 && !black; ++y)
            black = qGray(entry.pixel(x, y)) < 80;
    EXPECT_TRUE(black) << "the zone text is written";
    // Up would normally step to zone 1. The current zone and the box index staying at zone 2 show
    // that keys do not choose.
    QTest::keyClick(form->ComboBoxFluidZone, Qt::Key_Up);
    EXPECT_EQ(Net().CurrentFluidZone, 2);
    EXPECT_EQ(form->ComboBoxFluidZone->currentIndex(), 1);
}

// The fluid menu as a user meets it: the program's own menu and fluid form.
class FluidMenu : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The shipped fluid tables in the program's folder.
        const QDir shipped(QString::fromStdString(tessaran::test::SourceDir() + "/data/FluidTables"));
        // The fluid form run in these tests reads its tables from the test folder, so the shipped
        // tables are copied into a FluidTables subfolder there.
        QDir(folder.path()).mkdir("FluidTables");
        for (const QString &name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), folder.path() + "/FluidTables/" + name);
    }
    // Runs act once the modal dialog is up (a form may pump events first).
    static void WhenModalIsUp(const std::function<void(QWidget &)> &act, int waits = 0)
    {
        // The check repeats every 10 ms, up to 200 times. If no modal appears, act is never run
        // and the waiting test times out instead.
        QTimer::singleShot(10, [act, waits] {
            if (QWidget *modal = QApplication::activeModalWidget())
                act(*modal);
            else if (waits < 200)
                WhenModalIsUp(act, waits + 1);
        });
    }
    // Runs act once a pop-up menu is up (the box opens its menu a moment
    // after the click).
    static void WhenPopupIsUp(const std::function<void(QWidget &)> &act, int waits = 0)
    {
        // The first look is immediate. Retries then come every 10 ms, up to 200, while the menu is
        // still coming up.
        QTimer::singleShot(waits == 0 ? 0 : 10, [act, waits] {
            if (QWidget *popup = QApplication::activePopupWidget())
                act(*popup);
            else if (waits < 200)
                WhenPopupIsUp(act, waits + 1);
        });
    }
    // The widget's rectangle in screen coordinates, comparable with a pop-up menu's geometry.
    static QRect Global(const QWidget *widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }
};

TEST_F(FluidMenu, OpensAtItsButtonAndIsGoneOnceTheFluidFormIsClosedWithEscape)
{
    // Unsaved work, which the quit at the end asks about.
    AddNodeAt(*form->CurrentNetwork, 400, 400, Tank);
    // Each way in: the button, a click in the fluid box beside it.
    const struct {
        const char *Name;
        std::function<void()> Open;
    } ways[] = {{"button", [this] { QTest::mouseClick(form->BitBtnFluid, Qt::LeftButton); }},
                {"box", [this] { QTest::mouseClick(form->EditFluid, Qt::LeftButton); }}};
    // Each way in runs the same scenario, and a failure is labelled with the way's name.
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        QRect menuAt;
        bool formClosed = false;
        // The watcher is armed before the click, because the menu runs while the click is being
        // handled and the timer fires inside that.
        WhenPopupIsUp([&](QWidget &popup) {
            auto *menu = qobject_cast<QMenu *>(&popup);
            ASSERT_EQ(menu, form->PopupMenuFluids);
            menuAt = menu->geometry();
            // "Change Fluid" opens the fluid form; Escape closes it.
            WhenModalIsUp([&](QWidget &modal) {
                EXPECT_EQ(modal.objectName(), "FluidDataManagerForm");
                // Escape goes to the focused child if there is one, as a real key press would.
                QTest::keyClick(modal.focusWidget() ? modal.focusWidget() : &modal, Qt::Key_Escape);
                // Visibility is read right after Escape, so this records whether Escape alone
                // closed the form.
                formClosed = !modal.isVisible();
            });
            QAction *change = menu->findChild<QAction *>("EditCurrentFluid1");
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(change).center());
        });
        way.Open();
        // Waits up to five seconds for both nested callbacks to finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return formClosed; }, 5000));
        // The user goes on to quit: Ctrl goes down first, in the fluid box
        // where the program leaves the focus. A menu that comes up is closed
        // again after a while, so that it cannot hold the test.
        QWidget *shownAgain = nullptr;
        // The 300 ms timer fires while Ctrl is held during the 400 ms wait below, so any menu
        // reopened by the key press is caught and closed.
        QTimer::singleShot(300, [&] {
            if ((shownAgain = QApplication::activePopupWidget()))
                shownAgain->close();
        });
        QTest::keyPress(form->EditFluid, Qt::Key_Control);
        QTest::qWait(400);
        QTest::keyRelease(form->EditFluid, Qt::Key_Control);
        EXPECT_EQ(shownAgain, nullptr) << "the menu opened again";

        // The menu lay beside the button, not at the window's corner.
        const QRect button = Global(form->BitBtnFluid);
        // The menu's left edge must be within 2 pixels of three pixels right of the button.
        EXPECT_NEAR(menuAt.left(), button.right() + 3, 2);
        // Vertical ranges must overlap, so the menu sits level with the button.
        EXPECT_TRUE(menuAt.top() <= button.bottom() && menuAt.bottom() >= button.top())
            << "menu " << menuAt.top() << ".." << menuAt.bottom() << ", button " << button.top() << ".."
            << button.bottom();
    }

    // Ctrl+Q reaches the window's Exit; its question is answered No.
    QSignalSpy exits(form->Exit1, &QAction::triggered);
    // Answering No keeps the application open for the checks that follow.
    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\rDo you wish to "
                   "continue to close the application?",
                   false);
    // The shortcut reaches Exit only once no pop-up or modal holds the input.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); }, 5000));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 5000));
    QApplication::processEvents();
    // Like the earlier guard, this closes any menu the Ctrl press brings up so it cannot swallow
    // the shortcut.
    QTimer::singleShot(300, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::keyPress(form->EditFluid, Qt::Key_Control);
    QTest::keyClick(form->EditFluid, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyRelease(form->EditFluid, Qt::Key_Control);
    // Ctrl+Q typed in the fluid box triggered Exit exactly once.
    EXPECT_EQ(exits.count(), 1);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Typing into the box still opens the menu and types nothing.
    bool opened = false;
    // This hook only records which menu was asked for. Returning null means nothing was chosen.
    form->ExecPopupMenu = [&](QMenu &menu, const QPoint &) -> QAction * {
        opened = &menu == form->PopupMenuFluids;
        return nullptr;
    };
    QTest::keyClick(form->EditFluid, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_TRUE(opened);
    // The key opened the menu but left the box showing zone 1's fluid name, untouched.
    EXPECT_TRUE(form->EditFluid->text().toStdString() == form->CurrentNetwork->FluidZones[1].Fluid.name);
}

} // namespace
} // namespace tessaran::test
