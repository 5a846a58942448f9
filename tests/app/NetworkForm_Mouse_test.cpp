// The canvas driven with QTest mouse events, as a user draws.
#include "Drawing_Fixture.h"

#include "app/Status_Bar.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace tessaran::test {
namespace {

using Mouse = DrawingTest;

// Compared verbatim by `dialogs.Expect`, "\r" breaks included; it is the Information box shown
// when a pipe is started from an EndPressure node.
const QString NoOutFlowFromEndPressure =
    "Demand pressure nodes cannot have any out flow pipes. \r\rIf you wish to draw a pipe from this node then you "
    "will first\rneed to change the node type to either a Joint or a tank.";

void PressEscape(QWidget *window)
{
    // When nothing has focus the key goes to the window, so Escape always has a receiver. The
    // events are then processed so its effect is visible to the next assertion.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window, Qt::Key_Escape);
    QApplication::processEvents();
}

// The clicks run in order, each building on the drawing state the previous one left in `States()`.
TEST_F(Mouse, PipeToolDrawsThroughNewJointsUntilTheStartNodeIsClickedAgain)
{
    const int a = JointAt(ox, oy);
    ASSERT_EQ(form->DrawingObject, DrawingPipeAdd);
    // A click 3 and 4 units off joint a still picks a as the start node and begins the rubber
    // band.
    Click(ox + 3, oy - 4);
    EXPECT_EQ(States().NodeIdClick1, a);
    EXPECT_TRUE(States().RubberBand);

    // Empty ground within 14 units of a grid point: a joint there and a pipe.
    ExpectFirstPipeReminder(false);
    Click(ox + 214, oy - 14);
    ASSERT_EQ(Nodes(), 2);
    ASSERT_EQ(Pipes(), 1);
    // The joint is looked up at the grid point ox+200, oy, not at the clicked ox+214, oy-14, so a
    // positive id shows the click snapped 14 units in each axis.
    const int j = Net().ExistsNodeWithSamePosition(ox + 200, oy, 0);
    ASSERT_GT(j, 0);
    EXPECT_TRUE(Net().ExistsPipeLink(a, j));
    EXPECT_EQ(States().NodeIdClick1, j);
    EXPECT_EQ(States().CurrentNodeIdSelected, j);
    EXPECT_TRUE(States().RubberBand);

    // 15 units off the grid: nothing, and the drawing goes on from j.
    Click(ox + 215, oy + 120);
    EXPECT_EQ(Nodes(), 2);
    EXPECT_EQ(States().NodeIdClick1, j);

    // Drawing went on from j, so this click adds joint k and the pipe j to k.
    Click(ox + 200, oy + 200);
    const int k = Net().ExistsNodeWithSamePosition(ox + 200, oy + 200, 0);
    ASSERT_GT(k, 0);
    EXPECT_TRUE(Net().ExistsPipeLink(j, k));
    // One "+J+P" group is logged for each click that added a joint and its pipe: two so far.
    EXPECT_EQ(LogText(), "|+J+P|+J+P");

    // The start node again stops without a pipe.
    Click(ox + 200, oy + 200);
    EXPECT_FALSE(States().RubberBand);
    EXPECT_EQ(States().NodeIdClick1, 0);
    EXPECT_EQ(States().CurrentNodeIdSelected, k);
    EXPECT_EQ(Pipes(), 2);
    // Ending a drawing keeps the pipe tool chosen for the next drawing.
    EXPECT_EQ(form->DrawingObject, DrawingPipeAdd);
}

TEST_F(Mouse, EndPressureNodesTakeOnePipeInAndNoneOut)
{
    const int e = AddNodeAt(Net(), ox, oy, EndPressure);
    const int a = JointAt(ox + 200, oy), b = JointAt(ox + 200, oy + 200);
    // Scripted dialogs must be expected before the click that raises them.
    dialogs.Expect(TDialogKind::Information, NoOutFlowFromEndPressure);
    // Starting a pipe at the end-pressure node is refused: no rubber band and nothing selected.
    Click(ox, oy);
    EXPECT_FALSE(States().RubberBand);
    EXPECT_EQ(States().NodeIdClick1, 0);
    EXPECT_EQ(States().CurrentNodeIdSelected, 0);

    // A pipe into it ends the drawing.
    Click(ox + 200, oy);
    ExpectFirstPipeReminder(false);
    Click(ox, oy);
    EXPECT_TRUE(Net().ExistsPipeLink(a, e));
    EXPECT_EQ(States().NodeIdClick1, 0);
    EXPECT_FALSE(States().RubberBand);

    // A second pipe into it is refused; the drawing stays at its start.
    Click(ox + 200, oy + 200);
    dialogs.Expect(TDialogKind::Information,
                   "Pipe cannot be added. \r\rCannot connect more than one pipe to a End Pressure Demand node.\r");
    Click(ox, oy);
    EXPECT_EQ(Pipes(), 1);
    // After the refusal the drawing still starts at b, so the user can pick another end.
    EXPECT_EQ(States().NodeIdClick1, b);
    EXPECT_EQ(States().CurrentNodeIdSelected, b);
}

TEST_F(Mouse, PressingTheHighlightedPipeFreesItsEndToBeRelinkedWithItsData)
{
    // A first pipe elsewhere, so later pipes raise no first-pipe reminder.
    Pipe(JointAt(ox, oy + 400), JointAt(ox + 400, oy + 400)); // not the first pipe: no reminder
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy), c = JointAt(ox + 200, oy + 200);
    const int p = Pipe(a, b, "Main");
    // A length other than the default, to show the relinked pipe keeps its data.
    Net().GetPipe(p).Length_m = 123;

