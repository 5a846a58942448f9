// The node and pipe property panels: what a fill shows, what typing writes,
// the refusals, and that showing an item never changes it.
#include "Drawing_Fixture.h"

#include "drawing_qt/Reference_Image.h"
#include "platform/Stream.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "platform/qt/Text_Box.h"
#include "units/widgets/RightEdit.h"
#include "model/Fitting_Set_Class.h"
#include "platform/qt/Stored_Text_Check.h"
#include "support/Test_Paths.h"

#include <QLocale>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QToolButton>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <map>
#include <string>

namespace tessaran::test {
namespace {

// A hidden tip lingers a moment; wait until it is gone.
void HideTip()
{
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
}

class Panels : public DrawingTest {
protected:
    // Selects an item the way a click does and fills both panels.
    void SelectNode(int id)
    {
        States().CurrentNodeIdSelected = id;
        form->UpdatePanelsNode(id, true);
    }
    void SelectPipe(int id)
    {
        States().CurrentPipeIdSelected = id;
        form->UpdatePanelsPipe(id, true);
    }
    // Replaces a box's text by typing, as the user does.
    static void Type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // Types the text and commits it with Enter: the panel hears the whole
    // entry only then.
    static void Enter(QLineEdit *box, const QString &text)
    {
        Type(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The warning a refused entry gives, naming the box.
    static QString Refusal(const QLineEdit *box) { return InvalidEntryMessage(EntryName(box)); }
    std::vector<std::uint8_t> Saved()
    {
        TMemoryStream stream;
        Net().Save(stream);
        return stream.Bytes();
    }
    TConfigOptions &Options() { return Net().ConfigOptions; }
};

TEST_F(Panels, TypedPipeValuesFollowTheirZeroRulesAndUnits)
{
    const int p = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    TPipe &pipe = Net().GetPipe(p);
    pipe.Length_m = 12.3456789;
    pipe.InnerRoughness_m = 0.000045;
    pipe.InnerDiameter_m = 0.1;
    SelectPipe(p);
    EXPECT_EQ(form->RightEditPipeRoughness->text(), "0.045000");
    EXPECT_EQ(pipe.Length_m, 12.3456789) << "showing the pipe keeps its unrounded value";

    dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Roughness");
    Enter(form->RightEditPipeRoughness, "0");
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, 0.000045) << "a roughness of 0 is not written";
    EXPECT_EQ(form->RightEditPipeRoughness->text(), "0.045000");
    Enter(form->RightEditPipeRoughness, "0.2");
    EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, 0.0002);
    Type(form->RightEditPipeDiameter, "0");
    EXPECT_DOUBLE_EQ(pipe.InnerDiameter_m, 0.1) << "a diameter of 0 is not written";
    // ... and leaving the box says so and shows the diameter kept.
    dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Diameter");
    Enter(form->RightEditPipeLength, "0");
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(form->RightEditPipeDiameter->text(),
              QString::fromStdString(convertAndFormat(unt_m, Options().UnitOfDiameter, 0.1)));
    EXPECT_DOUBLE_EQ(pipe.Length_m, 0.0) << "a length of 0 is written";

