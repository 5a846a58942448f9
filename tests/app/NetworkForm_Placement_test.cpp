// The placing routines called directly at drawing points, with their
// questions and refusals answered by script.
#include "Drawing_Fixture.h"

#include "model/Flow_Control_Class.h"
#include "units/Unit_Format.h"

#include <QRadioButton>
#include <QTest>

namespace tessaran::test {

// The metric text of the default pipe, as the first pipe reminder lists it: 10 ft reads 3.048 m
// and 4.026 inch reads 102.260 mm.
std::string DrawingTest::FirstPipeValues() const
{
    return "Steel Sch. 40\rLength = 3.048 m\rDiameter = 102.260 mm\rRoughness = 0.046 mm\r\r";
}

namespace {

using Placement = DrawingTest;

// The refusal shared by tanks, end pressures and joints placed too near an enlarged node.
const QString TooClose = "Node cannot be added at a position too close to another scaled up node.\r\r";

TEST_F(Placement, ATankOrEndPressureOnANodeChangesItsTypeUnlessAValveForbidsIt)
{
    // Inlet -> [PRV] -> prv; bpv -> [BPV] -> outlet; single <- one pipe;
    // branch -> two pipes; double <- two pipes.
    const int inlet = JointAt(ox, oy), prvNode = JointAt(ox + 200, oy);
    // Each node gets its pipes here; the cases below turn on which pipes come in or go out and
    // whether they hold a PRV or a BPV.
    AddValveOn(Pipe(inlet, prvNode), PRV);
    const int bpvNode = JointAt(ox, oy + 200), outlet = JointAt(ox + 200, oy + 200);
    AddValveOn(Pipe(bpvNode, outlet), BPV);
    const int single = JointAt(ox + 400, oy);
    Pipe(inlet, single);
    const int branch = JointAt(ox + 400, oy + 400);
    Pipe(branch, outlet);
    const int twice = JointAt(ox, oy + 400);
    Pipe(inlet, twice);
    Pipe(bpvNode, twice);

    // what names the case in failures; tank picks AddTankContainer over AddDemandPressure; after
    // is the node type expected once the call returns.
    struct Case {
        const char *what;
        bool tank;
        int node;
        const char *message; // a refusal, or the question answered Yes
        TNodeType after;
    };
    const Case cases[] = {
        {"tank after a PRV", true, prvNode,
         "Node cannot be changed to a tank. \r\rAt least one pipe coming in to the node contains a PRV, which is "
         "not allowed.",
         Joint},
        {"tank before a BPV", true, bpvNode,
         "Node cannot be changed to a tank.\r\rAt least one pipe leaving the node contains a BPV, which is not "
         "allowed.",
         Joint},
        {"end pressure after a PRV", false, prvNode,
         "The node cannot be converted to an End Pressure node.\r\rAn End Pressure node cannot be at the end of a "
         "pipe that contains a PRV control.",
         Joint},
        {"end pressure before a BPV", false, bpvNode,
         "The node cannot be converted to an End Pressure node.\r\rAn End Pressure node cannot be at the start of a "
         "pipe that contains a BPV control.",
         Joint},
        {"end pressure with a pipe leaving", false, branch,
         "The node cannot be converted to an End Pressure node.\r\rDemand Pressure nodes must be at the end of a "
         "single pipe.",
         Joint},
        {"end pressure with two pipes coming in", false, twice,
         "The node cannot be converted to an End Pressure node.\r\rDemand Pressure nodes must be at the end of a "
         "single pipe.",
         Joint},
        {"end pressure at the end of one pipe", false, single,
         "Do you wish to change the type of the node to an end demand pressure?\r", EndPressure},
        {"tank on a joint", true, outlet, "Do you wish to change the type of the node to a tank?\r", Tank},
    };
    for (const Case &c : cases) {
        // The discharge of 0.5 and the label offset of 30 are marks that show afterwards whether
        // the node was changed.
        TNode &node = Net().GetNode(c.node);
        node.JointDischarge_m3s = 0.5;
        node.labelRelativex = 30;
        // Only accepted cases change the type, so a case expecting Joint is a refusal answered
        // with OK, and any other case is a question answered Yes.
        const bool question = c.after != Joint;
        dialogs.Expect(question ? TDialogKind::Confirmation : TDialogKind::Information, c.message,
                       question ? DialogYes : DialogOk);
        // The node count must not change: a click on an existing node converts it and never adds
        // one.
        const int nodes = Nodes();
        if (c.tank)
            form->AddTankContainer(node.x, node.y, 3);
        else
            form->AddDemandPressure(node.x, node.y, 5);
        EXPECT_EQ(node.NodeType, c.after) << c.what;
        EXPECT_EQ(Nodes(), nodes) << c.what;
        // A changed node loses its joint discharge; a refused one keeps 0.5.
        EXPECT_EQ(node.JointDischarge_m3s, question ? 0 : 0.5) << c.what;
        // A changed node's label goes back to its default place.
        EXPECT_EQ(node.labelRelativex == 30, !question) << c.what;
        if (question) {
            // The image index is the call's third argument, 3 for a tank and 5 for an end
            // pressure, and the changed node becomes the selected one.
            EXPECT_EQ(node.NodeImageIndex, c.tank ? 3 : 5) << c.what;
            EXPECT_EQ(States().CurrentNodeIdSelected, c.node) << c.what;
        }
    }
    // A type change is no edit the log can take back.
    EXPECT_EQ(LogText(), "");
}

TEST_F(Placement, NewNodesKeepClearOfEnlargedNodesAndOffPipes)
{
    // The node at (ox, oy) is drawn at 1.5 times its size, so it keeps new nodes further off than
    // the plain node at ox + 800.
    const int big = JointAt(ox, oy);
    Net().GetNode(big).NodeScale = 1.5;
    const int plain = JointAt(ox + 800, oy);
    const int a = JointAt(ox, oy + 400), b = JointAt(ox + 400, oy + 400);
    Pipe(a, b);

    // About 57 away diagonally, 40 below, and 40 to the left of the enlarged node, a tank, an end
    // pressure and a joint are each refused, with AddJoint returning -1; nothing is added or
    // logged.
    dialogs.Expect(TDialogKind::Information, TooClose);
    form->AddTankContainer(ox + 40, oy + 40, 0);
    dialogs.Expect(TDialogKind::Information, TooClose);
    form->AddDemandPressure(ox, oy + 40, 5);
    dialogs.Expect(TDialogKind::Information, TooClose);
    EXPECT_EQ(form->AddJoint(ox - 40, oy, 0, 0), -1);
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(LogText(), "");

    // 60 away from the enlarged node is far enough, and so is about 57 away diagonally from the
    // plain node, which is at scale 1.
    form->AddTankContainer(ox + 60, oy, 0);
    form->AddTankContainer(ox + 840, oy + 40, 0); // beside a node of scale 1
    form->AddDemandPressure(ox + 1200, oy, 5);
    EXPECT_EQ(Nodes(), 7);
    // The last placed node is selected; the end pressure gets image 5 and the default name N plus
    // its id.
    const int endPressure = States().CurrentNodeIdSelected;
    EXPECT_EQ(Net().GetNode(endPressure).NodeType, EndPressure);
    EXPECT_EQ(Net().GetNode(endPressure).NodeImageIndex, 5);
    EXPECT_EQ(Net().GetNode(endPressure).Name, "N" + std::to_string(endPressure));
    // The log holds one entry per placement, numbered from 1, so action 3 is the end pressure and
    // records its node id.
    EXPECT_EQ(LogText(), "+S+S+E");
    EXPECT_EQ(form->ActionLog->GetAction(3).NodeId, endPressure);

    // On the pipe between a and b, a tank and an end pressure are each refused, each with its own
    // wording.
    dialogs.Expect(TDialogKind::Information, "Node container cannot be added on top of an existing pipe.");
    form->AddTankContainer(ox + 200, oy + 400, 0);
    dialogs.Expect(TDialogKind::Information, "Node cannot be added on top of an existing pipe.");
    form->AddDemandPressure(ox + 200, oy + 400, 5);
    EXPECT_EQ(Nodes(), 7);
    (void)plain;
}

TEST_F(Placement, AJointOnAPipeSplitsItAndDealsOutItsItems)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    // Node a's elevation of 12 is the value the new joint is expected to take.
    Net().GetNode(a).Elevation_m = 12;
    const int p = Pipe(a, b, "Main");
    TPipe &pipe = Net().GetPipe(p);
    pipe.Length_m = 80;
    pipe.InnerDiameter_m = 0.2;
    pipe.PumpCount = 1;
    pipe.Pump.Name = "Booster";
    AddValveOn(p, BPV);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressurePositionPercentageAlongPipe = 30;
    pipe.FlowControlPositionPercentageAlongPipe = 70;

