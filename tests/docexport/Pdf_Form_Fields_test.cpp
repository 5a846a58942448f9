// Form fields: every kind in one document, read back by an independent
// checker (names, types, flags, values, radio states) and rendered from the
// appearance streams alone (skipped when the tools are missing).

#include "docexport/Pdf_Ex_Engine.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Engine.h"

#include "Pdf_Test_Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

namespace tessaran {
namespace {

using namespace pdftest;
namespace fs = std::filesystem;

template <typename T> std::unique_ptr<T> Field(const std::string &name, double left, double top, double right,
                                               double bottom)
{
    auto field = std::make_unique<T>();
    field->FFieldName = name;
    field->FRect = TdeRect{left, top, right, bottom};
    field->FFont.Size = 10;
    return field;
}

class PdfFormFields : public ::testing::Test {
protected:
    PdfFormFields()
    {
        folder = fs::temp_directory_path() /
                 ("tessaran_pdfform_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  std::to_string(::getpid()));
        fs::create_directories(folder);
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
    }
    ~PdfFormFields() override
    {
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }

    // Every kind: a button, a ticked and an empty check box, a radio group
    // with its second button selected, texts, a combo and a list box.
    std::string WriteForm(const std::string &name)
    {
        engine.SetFileName((folder / name).string());
        engine.BeginDoc();
        auto button = Field<TdePDFFormPushButton>("Send", 20, 20, 160, 50);
        button->FCaption = "Send (now)";
        button->FDownCaption = "Sending";
        button->FBackgroundColor = RGB(192, 192, 192);
        button->FActionKind = TdeButtonActionKind::bakResetForm;
        engine.AddFormItem(std::move(button));
        auto ticked = Field<TdePDFFormCheckBox>("Ticked", 20, 70, 44, 94);
        ticked->FChecked = true;
        engine.AddFormItem(std::move(ticked));
        engine.AddFormItem(Field<TdePDFFormCheckBox>("", 60, 70, 84, 94));
        auto radio = Field<TdePDFFormRadioGroup>("Fluid", 0, 0, 0, 0);
        radio->AddItem("Water", TdeRect{20, 110, 44, 134});
        radio->AddItem("Crude oil", TdeRect{60, 110, 84, 134});
        radio->AddItem("Far away", TdeRect{20, 5000, 44, 5024});
        radio->FSelectedIndex = 1;
        radio->FCheckStyle = TdeCheckStyle::csCircle;
        engine.AddFormItem(std::move(radio));
        auto address = Field<TdePDFFormTextField>("Address", 20, 150, 300, 180);
        address->FValue = "Main (North) \u00e9\u0141";
        engine.AddFormItem(std::move(address));
        auto notes = Field<TdePDFFormTextField>("Notes", 20, 190, 300, 260);
        notes->FMultiLine = true;
        notes->FPreferences = TdeAcroFieldPreferences{TdeAcroFieldPreferencesType::afpReadOnly,
                                                      TdeAcroFieldPreferencesType::afpRequired};
        notes->FValue = "First line of the notes that wraps onto a second line";
        engine.AddFormItem(std::move(notes));
        auto combo = Field<TdePDFFormComboBox>("Material", 20, 280, 200, 304);
        combo->FItems = {"Steel", "PVC"};
        engine.AddFormItem(std::move(combo));
        auto list = Field<TdePDFFormListBox>("Sizes", 20, 320, 200, 380);
        list->FItems = {"DN50", "DN80", "DN100", "DN150", "DN200", "DN250"};
        engine.AddFormItem(std::move(list));
        // Outside the content band: dropped.
        engine.AddFormItem(Field<TdePDFFormTextField>("Lost", 20, 9000, 100, 9020));
        engine.EndDoc();
        return (folder / (name + ".pdf")).string();
    }

    TdePDFEngine engine;
    fs::path folder;
};

TEST(PdfFormFieldFlags, KindsAndPreferences)
{
    TdePDFFormTextField text;
    text.FMultiLine = true;
    text.FPreferences = TdeAcroFieldPreferences{TdeAcroFieldPreferencesType::afpReadOnly,
                                                TdeAcroFieldPreferencesType::afpRequired};
    TdePDFFormRadioGroup radio;
    radio.FNoToggleToOff = true;
    TdePDFFormComboBox combo;
    combo.FEditable = true;
    TdePDFFormListBox list;
    list.FMultiSelect = true;
    TdePDFFormPushButton button;
    button.FPreferences = TdeAcroFieldPreferences{TdeAcroFieldPreferencesType::afpNoExport};
    TdePDFFormCheckBox check;
    const std::pair<const TdePDFFormField *, int> cases[] = {
        {&text, 4099}, {&radio, 49152}, {&combo, 393216}, {&list, 2097152}, {&button, 65540}, {&check, 0},
    };
    for (const auto &[field, flags] : cases)
        EXPECT_EQ(FormFieldFlags(*field), flags);
    EXPECT_EQ(PDFNameText("Crude oil"), "Crude#20oil");
    EXPECT_EQ(PDFNameText("a#b/\xC3\xA9"), "a#23b#2F#C3#A9");
}

TEST_F(PdfFormFields, CheckerReadsEveryKindPlainAndEncrypted)
{
    if (!HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        engine.Encryption().SetEnabled(encrypted);
        engine.Encryption().SetLevel(TdePDFEncryptionLevel::el128bit);
        engine.Encryption().SetOwnerPassword("owner");
        const std::string path = WriteForm(encrypted ? "encrypted" : "plain");
        std::string output;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &output), 0) << output;
        std::string json;
        ASSERT_EQ(RunCommand("qpdf --json --json-key=acroform '" + path + "'", &json), 0) << json;
        // name, type, flags, value of every field the checker lists.
        struct Expect {
            const char *name, *type;
            int flags;
            const char *value;
        };
        const Expect fields[] = {
            {"Send", "/Btn", 65536, ""},
            {"Ticked", "/Btn", 0, "/Yes"},
            {"ChBtn2", "/Btn", 0, "/Off"},
            {"Fluid", "/Btn", 32768, "/Crude oil"},
            {"Address", "/Tx", 0, "u:Main (North) \u00e9\u0141"},
            {"Notes", "/Tx", 4099, "u:First line of the notes that wraps onto a second line"},
            {"Material", "/Ch", 131072, "u:Choice"},
            {"Sizes", "/Ch", 0, "u:DN50"},
        };
        for (const Expect &f : fields) {
            SCOPED_TRACE(f.name);
            const std::size_t at = json.find(std::string("\"fullname\": \"") + f.name + "\"");
            ASSERT_NE(at, std::string::npos) << json;
            const std::size_t start = json.rfind("{", at);
            const std::string entry = json.substr(start, json.find("}", at) - start);
            EXPECT_NE(entry.find(std::string("\"fieldtype\": \"") + f.type + "\""), std::string::npos) << entry;
            EXPECT_NE(entry.find("\"fieldflags\": " + std::to_string(f.flags) + ","), std::string::npos) << entry;
            if (*f.value) {
                EXPECT_NE(entry.find(std::string("\"value\": \"") + f.value + "\""), std::string::npos) << entry;
            }
        }
        EXPECT_EQ(json.find("\"fullname\": \"Lost\""), std::string::npos);
        // Two radio widgets (the third was outside the band), the second on.
        EXPECT_NE(json.find("\"appearancestate\": \"/Crude oil\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"appearancestate\": \"/Off\""), std::string::npos) << json;
        const std::string pdf = ReadFileText(path);
        EXPECT_NE(pdf.find("/NeedAppearances false"), std::string::npos);
        // The shared text font stands once in the default resources.
        const std::size_t dr = pdf.find("/DR << /Font <<");
        ASSERT_NE(dr, std::string::npos);
        const std::string fonts = pdf.substr(dr, pdf.find(">> >>", dr) - dr);
        std::vector<std::string> keys;
        const std::regex key(R"(/F\d+)");
        for (std::sregex_iterator it(fonts.begin(), fonts.end(), key), end; it != end; ++it)
            keys.push_back(it->str());
        EXPECT_EQ(keys.size(), 3u) << fonts << " (the text font, its composite form and the marks' face)";
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end()) << fonts;
    }
}

