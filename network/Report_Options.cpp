/*
 * Saves, loads and resets a set of PDF report options: cover texts, include flags, a page
 * orientation and twelve column-choice tables, all read and written in one fixed field order on a
 * TStream. Saving writes a version string padded to 24 characters, an all-gas byte, then every
 * field. Each load reads into a copy through ReadLayout, which turns stream failures into
 * EReportOptionsFile, and copies the result back only on success. The current-layout reader skips
 * fields by stored version (6.37, 6.42, 7.05) and resets the Pipe, Node and Energy tables to
 * defaults when the file is older or was saved for the other gas kind, telling the user through
 * the ui seam.
 */
#include "network/Report_Options.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace tessaran {
namespace {

// Fills the leading slots in list order and leaves later slots as they are, so callers fill the
// table with -1 first; {0, 1, 4} sets slots 0, 1 and 2 only. The list must be no longer than the
// table.
void SetColumns(TReportDataColumns &columns, std::initializer_list<int> numbers)
{
    int position = 0;
    for (int number : numbers)
        columns[static_cast<std::size_t>(position++)] = number;
}

// Sets slot i to i for every i from 0 through last, so last 9 fills ten slots (0 to 9); slots
// after last are not touched.
void SetColumnRange(TReportDataColumns &columns, int last)
{
    for (int i = 0; i <= last; ++i)
        columns[static_cast<std::size_t>(i)] = i;
}

// Writes every slot as a 32-bit number, empty ones included, so ReadColumns must read the same
// fixed count for each table.
void WriteColumns(TStream &stream, const TReportDataColumns &columns)
{
    for (std::int32_t number : columns)
        stream.WriteInt32(number);
}

// Reads the whole table into a temporary and assigns it only after every number is checked, so a
// bad value leaves columns unchanged; -1 is allowed and marks an empty slot.
void ReadColumns(TStream &stream, TReportDataColumns &columns, const char *table)
{
    TReportDataColumns read;
    for (auto &number : read) {
        number = stream.ReadInt32();
        // The report generator indexes its table layouts by these numbers.
        if (number < -1 || number > TReportOptions::HighestColumnNumber)
            throw EReportOptionsFile(std::string("Its choice of columns for the ") + table + " table holds " +
                                     std::to_string(number) + ", which is not a column of the report (they are "
                                     "numbered from 0 to " + std::to_string(TReportOptions::HighestColumnNumber) +
                                     ").");
    }
    columns = read;
}

// Reads one layout; a read that fails for want of bytes or on a damaged
// field is told as such.
template <typename Read>
void ReadLayout(Read read)
{
    // An EReportOptionsFile passes through with its own message, while an EStreamError is replaced
    // by the general message below; any other exception is not caught here.
    try {
        read();
    } catch (const EReportOptionsFile &) {
        throw;
    } catch (const EStreamError &) {
        throw EReportOptionsFile("Its report options end early or hold a damaged text or choice, so they could not "
                                 "all be read.");
    }
}

// The stored version as a number; either decimal separator is accepted and
// a text that is no number counts as 5.12.
double VersionNumber(std::string text)
{
    // Trims spaces and tabs at both ends; a text of only blanks ends up empty and so counts as
    // 5.12.
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    // A comma separator is read as a point, so "7,05" parses as 7.05.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    // from_chars accepts leading zeros, so the padded form that Save writes, twenty zeros then
    // "7.05", gives 7.05.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "7.05a" leaves end short of the text's end and gives 5.12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 5.12;
    return value;
}

const char *const kReviewSentence = "Please review and update the individual Pipes, Nodes and Energy options as "
                                    "appropriate and then re-save the options file for future use.";

} // namespace

