#pragma once
// Reading back where the drawing puts each glyph ("mutool trace"), and
// where HarfBuzz puts it in the same face file: the two sides of a check
// that a PDF draws each glyph where the shaper places it.

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb.h>

#include "docexport/Pdf_Test_Reader.h"

namespace tessaran::pdftest {

// A number of the trace, whatever the locale's decimal separator.
inline double TraceNumber(const std::string &text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A glyph as the drawing places it: its face's name without the subset
// tag, its id, its origin on the page in points from the top-left corner
// and the size it is drawn at.
struct TracedGlyph {
    std::string face;
    unsigned id;
    double x, y, size;
};
// One text object of the drawing: the glyphs of one run.
using TracedRun = std::vector<TracedGlyph>;

// Every page's runs, in the order drawn.
inline std::vector<std::vector<TracedRun>> TracedPages(const std::string &pdf)
{
    std::string trace;
    EXPECT_EQ(RunCommand("mutool trace '" + pdf + "' 2>/dev/null", &trace), 0);
    std::vector<std::vector<TracedRun>> pages;
    const std::regex span("<span font=\"(?:[A-Z]{6}\\+)?([^\"]*)\"[^>]* trm=\"([-0-9.e]+) ");
    const std::regex text("<fill_text [^>]*transform=\"([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) "
                          "([-0-9.e]+)\"");
    const std::regex glyph("<g unicode=\"[^\"]*\" glyph=\"([0-9]+)\" x=\"([-0-9.e]+)\" y=\"([-0-9.e]+)\"");
    std::string face;
    double size = 0;
    double m[6] = {1, 0, 0, 1, 0, 0};
    std::size_t at = 0;
    while (at < trace.size()) {
        std::size_t end = trace.find('\n', at);
        if (end == std::string::npos)
            end = trace.size();
        const std::string line = trace.substr(at, end - at);
        at = end + 1;
        std::smatch found;
        if (line.find("<page ") != std::string::npos)
            pages.emplace_back();
        else if (std::regex_search(line, found, text) && !pages.empty()) {
            pages.back().emplace_back();
            for (int k = 0; k < 6; ++k)
                m[k] = TraceNumber(found[k + 1]);
        } else if (std::regex_search(line, found, span)) {
            face = found[1];
            size = TraceNumber(found[2]);
        } else if (std::regex_search(line, found, glyph) && !pages.empty() && !pages.back().empty()) {
            const double x = TraceNumber(found[2]), y = TraceNumber(found[3]);
            pages.back().back().push_back({face, static_cast<unsigned>(std::stoul(found[1])), m[0] * x + m[2] * y + m[4],
                                           m[1] * x + m[3] * y + m[5], size});
        }
    }
    return pages;
}

// The face file of a PDF font name (its family without blanks, or its
// PostScript name) in the
// regular style: the one fontconfig matches, as the engine asks for it.
struct FaceFile {
    std::string path;
    int index = 0;
};
inline FaceFile FaceFileOf(const std::string &pdfName)
{
    FaceFile found;
    FcPattern *all = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet *set = FcFontList(nullptr, all, objects);
    std::string family;
    for (int i = 0; set && i < set->nfont && family.empty(); ++i) {
        FcChar8 *name = nullptr, *postscript = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name)
            continue;
        std::string compact = reinterpret_cast<const char *>(name);
        compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
        FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &postscript);
        if (compact == pdfName || (postscript && pdfName == reinterpret_cast<const char *>(postscript)))
            family = reinterpret_cast<const char *>(name);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    // A name the program substitutes (Arial) is matched by fontconfig's own aliases.
    if (family.empty())
        family = pdfName;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found.path = reinterpret_cast<const char *>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// HarfBuzz's reading of a face file, in font units.
class Shaper {
public:
    explicit Shaper(const FaceFile &file)
    {
        hb_blob_t *blob = hb_blob_create_from_file(file.path.c_str());
        hb_face_t *face = hb_face_create(blob, static_cast<unsigned>(file.index));
        font = hb_font_create(face);
        upem = hb_face_get_upem(face);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    ~Shaper() { hb_font_destroy(font); }
    Shaper(const Shaper &) = delete;
    Shaper &operator=(const Shaper &) = delete;

    struct Placed {
        unsigned id;
        double x, y; // from the run's pen start, em units
    };
    // The glyphs of text in visual order, placed from the pen at 0.
    std::vector<Placed> Shape(const std::string &text) const
    {
        hb_buffer_t *buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *position = hb_buffer_get_glyph_positions(buffer, &count);
        std::vector<Placed> placed;
        double pen = 0;
        for (unsigned i = 0; i < count; ++i) {
            placed.push_back({info[i].codepoint, (pen + position[i].x_offset) / upem, double(position[i].y_offset) / upem});
            pen += position[i].x_advance;
        }
        hb_buffer_destroy(buffer);
        return placed;
    }
    // The ink of a glyph from its origin, em units; empty for a blank.
    std::pair<double, double> Ink(unsigned id) const
    {
        hb_glyph_extents_t extents{};
        if (!hb_font_get_glyph_extents(font, id, &extents) || extents.width == 0)
            return {0, 0};
        return {double(extents.x_bearing) / upem, double(extents.x_bearing + extents.width) / upem};
    }

private:
    hb_font_t *font = nullptr;
    unsigned upem = 1000;
};

inline const Shaper &ShaperOf(const std::string &pdfName)
{
    static std::map<std::string, std::unique_ptr<Shaper>> shapers;
    auto &shaper = shapers[pdfName];
    if (!shaper)
        shaper = std::make_unique<Shaper>(FaceFileOf(pdfName));
    return *shaper;
}

} // namespace tessaran::pdftest