TEST_F(PdfFormFields, AppearanceStreamsRender)
{
    if (!HasTool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is not installed";
    const std::string path = WriteForm("render");
    std::string output;
    ASSERT_EQ(RunCommand("pdftoppm -r 96 -f 1 -l 1 '" + path + "' '" + (folder / "page").string() + "'", &output), 0)
        << output;
    std::string ppm;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".ppm")
            ppm = entry.path().string();
    ASSERT_FALSE(ppm.empty());
    const Image image = ReadPPM(ppm);
    // Dark pixels inside a box of the page in pixels (96 per inch, content
    // band at the page's margin: the box is found relative to the field).
    auto dark = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(image.Height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(image.Width, x1); ++x) {
                const unsigned char *p = image.At(x, y);
                if (p[0] < 100 && p[1] < 100 && p[2] < 100)
                    ++count;
            }
        return count;
    };
    // The content band starts at the page's corner (no margins), and the
    // button's face is where it was put.
    const int bx = 0, by = 0;
    const unsigned char *face = image.At(40, 28);
    ASSERT_EQ(face[0], 192) << "no button face";
    // Inside the borders: a ticked box shows its mark, an empty one nothing;
    // the selected radio button its dot; the texts their letters.
    EXPECT_GT(dark(bx + 22, by + 72, bx + 42, by + 92), 8) << "ticked box";
    EXPECT_EQ(dark(bx + 62, by + 72, bx + 82, by + 92), 0) << "empty box";
    EXPECT_EQ(dark(bx + 22, by + 112, bx + 42, by + 132), 0) << "radio off";
    EXPECT_GT(dark(bx + 62, by + 112, bx + 82, by + 132), 8) << "radio on";
    EXPECT_GT(dark(bx + 24, by + 154, bx + 296, by + 176), 20) << "text value";
    EXPECT_GT(dark(bx + 24, by + 194, bx + 296, by + 256), 40) << "multi-line value";
    EXPECT_GT(dark(bx + 24, by + 284, bx + 196, by + 300), 10) << "combo value";
    EXPECT_GT(dark(bx + 24, by + 20 + 4, bx + 156, by + 46), 10) << "button caption";
    if (HasTool("pdftotext")) {
        // The unescaped parentheses would have cut the caption.
        RunCommand("pdftotext -layout '" + path + "' -", &output);
        EXPECT_NE(output.find("Send (now)"), std::string::npos) << output;
        // A character the code page lacks is drawn from glyphs all the same.
        EXPECT_NE(output.find("Main (North) \u00e9\u0141"), std::string::npos) << output;
    }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// A multi-line value breaks at CR LF, at LF alone and at CR alone, and no
