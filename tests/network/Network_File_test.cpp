/*
 * Checks that a network saves to its binary file and loads back unchanged, that every older file
 * layout still reads its fields, and that damaged or oversized files are either refused or trimmed
 * with the right message. Networks come from BuildFullNetwork, PlainNetwork or
 * NetworkWithPictures. They become bytes either through Save (SavedBytes) or through
 * TNetworkFileWriter at a chosen version (WriteAs), and are read into a TLoaded whose scripted
 * interface records every message. Damage tests patch the writer's bytes at the offsets it reports
 * in TLayoutMarks, using little-endian 32-bit writes from PutInt32. A refused load is judged by
 * IsCleared: the network must then save exactly the bytes of a fresh network, EmptyNetworkBytes.
 */
#include "network/Network_Class.h"

#include "Network_File_Writer.h"
#include "Network_Fixture.h"
#include "platform/Stream.h"
#include "support/Scripted_User_Interface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "model/Pump_Fixture.h"

using namespace tessaran;
using namespace tessaran::test;

namespace {

// The exact message expected when a file is refused, trailing carriage return included. Tests
// compare whole message lists with it, so the loader's text and this constant must match character
// for character.
const std::string FormatError = "The file does not have the correct format and cannot be loaded.\r";

// Returns a filled bitmap whose pixel (0, 0) differs from the rest. A round trip that compares
// pixels therefore also catches an image that comes back flipped or shifted, not only one that
// lost its fill colour.
std::unique_ptr<TBitmap> SmallBitmap(int width, int height, TColor color)
{
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->Fill(color);
    bitmap->SetPixel(0, 0, 0x123456);
    return bitmap;
}

// A network with every kind of item, every option away from its default,
// two fluid zones, free texts, loops and a background image.
void BuildFullNetwork(TNetwork &n)
{
    // The round trip expects IsometricDrawing to be set after loading, so this flag must reach the
    // file.
    n.SetisometricDrawing();

    // Fluid zones are indexed from 1 up to FluidZonesCount. Zone 2 is made air so that the gas
    // pipe (FluidZoneIndex 2) and the joint at its far end go through the gas paths of save and
    // load.
    n.FluidZonesCount = 2;
    n.FluidZones[1].Fluid.name = "Brine";
    n.FluidZones[1].Fluid.density_kgs_m3 = 1180;
    n.FluidZones[1].Color = 0x102030;
    n.FluidZones[2].Fluid.SetToAir();
    n.FluidZones[2].Color = 0x405060;

    TNode tank;
    tank.Name = "Tank A";
    tank.NodeType = Tank;
    tank.x = 400;
    tank.y = 400;
    tank.LiquidLevel_m = 2.5;
    // AddNode returns the new node's id. AddPipeLink below takes these ids as the ends of each
    // pipe.
    const int tankId = n.AddNode(tank);
    TNode joint;
    joint.Name = "J2";
    joint.NodeType = Joint;
    joint.x = 1200;
    joint.y = 400;
    joint.JointDischarge_m3s = 0.004;
    const int jointId = n.AddNode(joint);
    TNode end;
    end.Name = "Outlet";
    end.NodeType = EndPressure;
    end.x = 2000;
    end.y = 400;
    end.Surface_Pressure_Bar_g = 0.5;
    const int endId = n.AddNode(end);
    TNode gasJoint;
    gasJoint.Name = "J4";
    gasJoint.NodeType = Joint;
    gasJoint.x = 1200;
    gasJoint.y = 1200;
    gasJoint.JointDischarge_m3s = 0.01;
    const int gasJointId = n.AddNode(gasJoint);

    TPipe pumped;
    pumped.Name = "Suction";
    pumped.Length_m = 12.5;
    pumped.PumpCount = 1;
    pumped.Pump.Name = "P-1";
    pumped.Pump.AddPumpCurvePointFlowm3s(0.0, 40, 0, 1, 1180);
    pumped.Pump.AddPumpCurvePointFlowm3s(0.01, 35, 60, 2, 1180);
    pumped.Pump.AddPumpCurvePointFlowm3s(0.02, 25, 70, 3, 1180);
    // The pumped pipe is added first and becomes pipe 1, which the round trip checks for three
    // pump curve points. The last curve argument, 1180, matches the brine density of zone 1.
    const int pumpedId = n.AddPipeLink(tankId, jointId, pumped);

    TPipe valved;
    valved.Name = "Discharge";
    valved.ComponentPressureCount = 1;
    valved.ComponentPressure.Name = "Strainer";
    valved.ComponentPressure.FixedPressureLoss_mHd = 1.5;
    valved.FlowControlCount = 1;
    valved.FlowControl.Name = "FCV-1";
    valved.FlowControl.FlowControl_m3s = 0.003;
    n.AddPipeLink(jointId, endId, valved);

    TPipe gasPipe;
    gasPipe.Name = "Gas line";
    gasPipe.FluidZoneIndex = 2;
    TFitting elbow;
    elbow.SetFittingData(100, 3, "Elbow", "100", "4", "90 degree elbow", 0.45);
    gasPipe.AddFitting(elbow);
    // This pipe becomes pipe 3, the one the round trip expects to carry one fitting.
    n.AddPipeLink(jointId, gasJointId, gasPipe);

    TPipe closed;
    closed.Name = "Bypass";
    const int closedId = n.AddPipeLink(gasJointId, endId, closed);
    // Moves pipe 4 from the active links to the closed links, so both link lists are written. The
    // round trip compares ActivePipes and ClosedPipes of the copy against the original.
    n.RemoveNodeLinkAddClosedPipeLink(closedId);

    // Loop entries are indexed [loop][position], both from 1. Entry [2][1000] puts a value in
    // position 1000, which the round trip reads back, so the far end of the loop table is written
    // too.
    n.PipeLoopsCount = 2;
    n.PipeLoops[1][1] = pumpedId;
    n.PipeLoops[1][2] = 2;
    n.PipeLoops[2][1] = 3;
    n.PipeLoops[2][1000] = 2;
    // The loaded copy has these counts at 0 yet saves the same bytes as the original. The counts
    // are therefore not part of the file; only the entries are.
    n.PipeLoopsPipeCount[1] = 2;
    n.PipeLoopsPipeCount[2] = 1;

    TConfigOptions &c = n.ConfigOptions;
    c.PressureReference = PressureAbsolute;
    c.Atmosphere_bar_a = 0.98;
    c.SetImperialUnits();
    c.UnitOfFlow = unt_gpm_USA;
    c.UnitOfEnergy = unt_KW;
    c.GasFlowTemperaturePressureModel = std_20degC_101325Pa;
    // Inverts every listed display flag, so each one differs from its default. A flag lost or
    // swapped on load would change the bytes saved from the copy.
    for (bool *flag : {&c.ShowPipeId, &c.ShowPipeName, &c.ShowPipeDiam, &c.ShowPipeLength, &c.ShowComponentName,
                       &c.ShowFlowControlName, &c.ShowFittingsValves, &c.ShowFittingsBends, &c.ShowFittingsKValue,
                       &c.ShowPumpName, &c.ShowPumpDistance, &c.ShowPumpElevation, &c.ShowNodeId, &c.ShowNodeName,
                       &c.ShowNodeElevation, &c.ShowNodeTankInfo, &c.ShowPipeFlowRate, &c.ShowPipeMassFlowRate,
                       &c.ShowPipeGasFlowRate, &c.ShowPipeVelocity, &c.ShowPipePressureLoss,
                       &c.ShowFittingsNothing, &c.ShowFittingsPressureLoss, &c.ShowPumpNothing, &c.ShowPumpHead,
                       &c.ShowPumpNPSHa, &c.ShowNodeNothing, &c.ShowNodePressure})
        *flag = !*flag;
    c.DefaultTextSize = 9;
    c.DemandTextSize = 10;
    c.NodeLabelSpacingY = 13;
    // Gives each calculation parameter its own value (1000.25, 1001.25, ...), so a parameter read
    // into the wrong slot changes the resaved bytes.
    for (std::size_t i = 0; i < c.CalculationParameters.size(); ++i)
        c.CalculationParameters[i] = 1000.0 + static_cast<double>(i) + 0.25;
    // These options are all set away from their defaults, so each has to be stored and read for
    // the byte comparison to hold.
    c.ZCompressibilityModel = CustomZModel;
    c.ZCompressibilityFactor = 0.93;
    c.MethodOfSolution = CompressibleFlowAdjust;
    c.MethodOfCalculationCompressible = AGAIsothermalFlowEquation;
    c.PipelineEfficiencyE = 0.92;
    c.GasSystemCheckFinalNodeBalanceUsePercent = false;
    c.NodeBalancingToleranceFinal_bar = 0.00005;
    c.UseResultsColors = false;
    c.ShowResultsColorKey = false;
    c.ResultsColor1 = 0x111111;
    c.ResultsColor2 = 0x222222;
    c.ResultsColor3 = 0x333333;
    c.ResultsColorItem = ResultsFlow;

    // The default pipe is reached through a pointer and is saved with the network; the round trip
    // expects its name back.
    c.DefaultPipe->Name = "My default";
    c.DefaultPipe->Length_m = 6.1;
    c.DefaultPipe->Material = "PVC";

    // Free texts are also indexed from 1. The first one carries a CR LF line break, a bold style
    // and an angle of 45; the round trip checks the text and the angle.
    n.AddFreeText("Pump house\r\nlevel 2", 700, 900, 0x0000FF, 12, TFontStyles{TFontStyle::fsBold});
    n.FreeTexts[1].Angle = 45;
    // A UTF-8 "é" in a free text. Free texts keep every character, unlike names, which pass
    // through code page 1252.
    n.AddFreeText("Note \xc3\xa9", 100, 1500, 0x00FF00, 8, TFontStyles{});

    // A single image slot whose two bitmaps differ in size, 2 x 2 and 3 x 1. This shows they are
    // stored separately: the round trip checks the first one's pixels and the second one's width.
    // ImageX and ImageY come back as OrigX and Origy.
    n.BackgroundImagesCount = 1;
    TBackgroundImage &image = n.BackgroundImages[1];
    image.Bitmap = SmallBitmap(2, 2, 0x00AA00);
    image.BitmapAdjusted = SmallBitmap(3, 1, 0x0000BB);
    image.ImageX = 80;
    image.ImageY = 120;
    image.ImageStretchWidth = 800;
    image.ImageStretchHeight = 600;
    image.DisplayLayer = 1;
    image.ImageOpacity = 55;
    image.UseGreyScale = true;
    image.HideImage = true;

    // What a load derives from the zones: demands and set flows in all
    // their forms, so that a loaded copy saves the same bytes.
    n.SetAllFlowControlEquivalentMassFlowRates();
    n.SetAllPumpAtSetFlowRateEquivalentMassFlowRates();
    n.SetAllComponentEquivalentMassFlowRates();
    n.SetAllDemandFlowsMasterUnitToUseGasFlowUnitIfCurrentlyGasAndUseVolumetricFlowUnit();
    n.SetAllDemandFlowsMasterUnitToUseMassFlowUnitIfCurrentlyLiquidAndUseGasFlowUnit();
    // GetNextPipeId(0) gives the first pipe id and returns 0 or less after the last one. Each
    // pump's curves are computed with the density of its own pipe's zone, as a load does.
    for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id))
        n.GetPipe(id).Pump.calcPumpCurves(n.GetPipeFluid(id).density_kgs_m3);
}

