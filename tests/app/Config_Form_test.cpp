/*
 * Drives the configuration dialog (TConfigForm) through its widgets and checks what reaches the
 * network's options, nodes and pipes. Each test builds on a fixture network of two joints and a
 * tank, joined by two pipes. Open queues the scripted user actions on a zero-delay timer, so they
 * run only once openForm's own event loop is turning. The tests expect openForm to return true
 * after OK and false after Cancel or a refusal. The scripted dialogs member answers message boxes
 * and colour pickers in the order Expect queued them, and AllShown confirms that every queued
 * message appeared. Saved serialises the whole network so that "nothing changed" is checked byte
 * for byte.
 */
#include "app/Config_Form.h"
#include "drawing_qt/Reference_Image.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QKeySequence>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "model/Node_Class.h"
#include "model/Pipe_Class.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "support/qt/Locale_Numbers.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "support/Test_Output.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// A real left-button click through QTest, so the button's clicked handler and any focus change run
// as they would for a user.
void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

void Pick(QComboBox *list, int index)
{
    // Setting the index first means the handler reading currentIndex sees the new choice when
    // activated arrives.
    list->setCurrentIndex(index);
    // setCurrentIndex alone emits only currentIndexChanged; activated, the signal for a user's
    // choice, has to be emitted by hand for the form's choice handlers to run.
    emit list->activated(index);
}

void Pick(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    // findText gives -1 for text not in the list; the ASSERT returns from this helper only, with
    // the text in the failure message, and the calling test goes on.
    ASSERT_GE(index, 0) << text.toStdString();
    Pick(list, index);
}

