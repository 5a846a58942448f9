// Writes "unicode/Link_Detection_Tables.h" under the folder it is given (the
// document engine's folder): the properties of Unicode's link detection
// (UTS #58, Unicode Link Detection and Formatting, version 17.0.0) as
// tables, read from Unicode's own data files in tools/uts58 and carrying
// their notices:
// - LinkTerm.txt: Link_Term (Include, Hard, Soft, Close, Open), Hard where
//   a code point is not listed;
// - LinkBracket.txt: Link_Bracket, the opening partner of each closing
//   bracket;
// - LinkEmail.txt: Link_Email, the code points of a mail address's local
//   part.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Range {
    std::uint32_t First = 0, Last = 0;
    std::string Value;
};

struct DataFile {
    std::vector<std::string> Notice; // the file's header, up to its first rule
    std::vector<Range> Ranges;
};

std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Lines "first..last ; value # comment" or "first # comment"; the value is
// empty where the file gives none.
DataFile Read(const std::filesystem::path &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    DataFile file;
    bool inHeader = true;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inHeader && line.rfind("# ====", 0) == 0)
            inHeader = false;
        if (inHeader)
            file.Notice.push_back(Trim(line));
        const std::string data = Trim(line.substr(0, line.find('#')));
        if (data.empty())
            continue;
        const auto semicolon = data.find(';');
        const std::string codes = Trim(data.substr(0, semicolon));
        Range range;
        const auto dots = codes.find("..");
        range.First = static_cast<std::uint32_t>(std::stoul(codes.substr(0, dots), nullptr, 16));
        range.Last = dots == std::string::npos ? range.First
                                               : static_cast<std::uint32_t>(std::stoul(codes.substr(dots + 2), nullptr, 16));
        if (semicolon != std::string::npos)
            range.Value = Trim(data.substr(semicolon + 1));
        if (range.Last < range.First || range.Last > 0x10FFFF)
            throw std::runtime_error("bad range in " + path.string() + ": " + line);
        file.Ranges.push_back(range);
    }
    std::sort(file.Ranges.begin(), file.Ranges.end(),
              [](const Range &a, const Range &b) { return a.First < b.First; });
    for (std::size_t i = 1; i < file.Ranges.size(); ++i)
        if (file.Ranges[i].First <= file.Ranges[i - 1].Last)
            throw std::runtime_error("overlapping ranges in " + path.string());
    return file;
}

// Neighbouring ranges of one value become one.
std::vector<Range> Merged(const std::vector<Range> &ranges)
{
    std::vector<Range> merged;
    for (const Range &range : ranges) {
        if (!merged.empty() && merged.back().Last + 1 == range.First && merged.back().Value == range.Value)
            merged.back().Last = range.Last;
        else
            merged.push_back(range);
    }
    return merged;
}

std::string Hex(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

void WriteNotice(std::ostream &out, const std::string &name, const DataFile &file)
{
    out << "//\n// From " << name << ", unchanged in tools/uts58:\n";
    for (const std::string &line : file.Notice)
        out << "// " << line << "\n";
}

// The entries of one table, as many to a line as fit in 120 columns.
void WriteEntries(std::ostream &out, const std::vector<std::string> &entries)
{
    std::string line;
    for (const std::string &entry : entries) {
        if (!line.empty() && line.size() + entry.size() + 2 > 120) {
            out << line << "\n";
            line.clear();
        }
        line += (line.empty() ? "    " : " ") + entry + ",";
    }
    if (!line.empty())
        out << line << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_link_tables <document engine folder>\n";
        return 2;
    }
    try {
        const std::filesystem::path source = TESSARAN_UTS58_DIR;
        const DataFile term = Read(source / "LinkTerm.txt");
        const DataFile bracket = Read(source / "LinkBracket.txt");
        const DataFile email = Read(source / "LinkEmail.txt");

        std::ostringstream out;
        out << "#pragma once\n"
               "// The properties of Unicode's link detection (UTS #58, Unicode Link\n"
               "// Detection and Formatting), written by tools/make_link_tables.cpp from\n"
               "// Unicode's data files: do not edit, regenerate (target regenerate_data).\n";
        WriteNotice(out, "LinkTerm.txt", term);
        WriteNotice(out, "LinkBracket.txt", bracket);
        WriteNotice(out, "LinkEmail.txt", email);
        out << "\n#include <cstdint>\n\nnamespace tessaran::unicode {\n\n"
               "enum class LinkTerm : std::uint8_t { Hard, Include, Soft, Close, Open };\n\n"
               "struct LinkTermRange {\n    char32_t First, Last;\n    LinkTerm Term;\n};\n\n"
               "// Link_Term by ranges in order; a code point outside them is Hard.\n"
               "inline constexpr LinkTermRange LinkTermRanges[] = {\n";
        std::vector<std::string> entries;
        for (const Range &range : Merged(term.Ranges)) {
            if (range.Value != "Include" && range.Value != "Hard" && range.Value != "Soft" && range.Value != "Close" &&
                range.Value != "Open")
                throw std::runtime_error("unknown Link_Term value " + range.Value);
            if (range.Value != "Hard")
                entries.push_back("{" + Hex(range.First) + ", " + Hex(range.Last) + ", LinkTerm::" + range.Value + "}");
        }
        WriteEntries(out, entries);
        out << "};\n\nstruct LinkBracketPair {\n    char32_t Close, Open;\n};\n\n"
               "// Link_Bracket: each closing bracket, in order, with its opening partner.\n"
               "inline constexpr LinkBracketPair LinkBrackets[] = {\n";
        entries.clear();
        for (const Range &range : bracket.Ranges) {
            if (range.First != range.Last || range.Value.empty())
                throw std::runtime_error("a Link_Bracket entry is one code point and its partner");
            entries.push_back("{" + Hex(range.First) + ", " + Hex(static_cast<std::uint32_t>(std::stoul(range.Value, nullptr, 16))) +
                              "}");
        }
        WriteEntries(out, entries);
        out << "};\n\nstruct CodePointRange {\n    char32_t First, Last;\n};\n\n"
               "// Link_Email: the code points a mail address's local part may hold, in order.\n"
               "inline constexpr CodePointRange LinkEmailRanges[] = {\n";
        entries.clear();
        for (const Range &range : Merged(email.Ranges))
            entries.push_back("{" + Hex(range.First) + ", " + Hex(range.Last) + "}");
        WriteEntries(out, entries);
        out << "};\n\n} // namespace tessaran::unicode\n";

        const std::filesystem::path folder = std::filesystem::path(argv[1]) / "unicode";
        std::filesystem::create_directories(folder);
        std::ofstream file(folder / "Link_Detection_Tables.h", std::ios::binary);
        file << out.str();
        if (!file)
            throw std::runtime_error("cannot write " + (folder / "Link_Detection_Tables.h").string());
    } catch (const std::exception &error) {
        std::cerr << "make_link_tables: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