// The bytes a newly made network saves. They are computed once, on first use, and every test that
// expects a cleared network compares against them.
const std::vector<std::uint8_t> &EmptyNetworkBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        auto fresh = NewNetwork();
        return SavedBytes(*fresh);
    }();
    return bytes;
}

// A network loaded from bytes through a recording user interface.
struct TLoaded {
    // Each TLoaded owns a fresh network. The constructor points that network's UserInterface at
    // this object's Ui, so every message a load shows ends up in Ui.Messages.
    std::unique_ptr<TNetwork> Network = NewNetwork();
    TScriptedUserInterface Ui;

    TLoaded() { Network->UserInterface = &Ui; }
    // Sets TestResults before loading. The old-version notice test shows that modes 1 and 2
    // suppress that notice, which is why the layout tests load with mode 1.
    explicit TLoaded(const std::vector<std::uint8_t> &bytes, int testResultsMode = 0) : TLoaded()
    {
        Ui.TestResults = testResultsMode;
        LoadBytes(*Network, bytes);
    }
    // Loads again into the same network, forgetting earlier messages.
    void Reload(const std::vector<std::uint8_t> &bytes)
    {
        Ui.Messages.clear();
        LoadBytes(*Network, bytes);
    }
    // Gives only the message texts, in the order they were shown, so a test can compare them as a
    // list.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto &shown : Ui.Messages)
            texts.push_back(shown.Text);
        return texts;
    }
    // True when the network saves exactly what a fresh network saves. After a refused file this is
    // the proof that nothing from the file, or from before it, remained.
    bool IsCleared() { return SavedBytes(*Network) == EmptyNetworkBytes(); }
};

// Writes source in the layout of the given version. The file name, date and reserved-byte fill are
// fixed, so reserved bytes are non-zero and the reader must skip them rather than depend on zeros.
// The early settings supply the values that old layouts store in place of today's options.
std::vector<std::uint8_t> WriteAs(TNetwork &source, const std::string &version, TLayoutMarks *marks = nullptr,
                                  const TEarlySettings &early = {})
{
    TNetworkFileWriter writer(source, version);
    writer.Early = early;
    writer.FileName = "C:\\Systems\\plant.trz";
    writer.FileDate = "12/03/2019";
    writer.ReservedFill = 0xA5;
    std::vector<std::uint8_t> bytes = writer.Write();
    // Copies out the offsets the writer recorded, for tests that patch particular fields.
    if (marks)
        *marks = writer.Marks;
    return bytes;
}

// A network of nodes and plain pipes only: records every layout can hold.
std::unique_ptr<TNetwork> PlainNetwork()
{
    auto n = NewNetwork();
    // Three nodes in a row, a tank, a plain joint and an end pressure node, joined by pipes 1 and
    // 2.
    const int a = AddJoint(*n, 400, 400, Tank);
    const int b = AddJoint(*n, 1200, 400);
    const int c = AddJoint(*n, 2000, 400, EndPressure);
    AddPipeBetween(*n, a, b);
    AddPipeBetween(*n, b, c);
    // Sets parameter i to 500 + i. Tests then tell a correctly placed parameter (p[38] == 538)
    // from one read from a neighbouring slot.
    n->ConfigOptions.CalculationParameters.fill(0);
    for (std::size_t i = 0; i < n->ConfigOptions.CalculationParameters.size(); ++i)
        n->ConfigOptions.CalculationParameters[i] = 500.0 + static_cast<double>(i);
    return n;
}

// Stores value little-endian in four bytes starting at offset at; for example 0x01020304 at offset
// 10 gives bytes 04 03 02 01 at offsets 10 to 13. vector::at throws out_of_range if the vector is
// too short, rather than writing past its end.
void PutInt32(std::vector<std::uint8_t> &bytes, std::int64_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(static_cast<std::size_t>(at + i)) = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

} // namespace

// --- Round trips ------------------------------------------------------------------

TEST(NetworkFile, FullNetworkRoundTripsByteForByte)
{
    // Save, load, save again: the second save must equal the first byte for byte, and the load
    // must raise no message.
    auto original = NewNetwork();
    BuildFullNetwork(*original);
    const std::vector<std::uint8_t> first = SavedBytes(*original);

    TLoaded loaded(first);
    EXPECT_TRUE(loaded.Ui.Messages.empty()) << loaded.Texts().front();
    EXPECT_EQ(SavedBytes(*loaded.Network), first);

    TNetwork &n = *loaded.Network;
    EXPECT_EQ(n.FileHeader.VersionReference, "7.40");
    // Loading from bytes leaves the header's file name empty.
    EXPECT_EQ(n.FileHeader.Filename, "");
    EXPECT_EQ(n.GetNodeCount(), 4);
    EXPECT_EQ(n.GetPipeCount(), 4);
    EXPECT_EQ(ActivePipes(n), ActivePipes(*original));
    EXPECT_EQ(ClosedPipes(n), ClosedPipes(*original));
    EXPECT_EQ(n.GetPipe(1).Pump.PumpPoints.PointsCount, 3);
    EXPECT_EQ(n.GetPipe(2).ComponentPressure.Name, "Strainer");
    EXPECT_EQ(n.GetPipe(3).FittingSet.FittingCount, 1);
    EXPECT_EQ(n.FluidZonesCount, 2);
    EXPECT_TRUE(n.FluidZones[2].Fluid.FluidIsGas);
    EXPECT_EQ(n.FluidZones[2].Color, 0x405060);
    EXPECT_TRUE(n.IsometricDrawing);
    EXPECT_DOUBLE_EQ(n.SymbolScale, 1.2);
    // The loop entries come back; their counts are rebuilt by the next calculation.
    EXPECT_EQ(n.PipeLoopsCount, 2);
    EXPECT_EQ(n.PipeLoops[2][1000], 2);
    // Per the comment above, counts are rebuilt later, so a load leaves them at 0.
    EXPECT_EQ(n.PipeLoopsPipeCount[1], 0);
    EXPECT_EQ(n.ConfigOptions.CalculationParameters, original->ConfigOptions.CalculationParameters);
    // Both flags were cleared in the source, and the copy must keep them equal.
    EXPECT_EQ(n.ConfigOptions.ShowResultsColorKey, n.ConfigOptions.UseResultsColors);
    EXPECT_EQ(n.ConfigOptions.ResultsColorItem, ResultsFlow); // kept in a current file
    EXPECT_EQ(n.ConfigOptions.DefaultPipe->Name, "My default");
    EXPECT_EQ(n.FreeTextsCount, 2);
    EXPECT_EQ(n.FreeTexts[1].GetText(), "Pump house\r\nlevel 2");
    EXPECT_EQ(n.FreeTexts[2].GetText(), "Note \xc3\xa9");
    EXPECT_EQ(n.FreeTexts[1].Angle, 45);
    ASSERT_EQ(n.BackgroundImagesCount, 1);
    const TBackgroundImage &image = n.BackgroundImages[1];
    ASSERT_TRUE(image.Bitmap && image.BitmapAdjusted);
    EXPECT_TRUE(SamePixels(*image.Bitmap, *original->BackgroundImages[1].Bitmap));
    EXPECT_EQ(image.BitmapAdjusted->Width(), 3);
    // Background bitmaps come back in 24-bit pixel format.
    EXPECT_EQ(image.Bitmap->PixelFormat(), TPixelFormat::pf24bit);
    // The stored image position is read into OrigX and Origy as well as ImageX and ImageY.
    EXPECT_EQ(image.OrigX, 80);
    EXPECT_EQ(image.Origy, 120);
    EXPECT_FALSE(image.Selected);
    EXPECT_EQ(image.ImageOpacity, 55);
    EXPECT_TRUE(image.HideImage);
}