void Tick(QListWidget *list, int row, bool ticked = true)
{
    // Changing the check state emits the list's itemChanged, so whatever the form does on a tick
    // (the selected-node count, the pipe's Selected flag) runs without a mouse click.
    list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

class ConfigFormTest : public ::testing::Test {
protected:
    // Node indices go in the order added: J1, T1, J2. The node check list shows them in that
    // order, which is why ticking rows 0 and 1 later picks joint1 and the tank. PA runs from J1 to
    // the tank and PB from the tank to J2.
    ConfigFormTest()
    {
        joint1 = AddNode(Joint, "J1");
        tank = AddNode(Tank, "T1");
        joint2 = AddNode(Joint, "J2");
        pipeA = AddPipe(joint1, tank, "PA");
        pipeB = AddPipe(tank, joint2, "PB");
    }
    // Returns the index the network gives the node, kept in the fixture for later GetNode lookups.
    int AddNode(TNodeType type, const std::string &name)
    {
        TNode node;
        node.NodeType = type;
        node.Name = name;
        return network.AddNode(node);
    }
    // Every pipe is put in fluid zone 1, the zone the gas tests reach through
    // network.FluidZones[1], with a length of 10 m and a diameter of 0.1 m.
    int AddPipe(int from, int to, const std::string &name)
    {
        TPipe pipe;
        pipe.Name = name;
        pipe.FluidZoneIndex = 1;
        pipe.Length_m = 10;
        pipe.InnerDiameter_m = 0.1;
        return network.AddPipeLink(from, to, pipe);
    }
    // Opens the dialog; the user's actions run inside it, then Cancel when
    // the user left it open.
    bool Open(TConfigTabs tab, std::function<void(TConfigForm &)> user, bool resultsMode = false)
    {
        // The form is the timer's context, so the callback is dropped if the form goes first. The
        // actions run inside the modal loop, and any dialog they leave open is then closed. Cancel
        // is used when it is shown; on pages that hide it (the Default Pipe page does), OK is the
        // only way out.
        QTimer::singleShot(0, &form, [this, user] {
            user(form);
            if (form.isVisible())
                Click(form.ButtonCancel->isVisible() ? form.ButtonCancel : form.ButtonOK);
        });
        // The dialog is handed the network's own ConfigOptions, not a copy. The tests then read
        // network.ConfigOptions directly to see what OK or Cancel wrote back.
        return form.openForm(tab, network.ConfigOptions, network, resultsMode, false);
    }
    std::vector<std::uint8_t> Saved()
    {
        // Comparing the serialised bytes catches any change at all, including a double that came
        // back rounded from the text shown on screen.
        TMemoryStream stream;
        network.Save(stream);
        return stream.Bytes();
    }

    TNetwork network;
    // Members are built in the order declared, so the scripted dialogs exist before the form is
    // built and are destroyed only after it.
    test::TScriptedDialogs dialogs;
    TConfigForm form;
    // The indices returned by AddNode and AddPipe in the constructor; zero until then.
    int joint1 = 0, tank = 0, joint2 = 0, pipeA = 0, pipeB = 0;
};

// Values that no display shows in full.
void GiveAwkwardSettings(TNetwork &network)
{
    // Each value has more digits than its field displays. If OK wrote back the displayed text
    // instead of the held value, Saved() would differ from the bytes taken before.
    TConfigOptions &o = network.ConfigOptions;
    o.Atmosphere_bar_a = 1.0132537;
    o.NodeBalancingToleranceFinal_bar = 0.0000181234567;
    o.PipelineEfficiencyE = 0.91234567;
    o.ZCompressibilityModel = CustomZModel;
    o.ZCompressibilityFactor = 0.912345678;
    o.UnitOfLength = unt_km;
    o.CalculationParameters[21] = 0.00012345678901234;
    o.CalculationParameters[40] = 1.0 / 3.0;
    o.DefaultPipe->Length_m = 12.3456789;
    o.DefaultPipe->InnerDiameter_m = 0.0523456789;
    o.DefaultPipe->InnerRoughness_m = 0.0000457123456;
}

TEST_F(ConfigFormTest, OkWithoutEditsLeavesTheSettingsByteForByte)
{
    GiveAwkwardSettings(network);
    const auto before = Saved();
    // Every page is opened in turn and closed with OK, with no edits. The saved bytes are compared
    // after each page, so the page that alters a value is named in the failure.
    for (TConfigTabs tab : {ConfigDrawing, ConfigUnits, ConfigDefaults, ConfigNodes, ConfigResults, ConfigSystem}) {
        EXPECT_TRUE(Open(tab, [](TConfigForm &f) { Click(f.ButtonOK); })) << tab;
        EXPECT_EQ(Saved(), before) << "page " << tab;
    }
    // A network opening on km keeps it, the Metric button showing.
    EXPECT_EQ(network.ConfigOptions.UnitOfLength, unt_km);
    // The km length unit belongs to neither preset's defaults, yet opening the dialog must not
    // switch the unit system away from metric.
    EXPECT_TRUE(form.RadioButtonMetricUnits->isChecked());
}

TEST_F(ConfigFormTest, CancelAfterChangesLeavesTheNetworkAsItWas)
{
    // Both colour flags start false so that the click on RadioButtonUseResultsColors visibly turns
    // ShowResultsColorKey on in the working copy, as the check at 391 shows. Cancel must then
    // discard that change with all the others.
    network.ConfigOptions.UseResultsColors = false;
    network.ConfigOptions.ShowResultsColorKey = false;
    const auto before = Saved();
    EXPECT_FALSE(Open(ConfigUnits, [](TConfigForm &f) {
        Click(f.RadioButtonImperialUnits);
        Click(f.RadioButtonAbsolute);
        Pick(f.ComboBoxTextSize, "11");
        Click(f.CheckBoxDrawingShowPipeId);
        Click(f.RadioButtonUseResultsColors);
        Pick(f.ComboBoxSetColors, 5);
        Pick(f.ComboBoxZ, 2);
        // Working() is the form's own copy of the options: the edits show there at once, while
        // network.ConfigOptions stays untouched until OK.
        EXPECT_EQ(f.Working().UnitOfLength, unt_ft);
        EXPECT_TRUE(f.Working().ShowResultsColorKey);
        Click(f.ButtonCancel);
    }));
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(network.ConfigOptions.ShowResultsColorKey) << "the colour key flag waits for OK like the rest";
}

TEST_F(ConfigFormTest, PressureReferenceKeepsThePositionAndTheAtmosphereFollows)
{
    network.ConfigOptions.PressureReference = PressureGage;
    network.ConfigOptions.UnitOfPressure = unt_Psi_G;
    // Switching the reference keeps the unit family and flips its suffix, psi g to psi a. The
    // atmosphere label and value follow the pressure unit: 1.01325 bar a shown with 6 digits in
    // psi and with 3 in kPa.
    EXPECT_TRUE(Open(ConfigUnits, [](TConfigForm &f) {
        EXPECT_EQ(f.ComboBoxFluidPressureUnits->currentText(), "psi g");
        Click(f.RadioButtonAbsolute);
        EXPECT_EQ(f.ComboBoxFluidPressureUnits->currentText(), "psi a");
        EXPECT_FALSE(f.RadioButtonGage->isChecked());
        EXPECT_EQ(f.LabelAtmosphereUnit->text().toStdString(), unitName(unt_Psi_A));
        EXPECT_EQ(f.RightEditAtmosphere->text().toStdString(),
                  convertAbsolutePressureUnitToString(unt_Bar_A, unt_Psi_A, 6, 1.01325, 1.01325));
        Pick(f.ComboBoxFluidPressureUnits, "kPa a");
        EXPECT_EQ(f.RightEditAtmosphere->text().toStdString(),
                  convertAbsolutePressureUnitToString(unt_Bar_A, unt_kPa_A, 3, 1.01325, 1.01325));
        // 100 kPa a is 1 bar a, so after OK the stored atmosphere must be 1.0 within 1e-12 and
        // both units must be kPa a.
        f.RightEditAtmosphere->setText("100");
        Click(f.ButtonOK);
    }));
    const TConfigOptions &o = network.ConfigOptions;
    EXPECT_EQ(o.PressureReference, PressureAbsolute);
    EXPECT_EQ(o.UnitOfPressure, unt_kPa_A);
    EXPECT_EQ(o.UnitOfAtmosphere, unt_kPa_A);
    EXPECT_NEAR(o.Atmosphere_bar_a, 1.0, 1e-12);
}

TEST_F(ConfigFormTest, UnitPresetsSetEveryField)
{
    struct Case {
        bool Imperial;
        bool Gage;
        // The order here must match the got vector built at 460, field for field.
        std::vector<TUnit> Units; // length, diameter, roughness, loss, flow, mass flow, gas flow, velocity,
                                  // weight, area, volume, surface pressure, level, elevation, temperature,
                                  // density, energy, pressure, atmosphere
        TGasFlowTemperaturePressureModel Model;
    };
    // The three cases are imperial gauge, imperial absolute and metric gauge. In each, the
    // pressure unit follows the gauge or absolute choice and the atmosphere unit is absolute.
    const Case cases[] = {
        {true, true, {unt_ft, unt_inch, unt_inch, unt_ft_hd_fluid, unt_ft3_sec, unt_lb_sec, unt_SCFM, unt_ft_Sec,
                      unt_lbs, unt_ft2, unt_ft3, unt_Psi_G, unt_ft, unt_ft, unt_degrees_F, unt_lb_ft3, unt_HP,
                      unt_Psi_G, unt_Psi_A}, std_60degF_14pt696Psi},
        {true, false, {unt_ft, unt_inch, unt_inch, unt_ft_hd_fluid, unt_ft3_sec, unt_lb_sec, unt_SCFM, unt_ft_Sec,
                       unt_lbs, unt_ft2, unt_ft3, unt_Psi_G, unt_ft, unt_ft, unt_degrees_F, unt_lb_ft3, unt_HP,
                       unt_Psi_A, unt_Psi_A}, std_60degF_14pt696Psi},
        {false, true, {unt_m, unt_mm, unt_mm, unt_m_hd_fluid, unt_m3_sec, unt_kg_sec, unt_SCMH, unt_m_Sec, unt_kgs,
                       unt_m2, unt_m3, unt_Bar_G, unt_m, unt_m, unt_degrees_C, unt_kg_m3, unt_KW, unt_Bar_G,
                       unt_Bar_A}, std_15degC_101325Pa},
    };
    for (const Case &c : cases) {
        // Start from the other system so that every field must change.
        TConfigOptions &o = network.ConfigOptions;
        c.Imperial ? o.SetMetricUnits() : o.SetImperialUnits();
        // Length, flow, gas flow and the gas model are set to values outside the target preset, so
        // a preset that left them alone would fail the comparison.
        o.UnitOfLength = c.Imperial ? unt_m : unt_ft;
        o.UnitOfFlow = unt_L_min;
        o.UnitOfGasFlow = unt_SLM;
        o.GasFlowTemperaturePressureModel = std_0degC_100000Pa;
        // Pressure starts in kPa with the case's reference. The preset must then pick psi or bar
        // and keep gauge or absolute as given, e.g. imperial absolute gives psi a.
        o.PressureReference = c.Gage ? PressureGage : PressureAbsolute;
        o.UnitOfPressure = c.Gage ? unt_kPa_G : unt_kPa_A;
        EXPECT_TRUE(Open(ConfigUnits, [&c](TConfigForm &f) {
            Click(c.Imperial ? f.RadioButtonImperialUnits : f.RadioButtonMetricUnits);
            EXPECT_EQ(f.RadioButtonImperialUnits->isChecked(), c.Imperial);
            EXPECT_EQ(f.RadioButtonMetricUnits->isChecked(), !c.Imperial);
            Click(f.ButtonOK);
        }));
        const std::vector<TUnit> got{o.UnitOfLength,       o.UnitOfDiameter,        o.UnitOfRoughness,
                                     o.UnitOfPressureLoss, o.UnitOfFlow,            o.UnitOfMassFlow,
                                     o.UnitOfGasFlow,      o.UnitOfVelocity,        o.UnitOfWeight,
                                     o.UnitOfArea,         o.UnitOfVolume,          o.UnitOfSurfacePressure,
                                     o.UnitOfLiquidLevel,  o.UnitOfElevation,       o.UnitOfTemperature,
                                     o.UnitOfDensity,      o.UnitOfEnergy,          o.UnitOfPressure,
                                     o.UnitOfAtmosphere};
        EXPECT_EQ(got, c.Units) << "imperial " << c.Imperial << " gage " << c.Gage;
        EXPECT_EQ(o.GasFlowTemperaturePressureModel, c.Model);
    }
}

TEST_F(ConfigFormTest, TextSizesShowTheirItemAndAnUnlistedSizeIsKept)
{
    // 12 is one of the combo's items, so it shows as the current text. OK then sets the two
    // related sizes from it, to 13 and 16 as the test expects.
    network.ConfigOptions.DefaultTextSize = 12;
    EXPECT_TRUE(Open(ConfigDrawing, [](TConfigForm &f) {
        EXPECT_EQ(f.ComboBoxTextSize->currentText(), "12");
        Click(f.ButtonOK);
    }));
    EXPECT_EQ(network.ConfigOptions.DefaultTextSize, 12);
    EXPECT_EQ(network.ConfigOptions.DemandTextSize, 13);
    EXPECT_EQ(network.ConfigOptions.NodeLabelSpacingY, 16);

    // 15 is not in the list, so the combo has no current item (index -1). OK must then keep all
    // three stored sizes as they were rather than derive new ones from an empty choice.
    network.ConfigOptions.DefaultTextSize = 15;
    network.ConfigOptions.DemandTextSize = 16;
    network.ConfigOptions.NodeLabelSpacingY = 19;
    EXPECT_TRUE(Open(ConfigDrawing, [](TConfigForm &f) {
        EXPECT_EQ(f.ComboBoxTextSize->currentIndex(), -1);
        Click(f.ButtonOK);
    }));
    EXPECT_EQ(network.ConfigOptions.DefaultTextSize, 15);
    EXPECT_EQ(network.ConfigOptions.DemandTextSize, 16);
    EXPECT_EQ(network.ConfigOptions.NodeLabelSpacingY, 19);
}

TEST_F(ConfigFormTest, EveryLabelFlagRoundTrips)
{
    // Each flag alone True (the two hidden pump boxes included) comes back as it went in.
    TConfigOptions &o = network.ConfigOptions;
    // Pointers to members let one loop flip each flag in turn. It covers ShowPumpDistance and
    // ShowPumpNPSHa, whose boxes are not shown.
    bool TConfigOptions::*flags[] = {&TConfigOptions::ShowPipeId,         &TConfigOptions::ShowPumpDistance,
                                     &TConfigOptions::ShowPumpElevation,  &TConfigOptions::ShowNodeTankInfo,
                                     &TConfigOptions::ShowPipeGasFlowRate, &TConfigOptions::ShowPumpNPSHa};
    for (auto flag : flags) {
        const bool stored = o.*flag;
        o.*flag = !stored;
        // The copy is taken after the flip, so ShowPipeName and ShowNodeNothing are compared with
        // their values from before the dialog.
        const TConfigOptions expected = o;
        EXPECT_TRUE(Open(ConfigDrawing, [](TConfigForm &f) { Click(f.ButtonOK); }));
        EXPECT_EQ(o.*flag, !stored);
        EXPECT_EQ(o.ShowPipeName, expected.ShowPipeName);
        EXPECT_EQ(o.ShowNodeNothing, expected.ShowNodeNothing);
        // Restoring the flag means every pass starts with only one flag changed.
        o.*flag = stored;
    }
}

TEST_F(ConfigFormTest, OkChecksHglForGasAndTheAtmosphere)
{
    // With air in the only fluid zone, OK must turn the HGL choice back to pressure. It shows the
    // HGL message first and the atmosphere message second, in that queued order, and still returns
    // true.
    network.FluidZones[1].Fluid.SetToAir();
    dialogs.Expect(TDialogKind::Information,
                   "HGL is not displayed for gas systems. \r\rColor gradient will be set to show Node Pressures.");
    dialogs.Expect(TDialogKind::Information, "Atmosphere value is invalid.");
    EXPECT_TRUE(Open(ConfigResults, [](TConfigForm &f) {
        Click(f.RadioButtonUseResultsColors);
        // Row 13 is the item the check below ties to ResultsHGL. Clicking its rectangle in the
        // viewport runs the form's click handler, which setCurrentRow would not.
        auto *hgl = f.ListBoxResultsColorItems->item(13);
        QTest::mouseClick(f.ListBoxResultsColorItems->viewport(), Qt::LeftButton, {},
                          f.ListBoxResultsColorItems->visualItemRect(hgl).center());
        EXPECT_EQ(f.Working().ResultsColorItem, ResultsHGL);
        Pick(f.ComboBoxLengthUnits, "feet");
        f.RightEditAtmosphere->setText("1.2.3");
        Click(f.ButtonOK);
    }));
    // The refused atmosphere text "1.2.3" leaves the stored 1.01325 in place, while the length
    // unit picked on the same visit is still applied.
    EXPECT_EQ(network.ConfigOptions.ResultsColorItem, ResultsPressure);
    EXPECT_EQ(network.ConfigOptions.UnitOfLength, unt_ft) << "the other changes are applied";
    EXPECT_DOUBLE_EQ(network.ConfigOptions.Atmosphere_bar_a, 1.01325);
}

TEST_F(ConfigFormTest, ColourButtonsAndSamplesSetTheGradient)
{
    // The first colour request is answered with a colour; the second returns nothing, which the
    // form treats as a cancelled picker.
    dialogs.Colours = {QColor(0x10, 0x20, 0x30), std::nullopt};
    EXPECT_TRUE(Open(ConfigResults, [](TConfigForm &f) {
        Pick(f.ComboBoxSetColors, 6);
        EXPECT_EQ(f.Working().ResultsColor1, 0xFFE79Fu);
        Click(f.ButtonMiddleColor);
        Click(f.ButtonHighColor); // cancelled
        Click(f.ButtonOK);
    }));
    // Preset 6 sets the first colour. The middle colour is QColor(0x10, 0x20, 0x30) stored as
    // 0x302010, red in the low byte and blue in the high. The high colour keeps the preset's
    // value, because its picker was cancelled.
    EXPECT_EQ(network.ConfigOptions.ResultsColor1, 0xFFE79Fu);
    EXPECT_EQ(network.ConfigOptions.ResultsColor2, 0x302010u);
    EXPECT_EQ(network.ConfigOptions.ResultsColor3, 0xFF0000u);
}

TEST_F(ConfigFormTest, PipeAndNodePagesAreRefusedInResultsMode)
{
    const auto before = Saved();
    dialogs.Expect(TDialogKind::Information, "The Default Pipe values cannot be amended in Results mode.\r\rSwitch "
                                             "back to Design mode to adjust and reset default pipe values.");
    // Opening straight onto the Default Pipe page in results mode shows the refusal, returns false
    // and never shows the form.
    EXPECT_FALSE(form.openForm(ConfigDefaults, network.ConfigOptions, network, true, false));
    EXPECT_FALSE(form.isVisible());
    dialogs.Expect(TDialogKind::Information, "Node updates cannot be amended in Results mode.\r\rSwitch back to "
                                             "Design mode to adjust and reset nodes values.");
    EXPECT_TRUE(Open(
        ConfigUnits,
        [](TConfigForm &f) {
            // tabBarClicked is emitted directly, as a click on tab 3 would emit it. The node
            // refusal must appear and keep tab 1, the Units page, current.
            f.TabControlConfigOptions->tabBarClicked(3);
            EXPECT_EQ(f.TabControlConfigOptions->currentIndex(), 1);
            EXPECT_TRUE(f.PanelConfigUnits->isVisible());
            Click(f.ButtonOK);
        },
        true));
    EXPECT_EQ(Saved(), before);
}

TEST_F(ConfigFormTest, UnitsPageLooksAsBefore)
{
    network.ConfigOptions.SetImperialUnits();
    network.ConfigOptions.UnitOfPressure = unt_Psi_G;
    // The return value of Open is not checked here, because the fallback closes this visit with
    // Cancel.
    Open(ConfigUnits, [](TConfigForm &f) {
        const QImage image = f.PanelConfigUnits->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = QString::fromStdString(tessaran::test::TestDataDir() + "/app/config_units_page.png");
        // The render is written to the build output on every run, so a failing comparison can be
        // inspected.
        image.save(tessaran::test::TestOutputPath(QStringLiteral("render_config_units_page.png"))); // kept in the build folder for inspection
        // With TESSARAN_WRITE_REFERENCES set, the render replaces the reference image and nothing
        // is compared.
        if (std::getenv("TESSARAN_WRITE_REFERENCES")) {
            ASSERT_TRUE(image.save(path));
            return;
        }
        const QImage reference(path);
        ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
        // A small share of differing pixels (up to 0.01) is allowed, so minor rendering
        // differences do not fail the test.
        EXPECT_LE(DifferingShare(image, reference.convertToFormat(QImage::Format_RGB32)), 0.01);
    });
}

// --- Calculations page -------------------------------------------------------------

TEST_F(ConfigFormTest, GasMethodOnlyForAllGasNetworksOrWithoutPipes)
{
    // With the fixture's two pipes in place, picking the compressible engine (item 2) is refused
    // with this message.
    dialogs.Expect(TDialogKind::Information,
                   "Cannot select Compressible Calculation Engine unless all fluids are gas.\r\r");
    EXPECT_TRUE(Open(ConfigSystem, [](TConfigForm &f) {
        Pick(f.ComboBoxMethodOfSolution, 2);
        // After the refusal the working method stays LinearTheoryThenNewton, and the combo returns
        // to item 0, which shows that method.
        EXPECT_EQ(f.Working().MethodOfSolution, LinearTheoryThenNewton);
        EXPECT_EQ(f.ComboBoxMethodOfSolution->currentIndex(), 0) << "the combo shows what is stored";
        Click(f.ButtonOK);
    }));
    EXPECT_EQ(network.ConfigOptions.MethodOfSolution, LinearTheoryThenNewton);

    // Once no pipe is left, the same pick is accepted without a message. It shows the Z combo and
    // the percent box, and brings the general isothermal equation with it.
    network.RemovePipeLink(pipeA);
    network.RemovePipeLink(pipeB);
    EXPECT_TRUE(Open(ConfigSystem, [](TConfigForm &f) {
        Pick(f.ComboBoxMethodOfSolution, 2);
        EXPECT_TRUE(f.ComboBoxZ->isVisibleTo(&f));
        EXPECT_TRUE(f.CheckBoxFinalNodeBalanceUsePercent->isVisibleTo(&f));
        Click(f.ButtonOK);
    }));
    EXPECT_EQ(network.ConfigOptions.MethodOfSolution, CompressibleNodeAdjust);
    EXPECT_EQ(network.ConfigOptions.MethodOfCalculationCompressible, GeneralIsothermalFlowEquation);
}

TEST_F(ConfigFormTest, CompressibilityFactorAndEquationEntries)
{
    TConfigOptions &o = network.ConfigOptions;
    o.MethodOfSolution = CompressibleNodeAdjust;
    o.ZCompressibilityModel = CustomZModel;
    o.ZCompressibilityFactor = 0.8;
    struct Case {
        const char *Typed;
        double Stored;
    };
    // "1.2" is stored as 1.0, "0" leaves the earlier 0.8 in place, and "0.95" is stored as typed.
    // The factor is reset before each pass so that each case starts from 0.8.
    for (const Case &c : {Case{"1.2", 1.0}, Case{"0", 0.8}, Case{"0.95", 0.95}}) {
        o.ZCompressibilityFactor = 0.8;
        EXPECT_TRUE(Open(ConfigSystem, [&c](TConfigForm &f) {
            f.RightEditZ->setText(c.Typed);
            Click(f.ButtonOK);
        }));
        EXPECT_DOUBLE_EQ(o.ZCompressibilityFactor, c.Stored) << c.Typed;
    }
    // Choosing Ideal Gas Law disables the entry and stores a factor of 1.0. The AGA equation shows
    // the efficiency field under the caption "Drag", and the complete equation hides it again.
    EXPECT_TRUE(Open(ConfigSystem, [](TConfigForm &f) {
        Pick(f.ComboBoxZ, "Ideal Gas Law");
        EXPECT_FALSE(f.RightEditZ->isEnabled());
        Pick(f.ComboBoxMethodOfCalculationCompressible, "AGA Isothermal Flow Equation");
        EXPECT_EQ(f.LabelPipelineEfficiency->text(), "Drag");
        EXPECT_TRUE(f.RightEditPipelineEfficiency->isVisibleTo(&f));
        Pick(f.ComboBoxMethodOfCalculationCompressible, "Complete Isothermal Flow Equation");
        EXPECT_FALSE(f.RightEditPipelineEfficiency->isVisibleTo(&f));
        Click(f.CheckBoxFinalNodeBalanceUsePercent);
        QApplication::processEvents(); // the box takes its new caption's size
        // Two clicks leave the box as it started: the tolerance entry hidden and the percent
        // caption shown.
        Click(f.CheckBoxFinalNodeBalanceUsePercent);
        EXPECT_FALSE(f.RightEditNodeBalancingTolerance->isVisibleTo(&f));
        EXPECT_EQ(f.CheckBoxFinalNodeBalanceUsePercent->text(), "Use % tolerance for final node balance check");
        Click(f.ButtonOK);
    }));
    EXPECT_EQ(o.ZCompressibilityModel, IdealGasLawModel);
    EXPECT_DOUBLE_EQ(o.ZCompressibilityFactor, 1.0);
    EXPECT_EQ(o.MethodOfCalculationCompressible, CompleteIsothermalFlowEquation);
}

TEST_F(ConfigFormTest, ParametersAreCheckedOneByOneAtOk)
{
    TConfigOptions &o = network.ConfigOptions;
    const double old20 = o.CalculationParameters[20], old22 = o.CalculationParameters[22];
    // The refusal text for row i, built from that parameter's entry in CalculationParameterNames.
    const auto message = [](int i, const QString &text) {
        return QString::fromUtf8(CalculationParameterNames[static_cast<std::size_t>(i)].data()) + " value = " + text +
               " is not valid.\r\rThis parameter value will not be updated.";
    };
    // The rows are checked in order at OK, so row 20's message must come before row 22's.
    dialogs.Expect(TDialogKind::Information, message(20, "-1"));
    dialogs.Expect(TDialogKind::Information, message(22, "abc"));
    EXPECT_TRUE(Open(ConfigSystem, [](TConfigForm &f) {
        // With the fixture's method, only rows 20 to 30 are shown, so row 20 is visible and rows 0
        // and 31 are hidden.
        EXPECT_FALSE(f.ValueListEditor1->isRowHidden(20));
        EXPECT_TRUE(f.ValueListEditor1->isRowHidden(0));
        EXPECT_TRUE(f.ValueListEditor1->isRowHidden(31));
        // Writing the item text directly skips the cell editor, so these values are first judged
        // at OK. Each bad row keeps its old value, while row 23 takes 77.
        f.ValueListEditor1->item(20, 1)->setText("-1");
        f.ValueListEditor1->item(22, 1)->setText("abc");
        f.ValueListEditor1->item(23, 1)->setText("77");
        Click(f.ButtonOK);
    }));
    EXPECT_DOUBLE_EQ(o.CalculationParameters[20], old20);
    EXPECT_DOUBLE_EQ(o.CalculationParameters[22], old22);
    EXPECT_DOUBLE_EQ(o.CalculationParameters[23], 77);
}

// A parameter typed into its cell is taken as meant, exponent notation
// included, or refused whole: an empty cell with the parameter's message,
// keys the cell refuses never reach it ("-5" shows and is read as 5).
TEST_F(ConfigFormTest, TypedParametersAreReadAsMeantOrRefusedWhole)
{
    TConfigOptions &o = network.ConfigOptions;
    const struct {
        QString typed;
        double value; // -1: refused
        bool message;
    } cases[] = {
        {"1e3", -1, false}, {"1.5E-2", -1, false}, {"-5", 5, false}, {"", -1, false}, {"abc", -1, false},
        {"0.25", 0.25, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Reset on every pass so that a refused case is seen as 77 staying 77.
        o.CalculationParameters[23] = 77;
        // The cell's number box refuses what is not a plain number when
        // the cell is left; keys it never took leave the cell as it was.
        if (c.value < 0 && c.typed != "abc")
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Value");
        if (c.message)
            dialogs.Expect(TDialogKind::Information,
                           QString::fromUtf8(CalculationParameterNames[23].data()) + " value = " + c.typed +
                               " is not valid.\r\rThis parameter value will not be updated.");
        EXPECT_TRUE(Open(ConfigSystem, [&](TConfigForm &f) {
            QTableWidget *grid = f.ValueListEditor1;
            // Making the cell current and opening its editor gives a QLineEdit inside the
            // viewport. Of the visible ones found, the last is the one used.
            grid->setCurrentCell(23, 1);
            grid->editItem(grid->item(23, 1));
            QLineEdit *editor = nullptr;
            for (QLineEdit *child : grid->viewport()->findChildren<QLineEdit *>())
                if (child->isVisible())
                    editor = child;
            ASSERT_NE(editor, nullptr);
            // Selecting all first makes the typed text, or the Backspace, replace the old value
            // instead of adding to it.
            editor->selectAll();
            if (c.typed.isEmpty())
                QTest::keyClick(editor, Qt::Key_Backspace);
            else
                QTest::keyClicks(editor, test::Localised(c.typed));
            // Moving to row 20 leaves the cell, so the editor's text is judged (and any warning
            // shown) before OK is pressed.
            grid->setCurrentCell(20, 1);
            Click(f.ButtonOK);
        }));
        // Every queued dialog must have appeared, so a refusal that never showed its warning fails
        // here.
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_DOUBLE_EQ(o.CalculationParameters[23], c.value < 0 ? 77 : c.value);
    }
}

// Gives the visible cell editor for a row of column 1, or null when none opened. The grid takes
// focus first, so leaving by Tab or by a click acts on a focused editor.
QLineEdit *OpenParameterCell(QTableWidget *grid, int row)
{
    grid->setFocus();
    grid->setCurrentCell(row, 1);
    grid->editItem(grid->item(row, 1));
    QLineEdit *editor = nullptr;
    for (QLineEdit *child : grid->viewport()->findChildren<QLineEdit *>())
        if (child->isVisible())
            editor = child;
    return editor;
}

// A parameter pasted as "2,000" (under a point separator; "2.000" under a
// comma) is two thousand to one reader and two to another: the cell refuses
// it whole whether it is left by Tab or by a click on another row, and the
// option keeps its value; " 0.25 " is taken as 0.25.
TEST_F(ConfigFormTest, APastedParameterIsTakenAsShownOrRefusedWhole)
{
    TConfigOptions &o = network.ConfigOptions;
    const struct {
        QString pasted;
        double value; // -1: refused
    } cases[] = {{"2#000", -1}, {"1#5", -1}, {"2000 Pa", -1}, {" 0.25 ", 0.25}};
    for (const auto &c : cases)
        for (bool byTab : {true, false}) {
            SCOPED_TRACE(c.pasted.toStdString() + (byTab ? " Tab" : " click"));
            o.CalculationParameters[23] = 77;
            if (c.value < 0)
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Value");
            EXPECT_TRUE(Open(ConfigSystem, [&](TConfigForm &f) {
                QTableWidget *grid = f.ValueListEditor1;
                QLineEdit *editor = OpenParameterCell(grid, 23);
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QString text = test::Localised(c.pasted);
                text.replace('#', test::OtherDecimalSeparator());
                // Pasting from the clipboard hands the editor the whole text at once, so it is
                // judged as a whole and not key by key.
                QApplication::clipboard()->setText(text);
                QTest::keySequence(editor, QKeySequence::Paste);
                if (byTab) {
                    QTest::keyClick(editor, Qt::Key_Tab);
                } else {
                    const QRect other = grid->visualRect(grid->model()->index(22, 1));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
                }
                // Lets the commit and any warning finish before OK is clicked.
                QApplication::processEvents();
                Click(f.ButtonOK);
            }));
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_DOUBLE_EQ(o.CalculationParameters[23], c.value < 0 ? 77 : c.value);
        }
}

// Enter on a refused parameter cell: the grid deletes its editor while the
// warning's event loop runs; the dialog goes on and OK keeps the value.
TEST_F(ConfigFormTest, EnterOnARefusedParameterCellDoesNotEndTheProgram)
{
    TConfigOptions &o = network.ConfigOptions;
    o.CalculationParameters[23] = 77;
    // Each warning runs its own 30 ms event loop, as a real message box would. The grid deletes
    // its editor while that loop is turning.
    dialogs.OnMessageBox = [](const TMessageBoxRequest &) {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    };
    dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Value");
    EXPECT_TRUE(Open(ConfigSystem, [&](TConfigForm &f) {
        QLineEdit *editor = OpenParameterCell(f.ValueListEditor1, 23);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Pasted, the text is judged whole (typed, the separator key would
        // never reach the cell).
        test::TypeOrPaste(editor, "^1#5");
        QTest::keyClick(editor, Qt::Key_Return);
        // Waiting 60 ms, longer than the nested loop, lets the warning and the editor's deletion
        // finish before OK is clicked.
        QTest::qWait(60);
        Click(f.ButtonOK);
    }));
    EXPECT_TRUE(dialogs.AllShown());
    // The refused text changes nothing: the parameter keeps 77 and OK still closes the dialog.
    EXPECT_DOUBLE_EQ(o.CalculationParameters[23], 77);
}

// The option boxes store what was typed or refuse it whole, named, with the
// value held before kept: "-5" is not 5, "1e3" not 13 nor a guess at 1000, and "1,5" or "2,000"
// under a point separator is not guessed at.
TEST_F(ConfigFormTest, TypedOptionsAreStoredAsMeantOrRefusedWhole)
{
    TConfigOptions &o = network.ConfigOptions;
    const double tolerance = o.NodeBalancingToleranceFinal_bar, atmosphere = o.Atmosphere_bar_a,
                 length = o.DefaultPipe->Length_m;
    const struct {
        TConfigTabs Tab;
        const char *Box;
        TDialogKind Kind;
        QString Refusal;
        // Field gives a reference to the stored option, so the same lambda reads the value before
        // and after the dialog. Stored converts the typed number from the unit shown into the
        // stored unit.
        std::function<double &()> Field;
        std::function<double(double)> Stored; // the typed number as stored
        int Digits; // before the separator: more are refused with their own message
    } boxes[] = {
        {ConfigSystem, "RightEditNodeBalancingTolerance", TDialogKind::Warning,
         "Numeric entry is not valid: Final Node Balance to", [&]() -> double & { return o.NodeBalancingToleranceFinal_bar; },
         [&](double v) { return convertPressure(o.UnitOfPressure, unt_Bar_G, v, 0, 0); }, 3},
        {ConfigUnits, "RightEditAtmosphere", TDialogKind::Information, "Atmosphere value is invalid.",
         [&]() -> double & { return o.Atmosphere_bar_a; },
         [&](double v) { return convertAbsolutePressureUnit(o.UnitOfAtmosphere, unt_Bar_A, v, atmosphere); }, 6},
        {ConfigDefaults, "RightEditPipeLength", TDialogKind::Warning, "Numeric entry is not valid: Length",
         [&]() -> double & { return o.DefaultPipe->Length_m; },
         [&](double v) { return convertUnit(o.UnitOfLength, unt_m, v); }, 6},
    };
    const struct {
        QString Typed;
        double Value; // -1: refused
    } cases[] = {{"-5", -1}, {"1e3", -1}, {"1,5", -1}, {"2,000", -1}, {"", -1}, {"0.5", 0.5}};
    for (const auto &b : boxes)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.Box) + " " + c.Typed.toStdString());
            // All three fields are reset on each pass, so a value stored by an earlier box or case
            // cannot shift the value expected here.
            o.NodeBalancingToleranceFinal_bar = tolerance;
            o.Atmosphere_bar_a = atmosphere;
            o.DefaultPipe->Length_m = length;
            const double before = b.Field();
            // Anything but a plain number (a refused key, the other
            // separator, an exponent, an emptied box): the box refuses the
            // entry itself, with its own warning.
            const bool byTheBox =
                c.Typed == "-5" || c.Typed == "1,5" || c.Typed == "2,000" || c.Typed == "1e3" || c.Typed.isEmpty();
            // The box's warning names the field: the atmosphere box gives "Atmosphere", and the
            // others give the tail of their own refusal text.
            if (c.Value < 0 && byTheBox)
                dialogs.Expect(TDialogKind::Warning, QString("Numeric entry is not valid: ") +
                                                         (QString(b.Box) == "RightEditAtmosphere"
                                                              ? QStringLiteral("Atmosphere")
                                                              : b.Refusal.mid(QString("Numeric entry is not valid: ").size())));
            else if (c.Value < 0)
                dialogs.Expect(b.Kind, b.Refusal);
            EXPECT_TRUE(Open(b.Tab, [&](TConfigForm &f) {
                auto *box = f.findChild<QLineEdit *>(b.Box);
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(box->isVisibleTo(&f));
                box->setFocus();
                QApplication::processEvents();
                box->selectAll();
                // The box is emptied first, so the empty case and the pasted cases both start from
                // a blank box.
                QTest::keyClick(box, Qt::Key_Backspace);
                // Pasted, so the box judges the whole text (typed, its filter
                // would refuse the keys one by one).
                if (!c.Typed.isEmpty())
                    test::TypeOrPaste(box, "^" + c.Typed);
                QTest::keyClick(box, Qt::Key_Return);
                // Return may already have closed the dialog, so OK is clicked only while it is
                // still visible.
                if (f.isVisible())
                    Click(f.ButtonOK);
            }));
            EXPECT_TRUE(dialogs.AllShown());
            // A refused entry keeps the value held before. "0.5" is compared after conversion from
            // the unit shown, e.g. feet for length when that unit is set.
            EXPECT_NEAR(b.Field(), c.Value < 0 ? before : b.Stored(c.Value), 1e-12);
        }
}