// break is drawn as a character (a box of the font's missing glyph).
TEST_F(PdfFormFields, MultiLineValuesBreakAtEveryKindOfLineBreak)
{
    engine.Compression().Enabled = false;
    for (const std::string font : {"Arial", "DejaVu Sans"}) {
        SCOPED_TRACE(font);
        const std::string name = font == "Arial" ? "arial" : "dejavu";
        engine.SetFileName((folder / name).string());
        engine.BeginDoc();
        auto notes = Field<TdePDFFormTextField>("Notes", 20, 20, 400, 200);
        notes->FMultiLine = true;
        notes->FFont.Name = font;
        notes->FValue = "One\nTwo\rThree\r\n\u0141ast";
        engine.AddFormItem(std::move(notes));
        engine.EndDoc();
        const std::string pdf = ReadFileText((folder / (name + ".pdf")).string());
        const auto begin = pdf.find("/Tx BMC"), end = pdf.find("EMC", begin);
        ASSERT_NE(begin, std::string::npos);
        const std::string stream = pdf.substr(begin, end - begin);
        const std::regex shown("(<([0-9A-F]*)>|\\(((?:[^\\\\)]|\\\\.)*)\\)) Tj");
        int lines = 0;
        for (std::sregex_iterator m(stream.begin(), stream.end(), shown), stop; m != stop; ++m) {
            ++lines;
            const std::string hex = (*m)[2].str(), literal = (*m)[3].str();
            for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
                EXPECT_NE(hex.substr(i, 4), "0000") << (*m)[0];
            for (const char *bad : {"\\n", "\\r", "\n", "\r"})
                EXPECT_EQ(literal.find(bad), std::string::npos) << (*m)[0];
        }
        EXPECT_EQ(lines, 4) << stream;
    }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// A value the field's font has no glyphs for is shown in a font that has
// them, and reads back as the value; a value no font can show is refused.
TEST_F(PdfFormFields, ValuesOutsideTheFieldsFontFallBackToAFontWithTheirGlyphs)
{
    engine.Compression().Enabled = false;
    std::vector<std::string> errors;
    engine.OnErrorMessage = [&errors](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };
    engine.SetFileName((folder / "station").string());
    engine.BeginDoc();
    auto station = Field<TdePDFFormTextField>("Station", 20, 20, 300, 50);
    station->FFont.Name = "Helvetica";
    station->FValue = "\u6cf5\u7ad9 1";
    engine.AddFormItem(std::move(station));
    auto unknown = Field<TdePDFFormTextField>("Unknown", 20, 80, 300, 110);
    unknown->FFont.Name = "Helvetica";
    unknown->FValue = "\U0010FFFD";
    engine.AddFormItem(std::move(unknown));
    engine.EndDoc();
    EXPECT_EQ(errors, std::vector<std::string>{"The form field \"Unknown\" cannot be shown: no installed font has "
                                               "every character of its text"});
    const std::string path = (folder / "station.pdf").string();
    const std::string pdf = ReadFileText(path);
    // The refused field is not in the file.
    const auto textField = pdf.find("/FT /Tx");
    ASSERT_NE(textField, std::string::npos);
    EXPECT_EQ(pdf.find("/FT /Tx", textField + 1), std::string::npos);
    // No glyph of the value is the missing glyph: the characters Helvetica
    // lacks come from a second font, and the field's own font is back for
    // what follows.
    const auto begin = pdf.find("/Tx BMC"), end = pdf.find("EMC", begin);
    ASSERT_NE(begin, std::string::npos);
    const std::string stream = pdf.substr(begin, end - begin);
    const std::regex shown("<([0-9A-F]*)> Tj");
    std::string glyphs;
    for (std::sregex_iterator m(stream.begin(), stream.end(), shown), stop; m != stop; ++m)
        glyphs += (*m)[1].str();
    EXPECT_EQ(glyphs.size(), 16u) << stream; // the two characters, the blank and the "1"
    for (std::size_t i = 0; i + 4 <= glyphs.size(); i += 4)
        EXPECT_NE(glyphs.substr(i, 4), "0000") << stream;
    const std::regex fonts("/F([0-9]+) 10 Tf");
    std::vector<std::string> selected;
    for (std::sregex_iterator m(stream.begin(), stream.end(), fonts), stop; m != stop; ++m)
        selected.push_back((*m)[1].str());
    ASSERT_EQ(selected.size(), 3u) << stream;
    EXPECT_NE(selected[1], selected[0]);
    EXPECT_EQ(selected[2], selected[0]);
    if (HasTool("pdftotext")) {
        std::string text;
        RunCommand("pdftotext '" + path + "' -", &text);
        EXPECT_NE(text.find("\u6cf5\u7ad9 1"), std::string::npos) << text;
    }
    if (HasTool("qpdf")) {
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
    }
}

// A reader draws what is typed into a field from the field's font, so that
// font is in the file whole even when the document's fonts are subset: the
// simple font of a Western value and the glyph-coded font of a Greek one.
// A font only the page's text uses is still subset.
TEST_F(PdfFormFields, FieldFontsAreEmbeddedWhole)
{
    engine.Compression().Enabled = false;
    engine.SetFileName((folder / "whole").string());
    engine.BeginDoc();
    engine.Font().Name = "Liberation Serif";
    engine.Font().Size = 12;
    engine.TextOut(20, 400, u"Page text only");
    auto fill = Field<TdePDFFormTextField>("Fill", 20, 20, 300, 50);
    fill->FFont.Name = "Liberation Sans";
    fill->FValue = "Fill";
    engine.AddFormItem(std::move(fill));
    auto pump = Field<TdePDFFormTextField>("Pump", 20, 80, 300, 110);
    pump->FFont.Name = "DejaVu Sans";
    pump->FValue = "\u0391\u03bd\u03c4\u03bb\u03af\u03b1";
    engine.AddFormItem(std::move(pump));
    engine.EndDoc();
    const std::string pdf = ReadFileText((folder / "whole.pdf").string());
    // Each embedded font: its name and the size of the program it carries.
    const std::regex descriptor("/FontName ?/([^/ ]+)[^\r\n]*/FontFile2 ([0-9]+) 0 R");
    std::map<std::string, long long> programs;
    for (std::sregex_iterator m(pdf.begin(), pdf.end(), descriptor), end; m != end; ++m)
        programs[(*m)[1].str()] = IntAfter(ObjectText(pdf, std::stoi((*m)[2].str())), "/Length1 ");
    const auto size = [](const char *family) {
        TFont font;
        font.Name = family;
        return static_cast<long long>(fs::file_size(FindFontFile(font).Path));
    };
    ASSERT_TRUE(programs.contains("LiberationSans")) << ::testing::PrintToString(programs);
    ASSERT_TRUE(programs.contains("DejaVuSans")) << ::testing::PrintToString(programs);
    EXPECT_EQ(programs["LiberationSans"], size("Liberation Sans"));
    EXPECT_EQ(programs["DejaVuSans"], size("DejaVu Sans"));
    int subsets = 0;
    for (const auto &[name, length] : programs)
        if (name.find("+LiberationSerif") != std::string::npos) {
            ++subsets;
            EXPECT_LT(length, size("Liberation Serif") / 2) << name;
        }
    EXPECT_EQ(subsets, 1) << ::testing::PrintToString(programs);
    if (HasTool("qpdf")) {
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + (folder / "whole.pdf").string() + "'", &report), 0) << report;
    }
}

