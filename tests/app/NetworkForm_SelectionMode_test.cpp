// Selection mode entered and left with the keys and clicks a user has:
// whichever way out is taken, the drawing tools work again afterwards.
#include "Drawing_Fixture.h"

#include "app/Status_Bar.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <functional>

namespace tessaran::test {
namespace {

const QString RenamePastedQuestion = "The names/ids of the pasted items were copied from the original "
                                     "items.\r\rDo you wish to auto update the item names to match the actual pipe "
                                     "and node ids?\r";
const QString OverlapQuestion = "The selection cannot be moved to this position. \r\rEither a node has been placed "
                                "on top of an existing node or \ra pipe from one of the nodes now crosses over an "
                                "unconnected node.\r\rThis type of drawing overlap is disallowed to avoid "
                                "confusion.\r\rYou can now either delete the selected items or try to reposition "
                                "them.\r\r\rChoose 'No' to delete the currently selected items.\r\rChoose 'Yes' to "
                                "reposition the selection elsewhere.";
const QString CutQuestion = "Are you sure you wish to cut the selected Nodes \rand all pipes that connect to these "
                            "nodes?\r\rYou will not be able to undo this action, however \ryou will be able to paste "
                            "back the cut items.";

class SelectionMode : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // A key as the window gets it: to the control with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), key, modifiers);
        QApplication::processEvents();
    }

    // Three joints placed with the joint tool, as three undoable groups.
    void PlaceThreeJoints()
    {
        QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
        Click(ox, oy);
        Click(ox + 200, oy);
        Click(ox + 400, oy + 200);
        ASSERT_EQ(Nodes(), 3);
        QTest::mouseClick(form->ToolButtonCursorArrow, Qt::LeftButton);
    }

    // The Select tool, and a rectangle dragged round the three items.
    void SelectAllWithTheRectangle()
    {
        QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton);
        ASSERT_EQ(form->DrawingObject, DrawingSelection);
        Drag(ox - 300, oy - 300, ox + 700, oy + 500);
        ASSERT_EQ(States().SelectionStatus, 2);
        ASSERT_EQ(Net().GetNumberOfNodesSelected(), 3);
    }

    // The three joints cut to the clipboard and pasted back with the keys:
    // the window holds the pasted selection, not yet set down.
    void CutAndPasteThreeJoints()
    {
        SelectAllWithTheRectangle();
        ExpectQuestion(CutQuestion, true);
        Key(Qt::Key_X);
        ASSERT_EQ(Nodes(), 0);
        Key(Qt::Key_V);
        ASSERT_EQ(Nodes(), 3);
        ASSERT_TRUE(States().SelectionPasted);
        ASSERT_EQ(States().SelectionStatus, 2);
    }

    QString StatusHint() const { return form->StatusBar1->Panels[2].Text; }

    // Nothing left of selection mode, and every drawing tool can be taken
    // up again; then the joint tool places a joint and the Select tool
    // starts a new rectangle.
    void ExpectTheEditorUsable(const char *after)
    {
        SCOPED_TRACE(after);
        EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);
        EXPECT_EQ(States().DrawingObject, DrawingStandardCursor);
        EXPECT_EQ(States().SelectionStatus, 0);
        EXPECT_FALSE(States().SelectionPasted);
        EXPECT_EQ(Net().GetNumberOfItemsSelected(), 0);
        EXPECT_FALSE(StatusHint().contains("SELECTION MODE", Qt::CaseInsensitive)) << StatusHint().toStdString();
        for (QToolButton *tool : form->drawingToolButtons())
            EXPECT_TRUE(tool->isEnabled()) << tool->objectName().toStdString();
        QMenu *edit = form->menuBar()->findChild<QMenu *>("Edit1");
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->menuAction()->isEnabled());
        QMenu *tools = form->menuBar()->findChild<QMenu *>("DrawingTools1");
        ASSERT_NE(tools, nullptr);
        emit tools->aboutToShow();
        for (QAction *entry : tools->actions())
            EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
        emit tools->aboutToHide();

        const int nodes = Nodes();
        QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
        EXPECT_EQ(form->DrawingObject, DrawingJoint);
        Click(ox + 800, oy + 600);
        EXPECT_EQ(Nodes(), nodes + 1);

        QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton);
        EXPECT_EQ(form->DrawingObject, DrawingSelection);
        Click(ox + 1000, oy + 800, Qt::RightButton);
        EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);
        EXPECT_TRUE(form->ToolButtonJoint1->isEnabled());
    }
};