    // Answering No to the split question leaves the pipe whole, and AddJoint returns -1.
    ExpectQuestion("A Node cannot be added on top of an existing pipe line in the Network without splitting the pipe "
                   "into two sections. \r\rIf the pipe is split you will need to reset the pipe details manually. "
                   "\r\rDo you wish to add the node and split the pipe?",
                   false);
    EXPECT_EQ(form->AddJoint(ox + 200, oy, 0, 0), -1);
    EXPECT_EQ(Pipes(), 1);

    ExpectQuestion("A Node cannot be added on top of an existing pipe line in the Network without splitting the pipe "
                   "into two sections. \r\rIf the pipe is split you will need to reset the pipe details manually. "
                   "\r\rDo you wish to add the node and split the pipe?",
                   true);
    // Answered Yes, the joint splits the pipe at its middle, and AddJoint returns the new node's
    // id.
    const int joint = form->AddJoint(ox + 200, oy, 0, 0);
    ASSERT_GT(joint, 0);
    EXPECT_EQ(Net().GetNode(joint).Elevation_m, 12);
    EXPECT_EQ(Net().GetNode(joint).Name, "N" + std::to_string(joint));
    EXPECT_FALSE(Net().ExistsPipeLink(a, b));
    int first = 0, second = 0;
    // GetNextPipeId walks the pipe ids from 0 until it gives 0 or less; the half from a to the
    // joint is first, and any other pipe is second.
    for (int id = Net().GetNextPipeId(0); id > 0; id = Net().GetNextPipeId(id)) {
        int from = 0, to = 0;
        Net().GetFromAndToNodeIds(id, from, to);
        (from == a && to == joint ? first : second) = id;
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const TPipe &one = Net().GetPipe(first), &two = Net().GetPipe(second);
    // The first half keeps the name Main and the second gets a default name; the 80 m length is
    // halved to 40 m each, and the diameter is copied.
    EXPECT_EQ(one.Name, "Main");
    EXPECT_EQ(two.Name, "P" + std::to_string(second));
    EXPECT_EQ(one.Length_m, 40);
    EXPECT_EQ(two.Length_m, 40);
    EXPECT_EQ(two.InnerDiameter_m, 0.2);
    // The pump, the BPV and the component at 30 % all stay on the first half, and the second half
    // gets none.
    EXPECT_EQ(one.PumpCount, 1);
    EXPECT_EQ(one.Pump.Name, "Booster");
    EXPECT_EQ(two.PumpCount, 0);
    EXPECT_EQ(one.FlowControlCount, 1);
    EXPECT_EQ(two.FlowControlCount, 0);
    EXPECT_EQ(one.ComponentPressureCount, 1);
    EXPECT_EQ(one.ComponentPressurePositionPercentageAlongPipe, 30);
    EXPECT_EQ(two.ComponentPressureCount, 0);
    // The log records the split as the old pipe removed, the joint added and the two halves added.
    EXPECT_EQ(LogText(), "-P+J+P+P");

    // A PRV goes to the second half, and so does a component past the middle.
    const int c = JointAt(ox, oy + 400), d = JointAt(ox + 400, oy + 400);
    // A second pipe below, with a PRV and a component at 60 %.
    const int q = Pipe(c, d);
    AddValveOn(q, PRV);
    Net().GetPipe(q).ComponentPressureCount = 1;
    Net().GetPipe(q).ComponentPressurePositionPercentageAlongPipe = 60;
    ExpectQuestion("A Node cannot be added on top of an existing pipe line in the Network without splitting the pipe "
                   "into two sections. \r\rIf the pipe is split you will need to reset the pipe details manually. "
                   "\r\rDo you wish to add the node and split the pipe?",
                   true);
    const int middle = form->AddJoint(ox + 200, oy + 400, 0, 0);
    // into is the half ending at the new joint, and outOf is the half from it to d.
    int into = 0, outOf = 0;
    for (int id = Net().GetNextPipeId(0); id > 0; id = Net().GetNextPipeId(id)) {
        int from = 0, to = 0;
        Net().GetFromAndToNodeIds(id, from, to);
        if (to == middle)
            into = id;
        if (from == middle && to == d)
            outOf = id;
    }
    // The PRV and the component past the middle both move to the second half.
    EXPECT_EQ(Net().GetPipe(into).FlowControlCount, 0);
    EXPECT_EQ(Net().GetPipe(into).ComponentPressureCount, 0);
    EXPECT_EQ(Net().GetPipe(outOf).FlowControlCount, 1);
    EXPECT_EQ(Net().GetPipe(outOf).ComponentPressureCount, 1);
}

TEST_F(Placement, JointRefusals)
{
    // Two pipes crossing at (ox + 200, oy + 200).
    Pipe(JointAt(ox, oy), JointAt(ox + 400, oy + 400));
    // The two diagonals cross at (ox + 200, oy + 200), where a joint is refused.
    Pipe(JointAt(ox + 400, oy), JointAt(ox, oy + 400));
    dialogs.Expect(TDialogKind::Information,
                   "A Node cannot be added on a point where multiple lines already intersect. \r\rIf you wish to "
                   "connect the pipes at this point then please remove the \rexisting pipes, then add a joint at "
                   "this point and then re-connect the pipes \rto the joint.");
    EXPECT_EQ(form->AddJoint(ox + 200, oy + 200, 0, 0), -1);

    // On a node: the offer to make it a joint, and never a new node.
    const int tank = AddNodeAt(Net(), ox + 800, oy, Tank);
    // The offer to make the tank a joint is answered Yes: it becomes a joint with image index 0,
    // yet AddJoint still returns -1, and the count stays at the four pipe ends plus the tank.
    Net().GetNode(tank).NodeImageIndex = 4;
    ExpectQuestion("Do you wish to change the type of the node to a joint?\r", true);
    EXPECT_EQ(form->AddJoint(ox + 800, oy, 2, 0), -1);
    EXPECT_EQ(Net().GetNode(tank).NodeType, Joint);
    EXPECT_EQ(Net().GetNode(tank).NodeImageIndex, 0);
    EXPECT_EQ(Nodes(), 5);
    // The type change is not logged.
    EXPECT_EQ(LogText(), "");
}

TEST_F(Placement, TheTablesLimitsRefusePipesAndJoints)
{
    // 1000 pipes among 46 nodes (46 * 45 / 2 = 1035 pairs).
    std::vector<int> nodes;
    // Nodes 40 apart along x, alternating between oy and oy + 40, give more than enough pairs for
    // 1000 pipes.
    for (int i = 0; i < 46; ++i)
        nodes.push_back(JointAt(ox + 40 * i, oy + 40 * (i % 2)));
    int pipes = 0;
    // AddPipeBetween adds pipes directly, without the form's checks; both loops stop once 1000
    // pipes exist.
    for (std::size_t i = 0; i < nodes.size() && pipes < 1000; ++i)
        for (std::size_t j = i + 1; j < nodes.size() && pipes < 1000; ++j, ++pipes)
            AddPipeBetween(Net(), nodes[i], nodes[j]);
    ASSERT_EQ(Pipes(), 1000);
    // Two free nodes far from the rest, so the limit is the only reason left to refuse a pipe
    // between them.
    const int far1 = JointAt(ox, oy + 2000), far2 = JointAt(ox + 400, oy + 2000);

    dialogs.Expect(TDialogKind::Information, "Pipe cannot be added. Maximum number of 1000 pipes reached. ");
    EXPECT_FALSE(form->AddPipeLink(far1, far2));
    // A new joint is refused with its own message even at a blank point, and nothing changes: 1000
    // pipes, the 46 nodes plus the two far ones, and an empty log.
    dialogs.Expect(TDialogKind::Information, "Action cannot be performed. Maximum number of Pipes reached. ");
    EXPECT_EQ(form->AddJoint(ox, oy + 3000, 0, 0), -1);
    EXPECT_EQ(Pipes(), 1000);
    EXPECT_EQ(Nodes(), 48);
    EXPECT_EQ(LogText(), "");
}

TEST_F(Placement, APipeJoinsTwoNodesOnceWithNothingOnItsLine)
{
    // Three joints on one line at ox, ox + 400 and ox + 800, so a pipe from a to c would run
    // through b.
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy), c = JointAt(ox + 800, oy);
    const QString connected =
        "The nodes are already connected. \r\rIf you need to create another flow between these nodes \rthen first "
        "add a joint at a different location and then \rconnect the nodes again via the joint.\r\rIf you were "
        "trying to highlight this node to draw from \rthen you first need to unselect the current node \rby clicking "
        "on the yellow highlight.";