// Names and notes are short strings of code page 1252: a character outside
// it comes back as "?" (what the boxes warn of as it is typed), the rest as
// typed. Free texts are stored wide and keep every character.
TEST(NetworkFile, CharactersOutsideTheCodePageComeBackAsQuestionMarksExceptInFreeTexts)
{
    auto original = NewNetwork();
    BuildFullNetwork(*original);
    TNetwork &o = *original;
    // Greek and Japanese characters lie outside code page 1252, while "é", "ä" and "Å" lie inside
    // it.
    const std::string greek = "\u03a3\u03c9\u03bb\u03ae\u03bd", japanese = "\u914d\u7ba1";
    // Each name, note and material below mixes both kinds, so one field shows kept and replaced
    // characters side by side.
    o.GetNode(1).Name = "Caf\u00e9 " + greek;
    o.GetNode(1).Notes = {japanese + " 1"};
    o.GetPipe(1).Name = japanese;
    o.GetPipe(1).Material = "St\u00e4hl " + greek;
    o.GetPipe(1).Notes = {greek};
    o.GetPipe(1).Pump.Name = japanese + "-1";
    o.GetPipe(2).ComponentPressure.Name = greek;
    o.GetPipe(2).FlowControl.Name = "V " + japanese;
    o.FluidZones[1].Fluid.name = "\u00c5 " + greek;
    o.FreeTexts[2].SetText(greek + "\r\n" + japanese);

    TLoaded loaded(SavedBytes(o));
    TNetwork &n = *loaded.Network;
    EXPECT_EQ(n.GetNode(1).Name, "Caf\u00e9 ?????");
    EXPECT_EQ(n.GetNode(1).Notes, std::vector<std::string>{"?? 1"});
    EXPECT_EQ(n.GetPipe(1).Name, "??");
    EXPECT_EQ(n.GetPipe(1).Material, "St\u00e4hl ?????");
    EXPECT_EQ(n.GetPipe(1).Notes, std::vector<std::string>{"?????"});
    EXPECT_EQ(n.GetPipe(1).Pump.Name, "?\?-1");
    EXPECT_EQ(n.GetPipe(2).ComponentPressure.Name, "?????");
    EXPECT_EQ(n.GetPipe(2).FlowControl.Name, "V ??");
    EXPECT_EQ(n.FluidZones[1].Fluid.name, "\u00c5 ?????");
    EXPECT_EQ(n.FreeTexts[2].GetText(), greek + "\r\n" + japanese);
}

TEST(NetworkFile, EmptyNetworkRoundTripsAndSaveIgnoresTheOldHeader)
{
    auto network = NewNetwork();
    // Fills the header with an older version, file name and date. The save below must write the
    // current version and ignore the rest.
    network->FileHeader.SetData("6.12", "old.trz", "1999");
    const std::vector<std::uint8_t> bytes = SavedBytes(*network);
    EXPECT_EQ(network->FileHeader.VersionReference, "7.40");
    EXPECT_EQ(bytes, EmptyNetworkBytes());
    TLoaded loaded(bytes);
    EXPECT_TRUE(loaded.Ui.Messages.empty());
    EXPECT_TRUE(loaded.IsCleared());
}

// The test's own writer, given the current version, writes what Save writes:
// the old layouts below come from the same writer with fewer fields.
TEST(NetworkFile, TestWriterAgreesWithSaveAtTheCurrentVersion)
{
    auto original = NewNetwork();
    BuildFullNetwork(*original);
    // A writer given the current version must produce what Save produces. This lets the old-layout
    // tests trust the same writer for the fields it leaves out.
    TNetworkFileWriter writer(*original, "7.40");
    EXPECT_EQ(writer.Write(), SavedBytes(*original));
}

TEST(NetworkFile, SaveToFileWritesTheSavedBytesAndKeepsNoTemporaryFile)
{
    // Uses a per-process folder so runs side by side do not share files, and empties it first in
    // case an earlier run left it behind.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tessaran_network_file_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "system.trz").string();

    auto network = NewNetwork();
    BuildFullNetwork(*network);
    network->SaveToFile(path);
    EXPECT_EQ(ReadWholeFile(path), SavedBytes(*network));
    // Counting the folder's entries proves that the save left only system.trz, with no temporary
    // file beside it.
    int files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1);

    // A save that cannot be written leaves nothing behind and raises.
    EXPECT_THROW(network->SaveToFile((folder / "missing" / "system.trz").string()), EStreamError);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    std::filesystem::remove_all(folder);
}

// --- Version gates ----------------------------------------------------------------

TEST(NetworkFile, NewerVersionIsRefusedAndShorterTextAccepted)
{
    auto source = PlainNetwork();
    TLoaded newer(WriteAs(*source, "7.41"));
    // Both versions are named and each sentence ends in two carriage returns. The network is left
    // cleared, as after any refused file.
    EXPECT_EQ(newer.Texts(), std::vector<std::string>{"The file was produced by Tessaran version 7.41\r\r"
                                                      "and cannot be read this copy of Tessaran, version 7.40\r\r"});
    EXPECT_TRUE(newer.IsCleared());

    // "7.4" sorts before "7.40" as text and is read in the current layout.
    TLoaded shorter(WriteAs(*source, "7.4"));
    EXPECT_TRUE(shorter.Ui.Messages.empty());
    EXPECT_EQ(shorter.Network->GetPipeCount(), 2);
    EXPECT_EQ(shorter.Network->ConfigOptions.CalculationParameters, source->ConfigOptions.CalculationParameters);
}

TEST(NetworkFile, VersionTextThatIsNotANumberIsRefused)
{
    auto source = PlainNetwork();
    // The test is on the characters only, as for numbers typed into the dialogs.
    for (const std::string version : {"seven", "7.40b", "V7.40", "7 40"}) {
        // Each version text must give the format message and a cleared network; the version is
        // streamed into the failure output.
        TLoaded loaded(WriteAs(*source, version));
        EXPECT_EQ(loaded.Texts(), std::vector<std::string>{FormatError}) << version;
        EXPECT_TRUE(loaded.IsCleared()) << version;
    }
}

// Every layout from the first to the current one: the fields a version holds
// come back, the reserved bytes are skipped and the file is read to its end.
TEST(NetworkFile, EveryLayoutVersionReadsItsFields)
{
    // Each version is written by the test writer with only the fields its layout holds. Every one
    // must load without a message, with the nodes, pipes, free text and the settings set below.
    const std::vector<std::string> versions = {"1.15", "2.0",  "2.061", "2.063", "3.12", "4.06", "4.60",
                                               "5.11", "6.30", "6.34",  "6.36",  "6.41", "6.45", "7.01",
                                               "7.02", "7.03", "7.04",  "7.05",  "7.08", "7.14", "7.15",
                                               "7.16", "7.17", "7.4"};
    for (const std::string &version : versions) {
        SCOPED_TRACE(version);
        auto source = PlainNetwork();
        source->AddFreeText("label", 300, 300, 0x00FFFF, 9, TFontStyles{TFontStyle::fsItalic});
        source->ConfigOptions.UnitOfLength = unt_ft;
        source->ConfigOptions.ShowPipeVelocity = true;
        source->ConfigOptions.ResultsColor2 = 0x654321;
        source->ConfigOptions.DefaultPipe->Length_m = 7.5;
        // Mode 1 suppresses the old-version notice, so any message at all fails the load check.
        TLoaded loaded(WriteAs(*source, version), 1);
        ASSERT_TRUE(loaded.Ui.Messages.empty()) << loaded.Texts().front();
        const TNetwork &n = *loaded.Network;
        EXPECT_EQ(n.FileHeader.VersionReference, version);
        EXPECT_EQ(n.GetNodeCount(), 3);
        EXPECT_EQ(ActivePipes(n), ActivePipes(*source));
        EXPECT_EQ(n.ConfigOptions.UnitOfLength, unt_ft);
        EXPECT_TRUE(n.ConfigOptions.ShowPipeVelocity);
        EXPECT_EQ(n.ConfigOptions.ResultsColor2, 0x654321);
        EXPECT_DOUBLE_EQ(n.ConfigOptions.DefaultPipe->Length_m, 7.5);
        ASSERT_EQ(n.FreeTextsCount, 1);
        EXPECT_EQ(n.FreeTexts[1].GetText(), "label");
        EXPECT_EQ(n.FreeTexts[1].Size, 9);
        // Calculation parameters are only compared from 7.03 on, since the older layouts tested
        // below fill them from other fields or defaults.
        if (VersionAtLeast(version, "7.03")) {
            EXPECT_EQ(n.ConfigOptions.CalculationParameters, source->ConfigOptions.CalculationParameters);
        }
    }
}

// All three versions must give back every parameter. Parameter 38 equals 538 only if the reader
// skips the extra bytes for 7.15 alone; skipping them for 7.14 or 7.16 too would shift what
// parameter 38 reads.
TEST(NetworkFile, OnlyVersion715CarriesEightMoreBytesBeforeParameter38)
{
    for (const std::string version : {"7.14", "7.15", "7.16"}) {
        SCOPED_TRACE(version);
        auto source = PlainNetwork();
        TLoaded loaded(WriteAs(*source, version));
        ASSERT_TRUE(loaded.Ui.Messages.empty());
        const auto &p = loaded.Network->ConfigOptions.CalculationParameters;
        EXPECT_EQ(p, source->ConfigOptions.CalculationParameters);
        EXPECT_DOUBLE_EQ(p[38], 538);
        EXPECT_DOUBLE_EQ(loaded.Network->ConfigOptions.NodeBalancingToleranceFinal_bar,
                         source->ConfigOptions.NodeBalancingToleranceFinal_bar);
    }
}

