// Writes the seed corpus of every fuzz target from our own save functions:
//   cmake --build build --target make_fuzz_seeds
//   build/tests/make_fuzz_seeds tests/data/fuzz
// Each target's first byte (where it has one) picks a version or flags, as
// that target reads it.

#include "app/Backup_Record_Text.h"
#include "app/Recent_File_Text.h"
#include "dialogs/Fluid_Data_Set_Class.h"
#include "docexport/Pdf_Engine.h"
#include "docexport/TrueType_File.h"
#include "model/FileHeader.h"
#include "model/Fitting_Set_Class.h"
#include "model/Flow_Control_Class.h"
#include "model/Fluid_Class.h"
#include "model/Free_Text_Class.h"
#include "model/Node_Set_Class.h"
#include "model/Pipe_Class.h"
#include "model/Pipe_Set_Class.h"
#include "model/Pump_Class.h"
#include "network/Report_Options.h"
#include "units/Unit_Format.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg_Image.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaran;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set once in main from its argument. Every Write puts files under root/target.
fs::path root;

// Creates the target's folder on each call. The trunc flag overwrites a seed of the same name from
// an earlier run.
void Write(const std::string &target, const std::string &name, const Bytes &bytes)
{
    fs::create_directories(root / target);
    std::ofstream file(root / target / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string &target, const std::string &name, const std::string &text)
{
    Write(target, name, Bytes(text.begin(), text.end()));
}

// A first byte, then what a save wrote.
template <typename Save>
Bytes With(std::uint8_t first, Save save)
{
    // The save writes into memory first, so the chosen first byte can go ahead of its output. The
    // target reads that byte as its version or flags.
    TMemoryStream stream;
    save(stream);
    Bytes bytes{first};
    bytes.insert(bytes.end(), stream.Bytes().begin(), stream.Bytes().end());
    return bytes;
}

// Shared by the pipe record seeds and PipeTableText, so the binary and text pipe seeds describe
// the same pipe.
void SamplePipe(TPipe &pipe)
{
    pipe.Name = "Main";
    pipe.Length_m = 120;
    pipe.InnerDiameter_m = 0.1023;
    pipe.OuterDiameter_m = 0.1143;
    pipe.WallThickness_m = 0.006;
    pipe.InnerRoughness_m = 4.6e-5;
    pipe.WeightPerMetre_kg = 16.1;
    pipe.Material = "Steel";
    pipe.ScheduleClass = "Sch 40";
    pipe.NominalDiameterMetric = 100;
    pipe.NominalDiameterMetricString = "DN100";
    pipe.NominalDiameterImperialString = "4\"";
}

// Writes a header with version "1.05", then two diameter rows. The second row changes the outer
// and inner diameters to 0.0603 and 0.0525, so the table holds two distinct sizes.
std::string PipeTableText()
{
    TPipe pipe;
    SamplePipe(pipe);
    std::ostringstream text;
    TFileHeader header;
    header.SetData("1.05", "", "");
    header.SaveToText(text);
    pipe.SaveDiameterDataToText(text);
    pipe.OuterDiameter_m = 0.0603;
    pipe.InnerDiameter_m = 0.0525;
    pipe.SaveDiameterDataToText(text);
    return text.str();
}

// The two rows go through the set's own loader and saver, so the seed is in the form the save
// writes. The loader's result is ignored.
std::string FittingTableText()
{
    TFittingSet set(10);
    std::istringstream in("100~|~3~|~LR90~|~100 mm~|~4 in~|~Long radius bend~|~0.45\r\n"
                          "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball valve~|~0.05\r\n");
    (void)set.LoadFromTextWithoutQuantity(in);
    std::ostringstream out;
    set.SaveToTextWithoutQuantity(out);
    return out.str();
}

void Pictures()
{
    // Each pixel gets a distinct colour, 0x102030 * (x + 1) + y. For example, x 0, y 0 gives
    // 0x102030, and x 4, y 2 gives 0x50A0F2.
    TBitmap bitmap(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.SetPixel(x, y, static_cast<TColor>(0x102030 * (x + 1) + y));
    Write("Pictures", "five_by_three.bmp", bitmap.SaveToBytes());
    TJPEGImage jpeg;
    // The JPEG seed is made from the same bitmap as the BMP seed.
    jpeg.Assign(bitmap);
    Write("Pictures", "five_by_three.jpg", jpeg.SaveToBytes());
}

void Metafiles()
{
    TMetafile metafile;
    metafile.Width = 120;
    metafile.Height = 80;
    {
        // The canvas lives in its own block and is closed explicitly before metafile.Bytes() is
        // read.
        TMetafileCanvas canvas(metafile);
        canvas.MoveTo(5, 5);
        canvas.LineTo(100, 60);
        canvas.Rectangle(10, 10, 50, 40);
        canvas.Ellipse(60, 10, 110, 70);
        const TPoint points[] = {{1, 1}, {20, 70}, {40, 5}};
        canvas.Polygon(points);
        canvas.Close();
    }
    Write("Metafile", "shapes.emf", metafile.Bytes());
}

void Records()
{
    // The same byte heads every binary Records seed, and each save is passed "7.40" to match it.
    const std::uint8_t v740 = 9; // "7.40" in the Records target's list
    TFluid fluid;
    fluid.name = "Water";
    Write("Records", "fluid.bin", With(v740, [&](TStream &s) { fluid.Save(s); }));
    TNode node;
    node.Name = "Junction";
    node.NodeType = Tank;
    Write("Records", "node.bin", With(v740, [&](TStream &s) { node.Save(s, "7.40"); }));
    TFlowControl valve;
    valve.ControlType = PRV;
    Write("Records", "flow_control.bin", With(v740, [&](TStream &s) { valve.Save(s, "7.40"); }));
    TFittingSet set(5);
    std::istringstream in(FittingTableText());
    (void)set.LoadFromTextWithoutQuantity(in);
    Write("Records", "fitting_set.bin", With(v740, [&](TStream &s) { set.Save(s, "7.40"); }));
    TFileHeader header;
    header.SetData("1.02", "", "");
    std::ostringstream text;
    header.SaveToText(text);
    // This seed is the version byte, then a header with version "1.02", then the fitting rows.
    // FittingTableText writes no header of its own.
    Write("Records", "fitting_table.txt", std::string(1, static_cast<char>(v740)) + text.str() + FittingTableText());
}

void PipeTables()
{
    const std::uint8_t v740 = 7; // "7.40" in the Pipe_Tables target's list
    TPipe pipe;
    SamplePipe(pipe);
    Write("Pipe_Tables", "pipe.bin", With(v740, [&](TStream &s) { pipe.Save(s, "7.40"); }));
    TNodeSet nodes;
    TNode node;
    node.Name = "N1";
    nodes.AddNode(node);
    Write("Pipe_Tables", "node_set.bin", With(v740, [&](TStream &s) { nodes.Save(s, "7.40"); }));
    TPipeSet pipes;
    pipes.AddPipe(pipe);
    Write("Pipe_Tables", "pipe_set.bin", With(v740, [&](TStream &s) { pipes.Save(s, "7.40"); }));
    TFreeText note;
    note.SetText("A note");
    Write("Pipe_Tables", "free_text.bin", With(v740, [&](TStream &s) { note.Save(s); }));
    // The text pipe table takes first byte 1, unlike the binary seeds, which take the version
    // byte.
    Write("Pipe_Tables", "pipe_table.txt", std::string(1, '\x01') + PipeTableText());
}

// A fixed-speed pump of three curve points, its curves fitted.
TPump SamplePump(const std::string &name)
{
    // Curve points are indexed from 1. Flows are 0, 0.01 and 0.02 m3/s, and heads are 35, 30 and
    // 25 m.
    TPump pump;
    pump.Name = name;
    pump.PumpType = PumpFixedSpeed;
    pump.PumpPoints.PointsCount = 3;
    for (int i = 1; i <= 3; ++i) {
        pump.PumpPoints.Points[i].Flow_m3s = 0.01 * (i - 1);
        pump.PumpPoints.Points[i].Head_mHd = 40 - 5.0 * i;
    }
    pump.calcPumpCurves(998);
    return pump;
}

void Pumps()
{
    TPump pump = SamplePump("Duty");
    const std::uint8_t v740 = 13; // "7.40" in the Pump_Record target's list
    // The high bit of the first byte is set on the seed saved with the last argument true and
    // clear on the one saved with false. The low bits carry the version byte 13.
    Write("Pump_Record", "standalone.bin", With(0x80 | v740, [&](TStream &s) { pump.Save(s, "7.40", 998, true); }));
    Write("Pump_Record", "in_network.bin", With(v740, [&](TStream &s) { pump.Save(s, "7.40", 998, false); }));
    // This seed is literal text rather than the output of a save function.
    Write("Pump_Text", "seven_points.txt",
          "Pump 50-250\r\nMaker\r\nSeries X\r\nrpm,mm\r\n1450,250\r\nskipped\r\n0,36,72,108,144,180,216\r\n"
          "50,49,46,41,34,25,14\r\n0,45,65,75,72,60,40\r\n1,1.2,1.6,2.2,3.0,4.2,-1\r\n");
}

void TextTables()
{
    // The first bytes 0, 1 and 2 pick fittings, user fittings and pipe sizes.
    Write("Text_Tables", "fittings.txt", std::string(1, '\0') + FittingTableText());
    Write("Text_Tables", "user_fittings.txt", "\x01" + FittingTableText());
    Write("Text_Tables", "pipe_sizes.txt", "\x02" + PipeTableText());
}

void NumericEntry()
{
    // Each literal is split after its two leading bytes so that a hex escape does not absorb the
    // digits after it. For example, "\x21" "12.5" stays 0x21 followed by "12.5". Some second bytes
    // are zero, as in "\x02\x00", so the length is taken with strlen from entry + 2, plus 2.
    const char *entries[] = {"\x00\x21" "12.5", "\x01\x13" "-0,25", "\x06\x40" "1e5", "\x02\x00" "00042", "\x04\x11" "-"};
    int n = 0;
    for (const char *entry : entries)
        Write("Numeric_Entry", "entry" + std::to_string(++n) + ".txt", std::string(entry, 2 + std::strlen(entry + 2)));
}

void ReportOptions()
{
    TReportOptions options;
    options.companyName = "Works";
    options.title = "Cooling water";
    // The liquid options are saved with false behind first byte 0, and the cleared gas options
    // with true behind first byte 1.
    Write("Report_Options", "liquid.bin", With(0, [&](TStream &s) { options.SaveReportOptions(s, false); }));
    TReportOptions gas;
    gas.ClearPDFReportOptions(true);
    Write("Report_Options", "gas.bin", With(1, [&](TStream &s) { gas.SaveReportOptions(s, true); }));
}

void PdfCalls()
{
    // Custom page 8 x 4 in, then a line, a filled rectangle, an ellipse, a
    // thick pen, an outline entry, a new page and a polygon.
    const std::uint8_t program[] = {1, 0, 8, 0, 4, 0, 0, 0, 0,
                                    0, 0, 1, 0, 1, 0, 7, 0, 3,
                                    1, 0, 2, 0, 2, 0, 5, 0, 3, 1,
                                    2, 0, 1, 0, 1, 0, 2, 0, 2, 0,
                                    6, 4,
                                    7, 0, 0, 2,
                                    8,
                                    4, 3, 0, 1, 0, 1, 0, 5, 0, 1, 0, 3, 0, 3, 1};
    Write("Pdf_Calls", "shapes.bin", Bytes(std::begin(program), std::end(program)));
}

void FluidTables()
{
    // Oil and air start as copies of the water fluid, then have their names, formulas and
    // properties changed. Air is marked as a gas.
    TFluid water;
    water.SetToWater();
    TFluid oil = water;
    oil.name = "Gear oil \u00d6l";
    oil.chemicalFormula = "";
    oil.density_kgs_m3 = 880;
    oil.centipoise = 320;
    TFluid air = water;
    air.name = "Air";
    air.chemicalFormula = "N2 O2";
    air.FluidIsGas = true;
    air.density_kgs_m3 = 1.204;
    air.centipoise = 0.0181;
    air.specificHeatRatio = 1.4;
    TFluidDataSet set(4);
    set.AddFluidDataRec({&water, false});
    set.AddFluidDataRec({&oil, false});
    set.AddFluidDataRec({&air, true});
    // First byte: bit 0 old lines, bit 1 comma, bits 2-3 the category.
    for (char separator : {'.', ','}) {
        setUserDecimalSeparator(separator);
        const std::uint8_t comma = separator == ',' ? 2 : 0;
        std::ostringstream liquids, gases;
        set.SaveToText(TFluidCategory::StandardLiquids, liquids);
        set.SaveToText(TFluidCategory::UserGases, gases);
        Write("Fluid_Tables", std::string("liquids_") + (comma ? "comma" : "point") + ".txt",
              std::string(1, static_cast<char>(comma | 0 << 2)) + liquids.str());
        Write("Fluid_Tables", std::string("user_gases_") + (comma ? "comma" : "point") + ".txt",
              std::string(1, static_cast<char>(comma | 3 << 2)) + gases.str());
    }
    // The separator is global state, and the last loop pass leaves it as ','. Restoring '.' keeps
    // the seeds written after this from being saved with a comma.
    setUserDecimalSeparator('.');
}

void PipeFolder()
{
    // Files cut at "--" lines: default, listed, program and user tables.
    std::string body = PipeTableText();
    // The user table reuses these rows behind its own header with version "1.06".
    body = body.substr(body.find('\n') + 1); // the rows without the header
    std::ostringstream user;
    TFileHeader header;
    header.SetData("1.06", "", "");
    header.SaveToText(user);
    // Four tables are joined by "\n--\n" lines: three copies of the full pipe table, then the user
    // table.
    Write("Pipe_Folder", "tables.txt",
          PipeTableText() + "\n--\n" + PipeTableText() + "\n--\n" + PipeTableText() + "\n--\n" + user.str() + body);
}

void TrueType()
{
    // The face is read from a fixed system path. If the file is missing, the function returns and
    // the TrueType seeds already on disk stay as they are.
    const fs::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream file(face, std::ios::binary);
    if (!file) {
        std::cerr << "no " << face << ": TrueType seeds left as they are\n";
        return;
    }
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const TTrueTypeFile font(std::move(bytes), 0);
    // Glyph 0 is always kept. The glyphs for A, b, 1 and Ö are added only where the font's Unicode
    // map has them.
    std::set<int> keep{0};
    const auto map = font.UnicodeMap();
    for (char32_t c : {U'A', U'b', U'1', U'\u00d6'})
        if (auto it = map.find(c); it != map.end())
            keep.insert(it->second);
    const Bytes subset = font.Write(keep, false, true);
    // A leading zero byte goes ahead of the subset font.
    Bytes seed{0};
    seed.insert(seed.end(), subset.begin(), subset.end());
    Write("TrueType", "subset.ttf", seed);
}

void PumpIndex()
{
    TPump pump = SamplePump("Indexed");
    TMemoryStream stream;
    // Unlike the other binary seeds, this file has no leading byte. It is saved at
    // PumpCurrentFileVersion, with true as the last argument.
    pump.Save(stream, PumpCurrentFileVersion, 998, true);
    Write("Pump_Index", "pump.trpm", stream.Bytes());
}

void RecentFiles()
{
    // First byte: the list's capacity.
    Write("Recent_Files", "two.txt",
          "\x04" + RecentFileText({"/home/user/networks/Cooling water.trz", "/home/user/\u00d6lraffinerie.trz"}));
}

void BackupRecord()
{
    // The same time stamp is used by every entry that carries one.
    const std::string written = "2026-12-14T04:10:02.123Z";
    // The first entry has all three fields and the second only a name and an empty path. The third
    // puts a tab, a newline, a backslash and a carriage return into its paths, so the escaped form
    // is exercised.
    Write("Backup_Record", "escaped.txt",
          BackupRecordText({{"A_0A1B2C3D4E5F.trz", "/home/user/networks/A.trz", written},
                            {"No Name_0A1B2C3D4E5F.trz", ""},
                            {"C_0A1B2C3D4E5F.trz", "/home/user/tab\there/new\nline/C.trz", written,
                             "/home/user/back\\slash\r/B.trz", written}}));
    // A record from before its fields were escaped.
    Write("Backup_Record", "plain.txt",
          std::string("A_0A1B2C3D4E5F.trz\t/home/user/A.trz\t") + written +
              "\nC_0A1B2C3D4E5F.trz\t/home/user/C.trz\t\t/home/user/B.trz\n");
}

} // namespace

// Exactly one argument, the corpus folder, is required. Otherwise main prints the usage and
// returns 2.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds <tests/data/fuzz>\n";
        return 2;
    }
    // root must be set before any generator runs, since each one writes through Write.
    root = argv[1];
    Pictures();
    Metafiles();
    Records();
    PipeTables();
    Pumps();
    TextTables();
    NumericEntry();
    ReportOptions();
    PdfCalls();
    FluidTables();
    PipeFolder();
    TrueType();
    PumpIndex();
    RecentFiles();
    BackupRecord();
    return 0;
}