// An Arabic value is drawn in the field as the same text is on the page:
// shaped into its joined forms and in right-to-left order, the same glyphs
// in the same order, from the face that shaped them.
TEST_F(PdfFormFields, ArabicValuesAreShapedAsPageText)
{
    engine.Compression().Enabled = false;
    const std::u16string arabic = u"\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647";
    engine.SetFileName((folder / "arabic").string());
    engine.BeginDoc();
    engine.Font().Name = "DejaVu Sans";
    engine.Font().Size = 10;
    engine.SetBiDiMode(TBiDiMode::bdRightToLeft);
    engine.TextOut(500, 400, arabic);
    engine.SetBiDiMode(TBiDiMode::bdLeftToRight);
    auto pump = Field<TdePDFFormTextField>("Pump", 20, 20, 300, 50);
    pump->FFont.Name = "DejaVu Sans";
    pump->FValue = Utf16ToUtf8(arabic);
    engine.AddFormItem(std::move(pump));
    engine.EndDoc();
    const std::string path = (folder / "arabic.pdf").string();
    const std::string pdf = ReadFileText(path);
    const std::regex shown("<([0-9A-F]*)> Tj");
    const auto glyphsOf = [&](const std::string &text) {
        std::string glyphs;
        for (std::sregex_iterator m(text.begin(), text.end(), shown), stop; m != stop; ++m)
            glyphs += (*m)[1].str();
        return glyphs;
    };
    const std::vector<std::string> pages = PageContents(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::string page = glyphsOf(pages[0]);
    const auto begin = pdf.find("/Tx BMC"), end = pdf.find("EMC", begin);
    ASSERT_NE(begin, std::string::npos);
    const std::string field = glyphsOf(pdf.substr(begin, end - begin));
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(field, page);
    if (HasTool("qpdf")) {
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
    }
}

} // namespace
} // namespace tessaran