TEST(NetworkFile, Version702ReadsTheWarningParametersAfterTheToleranceAndSharesThem)
{
    auto source = PlainNetwork();
    // These are set away from their defaults so the test can see which of them a 7.02 file does
    // not carry.
    source->ConfigOptions.NodeBalancingToleranceFinal_bar = 0.00007;
    source->ConfigOptions.ZCompressibilityModel = CNGAModel;
    source->ConfigOptions.PipelineEfficiencyE = 0.8;
    TLoaded loaded(WriteAs(*source, "7.02"));
    ASSERT_TRUE(loaded.Ui.Messages.empty());
    const TConfigOptions &c = loaded.Network->ConfigOptions;
    const auto &p = c.CalculationParameters;
    EXPECT_DOUBLE_EQ(c.NodeBalancingToleranceFinal_bar, 0.00007);
    // In 7.02 the three warning parameters 3, 4 and 5 are read from the file, and their values are
    // also placed in 17/28, 18/29 and 19/30/37/45. So 503, for example, appears at indexes 3, 17
    // and 28.
    EXPECT_DOUBLE_EQ(p[3], 503);
    EXPECT_DOUBLE_EQ(p[4], 504);
    EXPECT_DOUBLE_EQ(p[5], 505);
    for (int i : {17, 28})
        EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)], 503) << i;
    for (int i : {18, 29})
        EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)], 504) << i;
    for (int i : {19, 30, 37, 45})
        EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)], 505) << i;
    // Indexes not shared with a warning parameter keep their own stored value, 500 + i.
    for (int i : {0, 2, 6, 16, 20, 27, 31, 36, 38, 44})
        EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)], 500 + i) << i;
    // The compressibility model, factor, efficiency, method of solution and text size are absent
    // from 7.02, so the source's values are replaced by defaults.
    EXPECT_EQ(c.ZCompressibilityModel, IdealGasLawModel);
    EXPECT_DOUBLE_EQ(c.ZCompressibilityFactor, 1.0);
    EXPECT_DOUBLE_EQ(c.PipelineEfficiencyE, 1.0);
    EXPECT_EQ(c.MethodOfSolution, LinearTheoryThenNewton);
    EXPECT_EQ(c.DefaultTextSize, 7);
}

TEST(NetworkFile, Version650HasNoTextSizesNoMethodsAndTheEarlySettings)
{
    auto source = PlainNetwork();
    source->ConfigOptions.DefaultTextSize = 20;
    source->ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
    // A default-made set of early values: the numbers a 6.50 file holds in place of today's
    // settings.
    const TEarlySettings early;
    TLoaded loaded(WriteAs(*source, "6.50", nullptr, early));
    ASSERT_TRUE(loaded.Ui.Messages.empty());
    const TConfigOptions &c = loaded.Network->ConfigOptions;
    const auto &p = c.CalculationParameters;
    // Text sizes and methods are absent from 6.50 and come back at their defaults, whatever the
    // source had.
    EXPECT_EQ(c.DefaultTextSize, 7);
    EXPECT_EQ(c.DemandTextSize, 8);
    EXPECT_EQ(c.NodeLabelSpacingY, 11);
    EXPECT_EQ(c.MethodOfSolution, LinearTheoryThenNewton);
    EXPECT_EQ(c.MethodOfCalculationCompressible, CompleteIsothermalFlowEquation);
    EXPECT_TRUE(c.GasSystemCheckFinalNodeBalanceUsePercent);

    struct Expected {
        int index;
        double value;
    };
    // Each early value is read once and placed at every index paired with it. For example
    // FlowBalance lands at 20 and 9, and HighGasVelocity at 5, 19, 30, 37 and 45. Indexes 12/23
    // and 13/24 are expected at 321 and 4321 rather than at an early value.
    const Expected table[] = {
        {20, early.FlowBalance},          {9, early.FlowBalance},
        {10, early.LoopBalanceInitial_bar}, {21, early.LoopBalanceInitial_bar},
        {11, early.LoopBalanceFinal_bar}, {22, early.LoopBalanceFinal_bar},
        {12, 321},                        {23, 321},
        {13, 4321},                       {24, 4321},
        {15, early.DeltaFinal},           {26, early.DeltaFinal},
        {6, early.MinVelocity},           {7, early.MaxVelocity},
        {3, early.NpshTolerance},         {17, early.NpshTolerance},
        {28, early.NpshTolerance},        {4, early.HighLiquidVelocity},
        {18, early.HighLiquidVelocity},   {29, early.HighLiquidVelocity},
        {5, early.HighGasVelocity},       {19, early.HighGasVelocity},
        {30, early.HighGasVelocity},      {37, early.HighGasVelocity},
        {45, early.HighGasVelocity},      {2, early.DensityTolerance},
        {16, early.DensityTolerance},     {27, early.DensityTolerance},
    };
    for (const Expected &e : table)
        EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(e.index)], e.value) << "parameter " << e.index;
    // Parameters the early layout does not name keep their defaults.
    const auto defaults = TConfigOptions::DefaultCalculationParameters();
    for (int i : {0, 1, 8, 14, 25, 31, 35, 38, 44})
        EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)], defaults[static_cast<std::size_t>(i)]) << i;
    // The final node tolerance comes from the early node tolerance, not from a calculation
    // parameter.
    EXPECT_DOUBLE_EQ(c.NodeBalancingToleranceFinal_bar, early.NodeTolerance_bar);
    EXPECT_DOUBLE_EQ(c.PipelineEfficiencyE, 1.0);
    EXPECT_EQ(c.ZCompressibilityModel, IdealGasLawModel);
}

TEST(NetworkFile, EarlyLayoutGatesOfToleranceNpshAndDensity)
{
    struct Case {
        const char *version;
        double tolerance;
        double npsh;
        double densityTolerance;
    };
    const TEarlySettings early;
    // Parameter 2 default; expected wherever a layout has no density tolerance to read.
    const double defaultDensityTolerance = TConfigOptions::DefaultCalculationParameters()[2];
    // 6.36 reads the NPSH tolerance, and older files get 20. Versions 6.35 and up read the density
    // tolerance, while 6.33 and older keep the default. Before 4.60 the node tolerance is 1.8 x
    // the final loop balance, for example 1.8 x 0.01 = 0.018 if that balance were 0.01.
    const Case cases[] = {
        {"6.36", early.NodeTolerance_bar, early.NpshTolerance, early.DensityTolerance},
        {"6.35", early.NodeTolerance_bar, 20, early.DensityTolerance},
        {"6.33", early.NodeTolerance_bar, 20, defaultDensityTolerance},
        {"4.60", early.NodeTolerance_bar, 20, defaultDensityTolerance},
        {"4.59", 1.8 * early.LoopBalanceFinal_bar, 20, defaultDensityTolerance},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.version);
        auto source = PlainNetwork();
        // Mode 1 suppresses the old-version notice so the expectation of no messages holds.
        TLoaded loaded(WriteAs(*source, k.version, nullptr, early), 1);
        ASSERT_TRUE(loaded.Ui.Messages.empty());
        const TConfigOptions &c = loaded.Network->ConfigOptions;
        EXPECT_DOUBLE_EQ(c.NodeBalancingToleranceFinal_bar, k.tolerance);
        EXPECT_DOUBLE_EQ(c.CalculationParameters[3], k.npsh);
        EXPECT_DOUBLE_EQ(c.CalculationParameters[28], k.npsh);
        EXPECT_DOUBLE_EQ(c.CalculationParameters[27], k.densityTolerance);
    }
}

TEST(NetworkFile, Version20DerivesUnitsReadsOneFluidAndTheFirstPipeLayout)
{
    auto source = PlainNetwork();
    source->FluidZones[1].Fluid.name = "Oil";
    source->FluidZones[1].Fluid.density_kgs_m3 = 850;
    source->FluidZones[1].Color = 0x777777; // not in a file of this age
    source->ConfigOptions.UnitOfFlow = unt_gpm_USA;
    source->ConfigOptions.UnitOfMassFlow = unt_kg_hour; // not in a file of this age
    source->ConfigOptions.ResultsColorItem = ResultsFlow;
    source->ConfigOptions.DefaultPipe->Name = "Old default";
    source->ConfigOptions.DefaultPipe->NominalDiameterImperialString = "6\"";
    source->SetisometricDrawing(); // not in a file of this age
    TEarlySettings early;
    early.FlowBalance = 0.00002; // m³/s in this layout

    TLoaded loaded(WriteAs(*source, "2.0", nullptr, early), 1);
    ASSERT_TRUE(loaded.Ui.Messages.empty()) << loaded.Texts().front();
    const TNetwork &n = *loaded.Network;
    const TConfigOptions &c = n.ConfigOptions;
    // Mass-flow, energy and gas-flow units, the gas standard conditions and the colour item are
    // not stored in 2.0. They are derived: a gpm flow unit gives lb/min, HP and SCFM.
    EXPECT_EQ(c.UnitOfMassFlow, unt_lb_min);
    EXPECT_EQ(c.UnitOfEnergy, unt_HP);
    EXPECT_EQ(c.UnitOfGasFlow, unt_SCFM);
    EXPECT_EQ(c.GasFlowTemperaturePressureModel, std_68degF_14pt696Psi);
    EXPECT_EQ(c.ResultsColorItem, ResultsVelocity);
    EXPECT_FALSE(c.ShowPipeMassFlowRate);
    // In this layout the flow balance is stored per volume and turned into mass with the zone
    // density: 0.00002 m³/s x 850 kg/m³ = 0.017, placed at both 20 and 9.
    EXPECT_DOUBLE_EQ(c.CalculationParameters[20], 0.00002 * 850);
    EXPECT_DOUBLE_EQ(c.CalculationParameters[9], 0.00002 * 850);
    EXPECT_EQ(n.FluidZonesCount, 1);
    EXPECT_EQ(n.FluidZones[1].Fluid.name, "Oil");
    // Zone colour is not in 2.0 files, so the zone comes back white with its colour shown,
    // whatever the source had.
    EXPECT_EQ(n.FluidZones[1].Color, static_cast<TColor>(0xFFFFFF));
    EXPECT_TRUE(n.FluidZones[1].ShowColor);
    EXPECT_FALSE(n.IsometricDrawing);
    EXPECT_DOUBLE_EQ(n.SymbolScale, 1.0);
    EXPECT_EQ(c.DefaultPipe->Name, "Old default");
    // A 2.0 file's default pipe diameter text is read into the metric string, though the source
    // put it in the imperial one.
    EXPECT_EQ(c.DefaultPipe->NominalDiameterMetricString, "6\"");
}