    // Every change of the text converts from the display unit.
    // The options dialog's OK refills the panels in the new units.
    Options().UnitOfLength = unt_ft;
    form->RefreshAfterOptions(false);
    EXPECT_EQ(form->LabelPipeLengthUnits->text(), QString::fromStdString(unitName(unt_ft)));
    Enter(form->RightEditPipeLength, "10");
    EXPECT_NEAR(pipe.Length_m, 3.048, 1e-12);
    Type(form->EditPipeName, "Main line");
    EXPECT_EQ(pipe.Name, "Main line");
}

// What a box stores is the number it shows, or nothing: an entry that is
// not exactly a number under the box's rule (exponent notation "1e3", whose
// "13" must never be stored; "-5" in a length, its minus refused; an
// unfinished "1e"; an emptied box) is refused as a whole on leaving the
// box. The user is told, naming the box,
// the item gets back the exact value it held before the entry (not the
// "5" or "1" written on the way) and the box shows it.
TEST_F(Panels, TypedNumbersAreStoredAsMeantOrRefusedWholeOnLeaving)
{
    const int j = JointAt(ox, oy);
    const int p = Pipe(j, JointAt(ox + 400, oy));
    struct Case {
        TRightEdit *box;
        const char *typed;
        bool refused;
        double stored; // in the box's unit, when not refused
    };
    const Case cases[] = {
        {form->RightEditPipeLength, "1e3", true, 0},
        {form->RightEditPipeLength, "1.5E-2", true, 0},
        {form->RightEditPipeLength, "1500", false, 1500},
        {form->RightEditPipeLength, "0.015", false, 0.015},
        {form->RightEditPipeLength, "-5", false, 5},
        {form->RightEditPipeLength, "", true, 0},
        {form->RightEditPipeLength, "7x", false, 7},
        {form->RightEditPipeLength, "1e", true, 0},
        {form->RightEditPipeDiameter, "2e-", true, 0},
        {form->RightEditJointElevation, "-5", false, -5},
        {form->RightEditJointElevation, "-2e1", true, 0},
        {form->RightEditJointElevation, "-20.5", false, -20.5},
        {form->RightEditDemandOutFlow, "-5", false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " \"" + c.typed + "\"");
        TPipe &pipe = Net().GetPipe(p);
        TNode &joint = Net().GetNode(j);
        pipe.Length_m = 12.3456789;
        pipe.InnerDiameter_m = 0.1;
        joint.Elevation_m = 3.21;
        joint.JointDischarge_m3s = 0.00123;
        SelectPipe(p);
        SelectNode(j);
        // The demand boxes are edited through their dialog; enabled here to type.
        form->RightEditDemandOutFlow->setEnabled(true);
        const bool pipeBox = c.box == form->RightEditPipeLength || c.box == form->RightEditPipeDiameter;
        const QString shown = c.box->text();
        const auto held = [&] {
            const TConfigOptions &o = Options();
            if (c.box == form->RightEditPipeLength)
                return convertUnit(unt_m, o.UnitOfLength, pipe.Length_m);
            if (c.box == form->RightEditPipeDiameter)
                return convertUnit(unt_m, o.UnitOfDiameter, pipe.InnerDiameter_m);
            if (c.box == form->RightEditJointElevation)
                return convertUnit(unt_m, o.UnitOfElevation, joint.Elevation_m);
            return convertUnit(unt_m3_sec, o.UnitOfFlow, joint.JointDischarge_m3s);
        };
        const double before = held();
        HideTip();
        Type(c.box, c.typed);
        EXPECT_EQ(held(), before) << "nothing is stored before the entry is committed";
        // The refusal names the box, whoever refuses it (the box or the panel).
        if (c.refused)
            dialogs.Expect(TDialogKind::Warning, c.box == form->RightEditPipeLength
                                                     ? QStringLiteral("Numeric entry is not valid: Length")
                                                 : c.box == form->RightEditDemandOutFlow
                                                     ? QStringLiteral("Numeric entry is not valid: Demands Out")
                                                     : Refusal(c.box));
        (pipeBox ? static_cast<QWidget *>(form->EditPipeName) : form->EditNodeName)->setFocus();
        EXPECT_TRUE(dialogs.AllShown());
        if (c.refused) {
            EXPECT_EQ(held(), before);
            EXPECT_EQ(c.box->text(), shown);
        } else {
            EXPECT_NEAR(held(), c.stored, 1e-12);
            // The box shows what its filter let in ("-5" shows 5), and that.
            EXPECT_DOUBLE_EQ(QLocale().toDouble(c.box->text()), c.stored);
        }
    }
    HideTip();
}

// What a panel shows is what the network holds: a value a box refuses (a
// diameter or roughness of 0, a box left empty or holding only a point) is
// not stored, so leaving the box warns and shows the stored value again.
TEST_F(Panels, LeavingABoxWithARefusedValueWarnsAndShowsTheStoredValue)
{
    const int p = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    const int t = AddNodeAt(Net(), ox, oy + 200, Tank);
    struct Case {
        TRightEdit *box;
        const char *typed;
        bool pipeBox;
    };
    const Case cases[] = {
        {form->RightEditPipeDiameter, "0", true},   {form->RightEditPipeRoughness, "0", true},
        {form->RightEditPipeLength, "", true},      {form->RightEditPipeDiameter, ".", true},
        {form->RightEditLiquidLevel, "", false},    {form->RightEditTankElevation, "-", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " \"" + c.typed + "\"");
        SelectPipe(p);
        SelectNode(t);
        const QString shown = c.box->text();
        const std::vector<std::uint8_t> before = Saved();
        const auto values = [&] {
            const TPipe &pipe = Net().GetPipe(p);
            const TNode &tank = Net().GetNode(t);
            return std::vector<double>{pipe.Length_m, pipe.InnerDiameter_m, pipe.InnerRoughness_m, tank.LiquidLevel_m,
                                       tank.Elevation_m};
        };
        const std::vector<double> valuesBefore = values();
        Type(c.box, c.typed);
        EXPECT_EQ(Saved(), before) << "nothing refused is stored";
        dialogs.Expect(TDialogKind::Warning, Refusal(c.box));
        (c.pipeBox ? static_cast<QWidget *>(form->EditPipeName) : form->EditNodeName)->setFocus();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(c.box->text(), shown);
        EXPECT_EQ(values(), valuesBefore);
    }
    // A sound value leaves quietly.
    const int shownBefore = BoxesShown();
    Type(form->RightEditPipeDiameter, "50");
    form->EditPipeName->setFocus();
    EXPECT_EQ(BoxesShown(), shownBefore);
    EXPECT_EQ(form->RightEditPipeDiameter->text(), "50");
}

// Names and notes are stored in code page 1252: a character outside it
// comes back as "?" after saving, so the first one typed is named at once.
TEST_F(Panels, NamesAndNotesNameACharacterTheFileCannotHold)
{
    const int j = JointAt(ox, oy);
    const int p = Pipe(j, JointAt(ox + 400, oy));
    SelectPipe(p);
    SelectNode(j);
    const auto typeText = [](QWidget *box, const QString &text) {
        box->setFocus();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
    };
    struct Case {
        QWidget *box;
        QString typed, refused;
    };
    const Case cases[] = {
        {form->EditNodeName, QStringLiteral("\u03a3\u03c4\u03ac\u03b8\u03bc\u03b7"), QStringLiteral("\u03a3")},
        {form->EditPipeName, QStringLiteral("Main \u914d\u7ba1"), QStringLiteral("\u914d")},
        {form->MemoPipeNotes, QStringLiteral("\u0391 valve"), QStringLiteral("\u0391")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        HideTip();
        typeText(c.box, "Caf\u00e9 ");
        EXPECT_FALSE(QToolTip::isVisible()) << "code page 1252 holds an e acute";
        typeText(c.box, c.typed);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), CharacterNotStoredText(c.refused));
    }
    HideTip();
}

TEST_F(Panels, ASurfacePressureBelowVacuumStoresTheVacuumLimit)
{
    const int t = AddNodeAt(Net(), ox, oy, Tank);
    Options().UnitOfSurfacePressure = unt_Bar_G;
    Options().Atmosphere_bar_a = 1.01325;
    SelectNode(t);
    dialogs.Expect(TDialogKind::Information,
                   "The pressure value is less than that of a perfect vacuum, i.e. < 0.0 bar absolute.\r\rThe  value "
                   "will be set to 0.0 bar absolute (or equivalent in other units).\r\r ");
    Enter(form->RightEditSurfacePressure, "-2");
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_NEAR(Net().GetNode(t).Surface_Pressure_Bar_g, -1.01325, 1e-12);
    EXPECT_EQ(form->RightEditSurfacePressure->text(),
              QString::fromStdString(convertPressureAndFormat(unt_Bar_G, unt_Bar_G, -1.01325, 1.01325, 1000)));
    Enter(form->RightEditSurfacePressure, "-0.5");
    EXPECT_DOUBLE_EQ(Net().GetNode(t).Surface_Pressure_Bar_g, -0.5);
}

TEST_F(Panels, KeysBeyondABoxsLimitsAreRefused)
{
    const int t = AddNodeAt(Net(), ox, oy, Tank);
    Options().UnitOfLiquidLevel = unt_m;
    SelectNode(t);
    // The liquid level takes three decimals whatever its unit shows.
    dialogs.Expect(TDialogKind::Information, QString::fromUtf8(MaxPostDecimalDigitsMessage.data(),
                                                               static_cast<qsizetype>(MaxPostDecimalDigitsMessage.size())));
    Enter(form->RightEditLiquidLevel, "1.2345");
    EXPECT_EQ(form->RightEditLiquidLevel->text(), "1.234");
    EXPECT_DOUBLE_EQ(Net().GetNode(t).LiquidLevel_m, 1.234);
    EXPECT_FALSE(form->ImageTank1->isHidden()) << "a tank with liquid shows its liquid";

    // No minus where negatives are not allowed: the key never reaches the
    // box, which shows 5, and 5 is what leaving it stores. Elevations take
    // one.
    const int p = Pipe(t, JointAt(ox + 400, oy));
    SelectPipe(p);
    Type(form->RightEditPipeLength, "-5");
    EXPECT_EQ(form->RightEditPipeLength->text(), "5");
    Enter(form->RightEditTankElevation, "-3");
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_DOUBLE_EQ(Net().GetPipe(p).Length_m, 5.0);
    EXPECT_DOUBLE_EQ(Net().GetNode(t).Elevation_m, -3.0);
}

TEST_F(Panels, EqualDemandsZeroTheOtherSide)
{
    const int j = JointAt(ox, oy);
    TNode &node = Net().GetNode(j);
    Options().UnitOfFlow = unt_L_sec;
    node.JointSupply_m3s = convertUnit(unt_L_sec, unt_m3_sec, 2);
    SelectNode(j);
    // The demand boxes are edited through their dialog; enabled here to type.
    form->RightEditDemandOutFlow->setEnabled(true);
    dialogs.Expect(TDialogKind::Information,
                   "In-flow and Out-flow demands are set to the same value.\r\rThis is not allowed since it has no "
                   "effect on the solved system results.\r\rDemand flows define an amount of flow entering or leaving "
                   "the system at a specific point (from or to an external source). \r\rThe Out-flow demand will be "
                   "set to zero.\r\rPlease re-enter the demand flows as appropriate.");
    Enter(form->RightEditDemandOutFlow, "2");
    EXPECT_EQ(node.JointDischarge_m3s, 0.0);
    EXPECT_DOUBLE_EQ(node.JointSupply_m3s, 0.002);

    node.JointDischarge_m3s = convertUnit(unt_L_sec, unt_m3_sec, 3);
    node.JointSupply_m3s = 0;
    form->UpdatePanelsNode(j, false);
    form->RightEditDemandInFlow->setEnabled(true);
    dialogs.Expect(TDialogKind::Information,
                   "In-flow and Out-flow demands are set to the same value.\r\rThis is not allowed since it has no "
                   "effect on the solved system results.\r\rDemand flows define an amount of flow entering or leaving "
                   "the system at a specific point (from or to an external source). \r\rThe In-flow demand will be "
                   "set to zero.\r\rPlease re-enter the demand flows as appropriate.");
    Enter(form->RightEditDemandInFlow, "3");
    EXPECT_EQ(node.JointSupply_m3s, 0.0);
    EXPECT_DOUBLE_EQ(node.JointDischarge_m3s, 0.003);
}

TEST_F(Panels, MassAndGasDemandsShowTheVolumeFlowUnitsDecimals)
{
    TUnit threeDecimals = unt_m3_sec;
    for (int u = unt_m3_sec; u <= unt_Barrels_Oil_day; ++u)
        if (unitDecimals(static_cast<TUnit>(u)) == 3)
            threeDecimals = static_cast<TUnit>(u);
    ASSERT_EQ(unitDecimals(threeDecimals), 3);
    Options().UnitOfFlow = threeDecimals;
    Options().UnitOfMassFlow = unt_kg_sec;
    Options().UnitOfGasFlow = unt_SCMH;
    ASSERT_NE(unitDecimals(unt_kg_sec), 3);

    const int j = JointAt(ox, oy);
    TNode &node = Net().GetNode(j);
    node.JointDemandUseFlowType = MassFlow;
    node.JointDischarge_kgs = 1.23456;
    SelectNode(j);
    EXPECT_EQ(form->RightEditDemandOutFlow->text(), QString::fromStdString(formatFixed(3, 1.23456)));
    EXPECT_EQ(form->LabelDemandOutFlowUnits->text(), QString::fromStdString(unitName(unt_kg_sec)));
    EXPECT_FALSE(form->RightEditDemandOutFlow->isEnabled());
    EXPECT_EQ(node.JointDischarge_kgs, 1.23456) << "the shown, rounded figure is not written back";

    node.JointDemandUseFlowType = GasFlow;
    node.JointSupply_SCMH = 7.654321;
    form->UpdatePanelsNode(j, false);
    EXPECT_EQ(form->RightEditDemandInFlow->text(), QString::fromStdString(formatFixed(3, 7.654321)));
    EXPECT_EQ(form->LabelDemandInFlowUnits->text(), QString::fromStdString(unitName(unt_SCMH)));
}

TEST_F(Panels, NodeTypeChangesAreRefusedWhereTheyCannotStand)
{
    // a -> b -> c: b has one pipe in and one out.
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy), c = JointAt(ox + 800, oy);
    Pipe(a, b);
    const int bc = Pipe(b, c);
    auto choose = [&](int node, int entry) {
        SelectNode(node);
        form->ComboBoxNodeType->setCurrentIndex(entry);
        form->ComboBoxNodeTypeChange();
    };