namespace tessaran {
namespace {

// The text a reader extracts from a right-to-left value it drew without
// ordering it: the characters in the order they were typed, left to right.
std::string Reversed(const std::string &utf8)
{
    std::u16string text = Utf8ToUtf16(utf8);
    std::reverse(text.begin(), text.end());
    return Utf16ToUtf8(text);
}

// A reader that fills a field draws the new text from the font the field's
// /DA names, which it finds in the form's /DR. For values in CJK, Greek,
// Arabic and Hebrew, with the document's fonts subset: every font the
// appearances draw with is in /DR, /DA names one that has the value's
// characters, and that font lists every character it has, so that new text
// finds its glyphs. Filled by pypdf and by pdftk (leaving the drawing to
// the viewer), each new value comes back from poppler's drawing of the
// fields; mutool, qpdf and pdftk draw the values their own drawing can.
TEST_F(PdfFormFields, FieldsInEveryScriptAreFilledByOtherReaders)
{
    if (!HasTool("qpdf") || !HasTool("pdftotext") || RunCommand("/usr/bin/python3 -c 'import pypdf'") != 0)
        GTEST_SKIP() << "qpdf, poppler-utils or python3-pypdf missing";
    const struct {
        const char *name, *value, *filled;
        bool rightToLeft;
    } fields[] = {
        {"Cjk", "\u65b0\u503c \u6cf5 9", "\u6cf5\u7ad9 \u9600", false},
        {"Greek", "\u0392\u03b1\u03bb\u03b2\u03af\u03b4\u03b1 \u03a9", "\u0391\u03bd\u03c4\u03bb\u03af\u03b1 \u03a8",
         false},
        {"Arabic", "\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647",
         "\u0645\u0636\u062e\u0629 \u062c\u062f\u064a\u062f\u0629", true},
        {"Hebrew", "\u05de\u05e9\u05d0\u05d1\u05d4 \u05de\u05d9\u05dd",
         "\u05de\u05e9\u05d0\u05d1\u05d4 \u05d7\u05d3\u05e9\u05d4", true},
        {"Latin", "Pump 7", "Valve 9", false},
    };
    engine.SetFileName((folder / "scripts").string());
    engine.BeginDoc();
    double y = 20;
    for (const auto &f : fields) {
        auto field = Field<TdePDFFormTextField>(f.name, 20, y, 400, y + 30);
        field->FFont.Name = "Arial";
        field->FFont.Size = 12;
        field->FValue = f.value;
        engine.AddFormItem(std::move(field));
        y += 50;
    }
    engine.EndDoc();
    const std::string path = (folder / "scripts.pdf").string();
    std::string output;
    ASSERT_EQ(RunCommand("qpdf --check '" + path + "'", &output), 0) << output;

    // Each field's /DA font and every font of its appearance, as qpdf reads
    // them, stand in /DR as the same objects.
    std::ofstream(path + ".py") << "import json,sys\n"
                                   "o=json.load(sys.stdin)['qpdf'][1]\n"
                                   "get=lambda r:o.get('obj:'+r,{}).get('value',{})\n"
                                   "values=[x.get('value') for x in o.values()]\n"
                                   "form=[v for v in values if isinstance(v,dict) and '/Fields' in v][0]\n"
                                   "dr=form['/DR']['/Font']\n"
                                   "for r in form['/Fields']:\n"
                                   "  f=get(r)\n"
                                   "  da=f['/DA'][2:].split()[0]\n"
                                   "  ap=o['obj:'+f['/AP']['/N']]['stream']['dict']['/Resources']['/Font']\n"
                                   "  missing=[k for k,v in ap.items() if dr.get(k)!=v]\n"
                                   "  same=da in dr and dr[da]==ap.get(da,dr[da])\n"
                                   "  print(f['/T'][2:],same,' '.join(missing) or '-')\n";
    std::string fonts;
    RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "' | /usr/bin/python3 '" + path + ".py'", &fonts);
    EXPECT_EQ(fonts, "Cjk True -\nGreek True -\nArabic True -\nHebrew True -\nLatin True -\n");