TEST_F(SelectionMode, RotateMirrorAndUndoOnARectangleSelectionLeaveTheEditorUsable)
{
    PlaceThreeJoints();
    SelectAllWithTheRectangle();
    Key(Qt::Key_R);
    Key(Qt::Key_M);
    EXPECT_EQ(Net().GetNumberOfNodesSelected(), 3); // the transforms act on the selection
    Key(Qt::Key_Z);
    ExpectTheEditorUsable("Ctrl+Z");
    // The undo set the selection down where it was; it did not take a joint away.
    EXPECT_EQ(Nodes(), 4);
}

// As a user meets it: the joints cut and pasted back, the paste set down,
// then all of it selected with the rectangle, turned, mirrored and undone.
TEST_F(SelectionMode, RotateMirrorAndUndoAfterAPasteLeaveTheEditorUsable)
{
    PlaceThreeJoints();
    CutAndPasteThreeJoints();
    ExpectQuestion(RenamePastedQuestion, true);
    Click(ox + 1000, oy + 800, Qt::RightButton);
    ASSERT_TRUE(dialogs.AllShown());
    ASSERT_EQ(form->DrawingObject, DrawingStandardCursor);
    SelectAllWithTheRectangle();
    Key(Qt::Key_R);
    Key(Qt::Key_M);
    Key(Qt::Key_Z);
    EXPECT_EQ(Nodes(), 3);
    ExpectTheEditorUsable("Ctrl+Z after the paste");
}

// Each way out, from a rectangle selection and from a pasted one.
TEST_F(SelectionMode, EveryWayOutLeavesTheEditorUsable)
{
    struct Way {
        const char *name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"right click", [this] { Click(ox - 100, oy - 100, Qt::RightButton); }},
        {"Escape",
         [this] {
             // Escape is a right click where the mouse is, over the drawing.
             QCursor::setPos(form->NetworkImage->mapToGlobal(At(ox - 100, oy - 100)));
             ASSERT_TRUE(form->NetworkImage->rect().contains(At(ox - 100, oy - 100)));
             Key(Qt::Key_Escape, Qt::NoModifier);
         }},
        {"Edit menu Undo",
         [this] {
             // The Undo button is off in selection mode; the menu command is not.
             form->Undo1->trigger();
             QApplication::processEvents();
         }},
        {"Ctrl+Z", [this] { Key(Qt::Key_Z); }},
        {"Ctrl+Y", [this] { Key(Qt::Key_Y); }},
        {"Select tool again", [this] { QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton); }},
    };
    PlaceThreeJoints();
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        SelectAllWithTheRectangle();
        Key(Qt::Key_R);
        way.leave();
        ExpectTheEditorUsable(way.name);
        // The joints placed by the check go again: the next round starts from three.
        while (Nodes() > 3)
            Net().RemoveNode(Net().ExistsNodeWithSamePosition(ox + 800, oy + 600, 0));
        form->RefreshScreen(true);
    }
    // A pasted selection waits with the Edit menu off, its Undo too, until
    // a right click or Escape sets it down.
    for (const Way &way : {ways[0], ways[1], ways[5]}) {
        SCOPED_TRACE(std::string("pasted, ") + way.name);
        CutAndPasteThreeJoints();
        Key(Qt::Key_Z);
        EXPECT_TRUE(States().SelectionPasted);
        EXPECT_EQ(form->DrawingObject, DrawingSelection);
        EXPECT_EQ(Nodes(), 3);
        ExpectQuestion(RenamePastedQuestion, false);
        way.leave();
        EXPECT_TRUE(dialogs.AllShown());
        ExpectTheEditorUsable(way.name);
        while (Nodes() > 3)
            Net().RemoveNode(Net().ExistsNodeWithSamePosition(ox + 800, oy + 600, 0));
        form->RefreshScreen(true);
    }
    // The Pick tool, clicked again, leaves as well.
    QTest::mouseClick(form->ToolButtonSelection2, Qt::LeftButton);
    ASSERT_EQ(States().SelectionStatus, 9);
    const TNode &joint = Net().GetNode(Net().GetNextNodeId(0));
    Click(joint.x, joint.y);
    EXPECT_EQ(Net().GetNumberOfNodesSelected(), 1);
    QTest::mouseClick(form->ToolButtonSelection2, Qt::LeftButton);
    ExpectTheEditorUsable("Pick tool again");
}