    dialogs.Expect(TDialogKind::Information, "The node cannot be converted to an End Pressure node.\r\rDemand "
                                             "Pressure nodes must be at the end of a single pipe.");
    choose(b, 1);
    EXPECT_EQ(Net().GetNode(b).NodeType, Joint);
    EXPECT_EQ(form->ComboBoxNodeType->currentIndex(), 2) << "the box shows the type kept";

    AddValveOn(bc, PRV);
    form->RefreshScreen(true);
    const std::vector<std::uint8_t> before = Saved();
    dialogs.Expect(TDialogKind::Information, "Node cannot be changed to a tank. \r\rAt least one pipe coming in to "
                                             "the node contains a PRV, which is not allowed.");
    choose(c, 0);
    EXPECT_TRUE(Saved() == before) << "a refused change leaves the network as it was";

    AddValveOn(bc, BPV);
    dialogs.Expect(TDialogKind::Information, "Node cannot be changed to a tank.\r\rAt least one pipe leaving the "
                                             "node contains a BPV, which is not allowed.");
    choose(b, 0);
    EXPECT_EQ(Net().GetNode(b).NodeType, Joint);

    // Allowed: the end of a single pipe becomes an end-pressure node.
    Net().GetPipe(bc).FlowControlCount = 0;
    Net().GetNode(c).JointDischarge_m3s = 0.01;
    choose(c, 1);
    EXPECT_EQ(Net().GetNode(c).NodeType, EndPressure);
    EXPECT_EQ(Net().GetNode(c).NodeImageIndex, 5);
    EXPECT_EQ(Net().GetNode(c).JointDischarge_m3s, 0.0);
    EXPECT_EQ(form->LabelNodeType->text(), "End Pressure");
}