TEST(NetworkFile, DerivedUnitsOfOldFilesFollowTheFlowUnit)
{
    struct Case {
        TUnit flow;
        TUnit density;
        TUnit massFlow;
        TUnit energy;
        TUnit gasFlow;
    };
    // Metric volume flows give kg per the same time unit, kW and SCMH. The other flow units give
    // lb-based mass flow, HP and SCFM, and MGD UK and oil barrels per day both map to lb/hour.
    const Case cases[] = {
        {unt_m3_sec, unt_kg_m3, unt_kg_sec, unt_KW, unt_SCMH},
        {unt_L_min, unt_kg_m3, unt_kg_min, unt_KW, unt_SCMH},
        {unt_L_hour, unt_kg_m3, unt_kg_hour, unt_KW, unt_SCMH},
        {unt_inch3_sec, unt_kg_m3, unt_lb_sec, unt_HP, unt_SCFM},
        {unt_Barrels_Oil_min, unt_kg_m3, unt_lb_min, unt_HP, unt_SCFM},
        {unt_MGD_UK, unt_kg_m3, unt_lb_hour, unt_HP, unt_SCFM},
        {unt_Barrels_Oil_day, unt_kg_m3, unt_lb_hour, unt_HP, unt_SCFM},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(static_cast<int>(k.flow));
        auto source = PlainNetwork();
        source->ConfigOptions.UnitOfFlow = k.flow;
        source->ConfigOptions.UnitOfDensity = k.density;
        // In 2.061 the stored density unit does not affect the derived units: every case stores
        // kg/m³.
        TLoaded loaded(WriteAs(*source, "2.061"), 1);
        ASSERT_TRUE(loaded.Ui.Messages.empty());
        EXPECT_EQ(loaded.Network->ConfigOptions.UnitOfMassFlow, k.massFlow);
        EXPECT_EQ(loaded.Network->ConfigOptions.UnitOfEnergy, k.energy);
        EXPECT_EQ(loaded.Network->ConfigOptions.UnitOfGasFlow, k.gasFlow);
    }

    // Between the zones and the gas-flow unit the stored mass-flow unit decides.
    auto source = PlainNetwork();
    source->ConfigOptions.UnitOfMassFlow = unt_kg_hour;
    source->ConfigOptions.UnitOfGasFlow = unt_SCFM;
    // In 6.40 the mass-flow unit is stored. Its kg base gives SCMH at 15 °C and 101325 Pa,
    // although the source's gas-flow unit was SCFM.
    TLoaded loaded(WriteAs(*source, "6.40"), 1);
    EXPECT_EQ(loaded.Network->ConfigOptions.UnitOfGasFlow, unt_SCMH);
    EXPECT_EQ(loaded.Network->ConfigOptions.GasFlowTemperaturePressureModel, std_15degC_101325Pa);
}

TEST(NetworkFile, StoredZeroToleranceAndZeroCompressibilityFactorAreReplaced)
{
    auto source = PlainNetwork();
    source->ConfigOptions.NodeBalancingToleranceFinal_bar = 0;
    source->ConfigOptions.ZCompressibilityFactor = 0;
    TLoaded loaded(WriteAs(*source, "7.40"));
    // A stored zero tolerance is replaced by 0.000018 bar, and a zero compressibility factor by
    // 1.0.
    EXPECT_DOUBLE_EQ(loaded.Network->ConfigOptions.NodeBalancingToleranceFinal_bar, 0.000018);
    EXPECT_DOUBLE_EQ(loaded.Network->ConfigOptions.ZCompressibilityFactor, 1.0);

    TEarlySettings early;
    early.NodeTolerance_bar = 0.0000005;
    // An early file's node tolerance of 0.0000005 bar is also replaced by the same 0.000018.
    TLoaded old(WriteAs(*source, "6.00", nullptr, early), 1);
    EXPECT_DOUBLE_EQ(old.Network->ConfigOptions.NodeBalancingToleranceFinal_bar, 0.000018);
}

TEST(NetworkFile, BackgroundImagesFromTheirVersionOnly)
{
    auto source = NewNetwork();
    BuildFullNetwork(*source);
    // Files before 7.08 hold no background images: the count is 0 and slot 1 has no bitmap.
    TLoaded before(WriteAs(*source, "7.07"));
    EXPECT_EQ(before.Network->BackgroundImagesCount, 0);
    EXPECT_FALSE(before.Network->BackgroundImages[1].Bitmap);
    TLoaded from(WriteAs(*source, "7.08"));
    EXPECT_EQ(from.Network->BackgroundImagesCount, 1);
    EXPECT_EQ(from.Network->BackgroundImages[1].ImageStretchWidth, 800);
}

// --- Notices ------------------------------------------------------------------------

namespace {

// The full warning shown for an affected release. The test below replaces each "4.10" with the
// case's version before comparing.
const std::string ComponentNotice410 =
    "The system being loaded was saved with a previous version of Tessaran: Version 4.10\r\r"
    "Due to a specific issue with program release 4.10, pressure loss component data could have been saved "
    "incorrectly.\r\r"
    "Pressure loss component data means the data associated with a Fixed Loss Component or Curve Loss Component "
    "on a pipe.\r\r"
    "Most systems will be unaffected by this issue however as a precaution we recommend that you should\r"
    "REVIEW ANY PRESSURE LOSS COMPONENTS IN YOUR SYSTEM TO ENSURE THE DATA IS VALID. \r";

// The information notice for files up to 6.39, with the loaded version text inserted in the first
// line.
std::string OldVersionNotice(const std::string &version)
{
    return "The system being loaded was saved with an old version of the software (version " + version +
           ")\r\r"
           "Note: The current version (7.40) requires the following:\r\r"
           "  1. Fittings are specified at the start or end of a pipe\r"
           "  2. Pumps are specified at the start of a pipe\r"
           "  3. Components are specified at the end of a pipe (for gas systems)\r\r"
           "The software will automatically update the position of these items.\r\r"
           "In most cases any updates will not affect the calculations, however updating a Pump's position may "
           "change the NPSH available calculation since previously a component may have been positioned on the "
           "same pipe but in front of the pump. \r\r"
           "After loading, please check that the 'arrangement' of the model meets your requirements.\r\r";
}

// Defined alongside the other notices; the off-sheet test expects this exact text as a warning.
const std::string OffSheetNotice =
    "The system has nodes that have been moved off the visible grid.\r\r"
    "In previous versions of the software, the selection tool did not stop the user if they attempted to move "
    "items off the grid.\r\r"
    "Any pipes or nodes that are not within the visible grid area will be removed. \r";

} // namespace

TEST(NetworkFile, ComponentNoticeOnlyForTheTwoAffectedReleasesWithAComponent)
{
    struct Case {
        const char *version;
        bool withComponent;
        bool closedPipe;
        bool notice;
    };
    // A notice is shown only for 4.10 and 4.11 with a fixed-loss component, including when its
    // pipe is closed. "4.1" gets none, since the version is matched as text, and neither does 4.12
    // or a 4.10 file without a component.
    const Case cases[] = {
        {"4.10", true, false, true}, {"4.11", true, true, true},    {"4.10", false, false, false},
        {"4.1", true, false, false}, {"4.12", true, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.version);
        auto source = PlainNetwork();
        if (k.withComponent) {
            TPipe &pipe = source->GetPipe(2);
            pipe.ComponentPressureCount = 1;
            pipe.ComponentPressure.FixedPressureLoss_mHd = 2;
            if (k.closedPipe)
                source->RemoveNodeLinkAddClosedPipeLink(2);
        }
        // Mode 1 keeps the old-version notice out, so the only possible message is the component
        // notice.
        TLoaded loaded(WriteAs(*source, k.version), 1);
        std::string notice = ComponentNotice410;
        // Replaces every "4.10" in the notice, resuming just after each match. When the case
        // version is itself "4.10" the search still moves forward and ends.
        for (std::size_t at = notice.find("4.10"); at != std::string::npos; at = notice.find("4.10", at + 1))
            notice.replace(at, 4, k.version);
        EXPECT_EQ(loaded.Texts(), k.notice ? std::vector<std::string>{notice} : std::vector<std::string>{});
        if (k.notice) {
            EXPECT_EQ(loaded.Ui.Messages.front().Kind, TMessageKind::Warning);
        }
        // The notice only warns: both pipes are loaded, including a closed one.
        EXPECT_EQ(loaded.Network->GetPipeCount(), 2);
    }
}

TEST(NetworkFile, OldVersionNoticeUpToVersion639UnlessGeneratingTestResults)
{
    struct Case {
        const char *version;
        int testResultsMode;
        bool notice;
    };
    // The notice depends on the version text compared with "6.39": "6.3" and "2.063" sort below
    // it, while "6.391" and "6.4" sort above it. TestResults modes 1 and 2 suppress it, even for
    // 6.39 itself.
    const Case cases[] = {
        {"6.39", 0, true}, {"6.3", 0, true}, {"2.063", 0, true}, {"6.391", 0, false},
        {"6.4", 0, false}, {"7.40", 0, false}, {"6.39", 1, false}, {"5.00", 2, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.version);
        auto source = PlainNetwork();
        TLoaded loaded(WriteAs(*source, k.version), k.testResultsMode);
        EXPECT_EQ(loaded.Texts(),
                  k.notice ? std::vector<std::string>{OldVersionNotice(k.version)} : std::vector<std::string>{});
        if (k.notice) {
            EXPECT_EQ(loaded.Ui.Messages.front().Kind, TMessageKind::Information);
        }
        EXPECT_EQ(loaded.Network->GetNodeCount(), 3); // the notice does not stop the load
    }
}