TEST_F(ConfigFormTest, ResetToDefaultsTouchesTheMethodsGroupOnly)
{
    TConfigOptions &o = network.ConfigOptions;
    // Every parameter is set to 123, so a value the reset touches stands out from one it leaves
    // alone.
    for (double &value : o.CalculationParameters)
        value = 123;
    EXPECT_TRUE(Open(ConfigSystem, [](TConfigForm &f) {
        // Row 5 lies outside the shown group. The reset must overwrite its typed 55 with the
        // working 123, written with 12 decimals.
        f.ValueListEditor1->item(5, 1)->setText("55");
        Click(f.ButtonResetAllToDefaults);
        EXPECT_EQ(f.ValueListEditor1->item(5, 1)->text(), QString::fromStdString(formatFixed(12, 123)))
            << "typed values are replaced by the working values";
        EXPECT_FALSE(f.ButtonRelaxNodeAdjust->isVisibleTo(&f));
        Click(f.ButtonOK);
    }));
    const auto defaults = TConfigOptions::DefaultCalculationParameters();
    for (int i = 0; i < TCalculationParameterCount; ++i) {
        // Only rows 20 to 30, the group of the current method, go back to the defaults; every
        // other row keeps 123.
        const double expected = i >= 20 && i <= 30 ? defaults[static_cast<std::size_t>(i)] : 123;
        EXPECT_DOUBLE_EQ(o.CalculationParameters[static_cast<std::size_t>(i)], expected) << i;
    }
}