// Empties every table with -1 first, because the Set helpers below write only leading slots and
// rely on the rest being empty.
void TReportOptions::ClearPDFReportOptions(bool isAllGasSystem)
{
    for (TReportDataColumns *columns :
         {&fluidDataColumns, &pumpDataColumns, &pipeDataColumns, &energyDataColumns, &nodeDataColumns,
          &PipeFactorsColumns, &PipeFittingsColumns, &PipeMaterialsColumns, &ComponentsColumns, &FCVsColumns,
          &PRVsColumns, &BPVsColumns})
        columns->fill(-1);

    companyName = "Orlenk";
    projectName = "Project 1";
    engineerRef = "Tessaran Solution";
    includeCoverSheet = true;
    title = "Tessaran Design 1";
    subtitle = "Results Data";
    includeCompanyName = includeProjectName = includeEngineerRef = includePageNumber = true;
    includeDate = true;
    showGridLines = false;
    includeLogInfo = false;
    pageOrientation = PageOrientationAuto;
    includeFluidData = includePumpData = includePumpGraph = includePipeData = includeEnergyData =
        includeNodeData = true;
    includePipeFactors = false;
    includePipeFittings = true;
    includePipeMaterials = false;
    includeComponents = includeFCVs = includePRVs = includeBPVs = true;

    // Each range default lists the table's columns in order; fluid data gets 0 through 9.
    SetColumnRange(fluidDataColumns, 9);
    SetColumnRange(pumpDataColumns, 14);
    SetDefaultReportOptionPipeData(isAllGasSystem);
    SetDefaultReportOptionEnergyData();
    SetDefaultReportOptionNodeData();
    SetColumnRange(PipeFactorsColumns, 13);
    SetColumnRange(PipeFittingsColumns, 11);
    SetColumnRange(PipeMaterialsColumns, 11);
    // These defaults skip columns 2 and 3 of each table.
    SetColumns(ComponentsColumns, {0, 1, 4, 5, 6, 7, 8, 9, 10});
    SetColumns(FCVsColumns, {0, 1, 4, 5, 6, 7, 8});
    SetColumns(PRVsColumns, {0, 1, 4, 5, 6, 7});
    SetColumns(BPVsColumns, {0, 1, 4, 5, 6, 7});
}

void TReportOptions::SetDefaultReportOptionPipeData(bool isAllGasSystem)
{
    // The gas and non-gas defaults choose different pipe columns; the non-gas list writes -1 into
    // slots 10 and 11 itself, so it also empties them when called after a load.
    if (isAllGasSystem)
        SetColumns(pipeDataColumns, {0, 1, 4, 5, 6, 7, 8, 9, 10, 17, 18, 19});
    else
        SetColumns(pipeDataColumns, {0, 1, 4, 5, 6, 7, 8, 15, 16, 17, -1, -1});
}

void TReportOptions::SetDefaultReportOptionNodeData() { SetColumnRange(nodeDataColumns, 11); }

void TReportOptions::SetDefaultReportOptionEnergyData() { SetColumnRange(energyDataColumns, 10); }

void TReportOptions::SaveReportOptions(TStream &stream, bool isAllGasSystem) const
{
    std::string version = CurrentVersion;
    // Left-pads the version with '0' to exactly 24 characters; VersionNumber reads the padding
    // back as leading zeros.
    stream.WriteShortString(std::string(24 - version.size(), '0') + version, 24);
    // Read back only by ReadCurrentLayout, and only for versions 7.05 and later.
    stream.WriteByte(isAllGasSystem ? 1 : 0);
    stream.WriteShortString(companyName, TextCapacity);
    stream.WriteShortString(projectName, TextCapacity);
    stream.WriteShortString(engineerRef, TextCapacity);
    stream.WriteBool(includeCoverSheet);
    stream.WriteShortString(title, TextCapacity);
    stream.WriteShortString(subtitle, TextCapacity);
    // Flags and tables must stay in the same order as the reads in ReadCurrentLayout, which has no
    // field tags to realign on.
    for (bool flag : {includeCompanyName, includeProjectName, includeEngineerRef, includePageNumber})
        stream.WriteBool(flag);
    stream.WriteEnum(pageOrientation);
    for (bool flag : {includeDate, showGridLines, includeLogInfo, includeFluidData, includePumpData,
                      includePumpGraph, includePipeData, includeEnergyData, includeNodeData, includePipeFactors,
                      includePipeFittings, includePipeMaterials, includeComponents, includeFCVs, includePRVs,
                      includeBPVs})
        stream.WriteBool(flag);
    for (const TReportDataColumns *columns :
         {&fluidDataColumns, &pumpDataColumns, &pipeDataColumns, &energyDataColumns, &nodeDataColumns,
          &PipeFactorsColumns, &PipeFittingsColumns, &PipeMaterialsColumns, &ComponentsColumns, &FCVsColumns,
          &PRVsColumns, &BPVsColumns})
        WriteColumns(stream, *columns);
}