TEST(NetworkFile, NodesOffTheSheetAreRemovedWithTheirPipesAfterAWarning)
{
    auto source = PlainNetwork();
    // A joint 200 units past the sheet's right edge, joined to node 3 by a new pipe.
    const int outside = AddJoint(*source, TNetwork::SheetWidth + 200, 400);
    const int pipe = AddPipeBetween(*source, 3, outside);
    ASSERT_GT(pipe, 0);
    TLoaded loaded(SavedBytes(*source));
    EXPECT_EQ(loaded.Texts(), std::vector<std::string>{OffSheetNotice});
    EXPECT_EQ(loaded.Ui.Messages.front().Kind, TMessageKind::Warning);
    // The loader removes the outside node and its pipe and keeps nodes 1 to 3 with pipes 1 and 2.
    // The removed pipe's slot is left unused.
    EXPECT_EQ(loaded.Network->GetNodeCount(), 3);
    EXPECT_EQ(ActivePipes(*loaded.Network), (std::vector<int>{1, 2}));
    EXPECT_FALSE(loaded.Network->PipeSet.PipeArray.IsUsed(pipe));
}

// --- Demand flows and equivalent flows after loading ---------------------------------

TEST(NetworkFile, LoadMakesDemandAndSetFlowsEquivalentInTheirZoneFluid)
{
    auto source = PlainNetwork();
    source->FluidZonesCount = 2;
    source->FluidZones[2].Fluid.SetToAir();
    const int gasJoint = AddJoint(*source, 1200, 1200);
    // The last argument places the new pipe in zone 2: its pump's set flow is expected to be
    // converted with the air density.
    const int gasPipe = AddPipeBetween(*source, 2, gasJoint, 2);
    TNode &gas = source->GetNode(gasJoint);
    // A volume demand at a gas joint and a gas-flow demand at a liquid joint. The load must turn
    // each into the form its zone's fluid uses.
    gas.JointDemandUseFlowType = VolumeFlow;
    gas.JointDischarge_m3s = 0.5;
    TNode &liquid = source->GetNode(2);
    liquid.JointDemandUseFlowType = GasFlow;
    liquid.JointDischarge_kgs = 3;
    TPipe &valved = source->GetPipe(1);
    valved.FlowControlCount = 1;
    valved.FlowControl.FlowControl_m3s = 0.002;
    source->GetPipe(gasPipe).Pump.SetFlowRate_m3s = 0.1;

    TLoaded loaded(SavedBytes(*source));
    ASSERT_TRUE(loaded.Ui.Messages.empty());
    const TNetwork &n = *loaded.Network;
    const TNode &gasLoaded = n.GetNode(gasJoint);
    // A volume demand in a gas zone becomes a gas-flow demand, with kg/s = 0.5 m³/s x air density
    // and a positive SCMH figure.
    EXPECT_EQ(gasLoaded.JointDemandUseFlowType, GasFlow);
    EXPECT_NEAR(gasLoaded.JointDischarge_kgs, 0.5 * n.FluidZones[2].Fluid.density_kgs_m3, 1e-9);
    EXPECT_GT(gasLoaded.JointDischarge_SCMH, 0);
    const TNode &liquidLoaded = n.GetNode(2);
    // A gas-flow demand in a liquid zone becomes a mass-flow demand, with m³/s = 3 kg/s divided by
    // zone 1's density.
    EXPECT_EQ(liquidLoaded.JointDemandUseFlowType, MassFlow);
    EXPECT_NEAR(liquidLoaded.JointDischarge_m3s, 3 / n.FluidZones[1].Fluid.density_kgs_m3, 1e-12);
    // Set flows of flow controls and pumps gain their mass-flow equivalents from the density of
    // the zone they sit in.
    EXPECT_NEAR(n.GetPipe(1).FlowControl.FlowControl_kgs, 0.002 * n.FluidZones[1].Fluid.density_kgs_m3, 1e-9);
    EXPECT_NEAR(n.GetPipe(gasPipe).Pump.SetFlowRate_kgs, 0.1 * n.FluidZones[2].Fluid.density_kgs_m3, 1e-9);
}

// --- Damaged files ----------------------------------------------------------------

