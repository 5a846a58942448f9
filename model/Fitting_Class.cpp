/*
 * Holds one fitting record (part type, sizes, diameters, description and loss coefficient K) and
 * converts it between three forms. The first is a binary stream record with fixed-length short
 * strings. The second is a text table line of seven fields joined by TextSeparator. The third is a
 * set of padded fields that build sort keys and grid rows. Setting from text goes through
 * SetFittingData, so table lines meet the same field checks as direct edits. Both loaders clear
 * the fitting, fill a scratch copy and assign it only when every read succeeded, so a failed load
 * leaves the fitting cleared.
 */
#include "model/Fitting_Class.h"

#include "model/Pipe_Table_Text.h"

#include "platform/Stream.h"
#include "platform/TextFile.h"
#include "units/Unit_Format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tessaran {
namespace {

// Every failure to parse a text line reports this one message.
const char *const LoadFromTextFailed = "TFitting.LoadFromText Failed: String format may not be correct";

// Fixed-point text with at least two decimals and as many more as the value
// needs to read back exactly.
std::string FormatKValue(double value)
{
    // std::to_chars in fixed format without a precision writes the shortest digits that read back
    // to the same double. 400 bytes hold even the largest doubles written in full. For example,
    // 0.5 becomes "0.50", 2 becomes "2." and then "2.00", and 0.125 stays as it is.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    auto point = text.find('.');
    if (point == std::string::npos) {
        text += '.';
        point = text.size() - 1;
    }
    while (text.size() - point - 1 < 2)
        text += '0';
    return text;
}

// A text longer than the width is kept whole rather than cut, so such a field widens its sort key.
std::string PadLeft(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string PadRight(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Only spaces and tabs are removed.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole trimmed field must be an integer that fits in int. An empty field, "12a", "+5" and
// values out of range all throw.
int ParseInteger(std::string_view text)
{
    text = TrimBlanks(text);
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw EFittingClass(LoadFromTextFailed);
    return value;
}

// Tables may come with either decimal separator. A negative loss
// coefficient would make a fitting add pressure: such a table is damaged.
double ParseKValue(std::string_view field)
{
    // Only the first comma becomes a point: "1,5" reads as 1.5, while "1,000,5" fails. Zero is
    // accepted; NaN and infinities are rejected.
    std::string text(TrimBlanks(field));
    if (auto comma = text.find(','); comma != std::string::npos)
        text[comma] = '.';
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value) ||
        value < 0)
        throw EFittingClass(LoadFromTextFailed);
    return value;
}

} // namespace

// An image index of -1 marks the fitting as unused; TFittingSet::RemoveFitting refuses such an
// entry.
void TFitting::Clear()
{
    ImageIndex = -1;
    MetricSize = -1;
    PartTypeStr.clear();
    MetricDiameter.clear();
    ImperialDiameter.clear();
    Description.clear();
    KValue = 0;
}

void TFitting::SetFittingData(int the_MetricSize, int the_ImageIndex, std::string_view the_PartTypeStr,
                              std::string_view the_MetricDiameter, std::string_view the_ImperialDiameter,
                              std::string_view the_Description, double the_KValue)
{
    // The texts are fields of the fittings text tables.
    for (std::string_view text : {the_PartTypeStr, the_MetricDiameter, the_ImperialDiameter, the_Description})
        if (!IsTableFieldText(text))
            throw EFittingClass("Fitting texts may not hold \"~|~\" or end in \"~|\": " + std::string(text));
    // Fields are assigned only after every text passed the check, so a rejected call leaves the
    // fitting unchanged. Each text goes through CutTableField with the same length that Save
    // writes.
    MetricSize = the_MetricSize;
    ImageIndex = the_ImageIndex;
    PartTypeStr = CutTableField(the_PartTypeStr, PartTypeStrLength);
    MetricDiameter = CutTableField(the_MetricDiameter, MetricDiameterLength);
    ImperialDiameter = CutTableField(the_ImperialDiameter, ImperialDiameterLength);
    Description = CutTableField(the_Description, DescriptionLength);
    KValue = the_KValue;
}