TEST_F(Panels, PumpAndValveExcludeEachOther)
{
    const int p = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    AddValveOn(p, FCV);
    SelectPipe(p);
    dialogs.Expect(TDialogKind::Information, "Pump cannot be added on to a pipe with a Control Valve on. \r\rEither "
                                             "remove the Control Valve, or add the Pump to a different pipe.\r");
    QTest::mouseClick(form->BitBtnPump, Qt::LeftButton);
    EXPECT_EQ(Net().GetPipe(p).PumpCount, 0);

    Net().GetPipe(p).FlowControlCount = 0;
    Net().GetPipe(p).PumpCount = 1;
    form->UpdatePanelsPipe(p, false);
    dialogs.Expect(TDialogKind::Information,
                   "Control valve component cannot be added on to a pipe with a pump on. \r\rEither remove the pump, "
                   "or add the control valve to a different pipe.\r\rNote: If the pump type is 'variable speed' then "
                   "the flow can be set directly on the pump.");
    QTest::mouseClick(form->BitBtnFlowControl, Qt::LeftButton);
    EXPECT_EQ(Net().GetPipe(p).FlowControlCount, 0);
    EXPECT_TRUE(itemDialogs.Calls.empty());

    // Otherwise the buttons open their dialogs.
    QTest::mouseClick(form->BitBtnPump, Qt::LeftButton);
    QTest::mouseClick(form->BitBtnComponentPressure, Qt::LeftButton);
    QTest::mouseClick(form->BitBtnPipeFittings, Qt::LeftButton);
    EXPECT_EQ(itemDialogs.Calls, (std::vector<std::string>{"Pump " + std::to_string(p),
                                                           "Component " + std::to_string(p),
                                                           "Fittings " + std::to_string(p) + " entry"}));
}

// The pump button on a pipe without a pump: the pipe gets a pump only when
// the editor saves one; Cancel leaves the pipe as it was.
TEST_F(Panels, PumpEditorCancelledLeavesThePipeWithoutAPump)
{
    const int p = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    SelectPipe(p);
    itemDialogs.SavePumpAnswer = false;
    QTest::mouseClick(form->BitBtnPump, Qt::LeftButton);
    EXPECT_EQ(Net().GetPipe(p).PumpCount, 0);
    EXPECT_EQ(form->BitBtnPump->text(), "0");

    itemDialogs.SavePumpAnswer = true;
    QTest::mouseClick(form->BitBtnPump, Qt::LeftButton);
    EXPECT_EQ(Net().GetPipe(p).PumpCount, 1);
    EXPECT_EQ(form->BitBtnPump->text(), "1");

    // Cancelled on a pipe that has its pump: the pump stays.
    itemDialogs.SavePumpAnswer = false;
    QTest::mouseClick(form->BitBtnPump, Qt::LeftButton);
    EXPECT_EQ(Net().GetPipe(p).PumpCount, 1);
}