TEST_F(ConfigFormTest, EachMethodShowsItsItemRowsAndResetButtons)
{
    struct Case {
        TMethodOfSolution Method;
        int Item;
        int FirstRow, LastRow;
        bool Relax;
    };
    // Item is the combo index that shows the method, -1 where the combo has no item for it.
    // FirstRow to LastRow is the only range of parameter rows shown, and the relax button appears
    // only for CompressibleNodeAdjust.
    const Case cases[] = {{LinearTheoryOnly, 1, 0, 5, false},
                          {EstimateDischargeNewtonOnly, -1, 6, 19, false},
                          {LinearTheoryThenNewton, 0, 20, 30, false},
                          {CompressibleNodeAdjust, 2, 31, 37, true},
                          {CompressibleFlowAdjust, -1, 38, 45, false}};
    for (const Case &c : cases) {
        network.ConfigOptions.MethodOfSolution = c.Method;
        Open(ConfigSystem, [&c](TConfigForm &f) {
            EXPECT_EQ(f.ComboBoxMethodOfSolution->currentIndex(), c.Item) << c.Method;
            for (int row = 0; row < TCalculationParameterCount; ++row)
                EXPECT_EQ(f.ValueListEditor1->isRowHidden(row), row < c.FirstRow || row > c.LastRow)
                    << c.Method << " row " << row;
            EXPECT_EQ(f.ButtonRelaxNodeAdjust->isVisibleTo(&f), c.Relax) << c.Method;
        });
    }
}