    // The new values, filled in by each reader.
    std::ofstream values(folder / "values.py");
    values << "V={";
    for (const auto &f : fields)
        values << "'" << f.name << "':'" << f.filled << "',";
    values << "}\n";
    values.close();
    std::ofstream xfdf(folder / "values.xfdf");
    xfdf << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>";
    for (const auto &f : fields)
        xfdf << "<field name=\"" << f.name << "\"><value>" << f.filled << "</value></field>";
    xfdf << "</fields></xfdf>\n";
    xfdf.close();
    std::ofstream(folder / "fill.py") << "import sys\n"
                                         "sys.path.insert(0, sys.argv[3])\n"
                                         "from values import V\n"
                                         "from pypdf import PdfReader, PdfWriter\n"
                                         "w=PdfWriter()\n"
                                         "w.clone_reader_document_root(PdfReader(sys.argv[1]))\n"
                                         "w.update_page_form_field_values(w.pages[0], V)\n"
                                         "w.write(sys.argv[2])\n";
    const auto file = [&](const char *name) { return "'" + (folder / name).string() + "'"; };
    // Each new value in the text poppler draws; a right-to-left value as
    // poppler lays it, left to right.
    const auto shows = [&](const std::string &filled, const char *reader, bool (*which)(const char *)) {
        std::string text;
        RunCommand("pdftotext " + filled + " -", &text);
        for (const auto &f : fields)
            if (which(f.name)) {
                const bool found = text.find(f.filled) != std::string::npos ||
                                   (f.rightToLeft && text.find(Reversed(f.filled)) != std::string::npos);
                EXPECT_TRUE(found) << reader << ": " << f.name << "\n" << text;
            }
    };
    const auto every = [](const char *) { return true; };
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + file("fill.py") + " '" + path + "' " + file("pypdf.pdf") + " " +
                             file(""),
                         &output),
              0)
        << output;
    shows(file("pypdf.pdf"), "pypdf", every);
    // qpdf draws what its single-byte encodings hold.
    ASSERT_EQ(RunCommand("qpdf --generate-appearances " + file("pypdf.pdf") + " " + file("qpdf.pdf"), &output), 0)
        << output;
    shows(file("qpdf.pdf"), "qpdf", [](const char *name) { return std::string(name) == "Latin"; });
    if (HasTool("pdftk")) {
        ASSERT_EQ(RunCommand("pdftk '" + path + "' fill_form " + file("values.xfdf") + " output " +
                                 file("pdftk.pdf") + " need_appearances",
                             &output),
                  0)
            << output;
        shows(file("pdftk.pdf"), "pdftk", every);
        // Drawn by pdftk itself: its own fonts hold Latin text only.
        ASSERT_EQ(RunCommand("pdftk '" + path + "' fill_form " + file("values.xfdf") + " output " +
                                 file("pdftk_drawn.pdf"),
                             &output),
                  0)
            << output;
        shows(file("pdftk_drawn.pdf"), "pdftk", [](const char *name) { return std::string(name) == "Latin"; });
    }
    if (HasTool("mutool")) {
        // mutool draws Latin, Greek and Cyrillic from the field's font.
        std::ofstream script(folder / "fill.js");
        script << "var V={";
        for (const auto &f : fields)
            script << "'" << f.name << "':'" << f.filled << "',";
        script << "};\nvar d=new PDFDocument(scriptArgs[0]);\nvar w=d.loadPage(0).getWidgets();\n"
                  "for(var i=0;i<w.length;++i){var v=V[w[i].getLabel()];"
                  "if(v!==undefined){w[i].setTextValue(v);w[i].update();}}\nd.save(scriptArgs[1]);\n";
        script.close();
        ASSERT_EQ(RunCommand("mutool run " + file("fill.js") + " '" + path + "' " + file("mutool.pdf"), &output), 0)
            << output;
        shows(file("mutool.pdf"), "mutool", [](const char *name) {
            return std::string(name) == "Greek" || std::string(name) == "Latin";
        });
    }
}

} // namespace
} // namespace tessaran