// Fields 0..6 are: image index, size, part type, metric diameter, imperial diameter, description,
// K. Numbers and diameters are right-aligned, so numbers of up to four digits sort correctly as
// text. Any other field number gives an empty text.
std::string TFitting::GetSizedField(int field) const
{
    switch (field) {
    case 0:
        return PadLeft(std::to_string(ImageIndex), 4);
    case 1:
        return PadLeft(std::to_string(MetricSize), 4);
    case 2:
        return PadRight(PartTypeStr, PartTypeStrLength);
    case 3:
        return PadLeft(MetricDiameter, MetricDiameterLength);
    case 4:
        return PadLeft(ImperialDiameter, ImperialDiameterLength);
    case 5:
        return PadRight(Description, DescriptionLength);
    case 6:
        return PadLeft(formatFixed(2, KValue, '.'), 16);
    default:
        return {};
    }
}

// The tab and id at the end make each key distinct. SortFittingSet keeps the id separately, so the
// key is never parsed back.
std::string TFitting::GetSortString(int firstField, int secondField, int thirdField, int fittingId) const
{
    return GetSizedField(firstField) + GetSizedField(secondField) + GetSizedField(thirdField) + '\t' +
           std::to_string(fittingId);
}

// The grid row puts size before image index (the reverse of the sized fields) and shows K with
// four decimals.
std::vector<std::string> TFitting::DisplayOnStringGrid() const
{
    return {std::to_string(MetricSize), std::to_string(ImageIndex), PartTypeStr,        MetricDiameter,
            ImperialDiameter,           Description,                formatFixed(4, KValue)};
}

// The field order here is the order Load reads.
void TFitting::Save(TStream &theFileStream) const
{
    theFileStream.WriteInt32(MetricSize);
    theFileStream.WriteInt32(ImageIndex);
    theFileStream.WriteShortString(PartTypeStr, PartTypeStrLength);
    theFileStream.WriteShortString(MetricDiameter, MetricDiameterLength);
    theFileStream.WriteShortString(ImperialDiameter, ImperialDiameterLength);
    theFileStream.WriteShortString(Description, DescriptionLength);
    theFileStream.WriteDouble(KValue);
}

// Clearing first means a read that throws leaves this fitting cleared rather than half filled.
void TFitting::Load(TStream &theFileStream)
{
    Clear();
    TFitting read;
    read.MetricSize = theFileStream.ReadInt32();
    read.ImageIndex = theFileStream.ReadInt32();
    read.PartTypeStr = theFileStream.ReadShortString(PartTypeStrLength);
    read.MetricDiameter = theFileStream.ReadShortString(MetricDiameterLength);
    read.ImperialDiameter = theFileStream.ReadShortString(ImperialDiameterLength);
    read.Description = theFileStream.ReadShortString(DescriptionLength);
    read.KValue = theFileStream.ReadDouble();
    *this = read;
}

// Six fields, each followed by a separator, then K written with FormatKValue so it reads back
// exactly. SetFromTextLine expects exactly this layout.
std::string TFitting::GetTextLine() const
{
    std::string line;
    for (const std::string &field : {std::to_string(MetricSize), std::to_string(ImageIndex), PartTypeStr,
                                     MetricDiameter, ImperialDiameter, Description}) {
        line += TableFieldForLine(field);
        line += TextSeparator;
    }
    line += FormatKValue(KValue);
    return line;
}

void TFitting::SaveToText(std::ostream &f) const { WriteTextLine(f, GetTextLine()); }

// The line is split at its first six separators. Everything after the sixth, including any further
// separators, becomes the K field, and ParseKValue then rejects it.
void TFitting::SetFromTextLine(std::string_view line)
{
    Clear();
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (int i = 0; i < 6; ++i) {
        auto separator = line.find(TextSeparator, start);
        if (separator == std::string_view::npos)
            throw EFittingClass(LoadFromTextFailed);
        fields.push_back(line.substr(start, separator - start));
        start = separator + TextSeparator.size();
    }
    fields.push_back(line.substr(start));

    TFitting read;
    read.SetFittingData(ParseInteger(fields[0]), ParseInteger(fields[1]), fields[2], fields[3], fields[4], fields[5],
                        ParseKValue(fields[6]));
    *this = read;
}

void TFitting::LoadFromText(std::istream &f) { SetFromTextLine(ReadTextLine(f)); }

} // namespace tessaran