TEST(NetworkFile, DamagedFilesAreRefusedAndLeaveAClearedNetwork)
{
    auto source = NewNetwork();
    BuildFullNetwork(*source);
    TLayoutMarks m;
    const std::vector<std::uint8_t> good = WriteAs(*source, "7.40", &m);
    // The first node-link record starts after its 4-byte count. Each record holds from-node,
    // to-node and pipe id in 4 bytes apiece, so the second record starts at link1 + 12.
    const std::int64_t link1 = m.NodeLinksCount + 4;

    struct Case {
        const char *what;
        std::int64_t at;
        std::int32_t value;
    };
    // Each case overwrites one 32-bit field of the good file. Counts outside their range, ids that
    // name unused or out-of-range nodes and pipes, a pipe linked twice or both closed and active,
    // counts larger than what follows, and picture data that is too long, negative or not a bitmap
    // must all be refused.
    const Case cases[] = {
        {"no fluid zone", m.FluidZonesCount, 0},
        {"21 fluid zones", m.FluidZonesCount, 21},
        {"negative zone count", m.FluidZonesCount, -1},
        {"node table count above its capacity", m.NodeTable, 1001},
        {"pipe table count above its capacity", m.PipeTable, 5000},
        {"1001 links", m.NodeLinksCount, 1001},
        {"negative link count", m.NodeLinksCount, -3},
        {"more links than stored", m.NodeLinksCount, 40},
        {"link from a node not in use", link1, 17},
        {"link to node id 0", link1 + 4, 0},
        {"link to a node id beyond the table", link1 + 4, 1001},
        {"link of a pipe not in use", link1 + 8, 999},
        {"link of a negative pipe id", link1 + 8, -2},
        {"pipe linked twice", link1 + 12 + 8, 1},
        {"closed pipe also active", m.ClosedLinksCount + 4 + 8, 1},
        {"1001 closed links", m.ClosedLinksCount, 1001},
        {"1001 loops", m.PipeLoopsCount, 1001},
        {"loops beyond the end of the file", m.PipeLoopsCount, 900},
        {"loop entry beyond the pipe table", m.PipeLoopsCount + 4, 1001},
        {"negative loop entry", m.PipeLoopsCount + 8, -1},
        {"1001 free texts", m.FreeTextsCount, 1001},
        {"more free texts than stored", m.FreeTextsCount, 3},
        {"11 background images", m.BackgroundImagesCount, 11},
        {"picture longer than the file", m.BackgroundImagesCount + 4, 1 << 30},
        {"negative picture length", m.BackgroundImagesCount + 4, -5},
        {"picture that is no bitmap", m.BackgroundImagesCount + 8, 0x01020304},
        {"second image missing", m.BackgroundImagesCount, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case patches a fresh copy of the good bytes, so one damaged field is tested at a
        // time.
        std::vector<std::uint8_t> bytes = good;
        PutInt32(bytes, k.at, k.value);
        TLoaded loaded(bytes);
        EXPECT_EQ(loaded.Texts(), std::vector<std::string>{FormatError});
        // The refused load must leave nothing of the full network behind.
        EXPECT_TRUE(loaded.IsCleared());
    }
}

namespace {

// A run-length BMP of the given size whose data ends at once: a few bytes
// that decode into width x height pixels.
std::vector<std::uint8_t> RunLengthBmp(std::int32_t width, std::int32_t height)
{
    // A standard BMP: a 14-byte file header, a 40-byte info header, one 4-byte palette entry and 2
    // bytes of pixel data, 60 bytes in all.
    std::vector<std::uint8_t> bmp(14 + 40 + 4 + 2, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Whole file size, 60.
    PutInt32(bmp, 2, static_cast<std::int32_t>(bmp.size()));
    // Pixel data starts at offset 58, after the headers and the one palette entry.
    PutInt32(bmp, 10, 14 + 40 + 4);
    // Info header size: the 40-byte form, which holds width and height.
    PutInt32(bmp, 14, 40);
    PutInt32(bmp, 18, width);
    PutInt32(bmp, 22, height);
    bmp[26] = 1;  // planes
    bmp[28] = 8;  // bits per pixel
    bmp[30] = 1;  // run-length, 8 bits
    // Colours used: one palette entry.
    PutInt32(bmp, 46, 1); // one colour
    // Pixel data is the RLE8 escape 0 followed by 1, end of bitmap. Every pixel is then left
    // unset, so a picture of any size costs 60 bytes.
    bmp[59] = 1;  // end of bitmap
    return bmp;
}

} // namespace

// A network as the editors make it at their limits: `pumps` pumped pipes in a
// row, each pump with a sheet and a logo, and background pictures with their
// adjusted copies of the same size.
std::unique_ptr<TNetwork> NetworkWithPictures(int pumps, const std::vector<std::uint8_t> &sheet,
                                              const std::vector<std::uint8_t> &logo,
                                              const std::vector<std::vector<std::uint8_t>> &backgrounds)
{
    // The network always has at least one pipe. A chain of max(pumps, 1) pipes runs from a tank to
    // an end pressure node, x moving 15 units per node and y alternating between 100 and 110.
    auto n = NewNetwork();
    int previous = AddJoint(*n, 100, 100, Tank);
    for (int i = 1; i <= std::max(pumps, 1); ++i) {
        const int next = AddJoint(*n, 100 + 15 * i, 100 + 10 * (i % 2), i == std::max(pumps, 1) ? EndPressure : Joint);
        TPipe &pipe = n->GetPipe(AddPipeBetween(*n, previous, next));
        // Only the first `pumps` pipes get a pump. With pumps == 0 the single pipe stays plain.
        if (i <= pumps) {
            pipe.PumpCount = 1;
            pipe.Pump.Name = "P-" + std::to_string(i);
            pipe.Pump.AddPumpCurvePointFlowm3s(0.0, 40, 0, 1, 998);
            pipe.Pump.AddPumpCurvePointFlowm3s(0.01, 35, 60, 2, 998);
            pipe.Pump.AddPumpCurvePointFlowm3s(0.02, 25, 70, 3, 998);
            pipe.Pump.ImportedPumpSheet.Imported = true;
            pipe.Pump.ImportedPumpSheet.SaveImportedBitmap = true;
            // The sheet and logo keep their bytes without being decoded; the tests check later
            // that a load also leaves them undecoded.
            pipe.Pump.ImportedPumpSheet.PumpSheetBitmap.LoadFromBytesDeferred(sheet);
            pipe.Pump.ImportedLogoLoaded = !logo.empty();
            if (!logo.empty())
                pipe.Pump.ImportedLogoBitmap.LoadFromBytesDeferred(logo);
        }
        previous = next;
    }
    for (const std::vector<std::uint8_t> &picture : backgrounds) {
        // The count is raised before indexing, so pictures fill slots 1, 2 and so on.
        TBackgroundImage &image = n->BackgroundImages[static_cast<std::size_t>(++n->BackgroundImagesCount)];
        image.Bitmap = std::make_unique<TBitmap>();
        image.Bitmap->LoadFromBytes(picture);
        // The adjusted copy is a copy of the same size as the picture, as the editors keep it.
        image.BitmapAdjusted = std::make_unique<TBitmap>(*image.Bitmap);
        image.ImageStretchWidth = image.Bitmap->Width();
        image.ImageStretchHeight = image.Bitmap->Height();
        image.ImageX = 100 * n->BackgroundImagesCount;
    }
    return n;
}

// Files at the limits of the editors save and open again whole, without a
// word: ten background pictures scaled on import to 2000 x 2000 with their
// adjusted copies, and a pump on every pipe with the digitiser's sheet
// (932 x 569) and a logo of 1000 x 4000, the tallest the logo import takes.
// Pump pictures are kept as stored and decoded only when a pump is shown.
TEST(NetworkFile, FilesTheEditorsMakeOpenAgain)
{
    std::vector<std::uint8_t> sheet;
    {
        // A 932 x 569 image saved as JPEG, whose bytes each pump stores as its sheet.
        TBitmap digitised(932, 569);
        digitised.Fill(0xF0F0F0);
        TJPEGImage jpeg;
        jpeg.Assign(digitised);
        sheet = jpeg.SaveToBytes();
    }
    const auto logo = JpegDeclaring(1000, 4000);
    const auto largest = RunLengthBmp(2000, 2000);
    struct Case {
        const char *what;
        int pumps;
        std::vector<std::uint8_t> logo;
        std::vector<std::vector<std::uint8_t>> backgrounds;
    };
    const Case cases[] = {
        {"two background pictures of 2000 x 2000", 0, {}, std::vector(2, largest)},
        {"ten background pictures of 2000 x 2000", 0, {}, std::vector(10, largest)},
        {"23 pumps with a digitised sheet", 23, {}, {}},
        {"8 pumps with a sheet and a logo of 1000 x 1000", 8, JpegDeclaring(1000, 1000), {}},
        {"a pump on each of 999 pipes with a sheet and the tallest logo", TNetwork::MaxNodes - 1, logo, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes =
            SavedBytes(*NetworkWithPictures(c.pumps, sheet, c.logo, c.backgrounds));
        TLoaded loaded(bytes);
        EXPECT_TRUE(loaded.Texts().empty());
        TNetwork &n = *loaded.Network;
        ASSERT_EQ(n.BackgroundImagesCount, static_cast<int>(c.backgrounds.size()));
        if (n.BackgroundImagesCount > 0) {
            // The last image's adjusted copy must come back at its full width of 2000.
            EXPECT_EQ(n.BackgroundImages[static_cast<std::size_t>(n.BackgroundImagesCount)].BitmapAdjusted->Width(),
                      2000);
        }
        if (c.pumps > 0) {
            const TPump &last = n.GetPipe(c.pumps).Pump;
            // The sheet comes back with the exact bytes stored, and neither it nor the logo is
            // decoded by the load.
            EXPECT_EQ(last.ImportedPumpSheet.PumpSheetBitmap.SaveToBytes(), sheet);
            EXPECT_EQ(last.ImportedLogoLoaded, !c.logo.empty());
            EXPECT_FALSE(last.ImportedPumpSheet.PumpSheetBitmap.Decoded());
            EXPECT_FALSE(last.ImportedLogoLoaded && last.ImportedLogoBitmap.Decoded());
        }
        EXPECT_EQ(SavedBytes(n), bytes);
    }
}

// A file beyond the limits (not one the editors make) opens whole without
// the pictures beyond them, and says which were left out: background
// pictures by their place in the file, pump pictures by their pipe.
TEST(NetworkFile, PicturesBeyondTheLimitsAreLeftOutAndNamed)
{
    const auto small = RunLengthBmp(30, 20);
    const auto beyond = RunLengthBmp(2000, 2001);
    // Pipe 1 keeps a 932 x 569 sheet and a 1000 x 1000 logo. Pipe 2's sheet is raised to 2000 x
    // 2001 = 4,002,000 pixels, and pipe 3's logo to 1000 x 13000 = 13 million. Both are over the 4
    // million pixel limit named in the message.
    auto source = NetworkWithPictures(3, JpegDeclaring(932, 569), JpegDeclaring(1000, 1000), {});
    source->GetPipe(2).Pump.ImportedPumpSheet.PumpSheetBitmap.LoadFromBytesDeferred(JpegDeclaring(2000, 2001));
    source->GetPipe(3).Pump.ImportedLogoBitmap.LoadFromBytesDeferred(JpegDeclaring(1000, 13000));
    const std::vector<std::uint8_t> base = SavedBytes(*source);
    // The background pictures close the file: their count, then each with
    // its copy and its fields.
    const auto withImages = [&](const std::vector<std::array<std::vector<std::uint8_t>, 2>> &pictures) {
        // The saved file ends in the background count, 0 here. Dropping those 4 bytes leaves room
        // to append a count and hand-built image records.
        std::vector<std::uint8_t> bytes(base.begin(), base.end() - 4);
        const auto put = [&](std::int32_t value) {
            bytes.resize(bytes.size() + 4);
            PutInt32(bytes, static_cast<std::int64_t>(bytes.size()) - 4, value);
        };
        // Each record is two pictures, each preceded by its length, then six 32-bit fields valued
        // 100 x (i + 1) + field, then two zero bytes. The first field comes back as ImageX and the
        // third as ImageStretchWidth, so image 2 is expected at X 200 and width 202.
        put(static_cast<std::int32_t>(pictures.size()));
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            for (const std::vector<std::uint8_t> &picture : pictures[i]) {
                put(static_cast<std::int32_t>(picture.size()));
                bytes.insert(bytes.end(), picture.begin(), picture.end());
            }
            for (int field = 0; field < 6; ++field)
                put(static_cast<std::int32_t>(100 * (i + 1) + field));
            bytes.push_back(0);
            bytes.push_back(0);
        }
        return bytes;
    };
    // The pump lines name each dropped picture by its pipe and say which picture it was, in pipe
    // order, ahead of any background lines.
    const std::string pumpLines = "The pump of pipe 2: its sheet, of 4002000 pixels\r"
                                  "The pump of pipe 3: its logo, of 13 million pixels\r";
    const std::string limits = "\rA picture may hold at most 4 million pixels, and the pictures a file shows at "
                               "once 80 million pixels together.\r";
    const std::string opening = "The file has been opened without these pictures, which are beyond the size "
                                "limits:\r\r";
    struct Case {
        const char *what;
        std::vector<std::array<std::vector<std::uint8_t>, 2>> pictures;
        std::vector<std::int32_t> keptX; // ImageX of the pictures kept, in order
        std::string backgroundLines;
    };
    // A background slot is dropped when either its picture or its adjusted copy is too large. The
    // kept slots close up in file order: dropping the second of three keeps X 100 and 300. A 10000
    // x 10000 picture is named at 100 million pixels, and its empty copy is stored with length 0.
    const Case cases[] = {
        {"no background pictures", {}, {}, ""},
        {"the second of three pictures beyond", {{small, small}, {beyond, beyond}, {small, small}}, {100, 300},
         "Background picture 2, of 4002000 pixels\r"},
        {"the adjusted copy of the first beyond", {{small, beyond}, {small, small}}, {200},
         "Background picture 1, of 4002000 pixels\r"},
        {"a huge picture and no copy", {{RunLengthBmp(10000, 10000), {}}, {small, small}}, {200},
         "Background picture 1, of 100 million pixels\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLoaded loaded(withImages(c.pictures));
        EXPECT_EQ(loaded.Texts(), std::vector<std::string>{opening + pumpLines + c.backgroundLines + limits});
        TNetwork &n = *loaded.Network;
        // Only pictures are left out: all three pipes and pipe 3's pump name remain.
        EXPECT_EQ(n.PipeSet.NumberOfPipesUsed(), 3);
        EXPECT_EQ(n.GetPipe(1).Pump.ImportedPumpSheet.PumpSheetBitmap.Width(), 932);
        EXPECT_TRUE(n.GetPipe(1).Pump.ImportedLogoLoaded);
        // Pipe 2's sheet is emptied and no longer marked for saving, while its logo under the
        // limit stays.
        EXPECT_TRUE(n.GetPipe(2).Pump.ImportedPumpSheet.PumpSheetBitmap.Empty());
        EXPECT_FALSE(n.GetPipe(2).Pump.ImportedPumpSheet.SaveImportedBitmap);
        EXPECT_TRUE(n.GetPipe(2).Pump.ImportedLogoLoaded);
        EXPECT_FALSE(n.GetPipe(3).Pump.ImportedLogoLoaded);
        EXPECT_EQ(n.GetPipe(3).Pump.Name, "P-3");
        ASSERT_EQ(n.BackgroundImagesCount, static_cast<int>(c.keptX.size()));
        for (std::size_t i = 0; i < c.keptX.size(); ++i) {
            const TBackgroundImage &image = n.BackgroundImages[i + 1];
            EXPECT_EQ(image.ImageX, c.keptX[i]);
            EXPECT_EQ(image.ImageStretchWidth, c.keptX[i] + 2);
            EXPECT_EQ(image.Bitmap->Width(), 30);
            EXPECT_EQ(image.BitmapAdjusted->Height(), 20);
        }
        // What opened saves and opens again without a word.
        TLoaded again(SavedBytes(n));
        EXPECT_TRUE(again.Texts().empty());
        EXPECT_EQ(SavedBytes(*again.Network), SavedBytes(n));
    }
}

TEST(NetworkFile, EnumerationsOutOfRangeAreRefused)
{
    auto source = PlainNetwork();
    TLayoutMarks m;
    const std::vector<std::uint8_t> good = WriteAs(*source, "7.40", &m);
    // Offsets within the settings: reference, atmosphere, 16 + 2 + 1 units,
    // the gas-flow model, 28 flags, 3 sizes, then the three methods.
    const std::int64_t units = m.Settings + 1 + 8;
    const std::int64_t gasModel = units + 19;
    const std::int64_t methods = gasModel + 1 + 28 + 12;
    // After the three method bytes and one more comes the block of 46 eight-byte parameters, then
    // 8 more bytes.
    const std::int64_t zModel = methods + 4 + 46 * 8 + 8;
    const std::int64_t colourItem = zModel + 1 + 8 + 8 + 1 + 12;
    struct Case {
        const char *what;
        std::int64_t at;
        std::uint8_t value;
    };
    // Each enumeration byte is set to its type's count, one past its last value, or to 255. Every
    // one must be refused rather than cast into an unknown value.
    const Case cases[] = {
        {"pressure reference", m.Settings, 2},
        {"first unit", units, static_cast<std::uint8_t>(TUnitCount)},
        {"gas-flow unit", units + 18, 255},
        {"gas standard conditions", gasModel, static_cast<std::uint8_t>(TGasFlowTemperaturePressureModelCount)},
        {"method of solution", methods, static_cast<std::uint8_t>(TMethodOfSolutionCount)},
        {"liquid equation", methods + 1, static_cast<std::uint8_t>(TMethodOfCalculationNonCompressibleCount)},
        {"gas equation", methods + 2, static_cast<std::uint8_t>(TMethodOfCalculationCompressibleCount)},
        {"compressibility model", zModel, static_cast<std::uint8_t>(TZCompressibilityModelCount)},
        {"colour item", colourItem, static_cast<std::uint8_t>(TResultsColorItemEnumCount)},
    };
    // Checks the offset arithmetic against the writer: the default pipe must start right after the
    // colour item byte.
    ASSERT_EQ(colourItem + 1, m.DefaultPipe);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::uint8_t> bytes = good;
        bytes.at(static_cast<std::size_t>(k.at)) = k.value;
        TLoaded loaded(bytes);
        EXPECT_EQ(loaded.Texts(), std::vector<std::string>{FormatError});
        EXPECT_TRUE(loaded.IsCleared());
    }
}

TEST(NetworkFile, EveryTruncationIsRefused)
{
    auto source = NewNetwork();
    BuildFullNetwork(*source);
    const std::vector<std::uint8_t> good = SavedBytes(*source);
    // Every length inside the network-level fields and a spread through the rest.
    std::vector<std::size_t> lengths;
    // Every cut inside the first 400 bytes, where the network-level fields lie, then about 97 cuts
    // spread through the rest, then each of the last 40 lengths.
    for (std::size_t length = 0; length < 400; ++length)
        lengths.push_back(length);
    for (std::size_t length = 400; length < good.size(); length += good.size() / 97 + 1)
        lengths.push_back(length);
    for (std::size_t tail = 1; tail <= 40; ++tail)
        lengths.push_back(good.size() - tail);
    // One TLoaded is reused, so each refused cut must also clear what the cut before it, or the
    // full file, could have left.
    TLoaded loaded;
    for (std::size_t length : lengths) {
        const std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        loaded.Reload(bytes);
        ASSERT_EQ(loaded.Texts(), std::vector<std::string>{FormatError}) << "length " << length;
        ASSERT_TRUE(loaded.IsCleared()) << "length " << length;
    }
    // So is a whole file with anything after it.
    for (const std::vector<std::uint8_t> &junk : {std::vector<std::uint8_t>{0}, std::vector<std::uint8_t>(300, 'x')}) {
        std::vector<std::uint8_t> bytes = good;
        bytes.insert(bytes.end(), junk.begin(), junk.end());
        loaded.Reload(bytes);
        EXPECT_EQ(loaded.Texts(), std::vector<std::string>{FormatError}) << junk.size();
        EXPECT_TRUE(loaded.IsCleared());
    }
}

// Flipped bits either leave a readable file or are refused; never a crash
// or a half-loaded network.
TEST(NetworkFile, FlippedBitsNeverHalfLoad)
{
    auto source = NewNetwork();
    BuildFullNetwork(*source);
    const std::vector<std::uint8_t> good = SavedBytes(*source);
    // A fixed seed makes the same 300 damaged files on every run, so a failing round can be
    // reproduced by its number.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    int refused = 0;
    TLoaded loaded;
    TLoaded reloaded;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes = good;
        // Round r flips 1 + r % 4 bits, between one and four, at random positions; a later flip
        // may undo an earlier one.
        for (int flips = 0; flips < 1 + round % 4; ++flips)
            bytes[position(random)] ^= static_cast<std::uint8_t>(1 << bit(random));
        loaded.Reload(bytes);
        bool formatError = false;
        for (const auto &text : loaded.Texts())
            formatError = formatError || text == FormatError;
        // A refused file must leave a cleared network. A file that loads, even with other
        // messages, must save bytes that load and save back to themselves.
        if (formatError) {
            ++refused;
            ASSERT_TRUE(loaded.IsCleared()) << "round " << round;
        } else {
            // A readable result saves and reads back to itself.
            const std::vector<std::uint8_t> again = SavedBytes(*loaded.Network);
            reloaded.Reload(again);
            ASSERT_EQ(SavedBytes(*reloaded.Network), again) << "round " << round;
        }
    }
    // At least one round must be refused, or the damage never reached a checked field.
    EXPECT_GT(refused, 0);
}

TEST(NetworkFile, LoadReplacesEverythingOfThePreviousNetwork)
{
    auto network = NewNetwork();
    BuildFullNetwork(*network);
    auto plain = PlainNetwork();
    // Loading the plain file into a full network must leave only the plain network, with nothing
    // carried over.
    LoadBytes(*network, SavedBytes(*plain));
    EXPECT_EQ(SavedBytes(*network), SavedBytes(*plain));

    // A refused file also drops what was there before, down to the pump
    // sheet of the default pipe, which a plain reset of the pump keeps.
    BuildFullNetwork(*network);
    // Fills the default pipe's pump sheet. A refused load must clear it as well, leaving the
    // network equal to a fresh one.
    TImportedPumpSheet &sheet = network->ConfigOptions.DefaultPipe->Pump.ImportedPumpSheet;
    sheet.pointsCount = 2;
    sheet.Points[1].X = 77;
    sheet.EfficPoints[2] = 61;
    std::vector<std::uint8_t> bytes = SavedBytes(*plain);
    // One byte short, so the load is refused.
    bytes.resize(bytes.size() - 1);
    LoadBytes(*network, bytes);
    EXPECT_EQ(SavedBytes(*network), EmptyNetworkBytes());

    // A file from before pump sheets takes none over from the network before.
    sheet.pointsCount = 2;
    sheet.Points[1].X = 77;
    // A 5.11 file holds no pump sheets, so the sheet is reset rather than kept from the network
    // that was there before.
    LoadBytes(*network, WriteAs(*plain, "5.11"));
    EXPECT_EQ(network->ConfigOptions.DefaultPipe->Pump.ImportedPumpSheet.pointsCount, 0);
    EXPECT_EQ(network->ConfigOptions.DefaultPipe->Pump.ImportedPumpSheet.Points[1].X, 0);
}

TEST(NetworkFile, ImageSlotWithoutPicturesIsStoredAsEmptyPictures)
{
    auto source = PlainNetwork();
    // A slot counted but given no bitmaps. Save writes it with empty pictures, and the load gives
    // two empty, non-null bitmaps.
    source->BackgroundImagesCount = 1;
    source->BackgroundImages[1].ImageX = 40;
    TLoaded loaded(SavedBytes(*source));
    ASSERT_TRUE(loaded.Ui.Messages.empty());
    const TBackgroundImage &image = loaded.Network->BackgroundImages[1];
    ASSERT_TRUE(image.Bitmap && image.BitmapAdjusted);
    EXPECT_TRUE(image.Bitmap->Empty());
    EXPECT_TRUE(image.BitmapAdjusted->Empty());
    EXPECT_EQ(image.OrigX, 40);
    // The slot saves back to the same bytes, so empty pictures are written the same way they were
    // read.
    EXPECT_EQ(SavedBytes(*loaded.Network), SavedBytes(*source));
}
