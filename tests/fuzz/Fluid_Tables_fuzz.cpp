// Feeds arbitrary bytes to the fluid table loaders (current and old lines,
// under either decimal separator). A loader may refuse the text at a bad
// line, keeping the fluids before it, or as too large, leaving the set as it
// was; what it keeps is saved and loads back, and saves again to the same
// text.

#include "dialogs/Fluid_Data_Set_Class.h"
#include "units/Unit_Format.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace tessaran;

namespace {

constexpr TFluidCategory Categories[] = {TFluidCategory::StandardLiquids, TFluidCategory::UserLiquids,
                                         TFluidCategory::StandardGases, TFluidCategory::UserGases};

std::string LoadCategory(TFluidDataSet &set, TFluidCategory category, std::istream &in)
{
    switch (category) {
    case TFluidCategory::StandardLiquids: return set.LoadFromText_LiquidsDataSet(in);
    case TFluidCategory::UserLiquids: return set.LoadFromText_UserLiquidsDataSet(in);
    case TFluidCategory::StandardGases: return set.LoadFromText_GasesDataSet(in);
    case TFluidCategory::UserGases: return set.LoadFromText_UserGasesDataSet(in);
    }
    return {};
}

void SaveAll(const TFluidDataSet &set, std::string (&texts)[4])
{
    for (int c = 0; c < 4; ++c) {
        std::ostringstream out;
        set.SaveToText(Categories[c], out);
        texts[c] = out.str();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    setUserDecimalSeparator((data[0] & 2) != 0 ? ',' : '.');
    const bool oldLines = (data[0] & 1) != 0;
    TFluidDataSet set(40);
    std::istringstream in(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    std::string tooLarge;
    try {
        tooLarge = oldLines ? set.LoadFromText_V639FluidsDataSet(in) : LoadCategory(set, Categories[data[0] >> 2 & 3], in);
    } catch (const EFluidDataSetClass &) {
        // A refused text keeps the fluids read whole before its bad line;
        // they too must save and load back.
    }
    if (!tooLarge.empty()) {
        if (set.FluidCount != 0)
            std::abort();
        return 0;
    }
    // Whatever loaded saves (a failing save would be a file lost) and loads
    // back to the same text.
    std::string saved[4], again[4];
    try {
        SaveAll(set, saved);
        TFluidDataSet reread(40);
        for (int c = 0; c < 4; ++c) {
            std::istringstream text(saved[c]);
            if (!LoadCategory(reread, Categories[c], text).empty())
                std::abort();
        }
        if (reread.FluidCount != set.FluidCount)
            std::abort();
        SaveAll(reread, again);
    } catch (const EFluidDataSetClass &) {
        std::abort();
    }
    for (int c = 0; c < 4; ++c)
        if (again[c] != saved[c])
            std::abort();
    return 0;
}
