// The results display: what each mode switches on and off, the results key
// and the colour key with its range buttons, the floating key panels, the
// status-bar item texts, and a results-mode window against its picture.

#include "Drawing_Fixture.h"

#include "app/Results_Log_Form.h"
#include "app/Status_Bar.h"
#include "drawing_qt/Reference_Image.h"
#include "platform/qt/Qt_Canvas.h"
#include "support/Test_Paths.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cstdlib>

namespace tessaran::test {
namespace {

// Equal within the rounding of a gradient's first step.
bool Near(const QColor &a, const QColor &b)
{
    // Each channel is compared on its own, and a gap of up to 8 is allowed. For example, (255,0,0)
    // against (248,5,3) is near, but against (246,0,0) it is not.
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// The helpers reach the toolbar buttons by object name, read the status bar's panel texts, and
// write the colour-key range into the config options of the network on show.
class ResultsDisplay : public DrawingTest {
protected:
    // A missing button records a failure and counts as disabled. A renamed button therefore fails
    // the test rather than crashing it.
    bool Enabled(const char *name) const
    {
        auto *button = form->findChild<QToolButton *>(name);
        EXPECT_NE(button, nullptr) << name;
        return button && button->isEnabled();
    }
    // Panel 2 holds the hint text that every status test here reads.
    QString StatusText(int panel) const { return form->StatusBar1->Panels[static_cast<std::size_t>(panel)].Text; }
    // Each call writes all four values, in scale order: axis min, range min, range max, axis max.
    // Every call in this file keeps that order, with axisMin ≤ min ≤ max ≤ axisMax.
    void SetRange(double axisMin, double min, double max, double axisMax)
    {
        TConfigOptions &o = Net().ConfigOptions;
        o.ResultsColorItem = ResultsPipeReynoldsNumber; // shown as stored
        o.ResultsColorItemAxisMinValue = axisMin;
        o.ResultsColorItemMinValue = min;
        o.ResultsColorItemMaxValue = max;
        o.ResultsColorItemAxisMaxValue = axisMax;
    }
};

// Results mode switches the editing tools off and the viewing tools on. Design mode then switches
// them back, shows the standard cursor and hides both key panels.
TEST_F(ResultsDisplay, EachModeSwitchesItsButtons)
{
    const char *editing[] = {"ToolButtonTank1",  "ToolButtonPipeAdd1", "ToolButtonJoint1",    "ToolButtonPumpAdd1",
                             "ToolButtonSelection", "ToolButtonSelection2", "ToolButtonDemandFlow",
                             "ToolButtonClosePipe"};
    form->SetResultsMode();
    EXPECT_TRUE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "RE-DESIGN");
    for (const char *name : editing)
        EXPECT_FALSE(Enabled(name)) << name;
    for (const char *name : {"ToolButtonCursorArrow", "ToolButtonDragNode", "ToolButtonHand1", "ToolButtonText"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_TRUE(form->BitBtnResultsTable->isEnabled());
    EXPECT_FALSE(form->BitBtnLoadExamples->isVisibleTo(form.get()));
    EXPECT_TRUE(form->CreatePDFCustomizedReport->isEnabled());
    EXPECT_EQ(StatusText(2), " RESULTS MODE - Click on Re-Design button to return to edit mode.");
    EXPECT_TRUE(form->PanelResultsKey->isVisible());
    // On each entry to results mode, the two key panels start at these fixed places, side by side
    // along the top of the drawing area.
    EXPECT_EQ(form->PanelResultsKey->pos(), QPoint(18, -1));
    EXPECT_EQ(form->PanelResultsColorKey->pos(), QPoint(222, -1));
    // The colour key is shown only when the network's options ask for results colours.
    EXPECT_EQ(form->PanelResultsColorKey->isVisible(), Net().ConfigOptions.UseResultsColors);

    form->SetDesignMode();
    EXPECT_FALSE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "CALCULATE");
    for (const char *name : editing)
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_TRUE(form->ToolButtonCursorArrow->isChecked());
    EXPECT_FALSE(form->BitBtnResultsTable->isEnabled());
    EXPECT_FALSE(form->BitBtnShowLog->isEnabled());
    EXPECT_TRUE(form->BitBtnLoadExamples->isVisibleTo(form.get()));
    EXPECT_FALSE(form->CreatePDFCustomizedReport->isEnabled());
    EXPECT_FALSE(form->PanelResultsKey->isVisible());
    EXPECT_FALSE(form->PanelResultsColorKey->isVisible());
    EXPECT_EQ(StatusText(2), "Show Info: Left click on an item to show its details in the left hand panel.");
    EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);

    // The rectangle tool and the individual-item tool.
    form->ToolButtonSelectionClick();
    // The rectangle tool locks the other tools, including the arrow, so design mode is set again
    // before the individual-item tool is tried.
    EXPECT_FALSE(form->ToolButtonCursorArrow->isEnabled());
    EXPECT_FALSE(Enabled("ToolButtonTank1"));
    EXPECT_FALSE(Enabled("ToolButtonHand1"));
    EXPECT_EQ(form->DrawingObject, DrawingSelection);
    form->SetDesignMode();
    form->ToolButtonSelection2Click();
    EXPECT_TRUE(form->ToolButtonCursorArrow->isEnabled());
    EXPECT_EQ(States().SelectionStatus, 9);
    EXPECT_FALSE(form->PanelResultsKey->isVisible());
}

// Each case sets all five flags, and the key names the item that wins under those flags. For
// example, flow with velocity shows velocity, and flow with velocity and loss shows pressure drop.
// The cases run in order on one form, so the last case, with no item on, expects the caption left
// by the case before it.
TEST_F(ResultsDisplay, ResultsKeyShowsTheLastChosenLabel)
{
    TConfigOptions &o = Net().ConfigOptions;
    struct Case {
        bool Flow, Mass, Gas, Velocity, Loss;
        std::string Key;
    };
    const Case cases[] = {
        {true, false, false, false, false, "f = flow in " + unitPlainName(o.UnitOfFlow)},
        {true, false, false, true, false, "v = velocity in " + unitPlainName(o.UnitOfVelocity)},
        {false, true, true, false, false, "gf = flow in " + unitPlainName(o.UnitOfGasFlow)},
        {true, false, false, true, true, "dP = pressure drop in " + unitPlainName(o.UnitOfPressureLoss)},
        {false, false, false, false, false, "dP = pressure drop in " + unitPlainName(o.UnitOfPressureLoss)},
    };
    for (const Case &c : cases) {
        o.ShowPipeFlowRate = c.Flow;
        o.ShowPipeMassFlowRate = c.Mass;
        o.ShowPipeGasFlowRate = c.Gas;
        o.ShowPipeVelocity = c.Velocity;
        o.ShowPipePressureLoss = c.Loss;
        form->UpdatePanelResultsKey();
        EXPECT_EQ(form->LabelResultsKey->text().toStdString(), c.Key); // none on: the caption stays
    }
}

// The results key is as wide as its text: a long unit name shows whole
// between the L and U buttons, and the colour key stays clear beside it.
TEST_F(ResultsDisplay, TheResultsKeyWidensForALongUnitName)
{
    // The colour key must be visible so that the check below can test the two panels for overlap.
    TConfigOptions &o = Net().ConfigOptions;
    o.UseResultsColors = true;
    o.ShowPipeMassFlowRate = o.ShowPipeGasFlowRate = o.ShowPipeVelocity = false;
    o.UnitOfFlow = unt_m3_sec;
    o.UnitOfPressureLoss = unt_mm_hd_fluid;
    form->SetResultsMode();
    const struct {
        bool Loss;
        std::string Key;
    } cases[] = {
        {false, "f = flow in " + unitPlainName(unt_m3_sec)},
        {true, "dP = pressure drop in " + unitPlainName(unt_mm_hd_fluid)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Key);
        o.ShowPipeFlowRate = !c.Loss;
        o.ShowPipePressureLoss = c.Loss;
        form->UpdatePanelResultsKey();
        // The new text's width reaches the panel only once pending events are handled, so the
        // geometry is read after this.
        QApplication::processEvents();
        QLabel *key = form->LabelResultsKey;
        ASSERT_EQ(key->text().toStdString(), c.Key);
        // The label's content area must be at least as wide as the text's advance, or the unit
        // name would be cut.
        EXPECT_GE(key->contentsRect().width(), key->fontMetrics().horizontalAdvance(key->text()));
        const QRect panel = form->PanelResultsKey->rect();
        // Both buttons must lie inside the panel and clear of the label, whatever width the text
        // gave the panel.
        for (const QPushButton *button : {form->BitBtnresultsKeyLabel, form->BitBtnResultsKeyUnits}) {
            EXPECT_TRUE(panel.contains(button->geometry())) << button->objectName().toStdString();
            EXPECT_FALSE(button->geometry().intersects(key->geometry())) << button->objectName().toStdString();
        }
        EXPECT_FALSE(form->PanelResultsKey->geometry().intersects(form->PanelResultsColorKey->geometry()));
    }
}

// For velocity, the decimals fall as the axis maximum grows: 4 at 0.5, 3 at 1, 2 at 10, 1 at 250
// and 0 at 1000. Reynolds number takes 0 even at 0.5, while total K takes 4 there, like velocity.
TEST_F(ResultsDisplay, ColourKeyDecimalsFollowTheAxisMaximum)
{
    const std::tuple<TResultsColorItemEnum, double, int> cases[] = {
        {ResultsVelocity, 0.5, 4},    {ResultsVelocity, 1, 3},      {ResultsVelocity, 10, 2},
        {ResultsVelocity, 250, 1},    {ResultsVelocity, 1000, 0},   {ResultsPipeReynoldsNumber, 0.5, 0},
        {ResultsPipeTotalK, 0.5, 4}};
    for (auto [item, axisMax, decimals] : cases)
        EXPECT_EQ(TNetworkForm::ColorKeyDecimals(item, axisMax), decimals) << axisMax;
}

// The title starts with a space. Velocity adds " in " and its unit, while Reynolds number and
// total K end at the caption.
TEST_F(ResultsDisplay, ColourKeyTitleNamesTheItemAndItsUnit)
{
    TConfigOptions &o = Net().ConfigOptions;
    o.UseResultsColors = true;
    for (TResultsColorItemEnum item : {ResultsPipeReynoldsNumber, ResultsPipeTotalK, ResultsVelocity}) {
        o.ResultsColorItem = item;
        form->SetResultsMode();
        const std::string caption = Net().GetResultsColorItemStringsText(item);
        const std::string title = form->LabelColorKeyTitle->text().toStdString();
        if (item == ResultsVelocity)
            EXPECT_EQ(title, " Color of " + caption + " in " + unitName(Net().GetResultsColorItemUnit(item)));
        else
            EXPECT_EQ(title, " Color of " + caption); // dimensionless
        EXPECT_TRUE(form->PanelResultsColorKey->isVisible());
    }
    // Switching colours off hides the panel on the next key update alone, without leaving results
    // mode.
    o.UseResultsColors = false;
    form->UpdatePanelResultsColorKey();
    EXPECT_FALSE(form->PanelResultsColorKey->isVisible());
}

// Across 30 clicks, each end moves one step at a time and stops at the axis end or one step short
// of the other end. Button1 takes the minimum from 2 up to 8 − 0.5 = 7.5. Button3 then stops the
// maximum at 7.5 + 0.5 = 8. Button2 and Button4 take the ends out to 0 and 10, and Button3 next
// brings the maximum down to 0 + 0.5 = 0.5.
TEST_F(ResultsDisplay, RangeButtonsKeepTheEndsApartAndOnTheScale)
{
    form->SetResultsMode();
    SetRange(0, 2, 8, 10); // one step is 0.5
    TConfigOptions &o = Net().ConfigOptions;
    for (int i = 0; i < 30; ++i) {
        form->Button1->click(); // bottom end up
        // The check runs after every click, not only at the end, so no single step may let the
        // ends meet or cross.
        ASSERT_LT(o.ResultsColorItemMinValue, o.ResultsColorItemMaxValue);
    }
    EXPECT_DOUBLE_EQ(o.ResultsColorItemMinValue, 7.5);
    for (int i = 0; i < 30; ++i) {
        form->Button3->click(); // top end down
        ASSERT_GT(o.ResultsColorItemMaxValue, o.ResultsColorItemMinValue);
    }
    EXPECT_DOUBLE_EQ(o.ResultsColorItemMaxValue, 8);
    for (int i = 0; i < 30; ++i)
        form->Button2->click();
    EXPECT_DOUBLE_EQ(o.ResultsColorItemMinValue, 0);
    for (int i = 0; i < 30; ++i)
        form->Button4->click();
    EXPECT_DOUBLE_EQ(o.ResultsColorItemMaxValue, 10);
    for (int i = 0; i < 30; ++i)
        form->Button3->click();
    EXPECT_DOUBLE_EQ(o.ResultsColorItemMaxValue, 0.5);
}

TEST_F(ResultsDisplay, ColourKeyColoursOnlyTheChosenRange)
{
    form->SetResultsMode();
    TConfigOptions &o = Net().ConfigOptions;
    ASSERT_TRUE(form->UpdateResultsColorKey); // the print's hook
    // The key is drawn into a black 600 by 60 image, and the colour is read on row 5. Left of the
    // bar, at x = 10, the key is white, while the bar's first pixels take ResultsColor1.
    auto leftEnd = [&](int x) {
        QImage key(600, 60, QImage::Format_RGB32);
        key.fill(Qt::black);
        form->UpdateResultsColorKey(key, 12, 0x000000, 0x000000, 8);
        return key.pixelColor(x, 5);
    };
    SetRange(0, 0, 100, 100);
    EXPECT_TRUE(Near(leftEnd(27), ToQColor(o.ResultsColor1)));
    EXPECT_EQ(leftEnd(10), QColor(Qt::white));
    // The bottom quarter of the scale left uncoloured.
    SetRange(0, 25, 100, 100);
    EXPECT_EQ(leftEnd(27), QColor(Qt::white));
    // The test takes the bar to start at x = 25 and to be 550 wide. A minimum at a quarter of the
    // scale leaves 137 pixels white, up to x = 162, and x = 165 lies 3 pixels into the coloured
    // part.
    EXPECT_TRUE(Near(leftEnd(25 + 550 / 4 + 3), ToQColor(o.ResultsColor1)));
    // A zero scale draws the whole bar.
    SetRange(5, 5, 5, 5);
    // With all four values equal, the bar's left end still takes the first colour.
    EXPECT_TRUE(Near(leftEnd(27), ToQColor(o.ResultsColor1)));

    // On a canvas: a black frame with the bar inside it.
    SetRange(0, 0, 100, 100);
    QImage page(800, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        TQtCanvas canvas(&page);
        form->UpdateResultsColorKeyOnCanvas(canvas, 0, 0, 700, 90, 10, 0x000000, 0x000000, 5);
    }
    // Across the page, x = 0 falls on the frame, x = 72 inside the bar, and x = 750 beyond the
    // 700-wide key.
    EXPECT_EQ(page.pixelColor(0, 50), QColor(Qt::black));
    EXPECT_TRUE(Near(page.pixelColor(72, 20), ToQColor(o.ResultsColor1)));
    EXPECT_EQ(page.pixelColor(750, 50), QColor(Qt::white));
}

TEST_F(ResultsDisplay, KeyPanelsAreDraggedInsideTheDrawingArea)
{
    form->SetResultsMode();
    QWidget *panel = form->PanelResultsKey;
    QLabel *title = form->LabelresultsKeyTitle;
    const QPoint start = panel->pos();
    // The press, then a move of the held button by (dx, dy).
    auto drag = [&](int dx, int dy) {
        const QPointF from(20, 8);
        const QPointF globalFrom = title->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(title, &press);
        const QPointF to = from + QPointF(dx, dy);
        // A move event has no button of its own, but it carries the left button as held, as a real
        // drag would.
        QMouseEvent move(QEvent::MouseMove, to, globalFrom + QPointF(dx, dy), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(title, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, globalFrom + QPointF(dx, dy), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(title, &release);
    };
    drag(100, 100);
    EXPECT_EQ(panel->pos(), start + QPoint(100, 100));

    // Far past the bottom right: it stops at the edge.
    drag(5000, 5000);
    const QWidget *area = panel->parentWidget();
    // However far the drag goes, the panel's right and bottom edges stop at the parent area's
    // edges.
    EXPECT_EQ(panel->x() + panel->width(), area->width());
    EXPECT_EQ(panel->y() + panel->height(), area->height());

    // Results mode again puts it back.
    form->SetResultsMode();
    EXPECT_EQ(panel->pos(), QPoint(18, -1));
}

// The prefix is checked with rfind(x, 0) == 0. For the gas pipe, the text's last 9 characters must
// be " at Flow ", so nothing follows it at zero flow, and the hint turns cyan.
TEST_F(ResultsDisplay, StatusBarTellsAboutTheClickedPipe)
{
    const TTwoTanks tanks = AddTwoTanksAndAPipe(Net(), {ox + 200, oy + 200}, {ox + 600, oy + 200});
    const int a = tanks.High, b = tanks.Low, pipe = tanks.Pipe;
    Net().GetPipe(pipe).Name = "P1";
    Net().GetNode(a).Pressure_Bar_g = 1.5;
    Net().GetNode(b).Pressure_Bar_g = 1.0;

    // A gas pipe at rest: its pressure drop and nothing after "at Flow ".
    Net().FluidZones[1].Fluid.FluidIsGas = true;
    Net().GetPipe(pipe).FlowUncompressed_m3s = 0;
    form->StatusBarShowPipe(pipe);
    const std::string gas = StatusText(2).toStdString();
    EXPECT_EQ(gas.rfind(" Pipe " + std::to_string(pipe) + ", P1, dP ", 0), 0u) << gas;
    EXPECT_EQ(gas.substr(gas.size() - 9), " at Flow ") << gas;
    EXPECT_EQ(form->StatusBarHintColor, 0x00FFFFu);

    // A liquid pipe: the drop in both units, the flow and the velocity.
    Net().FluidZones[1].Fluid.FluidIsGas = false;
    Net().GetPipe(pipe).FlowUncompressed_m3s = 0.01;
    Net().GetPipe(pipe).Velocity_ms = 1.25;
    form->StatusBarShowPipe(pipe);
    const std::string liquid = StatusText(2).toStdString();
    // For a liquid pipe, the closing bracket of the second unit, the " @ " and the velocity part
    // all show in one line.
    EXPECT_NE(liquid.find(") at Flow "), std::string::npos) << liquid;
    EXPECT_NE(liquid.find(" @ "), std::string::npos) << liquid;
    EXPECT_NE(liquid.find(", Velocity "), std::string::npos) << liquid;

    // A closed pipe says so, and the hint colour stays plain.
    Net().RemoveNodeLinkAddClosedPipeLink(pipe);
    form->StatusBarShowPipe(pipe);
    EXPECT_EQ(StatusText(2).toStdString(), " Pipe " + std::to_string(pipe) + " is closed.");
    EXPECT_EQ(form->StatusBarHintColor, form->StatusBarDefaultColor);

    // The hover panel names the item.
    form->UpdatePanelResultPipeInfo(pipe);
    // The hover title starts with three spaces and puts the pipe's name in brackets.
    EXPECT_EQ(form->LabelInfoTitle->text().toStdString(), "   Pipe " + std::to_string(pipe) + " (P1)");
    EXPECT_FALSE(form->LabelInfo1->text().isEmpty());

    // A node: its kind, pressure and elevation.
    form->StatusBarShowNode(a);
    const std::string node = StatusText(2).toStdString();
    EXPECT_EQ(node.rfind(" Node " + std::to_string(a) + ", " + Net().GetNode(a).Name + ", Tank, ", 0), 0u) << node;
    // The node text must end in " elevation" (10 characters), after its kind and pressure.
    EXPECT_EQ(node.substr(node.size() - 10), " elevation") << node;
}

TEST_F(ResultsDisplay, AClickOnAComponentInResultsModeTellsItsPressureDrop)
{
    const int pipe = AddTwoTanksAndAPipe(Net(), {ox + 200, oy + 200}, {ox + 600, oy + 200}).Pipe;
    TPipe &p = Net().GetPipe(pipe);
    p.ComponentPressureCount = 1;
    p.ComponentPressure.Name = "V1";
    p.ComponentPressurePositionPercentageAlongPipe = 50;
    p.ComponentPressureLoss_mHd_Fluid = 2;
    form->SetResultsMode(); // the render places the component
    // The component gets screen coordinates only when the results render draws it. This check
    // makes sure the click below aims at a placed component, not at 0,0.
    ASSERT_GT(p.ComponentPressurex, 0);
    Click(p.ComponentPressurex, p.ComponentPressurey);
    const std::string text = StatusText(2).toStdString();
    EXPECT_EQ(text.rfind(" Component on Pipe " + std::to_string(pipe) + ", V1, dP ", 0), 0u) << text;
}

TEST_F(ResultsDisplay, ResultsWindowMatchesItsPicture)
{
    // Drawn by mouse, calculated with the button, shown with both keys.
    DrawTwoTanksAndAPipe({203, 198}, {597, 402});
    ASSERT_EQ(Pipes(), 1);
    // The nodes are looked up at (200,200) and (600,400), where the mouse presses at (203,198) and
    // (597,402) must have put them.
    const int high = Net().ExistsNodeWithSamePosition(ox + 200, oy + 200, 0);
    const int low = Net().ExistsNodeWithSamePosition(ox + 600, oy + 400, 0);
    // The high tank stands 2 m above the low one.
    Net().GetNode(high).Elevation_m = 30;
    Net().GetNode(low).Elevation_m = 28;

    ExpectNoSizeTables();
    // The results log opens as a modal dialog. Its View Drawing button is clicked so that the
    // calculation ends in the drawing without a person.
    form->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) { log.BitBtnViewDrawing->click(); };
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    ASSERT_TRUE(form->ResultsMode);
    ASSERT_TRUE(form->PanelResultsColorKey->isVisible());

    QApplication::processEvents();
    const QImage image = form->ScrollBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Up to 1% of the grabbed pixels may differ from the stored picture.
    ExpectMatchesReferenceIn(QString::fromStdString(tessaran::test::TestDataDir() + "/app/"), image, "results_mode_two_tanks.png", 0.01);
}

} // namespace
} // namespace tessaran::test