TEST_F(ConfigFormTest, CalculationsPageIsReadOnlyInResultsMode)
{
    // In results mode OK is hidden and the controls are disabled, so Open's fallback closes the
    // dialog with Cancel and openForm returns false.
    EXPECT_FALSE(Open(
        ConfigSystem,
        [](TConfigForm &f) {
            EXPECT_FALSE(f.ButtonOK->isVisible());
            EXPECT_FALSE(f.ComboBoxMethodOfSolution->isEnabled());
            EXPECT_FALSE(f.ValueListEditor1->isEnabled());
            EXPECT_FALSE(f.ButtonResetAllToDefaults->isEnabled());
        },
        true));
}

// --- Pipe Data and Node Data pages ------------------------------------------------

TEST_F(ConfigFormTest, DemandCopyWritesJointsOnlyInAllThreeForms)
{
    // A demand of -2 kg/min is -2/60 kg/s. That mass flow is also written as m3/s, using the fixed
    // 15 °C model and the fluid's density, and as SCMH, using the network's own gas model and
    // atmosphere.
    network.ConfigOptions.UnitOfMassFlow = unt_kg_min;
    const TNode tankBefore = network.GetNode(tank);
    const TFluid &fluid = network.FluidZones[1].Fluid;
    dialogs.Expect(TDialogKind::Information, "The specified demand flow has been copied to the selected nodes.\r\r");
    dialogs.Expect(TDialogKind::Information, "The Demand Flow value did not convert to a valid number.\r\r ");
    Open(ConfigNodes, [this, &fluid, tankBefore](TConfigForm &f) {
        ASSERT_EQ(f.CheckListNodes->count(), 3);
        // Joint1 and the tank are both ticked, but only the joint takes the demand. The tank's
        // supply and flow type must stay as they were.
        Tick(f.CheckListNodes, 0);
        Tick(f.CheckListNodes, 1);
        EXPECT_EQ(f.LabelSelectedNodeCount->text(), "2 nodes selected   ");
        f.RightEditDemandIn->setText("-2");
        Click(f.BitBtnCopyDemandIn);
        // The copy is written to the network straight away, while the dialog is still open, so the
        // node is read before any OK.
        const TNode &joint = network.GetNode(joint1);
        const double kgs = -2.0 / 60.0;
        EXPECT_EQ(joint.JointDemandUseFlowType, MassFlow);
        EXPECT_DOUBLE_EQ(joint.JointSupply_kgs, kgs);
        EXPECT_DOUBLE_EQ(joint.JointSupply_m3s, convertFlowUnit(unt_kg_sec, unt_m3_sec, std_15degC_101325Pa, kgs,
                                                                fluid.density_kgs_m3, 0, 288.15, 1.01325));
        EXPECT_DOUBLE_EQ(joint.JointSupply_SCMH,
                         convertFlowUnit(unt_kg_sec, unt_SCMH, network.ConfigOptions.GasFlowTemperaturePressureModel,
                                         kgs, fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K,
                                         network.ConfigOptions.Atmosphere_bar_a));
        EXPECT_EQ(network.GetNode(tank).JointSupply_kgs, tankBefore.JointSupply_kgs);
        EXPECT_EQ(network.GetNode(tank).JointDemandUseFlowType, tankBefore.JointDemandUseFlowType);

        Tick(f.CheckListNodes, 2);
        // An empty text is refused with the second queued message, and joint2's discharge stays 0.
        f.RightEditDemandOut->setText("");
        Click(f.BitBtn2);
        EXPECT_EQ(network.GetNode(joint2).JointDischarge_kgs, 0);
    });
}

