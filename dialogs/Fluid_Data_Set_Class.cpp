/*
 * Reads and writes fluid records as text lines whose fields are joined by "~|~", and keeps them in
 * a fixed-capacity, 1-based set. Parsing runs TakeField, then TakeNumber, then TakeCommonFields,
 * and both line parsers build on them. FluidToString writes the same layout. Reading and writing
 * both refuse names that BreaksFluidLine flags and numbers that cannot be written back in fixed
 * form, so a line that loads can be saved and read again. TFluidDataSet owns two vectors of TFluid
 * sized once in its constructor, and each record's Fluid pointer points into them, so adding,
 * replacing and sorting copy fluid contents, never pointers. The loaders append after FluidCount
 * through loadLines, and the savers write only the entries of one standard/user, liquid/gas
 * category.
 */
#include "dialogs/Fluid_Data_Set_Class.h"

#include <algorithm>
#include <utility>

#include "platform/TextFile.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"

namespace tessaran {

namespace {

// Only the full three-character sequence splits fields. A lone "~" or "|" in a name stays ordinary
// text; BreaksFluidLine handles a trailing "~|".
constexpr std::string_view Separator = "~|~";

// Cuts the text before the next separator off the line; false when the
// line holds no further separator.
bool TakeField(std::string_view &line, std::string &field)
{
    // A field counts only when a separator follows it. The last field of a current line, the state
    // flag, has none, so callers judge it by the line's last character instead. Example:
    // "Water~|~H2O~|~..." yields "Water" and leaves "H2O~|~...".
    const std::size_t at = line.find(Separator);
    if (at == std::string_view::npos)
        return false;
    field.assign(line.substr(0, at));
    // Dropping the field together with its separator makes the next call start at the following
    // field.
    line.remove_prefix(at + Separator.size());
    return true;
}

// Decimals of the numbers on a line: four with 3, the fifth with 6.
constexpr int CommonDecimals = 3;
constexpr int FifthDecimals = 6;

// A number the line's writer could not put back in fixed form (beyond 15
// significant digits it would write an exponent) is refused, so that what
// loads also saves and loads again.
bool TakeNumber(std::string_view &line, double &value, int decimals)
{
    std::string field;
    if (!TakeField(line, field))
        return false;
    // The user's decimal separator is used for both the read and the write check below, matching
    // FluidToString, which writes with it.
    const char separator = userDecimalSeparator();
    NormaliseDecimalSeparator(field, separator);
    bool valid = false;
    value = ReadRealFromString(field, valid, true, true, separator);
    if (!valid)
        return false;
    bool writable = false;
    // Round-trip check: the value is formatted as FluidToString would write it and then parsed
    // back, and only a successful parse accepts it. Example: with 3 decimals a temperature of
    // 293.15 becomes "293.150", which reads back; a value whose fixed form does not parse refuses
    // the whole line.
    ReadRealFromString(formatFixed(decimals, value, separator), writable, true, true, separator);
    return writable;
}

// Name, formula and the four numbers every line starts with.
bool TakeCommonFields(std::string_view &line, TFluid &fluid, double &fifth)
{
    // Field order is name, formula, temperature in K, pressure in bar g, density in kg/m3,
    // viscosity in cP, then a fifth number whose meaning depends on the state and is left to the
    // caller.
    std::string name, formula;
    double temperature = 0, pressure = 0, density = 0, viscosity = 0;
    // Short-circuit order: the first missing separator or unreadable number stops parsing.
    if (!TakeField(line, name) || !TakeField(line, formula) || !TakeNumber(line, temperature, CommonDecimals) ||
        !TakeNumber(line, pressure, CommonDecimals) || !TakeNumber(line, density, CommonDecimals) ||
        !TakeNumber(line, viscosity, CommonDecimals) || !TakeNumber(line, fifth, FifthDecimals))
        return false;
    // A control character (a lone carriage return among them) is nothing a
    // name holds, and the writer refuses it; so is a text that its cut to
    // length leaves ending in "~|".
    name = CutToShortString(name, TFluid::NameLength);
    formula = CutToShortString(formula, TFluid::ChemicalFormulaLength);
    if (BreaksFluidLine(name) || BreaksFluidLine(formula))
        return false;
    // The fluid is assigned only after every field has passed, so a refused line leaves the
    // record's fluid as it was.
    fluid.name = name;
    fluid.chemicalFormula = formula;
    fluid.degrees_K = temperature;
    fluid.pressure_bar_g = pressure;
    fluid.density_kgs_m3 = density;
    fluid.centipoise = viscosity;
    return true;
}

// Kinematic viscosity from dynamic: cSt = cP / (kg/m3) * 1000. Example: 1 cP at 1000 kg/m3 gives 1
// cSt.
void DeriveCentistokes(TFluid &fluid) { fluid.centistokes = fluid.centipoise / fluid.density_kgs_m3 * 1000.0; }

} // namespace

// The name is the kind's base name plus the category's extension; StandardLiquids, for example,
// gives "trn_Liquids" followed by ".trli".
std::string FluidCategoryFileName(TFluidCategory category)
{
    switch (category) {
    case TFluidCategory::StandardLiquids:
        return std::string(TFluidFileNames::Liquids) + std::string(TFluidFileNames::StandardLiquidsExtension);
    case TFluidCategory::UserLiquids:
        return std::string(TFluidFileNames::Liquids) + std::string(TFluidFileNames::UserLiquidsExtension);
    case TFluidCategory::StandardGases:
        return std::string(TFluidFileNames::Gases) + std::string(TFluidFileNames::StandardGasesExtension);
    case TFluidCategory::UserGases:
        return std::string(TFluidFileNames::Gases) + std::string(TFluidFileNames::UserGasesExtension);
    }
    // Reached only for a value outside the four enumerators, which yields an empty name.
    return {};
}

// Maps the record's two flags onto one of the four categories; saveCategory filters entries by the
// same two flags.
TFluidCategory FluidCategoryOf(bool isUser, bool isGas)
{
    if (isGas)
        return isUser ? TFluidCategory::UserGases : TFluidCategory::StandardGases;
    return isUser ? TFluidCategory::UserLiquids : TFluidCategory::StandardLiquids;
}

bool BreaksFluidLine(std::string_view text)
{
    // A text ending in "~|" would run into the separator after it.
    if (text.find(Separator) != std::string_view::npos || text.ends_with("~|"))
        return true;
    // Bytes below 0x20 include tab, CR and LF, and 0x7F is DEL. Every byte of a multi-byte UTF-8
    // character is 0x80 or above and passes.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::string FluidToString(const TFluid &theFluid)
{
    // A name or formula holding the separator or a line break would shift
    // every later field of its line, or split the line in two.
    if (BreaksFluidLine(theFluid.name) || BreaksFluidLine(theFluid.chemicalFormula))
        throw EFluidDataSetClass("TFluidDataSet.FluidToString Failed: Name or formula holds \"~|~\" or a line break");
    // Written layout: name, formula, four numbers with 3 decimals, the fifth with 6 decimals, each
    // followed by the separator, then a bare state flag with no separator after it.
    std::string line = theFluid.name;
    line += Separator;
    line += theFluid.chemicalFormula;
    line += Separator;
    // A number beyond the fixed form (an exponent, infinity) would make the
    // whole file unreadable: refused like a broken name.
    const auto append = [&line](int decimals, double value) {
        const char separator = userDecimalSeparator();
        const std::string text = formatFixed(decimals, value, separator);
        bool valid = false;
        ReadRealFromString(text, valid, true, true, separator);
        if (!valid)
            throw EFluidDataSetClass("TFluidDataSet.FluidToString Failed: A value cannot be written in fixed form");
        line += text;
        line += Separator;
    };
    for (double value : {theFluid.degrees_K, theFluid.pressure_bar_g, theFluid.density_kgs_m3, theFluid.centipoise})
        append(CommonDecimals, value);
    // The fifth field is the specific heat ratio for a gas. For a liquid it is the vapour
    // pressure, held in bar a and written times 100; SetFluidFromString divides by 100 again.
    // Example: 0.0234 bar a is written "2.340000" with a point as separator.
    append(FifthDecimals, theFluid.FluidIsGas ? theFluid.specificHeatRatio : theFluid.vapourPressure_bar_a * 100.0);
    // The readers judge the state by this last character: '0' means liquid.
    line += theFluid.FluidIsGas ? "1" : "0";
    return line;
}

void SetFluidFromString(std::string_view s, TFluidDataRec &theFluidDataRec)
{
    TFluid &fluid = *theFluidDataRec.Fluid;
    // Only the line's last character decides the state, and anything other than '0' counts as a
    // gas.
    const bool isGas = !s.empty() && s.back() != '0';
    double fifth = 0;
    std::string_view line = s;
    // An empty line is refused before parsing, and then the record is not touched.
    if (s.empty() || !TakeCommonFields(line, fluid, fifth))
        throw EFluidDataSetClass("TFluidDataSetClass.SetFluidFromString Failed: String format may not be correct");
    fluid.FluidIsGas = isGas;
    // Only the value belonging to the state is set; the other one keeps whatever the record's
    // fluid already held.
    if (isGas)
        fluid.specificHeatRatio = fifth;
    else
        fluid.vapourPressure_bar_a = fifth / 100.0;
    DeriveCentistokes(fluid);
}

void SetFluidFromV639String(std::string_view s, TFluidDataRec &theFluidDataRec)
{
    TFluid &fluid = *theFluidDataRec.Fluid;
    double fifth = 0;
    std::string_view line = s;
    if (!TakeCommonFields(line, fluid, fifth))
        throw EFluidDataSetClass("TFluidDataSetClass.SetFluidFromV639String Failed: String format may not be correct");
    // In this layout the fifth number is always vapour pressure times 100. For a gas, both it and
    // the heat ratio are then zeroed, because the line carries only one such number.
    fluid.vapourPressure_bar_a = fifth / 100.0;
    std::string state;
    // A state field without a following separator reads as empty: a gas.
    TakeField(line, state);
    // Only a state field of exactly "0" is a liquid.
    fluid.FluidIsGas = state != "0";
    if (fluid.FluidIsGas) {
        fluid.vapourPressure_bar_a = 0;
        fluid.specificHeatRatio = 0;
    }
    DeriveCentistokes(fluid);
}

// Each vector gets size + 1 entries so that ids 1..size index directly and slot 0 stays unused.
// Each record at 1..Max points at the TFluid with the same index in fluids_, or in sortFluids_ for
// the sort buffer. These vectors are never resized, so the pointers stay valid; copying the set is
// deleted because copied records would point into the source's vectors.
TFluidDataSet::TFluidDataSet(int FluidDataSetSize)
    : FluidDataArray(static_cast<std::size_t>(FluidDataSetSize) + 1), MaxFluidCount(FluidDataSetSize),
      TempSortFluidDataArray(static_cast<std::size_t>(FluidDataSetSize) + 1),
      fluids_(static_cast<std::size_t>(FluidDataSetSize) + 1),
      sortFluids_(static_cast<std::size_t>(FluidDataSetSize) + 1)
{
    for (int i = 1; i <= MaxFluidCount; ++i) {
        FluidDataArray[i].Fluid = &fluids_[i];
        TempSortFluidDataArray[i].Fluid = &sortFluids_[i];
    }
}

void TFluidDataSet::ClearFluidDataArray()
{
    // Clears every slot up to MaxFluidCount, not only those in use, then empties the count.
    for (int i = 1; i <= MaxFluidCount; ++i)
        ClearFluidDataRec(i);
    FluidCount = 0;
}

void TFluidDataSet::ClearFluidDataRec(int TheFluidDataId)
{
    // An out-of-range id is ignored here, while Replace and Get throw on one.
    if (TheFluidDataId < 1 || TheFluidDataId > MaxFluidCount)
        return;
    FluidDataArray[TheFluidDataId].Fluid->Clear();
    FluidDataArray[TheFluidDataId].Is_UserFluidData = false;
}

void TFluidDataSet::ReplaceFluidDataRec(int TheFluidDataId, const TFluidDataRec &The_FluidDataRec)
{
    // Any slot up to MaxFluidCount is accepted, even one past FluidCount; the count itself is
    // never changed here.
    if (TheFluidDataId < 1 || TheFluidDataId > MaxFluidCount || !The_FluidDataRec.Fluid)
        throw EFluidDataSetClass("TFluidDataSet.ReplaceFluidData Failed: Specified Id may not be valid");
    // Copies the fluid's contents into the set's own object and keeps no pointer to the argument,
    // so callers may pass the address of a local TFluid.
    FluidDataArray[TheFluidDataId].Fluid->CopyFluid(*The_FluidDataRec.Fluid);
    FluidDataArray[TheFluidDataId].Is_UserFluidData = The_FluidDataRec.Is_UserFluidData;
}

TFluidDataRec TFluidDataSet::GetFluidDataRec(int TheFluidDataId) const
{
    if (TheFluidDataId < 1 || TheFluidDataId > MaxFluidCount)
        throw EFluidDataSetClass("TFluidDataSet.GetFluidData Failed: Specified Id may not be valid");
    // The returned record is a copy, but its Fluid still points into the set, so later set
    // operations change what it shows.
    return FluidDataArray[TheFluidDataId];
}

int TFluidDataSet::AddFluidDataRec(const TFluidDataRec &The_FluidDataRec)
{
    // Both checks come before any write, so a full set is left unchanged.
    if (FluidCount >= MaxFluidCount || !The_FluidDataRec.Fluid)
        throw EFluidDataSetClass("TFluidDataSet.AddFluidData Failed: May have reached Max number of Fluids allowed");
    // The entry goes into the first free slot and its id is returned. Example: with 3 entries the
    // new one lands in slot 4 and 4 is returned.
    ReplaceFluidDataRec(FluidCount + 1, The_FluidDataRec);
    return ++FluidCount;
}

void TFluidDataSet::RemoveFluidDataRec(int TheFluidDataId)
{
    if (TheFluidDataId < 1 || TheFluidDataId > FluidCount)
        throw EFluidDataSetClass("TFluidDataSet.RemoveFluidData Failed: Specified Id may not be valid");
    // Every later slot up to MaxFluidCount shifts down one. Example: Max 5, count 3, removing 2
    // copies 3→2, 4→3 and 5→4, clears slot 5, and leaves count 2.
    for (int i = TheFluidDataId; i < MaxFluidCount; ++i)
        ReplaceFluidDataRec(i, FluidDataArray[i + 1]);
    ClearFluidDataRec(MaxFluidCount);
    --FluidCount;
}

int TFluidDataSet::FindEntryNameId(std::string_view s) const
{
    // Searches from the last entry backwards with an exact comparison, so with duplicate names the
    // highest id wins; -1 means no match.
    for (int i = FluidCount; i >= 1; --i)
        if (FluidDataArray[i].Fluid->name == s)
            return i;
    return -1;
}

int TFluidDataSet::FindEntryNameIDAndTemperaturePressure(std::string_view s, double temperature_deg_K,
                                                         double pressure_bar_g) const
{
    for (int i = FluidCount; i >= 1; --i) {
        const TFluid &fluid = *FluidDataArray[i].Fluid;
        // Temperature and pressure must be exactly equal as doubles, so the caller has to pass
        // values taken from the stored fluid itself.
        if (fluid.name == s && fluid.degrees_K == temperature_deg_K && fluid.pressure_bar_g == pressure_bar_g)
            return i;
    }
    return -1;
}

void TFluidDataSet::SortFluidDataSet(bool AscDec)
{
    // The whole sort buffer is cleared first. The used entries are then copied into it at their
    // own ids, so the sorted keys can refer back to them while FluidDataArray is overwritten.
    for (int i = 1; i <= MaxFluidCount; ++i) {
        TempSortFluidDataArray[i].Fluid->Clear();
        TempSortFluidDataArray[i].Is_UserFluidData = false;
    }
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve(static_cast<std::size_t>(FluidCount));
    for (int i = 1; i <= FluidCount; ++i) {
        TempSortFluidDataArray[i].Fluid->CopyFluid(*FluidDataArray[i].Fluid);
        TempSortFluidDataArray[i].Is_UserFluidData = FluidDataArray[i].Is_UserFluidData;
        const TFluid &fluid = *FluidDataArray[i].Fluid;
        std::string temperature = formatFixed(3, fluid.degrees_K);
        std::string pressure = formatFixed(3, fluid.pressure_bar_g);
        PadLeft(temperature, 16);
        PadLeft(pressure, 16);
        // The key starts with "Gas" or "Fluid", so each kind forms its own run; by character code
        // "Fluid" comes first. Then come the name, temperature and pressure as 3-decimal text
        // padded on the left to 16 characters so that numbers line up, and finally a tab and the
        // original id as the tie-breaker. Example: "Fluid" + "Water" + padded "293.150" + padded
        // "0.000" + "\t3".
        keys.emplace_back(
            (fluid.FluidIsGas ? "Gas" : "Fluid") + fluid.name + temperature + pressure + "\t" + std::to_string(i), i);
    }
    // Ordinal comparison by character code.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(
            a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    for (int i = 1; i <= FluidCount; ++i) {
        // Descending order reads the sorted keys from the end; each entry is copied back from the
        // buffer by its original id.
        const int from = AscDec ? keys[static_cast<std::size_t>(i - 1)].second
                                : keys[static_cast<std::size_t>(FluidCount - i)].second;
        ReplaceFluidDataRec(i, TempSortFluidDataArray[from]);
    }
}

std::string TFluidDataSet::loadLines(std::istream &f, TLineKind kind, TFlagFrom flag, const char *tooLarge)
{
    // Appends after any entries already present, so loading the four files in turn builds one set.
    int next = FluidCount + 1;
    int lineInFile = 1; // the header is the file's first line
    while (HasAnotherTextLine(f)) {
        const std::string line = ReadTextLine(f);
        ++lineInFile;
        // The test runs only once another line exists. A file that exactly fills the free slots
        // therefore loads whole, while one line more returns the message with FluidCount left as
        // it was, so slots already parsed are not counted.
        if (next > MaxFluidCount)
            return tooLarge;
        // Parsing writes straight into this slot's fluid.
        TFluidDataRec &slot = FluidDataArray[next];
        try {
            if (kind == TLineKind::Current)
                SetFluidFromString(line, slot);
            else
                SetFluidFromV639String(line, slot);
        } catch (const EFluidDataSetClass &) {
            // The fluids read whole before the bad line stay listed; the
            // caller keeps the file from being rewritten from this part.
            FluidCount = next - 1;
            throw EFluidDataSetClass("Code -01: Error on line number " + std::to_string(lineInFile));
        }
        switch (flag) {
        case TFlagFrom::Standard: slot.Is_UserFluidData = false; break;
        case TFlagFrom::User: slot.Is_UserFluidData = true; break;
        // For the old file the user flag follows the last character: a line ending in '0' is
        // marked standard, and any other ending marks it as user.
        case TFlagFrom::LastCharacter: slot.Is_UserFluidData = line.empty() || line.back() != '0'; break;
        }
        ++next;
    }
    // Only here does the count grow to cover every line read.
    FluidCount = next - 1;
    return {};
}

std::string TFluidDataSet::LoadFromText_LiquidsDataSet(std::istream &f)
{
    // The five loaders differ only in the parser used, where the user flag comes from, and the
    // message returned when the file is too large.
    return loadLines(f, TLineKind::Current, TFlagFrom::Standard,
                     "Code -02: File too large - Read past max number of Fluid entries.");
}

std::string TFluidDataSet::LoadFromText_UserLiquidsDataSet(std::istream &f)
{
    return loadLines(f, TLineKind::Current, TFlagFrom::User,
                     "Code -02a: File too large - Read past max number of Fluids.");
}

std::string TFluidDataSet::LoadFromText_GasesDataSet(std::istream &f)
{
    return loadLines(f, TLineKind::Current, TFlagFrom::Standard,
                     "Code -02b: File too large - Read past max number of Fluid entries.");
}

std::string TFluidDataSet::LoadFromText_UserGasesDataSet(std::istream &f)
{
    return loadLines(f, TLineKind::Current, TFlagFrom::User,
                     "Code -02c: File too large - Read past max number of Fluids.");
}

std::string TFluidDataSet::LoadFromText_V639FluidsDataSet(std::istream &f)
{
    return loadLines(f, TLineKind::V639, TFlagFrom::LastCharacter,
                     "Code -02: File too large - Read past max number of Fluid entries.");
}

void TFluidDataSet::saveCategory(std::ostream &f, bool isUser, bool isGas, const char *failure) const
{
    // Entries are written in the set's current order. Any std::exception, including FluidToString
    // refusing an entry, becomes the category's message, and lines already written stay in the
    // stream for the caller to deal with.
    try {
        for (int i = 1; i <= FluidCount; ++i) {
            const TFluidDataRec &entry = FluidDataArray[i];
            if (entry.Is_UserFluidData == isUser && entry.Fluid->FluidIsGas == isGas)
                WriteTextLine(f, FluidToString(*entry.Fluid));
        }
    } catch (const std::exception &) {
        throw EFluidDataSetClass(failure);
    }
}

void TFluidDataSet::SaveToText_LiquidsDataSet(std::ostream &f) const
{
    saveCategory(f, false, false, "Code -03: Could not save Standard Liquids file.");
}

void TFluidDataSet::SaveToText_UserLiquidsDataSet(std::ostream &f) const
{
    saveCategory(f, true, false, "Code -03a: Could not save User Liquids file.");
}

void TFluidDataSet::SaveToText_GasesDataSet(std::ostream &f) const
{
    saveCategory(f, false, true, "Code -03b: Could not save Standard Gases file.");
}

void TFluidDataSet::SaveToText_UserGasesDataSet(std::ostream &f) const
{
    saveCategory(f, true, true, "Code -03c: Could not save User Gases file.");
}

void TFluidDataSet::SaveToText(TFluidCategory category, std::ostream &f) const
{
    // An unknown category writes nothing.
    switch (category) {
    case TFluidCategory::StandardLiquids: SaveToText_LiquidsDataSet(f); break;
    case TFluidCategory::UserLiquids: SaveToText_UserLiquidsDataSet(f); break;
    case TFluidCategory::StandardGases: SaveToText_GasesDataSet(f); break;
    case TFluidCategory::UserGases: SaveToText_UserGasesDataSet(f); break;
    }
}

} // namespace tessaran