    // ox+200, oy+2 is 2 units off the midpoint of a to b. The first press only selects the pipe.
    Click(ox + 200, oy + 2);
    EXPECT_EQ(States().CurrentPipeIdSelected, p);
    EXPECT_EQ(States().NodeIdClick1, 0);
    // A press on the already highlighted pipe removes it and starts a rubber band from its
    // from-node a.
    Click(ox + 200, oy + 2);
    EXPECT_EQ(Pipes(), 1);
    EXPECT_TRUE(States().MovingPipe);
    EXPECT_TRUE(States().RubberBand);
    EXPECT_EQ(States().NodeIdClick1, a);
    EXPECT_EQ(States().CurrentPipeIdSelected, -1);

    Click(ox + 200, oy + 200);
    ASSERT_TRUE(Net().ExistsPipeLink(a, c));
    EXPECT_FALSE(Net().ExistsPipeLink(a, b));
    const int moved = States().CurrentPipeIdSelected;
    EXPECT_EQ(Net().GetPipe(moved).Length_m, 123);
    // The relinked pipe takes the name "P" plus its new id, while a logged action keeps "Main".
    EXPECT_EQ(Net().GetPipe(moved).Name, "P" + std::to_string(moved));
    EXPECT_FALSE(States().MovingPipe);
    EXPECT_EQ(LogText(), "|-P|+P");
    EXPECT_EQ(form->ActionLog->GetAction(2).Pipe->Name, "Main");

    // A right press instead leaves the pipe removed and the tool chosen.
    Click(ox + 200, oy + 200); // stops at c; the moved pipe stays highlighted
    Click(ox + 100, oy + 100);
    ASSERT_TRUE(States().MovingPipe);
    // Cancelling the move with a right press does not restore the freed pipe: only the first pipe
    // remains.
    Click(ox + 300, oy + 300, Qt::RightButton);
    EXPECT_EQ(Pipes(), 1);
    EXPECT_FALSE(States().MovingPipe);
    EXPECT_FALSE(States().RubberBand);
    EXPECT_EQ(form->DrawingObject, DrawingPipeAdd);
    // A second right press leaves the tool.
    Click(ox + 300, oy + 300, Qt::RightButton);
    EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);
}