TEST_F(Panels, ItemButtonsCountOnlyItemsSwitchedOn)
{
    const int p = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    TPipe &pipe = Net().GetPipe(p);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressureUseInCalc = false;
    pipe.PumpCount = 1;
    SelectPipe(p);
    EXPECT_EQ(form->BitBtnComponentPressure->text(), "0");
    EXPECT_FALSE(form->CheckBoxCalcComponentPressure->isHidden());
    EXPECT_FALSE(form->CheckBoxCalcComponentPressure->isChecked());
    EXPECT_EQ(form->BitBtnPump->text(), "1");
    EXPECT_TRUE(form->CheckBoxCalcPump->isChecked());
    EXPECT_TRUE(form->CheckBoxCalcFlowControl->isHidden()) << "no valve, no Include box";
    EXPECT_FALSE(form->LabelInclude->isHidden());
    EXPECT_TRUE(pipe.PumpUseInCalc) << "setting the boxes wrote nothing";

    QTest::mouseClick(form->CheckBoxCalcComponentPressure, Qt::LeftButton);
    EXPECT_TRUE(pipe.ComponentPressureUseInCalc);
    EXPECT_EQ(form->BitBtnComponentPressure->text(), "1");

    // In results mode only the items in use open, read-only.
    form->ResultsMode = true;
    pipe.PumpUseInCalc = false;
    form->UpdatePanelsPipe(p, false);
    EXPECT_FALSE(form->BitBtnPump->isEnabled());
    EXPECT_TRUE(form->BitBtnComponentPressure->isEnabled());
    EXPECT_FALSE(form->RightEditPipeLength->isEnabled());
    form->ResultsMode = false;
}

TEST_F(Panels, ShowingEveryItemOfAnExampleChangesNothing)
{
    QStringList files;
    for (const char *folder : {"/data/ExampleSystems", "/data/ExampleSystemsCompressible"}) {
        const QDir examples(QString::fromStdString(tessaran::test::SourceDir()) + folder);
        for (const QString &file : examples.entryList({"*.trz"}, QDir::Files))
            files << examples.filePath(file);
    }
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        TMemoryStream stream;
        stream.LoadFromFile(file.toStdString());
        Net().Load(stream);
        form->RefreshScreen(true);
        const std::vector<std::uint8_t> before = Saved();
        for (int id = Net().GetNextNodeId(0); id > 0; id = Net().GetNextNodeId(id)) {
            SelectNode(id);
            form->RefreshScreen(true);
        }
        for (int id = Net().GetNextPipeId(0); id > 0; id = Net().GetNextPipeId(id)) {
            SelectPipe(id);
            form->RefreshScreen(true);
        }
        EXPECT_TRUE(Saved() == before);
        States().CurrentNodeIdSelected = States().CurrentPipeIdSelected = 0;
    }
}

TEST_F(Panels, ANodeInAnotherZoneIsShownAndStoredWithItsOwnFluid)
{
    const int a = JointAt(ox, oy);
    const int t = AddNodeAt(Net(), ox + 400, oy, Tank);
    const int p = Pipe(a, t);
    Net().FluidZonesCount = 2;
    Net().FluidZones[2].Fluid = Net().FluidZones[1].Fluid;
    Net().FluidZones[2].Fluid.density_kgs_m3 = 500;
    Net().GetPipe(p).FluidZoneIndex = 2;
    Net().CurrentFluidZone = 1;
    ASSERT_EQ(Net().GetNodeFluidZoneIndex(t), 2);
    Options().UnitOfSurfacePressure = unt_m_hd_fluid;
    Net().GetNode(t).Surface_Pressure_Bar_g = 1.0;

    SelectNode(t);
    EXPECT_EQ(form->RightEditSurfacePressure->text(),
              QString::fromStdString(convertPressureAndFormat(unt_Bar_G, unt_m_hd_fluid, 1.0,
                                                              Options().Atmosphere_bar_a, 500)));
    Enter(form->RightEditSurfacePressure, "10");
    EXPECT_NEAR(Net().GetNode(t).Surface_Pressure_Bar_g,
                convertPressure(unt_m_hd_fluid, unt_Bar_G, 10, Options().Atmosphere_bar_a, 500), 1e-12);
}

TEST_F(Panels, NotesStopAtTheStoredLength)
{
    const int j = JointAt(ox, oy);
    SelectNode(j);
    form->MemoNodeNotes->setFocus();
    QTest::keyClicks(form->MemoNodeNotes, QString(195, 'a'));
    QTest::keyClicks(form->MemoNodeNotes, QString(10, 'b'));
    EXPECT_EQ(form->MemoNodeNotes->toPlainText(), QString(195, 'a') + QString(5, 'b'));
    ASSERT_EQ(Net().GetNode(j).Notes.size(), 1u);
    EXPECT_EQ(Net().GetNode(j).Notes[0], std::string(195, 'a') + std::string(5, 'b'));
    // A line break takes two of the stored characters.
    QTest::keyClick(form->MemoNodeNotes, Qt::Key_Backspace);
    QTest::keyClick(form->MemoNodeNotes, Qt::Key_Return);
    QTest::keyClick(form->MemoNodeNotes, Qt::Key_C);
    EXPECT_EQ(form->MemoNodeNotes->toPlainText(), QString(195, 'a') + QString(4, 'b') + "\n");
    EXPECT_EQ(Net().GetNode(j).Notes, std::vector<std::string>{std::string(195, 'a') + std::string(4, 'b')});

    const int p = Pipe(j, JointAt(ox + 400, oy));
    SelectPipe(p);
    form->MemoPipeNotes->setFocus();
    QTest::keyClicks(form->MemoPipeNotes, QString(230, 'x'));
    ASSERT_EQ(Net().GetPipe(p).Notes.size(), 1u);
    EXPECT_EQ(Net().GetPipe(p).Notes[0].size(), 200u);
}