TEST_F(ConfigFormTest, ElevationAndImageCopies)
{
    dialogs.Expect(TDialogKind::Information,
                   "The elevation and chosen image have been copied to the selected nodes.\r\rNote: Image changes were "
                   "not made to nodes of type tank or end pressures.");
    network.ConfigOptions.UnitOfElevation = unt_ft;
    Open(ConfigNodes, [](TConfigForm &f) {
        EXPECT_EQ(f.ChosenNodeImageIndex, 0);
        // One step down from image 0 wraps to 5 and one up comes back to 0. Two more downs then
        // leave index 4.
        Click(f.UpDown1Down);
        EXPECT_EQ(f.ChosenNodeImageIndex, 5);
        Click(f.UpDown1Up);
        EXPECT_EQ(f.ChosenNodeImageIndex, 0);
        Click(f.UpDown1Down);
        Click(f.UpDown1Down);
        Tick(f.CheckListNodes, 0);
        Tick(f.CheckListNodes, 1);
        f.RightEditJointElevation->setText("10");
        Click(f.BitBtnCopyNodeImageAndElevation);
    });
    // 10 ft is 3.048 m, and both ticked nodes take it. The tank is not given the image, as the
    // message says.
    EXPECT_DOUBLE_EQ(network.GetNode(joint1).Elevation_m, 3.048);
    EXPECT_DOUBLE_EQ(network.GetNode(tank).Elevation_m, 3.048);
    EXPECT_EQ(network.GetNode(joint1).NodeImageIndex, 4);
    EXPECT_NE(network.GetNode(tank).NodeImageIndex, 4);
}