// A lone joint moved with the selection onto the middle of a pipe, then
// set down: the question that follows deletes the joint only by its No
// button. Escape and closing the box leave it selected, moved aside.
TEST_F(SelectionMode, TheOverlapQuestionDeletesOnlyByItsNoButton)
{
    struct Case {
        const char *name;
        TDialogButton answer;
        bool deleted;
    } const cases[] = {
        {"Escape or closing the box", DialogNone, false},
        {"Yes", DialogYes, false},
        {"No", DialogNo, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Net().Clear();
        form->ActionLog->Clear();
        Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
        const int lone = JointAt(ox + 800, oy);
        form->RefreshScreen(true);
        QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton);
        Drag(ox + 700, oy - 100, ox + 900, oy + 100);
        ASSERT_EQ(Net().GetNumberOfNodesSelected(), 1);
        Drag(ox + 800, oy, ox + 200, oy);
        ASSERT_EQ(Net().GetNode(lone).x, ox + 200);

        dialogs.Expect(TDialogKind::Confirmation, OverlapQuestion, c.answer);
        Click(ox + 1000, oy + 800, Qt::RightButton);
        ASSERT_TRUE(dialogs.AllShown());
        if (c.deleted) {
            EXPECT_EQ(Nodes(), 2);
            EXPECT_EQ(Pipes(), 1);
        } else {
            ASSERT_EQ(Nodes(), 3);
            EXPECT_TRUE(Net().GetNode(lone).Selected);
            EXPECT_EQ(States().SelectionStatus, 2);
            EXPECT_EQ(Net().GetNode(lone).x, ox + 210);
            EXPECT_EQ(Net().GetNode(lone).y, oy + 10);
            // Moved clear of the pipe, it is set down without a question.
            Drag(ox + 210, oy + 10, ox + 210, oy + 410);
            Click(ox + 1000, oy + 800, Qt::RightButton);
            EXPECT_EQ(Net().GetNode(lone).x, ox + 200);
            EXPECT_EQ(Net().GetNode(lone).y, oy + 400);
            EXPECT_EQ(Nodes(), 3);
        }
        ExpectTheEditorUsable(c.name);
    }
}

// A joint already lies on a pipe when selection mode begins. Neither a
// selection elsewhere nor one that carries that joint and pipe along is
// held by it; a new overlap is still asked about.
TEST_F(SelectionMode, AnOverlapTheDrawingAlreadyHadDoesNotTrapTheSelection)
{
    Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    const int onPipe = JointAt(ox + 200, oy);
    const int lone = JointAt(ox + 800, oy + 400);
    form->RefreshScreen(true);
    ASSERT_TRUE(Net().ExistsAnyNodeOrPipeDrawingIssue());
    // The joint each check places goes again.
    auto removeCheckJoint = [&] {
        Net().RemoveNode(Net().ExistsNodeWithSamePosition(ox + 800, oy + 600, 0));
        form->RefreshScreen(true);
    };

    // The lone joint, moved to a free place.
    QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton);
    Drag(ox + 700, oy + 300, ox + 900, oy + 500);
    ASSERT_EQ(Net().GetNumberOfNodesSelected(), 1);
    Drag(ox + 800, oy + 400, ox + 1200, oy + 400);
    Click(ox + 1000, oy + 800, Qt::RightButton);
    EXPECT_EQ(Net().GetNode(lone).x, ox + 1200);
    ExpectTheEditorUsable("a joint set down elsewhere");
    removeCheckJoint();

    // The pipe with the joint on it, moved together.
    QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton);
    Drag(ox - 100, oy - 100, ox + 500, oy + 100);
    ASSERT_EQ(Net().GetNumberOfNodesSelected(), 3);
    Drag(ox + 200, oy + 40, ox + 200, oy + 840);
    Click(ox + 1000, oy + 800, Qt::RightButton);
    EXPECT_EQ(Net().GetNode(onPipe).y, oy + 800);
    ExpectTheEditorUsable("the old overlap moved along");
    removeCheckJoint();

    // The lone joint onto the pipe: that overlap is new.
    QTest::mouseClick(form->ToolButtonSelection, Qt::LeftButton);
    Drag(ox + 1100, oy + 300, ox + 1300, oy + 500);
    ASSERT_EQ(Net().GetNumberOfNodesSelected(), 1);
    Drag(ox + 1200, oy + 400, ox + 120, oy + 800);
    dialogs.Expect(TDialogKind::Confirmation, OverlapQuestion, DialogNone);
    Click(ox + 1000, oy + 800, Qt::RightButton);
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(States().SelectionStatus, 2);
}