void TReportOptions::LoadReportOptions(TStream &stream, bool isAllGasSystem, TUserInterfaceSeam &ui)
{
    // Read into a copy so that a failed read leaves these options as they were.
    // The copy starts from these options: the page-count choice is not in
    // the file and the reset before reading leaves it alone.
    TReportOptions loaded = *this;
    ReadLayout([&] { loaded.ReadCurrentLayout(stream, isAllGasSystem, ui); });
    *this = loaded;
}

// Unlike the current layout, the first layout is read without a reset, so flags and tables that
// layout lacks keep their present values.
void TReportOptions::LoadReportOptionsFirstV638(TStream &stream)
{
    TReportOptions loaded = *this;
    ReadLayout([&] { loaded.ReadFirstLayout(stream); });
    *this = loaded;
}

void TReportOptions::ReadCurrentLayout(TStream &stream, bool isAllGasSystem, TUserInterfaceSeam &ui)
{
    // The reset gives defaults to fields that older versions do not store, instead of values left
    // over in the copy.
    ClearPDFReportOptions(isAllGasSystem);
    double version = VersionNumber(stream.ReadShortString(24));

    bool keepPipeNodeEnergyColumns = false;
    // Files before 7.05 have no gas byte; keepPipeNodeEnergyColumns stays false, so the three
    // tables are defaulted after they are read.
    if (version < 7.05) {
        ui.ShowMessage(TMessageKind::Information,
                       std::string("The PDF options file was saved with an older version of the software.\r\r"
                                   "The available options for Pipes, Nodes and Energy data have changed therefore "
                                   "these options will be set to the default selection after the rest of the file "
                                   "data is loaded.\r\r") +
                           kReviewSentence + "\r");
    } else {
        // Any byte other than 1 counts as not gas; the tables are kept only when the stored kind
        // matches the current system.
        bool storedAllGas = stream.ReadByte() == 1;
        keepPipeNodeEnergyColumns = storedAllGas == isAllGasSystem;
        if (storedAllGas && !isAllGasSystem)
            ui.ShowMessage(TMessageKind::Information,
                           std::string("The PDF options file was saved with options for a compressible gas system."
                                       "\r\rThe current system is not an 'all gas' system.\r\rIndividual options for "
                                       "Pipes, Nodes and Energy data are different for non-compressible systems "
                                       "therefore these options will be set to the default selection after the rest "
                                       "of the file data is loaded.\r\r") +
                               kReviewSentence + "\r");
        else if (!storedAllGas && isAllGasSystem)
            ui.ShowMessage(TMessageKind::Information,
                           std::string("The PDF options file was saved with options for a non-compressible system."
                                       "\r\rThe current system is a compressible gas system.\r\rIndividual options "
                                       "for Pipes, Nodes and Energy data are different for all gas systems therefore "
                                       "these options will be set to the default selection after the rest of the "
                                       "file data is loaded.\r\r") +
                               kReviewSentence + "\r");
    }

    companyName = stream.ReadShortString(TextCapacity);
    projectName = stream.ReadShortString(TextCapacity);
    engineerRef = stream.ReadShortString(TextCapacity);
    includeCoverSheet = stream.ReadBool();
    title = stream.ReadShortString(TextCapacity);
    subtitle = stream.ReadShortString(TextCapacity);
    includeCompanyName = stream.ReadBool();
    includeProjectName = stream.ReadBool();
    includeEngineerRef = stream.ReadBool();
    includePageNumber = stream.ReadBool();
    pageOrientation = stream.ReadEnum<TPageOrientation>(PageOrientationLandscape);
    includeDate = stream.ReadBool();
    showGridLines = stream.ReadBool();
    includeLogInfo = stream.ReadBool();
    includeFluidData = stream.ReadBool();
    includePumpData = stream.ReadBool();
    // Files before 6.37 lack this flag, so includePumpGraph keeps its reset default of true.
    if (version >= 6.37)
        includePumpGraph = stream.ReadBool();
    includePipeData = stream.ReadBool();
    includeEnergyData = stream.ReadBool();
    includeNodeData = stream.ReadBool();
    // Version 6.42 added these three flags, and 7.05 added the four below; in older files they
    // keep their reset defaults.
    if (version >= 6.42) {
        includePipeFactors = stream.ReadBool();
        includePipeFittings = stream.ReadBool();
        includePipeMaterials = stream.ReadBool();
    }
    if (version >= 7.05) {
        includeComponents = stream.ReadBool();
        includeFCVs = stream.ReadBool();
        includePRVs = stream.ReadBool();
        includeBPVs = stream.ReadBool();
    }

    // These five tables are always read, even when they will be defaulted, so that the stream
    // moves past their bytes and a bad value still fails the load.
    ReadColumns(stream, fluidDataColumns, "Fluid Data");
    ReadColumns(stream, pumpDataColumns, "Pump Data");
    ReadColumns(stream, pipeDataColumns, "Pipe Data");
    ReadColumns(stream, energyDataColumns, "Energy Data");
    ReadColumns(stream, nodeDataColumns, "Node Data");
    // Replaces the pipe, node and energy tables just read with the defaults for the current gas
    // kind.
    if (!keepPipeNodeEnergyColumns) {
        SetDefaultReportOptionPipeData(isAllGasSystem);
        SetDefaultReportOptionNodeData();
        SetDefaultReportOptionEnergyData();
    }
    // Tables appear in the same version order as the flags; in older files they keep the defaults
    // set by the reset.
    if (version >= 6.42) {
        ReadColumns(stream, PipeFactorsColumns, "Pipe Factors");
        ReadColumns(stream, PipeFittingsColumns, "Pipe Fittings");
        ReadColumns(stream, PipeMaterialsColumns, "Pipe Materials");
    }
    if (version >= 7.05) {
        ReadColumns(stream, ComponentsColumns, "Components");
        ReadColumns(stream, FCVsColumns, "FCVs");
        ReadColumns(stream, PRVsColumns, "PRVs");
        ReadColumns(stream, BPVsColumns, "BPVs");
    }
}

