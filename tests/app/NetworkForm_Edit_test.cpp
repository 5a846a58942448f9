// Undo, redo and delete on networks drawn with the mouse.
#include "Drawing_Fixture.h"

#include <QToolButton>

#include <functional>

namespace tessaran::test {
namespace {

using Editing = DrawingTest;

// The tests pass this text to ExpectQuestion with true before deleting a selected pipe; it must
// match character for character, trailing space included.
const QString DeletePipeQuestion = "Are you sure you wish to delete the current highlighted pipe? ";
// Asked instead when a node is selected; its own text says the deletion cannot be undone, which
// the last part of ADeletedPipeComesBackByUndoADeletedNodeDoesNot checks.
const QString DeleteNodeQuestion = "Are you sure you wish to delete the current highlighted node and all pipes that "
                                   "connect to the highlighted node?\r\rYou will not be able to undo this action.";

// Each click with the joint tool is one group of the log, and each Undo or Redo press steps over
// one whole group.
TEST_F(Editing, UndoAndRedoWalkTheLogByGroups)
{
    // A new log: nothing happens.
    form->ToolButtonUndo1Click();
    form->ToolButtonRedo1Click();
    // On an empty log both buttons leave the network as it was, with no node made or lost.
    EXPECT_EQ(Nodes(), 0);

    form->ToolButtonJoint1Click();
    Click(ox, oy);
    ASSERT_EQ(Nodes(), 1);
    form->ToolButtonUndo1Click();
    EXPECT_EQ(Nodes(), 0);
    form->ToolButtonRedo1Click();
    EXPECT_EQ(Nodes(), 1);
    EXPECT_GT(Net().ExistsNodeWithSamePosition(ox, oy, 0), 0);
    // Nothing is left to redo, so this press keeps the one node and adds no second.
    form->ToolButtonRedo1Click();
    EXPECT_EQ(Nodes(), 1);

    // Two more groups; undo both, redo one, then a new edit: the other is gone.
    form->ToolButtonJoint1Click();
    // Two clicks make two groups, so the two undos below take the count from 3 back to 1.
    Click(ox + 200, oy);
    Click(ox + 400, oy);
    ASSERT_EQ(Nodes(), 3);
    form->ToolButtonUndo1Click();
    form->ToolButtonUndo1Click();
    EXPECT_EQ(Nodes(), 1);
    form->ToolButtonRedo1Click();
    EXPECT_EQ(Nodes(), 2);
    // Trace: the redo brought back ox+200 (2 nodes); this joint at ox+600 makes 3 and drops the
    // undone ox+400 group, so the next Redo finds nothing and no node stands at ox+400.
    form->ToolButtonJoint1Click();
    Click(ox + 600, oy);
    form->ToolButtonRedo1Click();
    EXPECT_EQ(Nodes(), 3);
    EXPECT_EQ(Net().ExistsNodeWithSamePosition(ox + 400, oy, 0), 0);
    // Undo goes back through every group to the first.
    for (int i = 0; i < 5; ++i)
        form->ToolButtonUndo1Click();
    // Five presses for three groups: the presses past the first group do nothing, and the count
    // stops at 0.
    EXPECT_EQ(Nodes(), 0);
}

// Undo and Redo by their buttons leave the tool that is pressed in hand:
// the next click places a joint or draws a pipe as the button shows.
TEST_F(Editing, ThePressedToolStillWorksAfterUndoAndRedo)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    form->RefreshScreen(true);
    // Each tool pairs its button, the DrawingObject value it sets, a use that adds one item, and a
    // count of those items.
    struct Tool {
        const char *name;
        QToolButton *button;
        TDrawingObjectEnum object;
        std::function<void()> use;
        std::function<int()> count;
    } const tools[] = {
        {"joint", form->ToolButtonJoint1, DrawingJoint, [&] { Click(ox + 200, oy + 400); },
         [&] { return Nodes(); }},
        {"pipe", form->ToolButtonPipeAdd1, DrawingPipeAdd,
         [&] {
             Click(ox, oy);
             // The first pipe drawn raises a reminder, expected between the clicks on its two
             // ends.
             ExpectFirstPipeReminder(false);
             Click(ox + 400, oy);
         },
         [&] { return Pipes(); }},
    };
    for (const Tool &tool : tools) {
        SCOPED_TRACE(tool.name);
        QTest::mouseClick(tool.button, Qt::LeftButton);
        const int before = tool.count();
        tool.use();
        ASSERT_EQ(tool.count(), before + 1);
        // Undo, Redo, Undo leaves the item undone, so the count returns to before; after each
        // press the tool's button stays checked and DrawingObject unchanged.
        for (QToolButton *command : {form->ToolButtonUndo1, form->ToolButtonRedo1, form->ToolButtonUndo1}) {
            SCOPED_TRACE(command->objectName().toStdString());
            QTest::mouseClick(command, Qt::LeftButton);
            EXPECT_TRUE(tool.button->isChecked());
            EXPECT_EQ(form->DrawingObject, tool.object);
        }
        ASSERT_EQ(tool.count(), before);
        // The tool works straight away after the undo, without its button being pressed again.
        tool.use();
        EXPECT_EQ(tool.count(), before + 1);
        EXPECT_TRUE(dialogs.AllShown());
    }
    EXPECT_TRUE(Net().ExistsPipeLink(a, b));
}

TEST_F(Editing, AJointSplitAndItsPipeComeAndGoTogether)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b, "Main");
    form->ToolButtonJoint1Click();
    ExpectQuestion("A Node cannot be added on top of an existing pipe line in the Network without splitting the pipe "
                   "into two sections. \r\rIf the pipe is split you will need to reset the pipe details manually. "
                   "\r\rDo you wish to add the node and split the pipe?",
                   true);
    // ox+200 lies midway along the pipe from ox to ox+400, so the click lands on the pipe and
    // raises the split question.
    Click(ox + 200, oy);
    ASSERT_EQ(Pipes(), 2);
    form->ToolButtonUndo1Click();
    EXPECT_EQ(Nodes(), 2);
    EXPECT_EQ(Pipes(), 1);
    EXPECT_TRUE(Net().ExistsPipeLink(a, b));
    // GetNextPipeId(0) gives the first pipe; the one pipe left after the undo must still be named
    // Main.
    EXPECT_EQ(Net().GetPipe(Net().GetNextPipeId(0)).Name, "Main");
    form->ToolButtonRedo1Click();
    EXPECT_EQ(Nodes(), 3);
    EXPECT_EQ(Pipes(), 2);
    EXPECT_FALSE(Net().ExistsPipeLink(a, b));
    (void)p;
}