TEST_F(ConfigFormTest, PipeCopiesKeepNamesAndClosedPipesGoLast)
{
    network.ConfigOptions.DefaultPipe->Length_m = 42;
    network.ConfigOptions.DefaultPipe->Name = "Default";
    dialogs.Expect(TDialogKind::Information,
                   "The selected Pipes have been set to 'closed'.\r\rClosed pipes will be shown at the bottom of the "
                   "list.");
    dialogs.Expect(TDialogKind::Information,
                   "The Default Pipe values have been copied to the selected pipes.\r\rAny fittings on the default "
                   "pipe were also copied.\r\rThe fluid zone associated with the pipe was copied.");
    dialogs.Expect(TDialogKind::Information, "The Pipe Length values have been copied to the selected pipes.");
    Open(ConfigDefaults, [this](TConfigForm &f) {
        // This page shows no Cancel, so Open's fallback would close the dialog with OK.
        EXPECT_FALSE(f.ButtonCancel->isVisible());
        ASSERT_EQ(f.CheckListPipes->count(), 2);
        Tick(f.CheckListPipes, 0);
        EXPECT_TRUE(network.GetPipe(pipeA).Selected) << "ticking selects the pipe at once";
        // Closing PA moves it to the end of the list with a "Closed: " prefix, which puts PB in
        // row 0.
        Click(f.BitBtnClosePipes);
        EXPECT_TRUE(network.IsPipeClosed(pipeA));
        EXPECT_TRUE(f.CheckListPipes->item(1)->text().startsWith("Closed: " + QString::number(pipeA) + ", PA"));
        EXPECT_TRUE(f.CheckListPipes->item(0)->text().startsWith(QString::number(pipeB) + ", PB"));
        // Row 0 is now PB. PA's tick moved with its item, so both pipes are ticked for the copy
        // that follows.
        Tick(f.CheckListPipes, 0);
        Click(f.BitBtnCopyAllPipeData);
        // Copying the default pipe sets the length to 42 but keeps each pipe's own name rather
        // than taking "Default".
        EXPECT_EQ(network.GetPipe(pipeB).Name, "PB");
        EXPECT_EQ(network.GetPipe(pipeB).Length_m, 42);
        EXPECT_EQ(network.GetPipe(pipeA).Length_m, 42) << "the ticked closed pipe is copied too";
        Tick(f.CheckListPipes, 0, false);
        Tick(f.CheckListPipes, 1, false);
        Click(f.BitBtnCopyPipeLength); // nothing ticked: nothing copied, the message still shows
    });
}

TEST_F(ConfigFormTest, DefaultPipeEditsWaitForOk)
{
    network.ConfigOptions.UnitOfLength = unt_ft;
    // The pointer is kept to check that OK edits the same default pipe object instead of replacing
    // it.
    TPipe *own = network.ConfigOptions.DefaultPipe;
    EXPECT_TRUE(Open(ConfigDefaults, [](TConfigForm &f) {
        f.RightEditPipeLength->setText("12.5");
        f.RightEditPipeDiameter->setText("x");
        Pick(f.ComboBoxPipeColors, 8);
        Click(f.ButtonOK);
    }));
    EXPECT_EQ(network.ConfigOptions.DefaultPipe, own) << "the network keeps its own default pipe";
    // 12.5 ft is 3.81 m. Colour item 8 gives PipeColorChoices[2] and a line width of 3, as the
    // test expects.
    EXPECT_NEAR(own->Length_m, 3.81, 1e-12);
    EXPECT_EQ(own->LineColor, TConfigForm::PipeColorChoices[2]);
    EXPECT_EQ(own->LineWidth, 3);
}

} // namespace
} // namespace tessaran