TEST_F(Mouse, APressDuringAnotherStartsNoSecondEdit)
{
    // Joint tool: a click on a pipe asks whether to split it.
    form->ToolButtonJoint1Click();
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    Pipe(a, b);
    int pressesInside = 0;
    // While the split question is open, the hook presses elsewhere on the canvas. `pressesInside`
    // shows the box was shown exactly once.
    dialogs.OnMessageBox = [&](const TMessageBoxRequest &) {
        ++pressesInside;
        Click(ox + 200, oy + 200);
    };
    ExpectQuestion("A Node cannot be added on top of an existing pipe line in the Network without splitting the pipe "
                   "into two sections. \r\rIf the pipe is split you will need to reset the pipe details manually. "
                   "\r\rDo you wish to add the node and split the pipe?",
                   true);
    Click(ox + 200, oy);
    EXPECT_EQ(pressesInside, 1);
    // Three nodes and two pipes: the split happened, and the nested press added no joint at
    // ox+200, oy+200.
    EXPECT_EQ(Nodes(), 3);
    EXPECT_EQ(Pipes(), 2);
    EXPECT_EQ(Net().ExistsNodeWithSamePosition(ox + 200, oy + 200, 0), 0);
    // The split is logged as one group: the pipe removed, then a joint and two pipes added.
    EXPECT_EQ(LogText(), "|-P+J+P+P");
    // The next press is a press again.
    dialogs.OnMessageBox = nullptr;
    // With the hook cleared, the same press adds the fourth node.
    Click(ox + 200, oy + 200);
    EXPECT_EQ(Nodes(), 4);
}

TEST_F(Mouse, EscapeIsARightPressOnTheCanvasOnly)
{
    JointAt(ox, oy);
    Click(ox, oy);
    ASSERT_TRUE(States().RubberBand);
    // With the cursor over the toolbar, Escape leaves the drawing untouched.
    QCursor::setPos(form->ToolBar1->mapToGlobal(QPoint(5, 5)));
    PressEscape(form.get());
    EXPECT_TRUE(States().RubberBand);
    // With the cursor over the canvas, Escape cancels the rubber band as a right press does, and
    // keeps the tool.
    QCursor::setPos(form->NetworkImage->mapToGlobal(At(ox + 100, oy + 100)));
    PressEscape(form.get());
    EXPECT_FALSE(States().RubberBand);
    EXPECT_EQ(States().NodeIdClick1, 0);
    EXPECT_EQ(form->DrawingObject, DrawingPipeAdd);
}

TEST_F(Mouse, ShowItemInfoSelectsAndDeselectsAndOpensTheItemClicked)
{
    form->ToolButtonCursorArrowClick();
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b);

    Click(ox + 5, oy);
    EXPECT_EQ(States().CurrentNodeIdSelected, a);
    // A second click near the same joint deselects it.
    Click(ox, oy + 5);
    EXPECT_EQ(States().CurrentNodeIdSelected, 0);

    Click(ox + 200, oy);
    EXPECT_EQ(States().CurrentPipeIdSelected, p);
    Click(ox + 200, oy);
    EXPECT_EQ(States().CurrentPipeIdSelected, 0);
    // Single clicks select and deselect but open no item dialog.
    EXPECT_TRUE(itemDialogs.Calls.empty());

    Click(ox + 200, oy);
    // Only the double click opens the pipe's dialog.
    DoubleClick(ox + 200, oy);
    EXPECT_EQ(States().CurrentPipeIdSelected, p);
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Diameter " + std::to_string(p)});

    // The component where the last render put it opens its dialog.
    TPipe &pipe = Net().GetPipe(p);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressurePositionPercentageAlongPipe = 75;
    // Rendering places the component and sets `ComponentPressurex`/`y`, which the click below aims
    // at.
    form->RefreshScreenImageOnly(true);
    itemDialogs.Calls.clear();
    Click(pipe.ComponentPressurex + 4, pipe.ComponentPressurey - 4);
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Component " + std::to_string(p)});

    // A demand arrow opens the node's demands with its own box first.
    Net().GetNode(b).JointDischarge_m3s = 0.01;
    form->RefreshScreenImageOnly(true);
    const TNode &node = Net().GetNode(b);
    itemDialogs.Calls.clear();
    Click(node.x + node.JointDischargeRelativeX, node.y + node.JointDischargeRelativeY);
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Demands " + std::to_string(b) + " out"});
    EXPECT_EQ(States().CurrentNodeIdSelected, b);
}