// Ctrl+V into a Notes box while nothing owns the clipboard leaves the notes
// as typed; every multi-line box of the window is one that guards it.
TEST_F(Panels, APasteOfAnEmptyClipboardIntoTheNotesDoesNothing)
{
    const int j = JointAt(ox, oy);
    SelectNode(j);
    form->MemoNodeNotes->setFocus();
    QTest::keyClicks(form->MemoNodeNotes, "Drain");
    // What the desktop's clipboard gives when nothing owns it: data
    // without a format.
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(form->MemoNodeNotes, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->MemoNodeNotes->toPlainText(), "Drain");
    EXPECT_EQ(Net().GetNode(j).Notes, std::vector<std::string>{"Drain"});

    for (QPlainTextEdit *box : form->findChildren<QPlainTextEdit *>())
        EXPECT_NE(dynamic_cast<TPlainTextBox *>(box), nullptr) << box->objectName().toStdString();
}

TEST_F(Panels, UpAndDownWalkTheItemsAndWrap)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy), c = JointAt(ox + 800, oy);
    const int p1 = Pipe(a, b), p2 = Pipe(b, c);
    States().CurrentNodeIdSelected = c;
    form->UpDownNodeClick(false);
    EXPECT_EQ(States().CurrentNodeIdSelected, a);
    form->UpDownNodeClick(true);
    EXPECT_EQ(States().CurrentNodeIdSelected, c);
    EXPECT_EQ(form->ComboBoxNodeId->currentText(), QString("Node:%1").arg(c, 4));
    States().CurrentPipeIdSelected = p1;
    QTest::mouseClick(form->UpDownPipeUp, Qt::LeftButton);
    EXPECT_EQ(States().CurrentPipeIdSelected, p2);
    QTest::mouseClick(form->UpDownPipeDown, Qt::LeftButton);
    EXPECT_EQ(States().CurrentPipeIdSelected, p1);
}

TEST_F(Panels, AClickHighlightsAPanelUntilItsTimer)
{
    const int p1 = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    const QColor normal = form->PanelPipes->palette().color(QPalette::Window);
    SelectPipe(p1);
    EXPECT_EQ(form->PanelPipes->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_TRUE(form->TimerPipePanelHighlight->isActive());
    EXPECT_EQ(form->TimerPipePanelHighlight->interval(), 500);
    form->TimerPipePanelHighlightTimer();
    EXPECT_FALSE(form->TimerPipePanelHighlight->isActive());
    EXPECT_EQ(form->PanelPipes->palette().color(QPalette::Window), normal);
    SelectPipe(p1);
    EXPECT_EQ(form->PanelPipes->palette().color(QPalette::Window), normal) << "the same pipe again: no highlight";
}

TEST_F(Panels, PanelsSayHowToSelectAndTheDemandButtonsOpenTheirDialog)
{
    form->ShowLeftPanel();
    dialogs.Expect(TDialogKind::Information, "No pipe selected. Click on a pipe on the drawing to select it.");
    QTest::mouseClick(form->PanelPipes, Qt::LeftButton, Qt::NoModifier, QPoint(190, 150));
    dialogs.Expect(TDialogKind::Information, "No node selected. Click on a node on the drawing to select it.");
    QTest::mouseClick(form->PanelNodeHeader, Qt::LeftButton, Qt::NoModifier, QPoint(190, 78));

    const int j = JointAt(ox, oy);
    SelectNode(j);
    QTest::mouseClick(form->BitBtnDemandOutFlow, Qt::LeftButton);
    QTest::mouseClick(form->BitBtnDemandInFlow, Qt::LeftButton);
    EXPECT_EQ(itemDialogs.Calls, (std::vector<std::string>{"Demands " + std::to_string(j) + " out",
                                                           "Demands " + std::to_string(j) + " in"}));
}

TEST_F(Panels, TheColourListSetsColourAndWidth)
{
    const int p = Pipe(JointAt(ox, oy), JointAt(ox + 400, oy));
    TPipe &pipe = Net().GetPipe(p);
    pipe.LineColor = 0x0000FF;
    pipe.LineWidth = 3;
    SelectPipe(p);
    ASSERT_EQ(form->ComboBoxPipeColors->count(), 18);
    EXPECT_EQ(form->ComboBoxPipeColors->currentIndex(), 8);
    EXPECT_EQ(form->ComboBoxPipeColors->currentText(), "Red");
    form->ComboBoxPipeColorsClick(16);
    EXPECT_EQ(pipe.LineColor, 0xFFB000u);
    EXPECT_EQ(pipe.LineWidth, 5);
}

TEST_F(Panels, ThePipeMenuRunsThePanelsButtons)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b);
    SelectPipe(p);
    auto run = [&](const char *name) {
        for (QAction *action : form->PopupMenu1->actions())
            if (action->objectName() == name)
                action->trigger();
    };
    run("AddEditFittings1");
    run("AddEditComponentLoss1");
    run("AddEditControlValve1");
    run("AddEditPump1");
    EXPECT_EQ(itemDialogs.Calls,
              (std::vector<std::string>{"Fittings " + std::to_string(p) + " entry", "Component " + std::to_string(p),
                                        "FlowControl " + std::to_string(p), "Pump " + std::to_string(p)}));
    run("ReversePipedirection1");
    int from = 0, to = 0;
    Net().GetFromAndToNodeIds(p, from, to);
    EXPECT_EQ(from, b);
    EXPECT_EQ(to, a);

    // "More..." opens the pipe menu; "Diam?" and "Material" the size database.
    QString shown;
    form->ExecPopupMenu = [&](QMenu &menu, const QPoint &) -> QAction * {
        shown = menu.objectName();
        return nullptr;
    };
    QTest::mouseClick(form->BitBtnPipePopupMenu, Qt::LeftButton);
    EXPECT_EQ(shown, "PopupMenu1");
    itemDialogs.Calls.clear();
    QTest::mouseClick(form->BitBtnPipeDiameter, Qt::LeftButton);
    QTest::mouseClick(form->BitBtnPipeMaterial, Qt::LeftButton);
    EXPECT_EQ(itemDialogs.Calls, (std::vector<std::string>{"Diameter " + std::to_string(p),
                                                           "Material " + std::to_string(p)}));

    // Without a selection the zoom button steps the scale up.
    const int scale = form->ScaleComboBox1->currentIndex();
    QTest::mouseClick(form->ToolButtonZoomSelection, Qt::LeftButton);
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), scale + 1);
}