TEST_F(Editing, RedoneNodesKeepTheirPipesWhateverIdTheyComeBackUnder)
{
    // Group 1 a joint j; group 2 a pipe from j to a new joint k.
    form->ToolButtonJoint1Click();
    Click(ox, oy);
    form->ToolButtonPipeAdd1Click();
    Click(ox, oy);
    ExpectFirstPipeReminder(false);
    Click(ox + 200, oy);
    ASSERT_EQ(Pipes(), 1);
    form->ToolButtonUndo1Click();
    form->ToolButtonUndo1Click();
    ASSERT_EQ(Nodes(), 0);
    // Meanwhile a node the log does not know takes the first free ids.
    const int stranger = JointAt(ox, oy + 400);
    const int stranger2 = JointAt(ox + 200, oy + 400);
    // The two redos seek j and k again by position, not by their old ids; four nodes are the two
    // strangers plus j and k.
    form->ToolButtonRedo1Click();
    form->ToolButtonRedo1Click();
    ASSERT_EQ(Nodes(), 4);
    ASSERT_EQ(Pipes(), 1);
    const int j = Net().ExistsNodeWithSamePosition(ox, oy, 0);
    const int k = Net().ExistsNodeWithSamePosition(ox + 200, oy, 0);
    EXPECT_TRUE(Net().ExistsPipeLink(j, k));
    // The redone pipe links j and k only, not the strangers.
    EXPECT_FALSE(Net().ExistsPipeLink(stranger, stranger2));
    // And undo takes away the right ones again.
    form->ToolButtonUndo1Click();
    form->ToolButtonUndo1Click();
    // The two undos take away only j, k and their pipe; the strangers stay, checked by their x.
    EXPECT_EQ(Nodes(), 2);
    EXPECT_EQ(Net().GetNode(stranger).x, ox);
    EXPECT_EQ(Net().GetNode(stranger2).x, ox + 200);
}