    Net().CurrentFluidZone = 1;
    // The first pipe drawn brings the first pipe reminder, answered No.
    ExpectFirstPipeReminder(false);
    ASSERT_TRUE(form->AddPipeLink(a, b));
    // The new pipe is selected and clicked, is named P plus its id, and gets the default length of
    // 3.048 m.
    const int ab = States().CurrentPipeIdSelected;
    EXPECT_EQ(States().PipeIdClick1, ab);
    EXPECT_EQ(Net().GetPipe(ab).Name, "P" + std::to_string(ab));
    EXPECT_EQ(Net().GetPipe(ab).Length_m, 3.048);
    EXPECT_EQ(LogText(), "+P");

    // A second pipe between a and b is refused in either direction.
    dialogs.Expect(TDialogKind::Information, connected);
    EXPECT_FALSE(form->AddPipeLink(a, b));
    dialogs.Expect(TDialogKind::Information, connected);
    EXPECT_FALSE(form->AddPipeLink(b, a));
    dialogs.Expect(TDialogKind::Information,
                   "Pipe cannot be added. \r\rThe pipe would pass through other nodes on the drawing \rand then some "
                   "nodes would appear to be connected when \rthey were not. This is not allowed so as to avoid "
                   "confusion. \r\rIn order to create a flow between the chosen points, \rfirst add a separate joint "
                   "elsewhere and then connect \rthe nodes via the joint.");
    // The pipe from a to c passes over b and is refused.
    EXPECT_FALSE(form->AddPipeLink(a, c));
    // A later pipe brings no reminder.
    EXPECT_TRUE(form->AddPipeLink(b, c));
    EXPECT_EQ(Pipes(), 2);
    EXPECT_EQ(LogText(), "+P+P");
}

// The reminder offers the default pipe in the units of the session it is
// drawn in, each value with its unit's decimals: the network's default
// pipe of 10 ft reads 3.048 m in a metric session.
TEST_F(Placement, TheFirstPipeReminderShowsTheDefaultPipeInTheSessionsUnits)
{
    // Each session names its units radio button, or none to stay in the metric start, together
    // with the default pipe text the reminder should show; the imperial 4.026 inch is the metric
    // 102.260 mm.
    const struct {
        const char *Name;
        QRadioButton *Session;
        const char *Values;
    } sessions[] = {
        {"metric", nullptr, "Steel Sch. 40\rLength = 3.048 m\rDiameter = 102.260 mm\rRoughness = 0.046 mm\r\r"},
        {"imperial", form->RadioButtonImperialUnits,
         "Steel Sch. 40\rLength = 10.000 ft\rDiameter = 4.026 inch\rRoughness = 0.002 inch\r\r"},
    };
    for (const auto &session : sessions) {
        SCOPED_TRACE(session.Name);
        // Switching to imperial asks first, and Yes converts the values.
        if (session.Session) {
            ExpectQuestion("Change To Imperial Units\r\rThe Units will be set as follows: \r\r" +
                               QString::fromStdString(unitsSummaryImperial(Net().ConfigOptions.PressureReference)) +
                               "\r\rAll existing values will be converted to the new units.\r\rDo you wish to "
                               "proceed?",
                           true);
            QTest::mouseClick(session.Session, Qt::LeftButton);
        }
        // The reminder is answered No.
        ExpectQuestion(QString("First Pipe Reminder \r\rThe default pipe values for drawing are:\r\r") +
                           session.Values + "Do you wish to change these values now?",
                       false);
        JointAt(ox, oy);
        JointAt(ox + 400, oy);
        form->RefreshScreen(true);
        // With the pipe tool, clicks on the two joints make the pipe, and a right click at a blank
        // point follows; one pipe results.
        form->ToolButtonPipeAdd1Click();
        Click(ox, oy);
        Click(ox + 400, oy);
        Click(ox + 400, oy + 400, Qt::RightButton);
        EXPECT_EQ(Pipes(), 1);
        // AllShown checks that every question of the session was asked.
        EXPECT_TRUE(dialogs.AllShown());
        // The next session starts from an empty drawing.
        Net().Clear();
        form->RefreshScreen(true);
    }
}

TEST_F(Placement, ThePumpQuestionOpensThePumpDialogAndADeletedPumpEmptiesTheLog)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    Net().GetNode(a).Elevation_m = 2.5;
    const int p = Pipe(a, b);
    // A joint far from the pipe puts an entry in the log before the pump is added.
    form->AddJoint(ox + 800, oy + 800, 0, 0); // something in the log
    const QString question = "Add Pump to the pipe:\r\rThe pump elevation was set to 2.500m\r ( same elevation as the "
                             "start of the pipe )\r\rThe pump is always positoned at the start of the pipe.\r\rFurther "
                             "information about the pump is required.\r\rDo you want to enter the pump data now?";
    // Answered No, the pump is added without its dialog: named Pump, at the start of the pipe, at
    // node a's 2.5 m, with m3/s and metres of head as display units, and the cursor returns to
    // standard.
    ExpectQuestion(question, false);
    form->AddPump(ox + 101, oy + 3, ox + 80, oy);
    TPipe &pipe = Net().GetPipe(p);
    EXPECT_EQ(pipe.PumpCount, 1);
    EXPECT_EQ(pipe.Pump.Name, "Pump");
    EXPECT_EQ(pipe.PumpElevation_m, 2.5);
    EXPECT_EQ(pipe.PumpPositionPercentageAlongPipe, 0);
    EXPECT_EQ(pipe.Pump.SetFlowRateDisplayUnit, unt_m3_sec);
    EXPECT_EQ(pipe.Pump.SetFixedHeadDisplayUnit, unt_m_hd_fluid);
    EXPECT_TRUE(itemDialogs.Calls.empty());
    EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);
    // The log cannot restore a pipe's pump: it starts afresh.
    EXPECT_EQ(form->ActionLog->ActionIdCurrent, 0);

    // A pump on a pipe with one opens its dialog; a deleted pump leaves.
    form->AddJoint(ox + 800, oy + 1200, 0, 0);
    itemDialogs.DeletePumpAnswer = true;
    form->AddPump(ox + 300, oy, ox + 320, oy);
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Pump " + std::to_string(p)});
    EXPECT_EQ(pipe.PumpCount, 0);
    EXPECT_EQ(form->ActionLog->ActionIdCurrent, 0);

    // Yes to the question opens the dialog at once.
    itemDialogs.DeletePumpAnswer = false;
    // Yes opens the dialog for the new pump, the second dialog call of the test.
    ExpectQuestion(question, true);
    form->AddPump(ox + 200, oy, ox + 200, oy);
    EXPECT_EQ(itemDialogs.Calls.size(), 2u);
    EXPECT_EQ(pipe.PumpCount, 1);
}