// Where every control of the left panel lies in the window, and how far the
// panels are scrolled.
std::map<std::string, QRect> LeftPanelPlaces(TNetworkForm &form)
{
    std::map<std::string, QRect> places;
    for (QWidget *w : form.LeftPanel1->findChildren<QWidget *>())
        if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            places[w->objectName().toStdString()] = QRect(w->mapTo(&form, QPoint(0, 0)), w->size());
    places["scrolled by"] = QRect(0, form.ScrollBoxLeftPanel->verticalScrollBar()->value(), 0, 0);
    return places;
}

// The controls shown both times that lie elsewhere the second time.
std::string PlacesMoved(const std::map<std::string, QRect> &before, const std::map<std::string, QRect> &after)
{
    std::string moved;
    const auto text = [](const QRect &r) {
        return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    for (const auto &[name, place] : before)
        if (const auto now = after.find(name); now != after.end() && now->second != place)
            moved += name + " " + text(place) + " -> " + text(now->second) + "; ";
    return moved;
}

// On a laptop screen the panels scroll. Clicking one item on the drawing and
// then another of its kind leaves every control where it was, so that a
// click aimed at a box lands in that box: items that differ in what they
// carry (fittings, a pump, long names, notes, a material, a gas zone, a mass
// or gas demand) show in the same places. On the "Pipes" tab the pipe's boxes
// lie where they did whichever node is selected.
TEST_F(Panels, EveryControlStaysPutFromOneItemOfAKindToTheNext)
{
    Net().FluidZonesCount = 2;
    Net().FluidZones[2].Fluid = Net().FluidZones[1].Fluid;
    Net().FluidZones[2].Fluid.FluidIsGas = true;
    // A zigzag of liquid nodes, and a gas tank below it.
    std::vector<int> n;
    for (int i = 0; i < 7; ++i)
        n.push_back(JointAt(ox + 120 * i, oy + 120 * (i % 2)));
    const int gasTank = AddNodeAt(Net(), ox, oy + 360, Tank);
    const int gasJoin = JointAt(ox + 240, oy + 360);
    std::vector<int> pipes;
    for (int i = 0; i + 1 < 7; ++i)
        pipes.push_back(Pipe(n[i], n[i + 1]));
    const int gasPipe = Pipe(gasTank, gasJoin);
    Net().GetPipe(gasPipe).FluidZoneIndex = 2;
    pipes.push_back(gasPipe);

    Net().GetPipe(pipes[1]).FittingSet.AddFitting(TFitting{}, 12, EntryFitting);
    Net().GetPipe(pipes[2]).PumpCount = 1;
    Net().GetPipe(pipes[3]).Name = std::string(TNode::NameLength, 'W');
    Net().GetPipe(pipes[3]).Notes = {"one", "two", "three", "four", "five"};
    Net().GetPipe(pipes[4]).Material = "Stainless Steel ANSI B36.19 Welded";
    Net().GetPipe(pipes[4]).ScheduleClass = "Sch 80S";
    Net().GetPipe(pipes[4]).FittingSet.AddFitting(TFitting{}, 1, EntryFitting);
    Net().GetPipe(pipes[5]).ComponentPressureCount = 1;
    Net().GetPipe(pipes[5]).FlowControlCount = 1;

    const auto node = [this](int id, TNodeType type) -> TNode & {
        Net().GetNode(id).NodeType = type;
        return Net().GetNode(id);
    };
    node(n[0], Tank).LiquidLevel_m = 2.5;
    node(n[2], Tank).LiquidLevel_m = 0;
    Net().GetNode(gasTank).Elevation_m = 12;
    // Demand units of different lengths.
    Options().UnitOfFlow = unt_ft3_hour;
    Options().UnitOfMassFlow = unt_lb_hour;
    Options().UnitOfGasFlow = unt_MMSCFD;
    node(n[1], Joint).JointDischarge_m3s = 0.01;
    node(n[3], Joint).JointDemandUseFlowType = MassFlow;
    node(n[4], Joint).JointDemandUseFlowType = GasFlow;
    Net().GetNode(n[4]).Name = std::string(TNode::NameLength, 'W');
    node(n[5], EndPressure).Surface_Pressure_Bar_g = 2;
    node(n[6], EndPressure).Notes = {"one", "two", "three", "four", "five"};

    const auto pipeMiddle = [this](int id) {
        int from = 0, to = 0;
        Net().GetFromAndToNodeIds(id, from, to);
        return QPoint((Net().GetNode(from).x + Net().GetNode(to).x) / 2,
                      (Net().GetNode(from).y + Net().GetNode(to).y) / 2);
    };
    const struct {
        const char *kind;
        bool pipes;
        std::vector<int> ids;
    } kinds[] = {
        {"pipes", true, pipes},
        {"tanks", false, {n[0], n[2], gasTank}},
        {"join points", false, {n[1], n[3], n[4], gasJoin}},
        {"end pressure nodes", false, {n[5], n[6]}},
    };
    form->ToolButtonCursorArrowClick();
    QScrollBar *scroll = form->ScrollBoxLeftPanel->verticalScrollBar();
    const auto click = [&](int id, bool pipe) {
        const QPoint at = pipe ? pipeMiddle(id) : QPoint(Net().GetNode(id).x, Net().GetNode(id).y);
        Click(at.x(), at.y());
        ASSERT_EQ(pipe ? States().CurrentPipeIdSelected : States().CurrentNodeIdSelected, id);
        QApplication::processEvents();
    };
    // A click where the first pipe's length box was types into the length
    // of the pipe shown now, never into its roughness.
    const auto typeWhereLengthWas = [&](const std::map<std::string, QRect> &first, int pipe) {
        const QPoint aim = first.at("RightEditPipeLength").center();
        QWidget *hit = form->childAt(aim);
        ASSERT_EQ(hit, form->RightEditPipeLength);
        const double roughness = Net().GetPipe(pipe).InnerRoughness_m;
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(form.get(), aim));
        QApplication::processEvents();
        QTest::keyClicks(hit, "200");
        QTest::keyClick(hit, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(Net().GetPipe(pipe).Length_m, 200.0);
        EXPECT_EQ(Net().GetPipe(pipe).InnerRoughness_m, roughness);
    };
    const auto chooseTab = [this](int tab) {
        QTest::mouseClick(form->TabControlLeftMenu, Qt::LeftButton, Qt::NoModifier,
                          form->TabControlLeftMenu->tabRect(tab).center());
        // The panel's width settles once its scroll range has.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    };
    // A 1366 x 768 screen at 100 % and at 200 % (683 x 384, less the task
    // bar); the window keeps its least width.
    for (const QSize window : {QSize(1366, 728), QSize(683, 360)}) {
        SCOPED_TRACE(window.height());
        form->setWindowState(Qt::WindowNoState);
        form->setGeometry(0, 40, window.width(), window.height() - (form->frameGeometry().height() - form->height()));
        QApplication::processEvents();
        chooseTab(0);
        for (const auto &kind : kinds) {
            SCOPED_TRACE(kind.kind);
            std::map<std::string, QRect> first;
            for (const int id : kind.ids) {
                SCOPED_TRACE(id);
                click(id, kind.pipes);
                if (first.empty()) {
                    // Scrolled to the end, where a panel that grew or shrank
                    // would move the rest.
                    ASSERT_GT(scroll->maximum(), 0) << "the panels scroll on a laptop";
                    scroll->setValue(scroll->maximum());
                    QApplication::processEvents();
                    first = LeftPanelPlaces(*form);
                    continue;
                }
                EXPECT_EQ(PlacesMoved(first, LeftPanelPlaces(*form)), "");
            }
            // Scrolled to the end the length box may lie above the panel's view.
            const QRect view(form->ScrollBoxLeftPanel->viewport()->mapTo(form.get(), QPoint(0, 0)),
                             form->ScrollBoxLeftPanel->viewport()->size());
            if (kind.pipes && view.contains(first.at("RightEditPipeLength")))
                typeWhereLengthWas(first, kind.ids.back());
        }

        // The "Pipes" tab, chosen to see the pipe's boxes with a tank selected;
        // then another pipe, a join and one more pipe.
        SCOPED_TRACE("the pipes tab");
        click(n[0], false);
        click(pipes[0], true);
        chooseTab(1);
        form->ScrollBoxLeftPanel->ensureWidgetVisible(form->RightEditPipeLength);
        QApplication::processEvents();
        const std::map<std::string, QRect> first = LeftPanelPlaces(*form);
        click(pipes[1], true);
        EXPECT_EQ(PlacesMoved(first, LeftPanelPlaces(*form)), "");
        click(n[1], false);
        click(pipes[2], true);
        EXPECT_EQ(PlacesMoved(first, LeftPanelPlaces(*form)), "");
        typeWhereLengthWas(first, pipes[2]);
    }
}

TEST_F(Panels, TheLeftPanelMatchesItsReferencePicture)
{
    const int a = AddNodeAt(Net(), ox, oy, Tank);
    const int b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b, "Feed");
    TNode &tank = Net().GetNode(a);
    tank.Name = "Source";
    tank.LiquidLevel_m = 2.5;
    tank.Elevation_m = 12;
    Net().GetPipe(p).Length_m = 150;
    Net().GetPipe(p).InnerDiameter_m = 0.1;
    Net().GetPipe(p).PumpCount = 1;
    form->ShowLeftPanel();
    States().CurrentNodeIdSelected = a;
    States().CurrentPipeIdSelected = p;
    form->RefreshScreen(true);
    QApplication::processEvents();
    const QImage image = form->GroupBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A scaled screen draws with more pixels: each scale has its own picture.
    const qreal scale = image.devicePixelRatio();
    const QString name = scale == 1 ? QString("left_panel.png") : QString("left_panel_scale%1.png").arg(scale);
    ExpectMatchesReferenceIn(QString::fromStdString(tessaran::test::TestDataDir() + "/app/"), image, name, 0.01);
}

} // namespace
} // namespace tessaran::test