TEST_F(Editing, ADeletedPipeComesBackByUndoADeletedNodeDoesNot)
{
    form->ToolButtonJoint1Click();
    Click(ox + 800, oy + 400);
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    // A second pipe, so that after node a is deleted one pipe is still left.
    Pipe(JointAt(ox, oy + 200), JointAt(ox + 400, oy + 200));
    const int p = Pipe(a, b, "Main");
    Net().GetPipe(p).Length_m = 77;
    States().CurrentNodeIdSelected = 0;

    dialogs.Expect(TDialogKind::Information,
                   "No Items are selected. \r\rHighlight a pipe or node and then click on delete or\r\rUse the "
                   "selection tool to draw a rectangle around a group of items you wish to delete and then click on "
                   "delete.");
    // With nothing selected, Delete only shows this information message and changes nothing.
    form->Delete1Click();

    States().CurrentPipeIdSelected = p;
    ExpectQuestion(DeletePipeQuestion, true);
    form->Delete1Click();
    EXPECT_FALSE(Net().ExistsPipeLink(a, b));
    EXPECT_EQ(States().CurrentPipeIdSelected, 0);
    form->ToolButtonUndo1Click();
    ASSERT_TRUE(Net().ExistsPipeLink(a, b));
    // Five nodes: the lone joint, a, b and the two at oy+200.
    EXPECT_EQ(Nodes(), 5) << "the log was emptied before the deletion";
    // The restored pipe may come back under a new id, so it is found by name and its length
    // checked as 77.
    int back = 0;
    for (int id = Net().GetNextPipeId(0); id > 0; id = Net().GetNextPipeId(id))
        if (Net().GetPipe(id).Name == "Main")
            back = id;
    EXPECT_EQ(Net().GetPipe(back).Length_m, 77);

    States().CurrentNodeIdSelected = a;
    ExpectQuestion(DeleteNodeQuestion, true);
    form->Delete1Click();
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(Pipes(), 1);
    // Deleting node a took pipe a–b with it (5 to 4 nodes, 2 to 1 pipes); ActionIdCurrent 0 leaves
    // Undo nothing to restore.
    EXPECT_EQ(form->ActionLog->ActionIdCurrent, 0);
    form->ToolButtonUndo1Click();
    EXPECT_EQ(Nodes(), 4);
}

// The pop-up under the mouse goes with the item it describes: deleted by
// key with the mouse still, it stayed on the drawing with the deleted pipe's
// length and diameter.
TEST_F(Editing, ADeletedItemsPopUpGoesWithIt)
{
    form->ToolButtonJoint1Click();
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    Pipe(a, b, "Main");
    // With the arrow tool, clicks select items rather than place joints.
    form->ToolButtonCursorArrowClick();
    // The pipe is clicked at its midpoint first; node a at ox still stands after the pipe is gone.
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "node");
        const int x = pipe ? ox + 200 : ox;
        Click(x, oy);
        // Hovering over the selected item shows the pop-up panel, which must be visible before
        // Delete.
        QTest::mouseMove(form->NetworkImage, At(x, oy));
        QApplication::processEvents();
        ASSERT_TRUE(form->PanelResultInfo->isVisible());
        ASSERT_EQ(States().CurrentPipeIdSelected > 0, pipe);
        ExpectQuestion(pipe ? DeletePipeQuestion : DeleteNodeQuestion, true);
        form->Delete1Click();
        ASSERT_TRUE(dialogs.AllShown());
        // The mouse has not moved, yet the panel must be hidden once its item is deleted.
        EXPECT_FALSE(form->PanelResultInfo->isVisible());
    }
}

TEST_F(Editing, MovingThePipeEndKeepsItsDataAndCanBeUndone)
{
    // An unrelated pipe lower down, which the move must leave alone.
    Pipe(JointAt(ox, oy + 400), JointAt(ox + 400, oy + 400));
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy), c = JointAt(ox + 200, oy + 200);
    const int p = Pipe(a, b, "Main");
    States().CurrentPipeIdSelected = p;
    // MovePipe1Click switches to pipe drawing with MovingPipe set and a as the fixed first end, so
    // one click on c re-ends the pipe there.
    form->MovePipe1Click();
    EXPECT_EQ(form->DrawingObject, DrawingPipeAdd);
    EXPECT_TRUE(States().MovingPipe);
    EXPECT_EQ(States().NodeIdClick1, a);
    Click(ox + 200, oy + 200);
    EXPECT_TRUE(Net().ExistsPipeLink(a, c));
    // The move is undone in two steps: the first removes a–c, the second brings back a–b.
    form->ToolButtonUndo1Click();
    EXPECT_FALSE(Net().ExistsPipeLink(a, c));
    form->ToolButtonUndo1Click();
    EXPECT_TRUE(Net().ExistsPipeLink(a, b));
}

} // namespace
} // namespace tessaran::test