// Delete by its button, by Delete and by Ctrl+Delete: a highlighted pipe
// goes and Undo brings it back; a rectangle selection goes after its
// question, which says it cannot be undone.
TEST_F(SelectionMode, DeleteButtonAndBothKeysDeleteAndUndoBringsThePipeBack)
{
    const QString pipeQuestion = "Are you sure you wish to delete the current highlighted pipe? ";
    const QString selectionQuestion = "Are you sure you wish to delete the selected Nodes and all pipes that connect "
                                      "to these nodes?\r\rYou will not be able to undo this action.";
    struct Way {
        const char *name;
        std::function<void()> press;
    };
    const Way ways[] = {
        {"Delete button", [this] { QTest::mouseClick(form->ToolButtonDelete, Qt::LeftButton); }},
        {"Delete", [this] { Key(Qt::Key_Delete, Qt::NoModifier); }},
        {"Ctrl+Delete", [this] { Key(Qt::Key_Delete, Qt::ControlModifier); }},
    };
    EXPECT_TRUE(form->Delete1->shortcuts().contains(QKeySequence(Qt::Key_Delete)));
    EXPECT_TRUE(form->Delete1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Delete)));
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        Net().Clear();
        form->ActionLog->Clear();
        const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
        Pipe(a, b);
        JointAt(ox + 400, oy + 400);
        form->RefreshScreen(true);

        // The pipe highlighted with Show Item Info.
        QTest::mouseClick(form->ToolButtonCursorArrow, Qt::LeftButton);
        Click(ox + 200, oy);
        ASSERT_GT(States().CurrentPipeIdSelected, 0);
        ExpectQuestion(pipeQuestion, true);
        way.press();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(Pipes(), 0);
        EXPECT_EQ(Nodes(), 3);
        Key(Qt::Key_Z);
        EXPECT_EQ(Pipes(), 1);
        EXPECT_TRUE(Net().ExistsPipeLink(a, b));

        // All of it in the selection rectangle.
        SelectAllWithTheRectangle();
        ExpectQuestion(selectionQuestion, true);
        way.press();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(Nodes(), 0);
        EXPECT_EQ(Pipes(), 0);
        Key(Qt::Key_Z);
        EXPECT_EQ(Nodes(), 0);
        ExpectTheEditorUsable(way.name);
    }

    // In a panel's box the keys edit the text: no item is deleted.
    const int joint = JointAt(ox, oy);
    const int nodes = Nodes();
    States().CurrentNodeIdSelected = joint;
    form->UpdatePanelsNode(joint, false);
    form->EditNodeName->setFocus();
    form->EditNodeName->setText("Pump house");
    form->EditNodeName->setCursorPosition(0);
    QTest::keyClick(form->EditNodeName, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_NE(form->EditNodeName->text(), "Pump house");
    EXPECT_TRUE(form->EditNodeName->text().endsWith("house"));
    EXPECT_EQ(Nodes(), nodes);
}

} // namespace
} // namespace tessaran::test