// A valve and a demand changed through their dialogs, then another tab
// opened: quitting asks about the tab that holds the changes, whatever
// reset the editing state since.
TEST_F(Mouse, ChangesMadeInItemDialogsAreAskedAboutWhenQuitting)
{
    form->ToolButtonCursorArrowClick();
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b);
    TPipe &pipe = Net().GetPipe(p);
    pipe.FlowControlCount = 1;
    pipe.FlowControl.ControlType = FCV;
    pipe.FlowControl.FlowControl_m3s = 0.01;
    pipe.FlowControlPositionPercentageAlongPipe = 75;
    Net().GetNode(b).JointDischarge_m3s = 0.01;
    form->RefreshScreenImageOnly(true);
    // Cleared so that the quit question below can only come from the changes made inside the
    // dialogs.
    States().SystemUpdatedSinceLoad = false;

    // Simulates the user editing the valve flow and the demand inside the dialogs that open.
    itemDialogs.OnOpen = [&] {
        pipe.FlowControl.FlowControl_m3s = 0.02;
        Net().GetNode(b).JointDischarge_m3s = 0.03;
    };
    Click(pipe.FlowControlx + 4, pipe.FlowControly - 4);
    ASSERT_EQ(itemDialogs.Calls, std::vector<std::string>{"FlowControl " + std::to_string(p)});
    // Choosing a tool resets the editing state.
    form->ToolButtonCursorArrowClick();
    const TNode &node = Net().GetNode(b);
    Click(node.x + node.JointDischargeRelativeX, node.y + node.JointDischargeRelativeY);
    ASSERT_EQ(itemDialogs.Calls.back(), "Demands " + std::to_string(b) + " out");
    form->ToolButtonCursorArrowClick();
    // An undo after the changes still leaves them counted as unsaved.
    form->ToolButtonUndo1Click();
    itemDialogs.OnOpen = nullptr;

    // The new tab becomes index 2. Answering No to the quit question makes `close()` return false
    // and brings tab 1, which holds the changes, to the front.
    form->NewTab1Click();
    ASSERT_EQ(form->CurrentTabIndex, 2);
    const QString question = "Any changes to the existing system that have not been saved will be lost.\r\r"
                             "Do you wish to continue to close the application?";
    dialogs.Expect(TDialogKind::Confirmation, question, DialogNo);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(form->CurrentTabIndex, 1);
}

TEST_F(Mouse, TheHoverPanelAndTheGridPositionFollowTheMouse)
{
    form->ToolButtonCursorArrowClick();
    const int a = JointAt(ox, oy);
    QTest::mouseMove(form->NetworkImage, At(ox + 4, oy + 4));
    QApplication::processEvents();
    EXPECT_TRUE(form->PanelResultInfo->isVisible());
    // The hover panel sits 11 right and 14 below the cursor.
    EXPECT_EQ(form->PanelResultInfo->pos(), At(ox + 4, oy + 4) + QPoint(11, 14));
    // Grid coordinates are whole-number divisions by 40; for example, a position of 404 gives 10.
    EXPECT_EQ(form->StatusBar1->Panels[1].Text,
              QString(" Grid  X=%1  Y=%2").arg((ox + 4) / 40).arg((oy + 4) / 40));
    QTest::mouseMove(form->NetworkImage, At(ox + 100, oy + 100));
    QApplication::processEvents();
    // 100 units from the joint nothing is under the cursor, so the panel hides.
    EXPECT_FALSE(form->PanelResultInfo->isVisible());
    (void)a;
}

} // namespace
} // namespace tessaran::test