TEST_F(Placement, ItemsGoOnlyOntoPipesThatCanTakeThem)
{
    // plain can take any item; valved already holds an FCV.
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy), c = JointAt(ox, oy + 400), d = JointAt(ox + 400, oy + 400);
    const int plain = Pipe(a, b);
    const int valved = Pipe(c, d);
    AddValveOn(valved, FCV);
    form->ToolButtonFittingsAddClick();

    // add is the form's placing method, called with the click as both coordinate pairs; refusal is
    // the expected message, empty when a dialog should open, and dialog is the expected item
    // dialog call.
    struct Case {
        const char *what;
        void (TNetworkForm::*add)(int, int, int, int);
        int x, y;
        const char *refusal; // empty: the dialog opens
        std::string dialog;
    };
    const std::string p = std::to_string(plain), v = std::to_string(valved);
    const Case cases[] = {
        {"pump on a node", &TNetworkForm::AddPump, ox, oy,
         "Pump cannot be added at same position as an existing node. \r\rA Pump must be added to a pipe by clicking on "
         "the pipe", ""},
        {"pump on nothing", &TNetworkForm::AddPump, ox + 200, oy + 200,
         "Pump cannot be added on to a blank section of the drawing. \r\rA Pump must be added to a pipe by clicking on "
         "the pipe", ""},
        {"pump on a valve pipe", &TNetworkForm::AddPump, ox + 200, oy + 400,
         "Pump cannot be added to a pipe where a Control Valve already exists. \r\rEither remove the control valve, "
         "or add the pump to a different pipe.\r", ""},
        {"fittings on nothing", &TNetworkForm::AddFittings, ox + 200, oy + 200,
         "Fittings cannot be added on to a blank section of the drawing. \r\rFittings must be added to a pipe by "
         "clicking on the pipe", ""},
        {"fittings", &TNetworkForm::AddFittings, ox + 100, oy, "", "Fittings " + p + " entry"},
        {"component on a node", &TNetworkForm::AddComponentPressureLoss, ox + 400, oy + 400,
         "Fixed Pressure Loss component cannot be added at same position as an existing node. \r\rA Fixed Pressure "
         "Loss component must be added to a pipe by clicking on the pipe", ""},
        {"component", &TNetworkForm::AddComponentPressureLoss, ox + 300, oy, "", "Component " + p},
        {"valve on nothing", &TNetworkForm::AddFlowControl, ox + 200, oy + 200,
         "Control valve component cannot be added on to a blank section of the drawing. \r\rA Control valve component "
         "must be added to a pipe by clicking on the pipe", ""},
        {"valve", &TNetworkForm::AddFlowControl, ox + 200, oy + 400, "", "FlowControl " + v},
    };
    for (const Case &c : cases) {
        itemDialogs.Calls.clear();
        // An empty refusal means no message is expected.
        if (*c.refusal)
            dialogs.Expect(TDialogKind::Information, c.refusal);
        (form.get()->*c.add)(c.x, c.y, c.x, c.y);
        EXPECT_EQ(itemDialogs.Calls, c.dialog.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.dialog})
            << c.what;
    }
    // The items stand where the pipe was clicked.
    EXPECT_DOUBLE_EQ(Net().GetPipe(plain).FittingsPositionPercentageAlongPipe, 25);
    // On the 400-long pipe, clicks at ox + 100 and ox + 300 give 100 / 400 = 25 % and 300 / 400 =
    // 75 %.
    EXPECT_DOUBLE_EQ(Net().GetPipe(plain).ComponentPressurePositionPercentageAlongPipe, 75);
    EXPECT_DOUBLE_EQ(Net().GetPipe(valved).FlowControlPositionPercentageAlongPipe, 0) << "kept: it had its valve";

    // A valve never goes onto a pipe with a pump.
    Net().GetPipe(plain).PumpCount = 1;
    itemDialogs.Calls.clear();
    // The refusal points to a variable speed pump as the way to set the flow, and no dialog opens.
    dialogs.Expect(TDialogKind::Information,
                   "Control valve component cannot be added on to a pipe with a pump on. \r\rEither remove the pump, "
                   "or add the control valve to a different pipe.\r\rNote: If the pump type is 'variable speed' then "
                   "the flow can be set directly on the pump.");
    form->AddFlowControl(ox + 200, oy, ox + 200, oy);
    EXPECT_TRUE(itemDialogs.Calls.empty());
}