// The first layout has the 24-character version but no gas byte, always stores the pump graph flag
// and holds only the first five tables.
void TReportOptions::ReadFirstLayout(TStream &stream)
{
    // The version is read only to move past it; this layout does not check it.
    stream.ReadShortString(24);
    companyName = stream.ReadShortString(TextCapacity);
    projectName = stream.ReadShortString(TextCapacity);
    engineerRef = stream.ReadShortString(TextCapacity);
    includeCoverSheet = stream.ReadBool();
    title = stream.ReadShortString(TextCapacity);
    subtitle = stream.ReadShortString(TextCapacity);
    includeCompanyName = stream.ReadBool();
    includeProjectName = stream.ReadBool();
    includeEngineerRef = stream.ReadBool();
    includePageNumber = stream.ReadBool();
    pageOrientation = stream.ReadEnum<TPageOrientation>(PageOrientationLandscape);
    includeDate = stream.ReadBool();
    showGridLines = stream.ReadBool();
    includeLogInfo = stream.ReadBool();
    includeFluidData = stream.ReadBool();
    includePumpData = stream.ReadBool();
    includePumpGraph = stream.ReadBool();
    includePipeData = stream.ReadBool();
    includeEnergyData = stream.ReadBool();
    includeNodeData = stream.ReadBool();
    ReadColumns(stream, fluidDataColumns, "Fluid Data");
    ReadColumns(stream, pumpDataColumns, "Pump Data");
    ReadColumns(stream, pipeDataColumns, "Pipe Data");
    ReadColumns(stream, energyDataColumns, "Energy Data");
    ReadColumns(stream, nodeDataColumns, "Node Data");
}

} // namespace tessaran