TEST_F(Placement, DemandFlowsOnlyOnJoints)
{
    const int joint = JointAt(ox, oy);
    const int tank = AddNodeAt(Net(), ox + 400, oy, Tank);
    // A click 40 away from the joint hits no node and is refused.
    dialogs.Expect(TDialogKind::Information, "Cannot add a flow demand at this point.\r\rClick on a regular joint "
                                             "node to add a flow demand at that point.");
    form->AddDemandFlow(ox + 40, oy, 5);
    dialogs.Expect(TDialogKind::Information,
                   "Flow demands can only be added at nodes that are\rnot of type tank or end pressure.\r\rClick on a "
                   "regular node to add a flow demand at that point.");
    // A tank is refused with its own message; neither refusal opens a dialog.
    form->AddDemandFlow(ox + 400, oy, 5);
    EXPECT_TRUE(itemDialogs.Calls.empty());
    // On the joint, the demands dialog opens and the joint is selected.
    form->AddDemandFlow(ox, oy, 5);
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Demands " + std::to_string(joint) + " in"});
    EXPECT_EQ(States().CurrentNodeIdSelected, joint);
    (void)tank;
}

TEST_F(Placement, FreeTextsAreEditedWhereTheyStandOrAddedWithTheLastStyle)
{
    // A new text takes the size and angle of the last one.
    form->lastFreeTextSize = 14;
    form->lastFreeTextAngle = 90;
    itemDialogs.OnOpen = [&] { Net().GetFreeText(1).Color = 0x0000FF; };
    // The text stands at the first coordinate pair, (ox + 13, oy + 7), and its text is empty.
    form->AddFreeText(ox + 13, oy + 7, ox, oy);
    ASSERT_EQ(Net().FreeTextsCount, 1);
    const TFreeText &text = Net().GetFreeText(1);
    EXPECT_EQ(text.x, ox + 13);
    EXPECT_EQ(text.y, oy + 7);
    EXPECT_EQ(text.Size, 14);
    EXPECT_EQ(text.Angle, 90);
    EXPECT_EQ(text.GetText(), "");
    // What the dialog left becomes the next text's style.
    EXPECT_EQ(form->lastFreeTextColor, 0x0000FF);
    // A click 7 and 3 away from the text hits it, so its dialog opens again and no second text is
    // added.
    form->AddFreeText(ox + 20, oy + 10, ox, oy); // 7 and 3 away: the same text
    EXPECT_EQ(Net().FreeTextsCount, 1);
    EXPECT_EQ(itemDialogs.Calls, (std::vector<std::string>{"FreeText 1", "FreeText 1"}));
}

} // namespace
} // namespace tessaran::test
